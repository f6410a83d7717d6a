// The operations on planned periods, as tables of cases over a calendar of Mondays to Fridays
// (rate 1, no rows at weekends) from Monday 2 February to Friday 3 April 2026. The hours rows
// are read back after each operation and compared with literals.
#include "planning/periods.h"

#include "calendar/calendar.h"
#include "schema/schema.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using planning::Board_Cell;
using planning::Board_Row;
using planning::Cell_Kind;
using planning::Extend_Outcome;
using planning::Move_Outcome;
using planning::Period_Rows;

// The month defaults to March, so D(9) is 9 March and other months are named, as in D(27, 2) or
// D(1, 4). Board column n is D(n + 1) up to column 30, which is 31 March.
db::Date D(int day, int month = 3) { return db::Date::FromYmd(2026, month, day); }
const db::Date kBoardStart = D(2);  // Monday 2 March 2026: board column 1

// A planning row from a picture, column 1 first: '.' nothing, 'x' planned, 's' silver (not in the
// calendar), 'r' planned with recorded hours, 'y' recorded only.
Board_Row Row(std::string_view picture) {
    // The string's length is also the board's width: "xxxxxss..." gives ten columns, and
    // Check_Room treats what lies beyond them as past the board.
    Board_Row row;
    for (char c : picture) {
        Board_Cell cell;
        if (c == 'x' || c == 'r') cell.kind = Cell_Kind::Planned;
        if (c == 's') cell.kind = Cell_Kind::Not_In_Calendar;
        // Recorded is set apart from the kind, so 'r' has both and 'y' keeps the default kind of a
        // '.' cell.
        cell.recorded = c == 'r' || c == 'y';
        row.push_back(cell);
    }
    return row;
}

// Each test gets its own database file in its own temporary directory. The tables THEU (hours) and
// TCAL (calendar) are built anew, so a test may change rates or cut the calendar short without
// touching the others.
class Periods : public ::testing::Test {
public:
    void SetUp() override {
        database = support::DatabaseWithTable(dir / "DURVINAS.mdb", *schema::FindProductionTable("THEU"));
        database.CreateTable(*schema::FindProductionTable("TCAL"));
        // Weekdays count from Sunday as 1 to Saturday as 7. Weekend days get no row at all, which
        // is not the same as a day off: that is a row of rate 0, made with Rate.
        for (db::Date d = D(2, 2); d <= D(3, 4); d = d.AddDays(1))
            if (d.Weekday() != 1 && d.Weekday() != 7) Day(d, 1.0);
        // Opened once the days are in. Tests go on changing TCAL through Rate and Calendar_Ends,
        // and their expected dates rely on this open recordset showing those changes.
        calendar = calendar::Open_Calendar(database);
    }
    // The recordset was opened on the database, so it is closed first.
    void TearDown() override {
        calendar.Close();
        database.Close();
    }
    void Day(const db::Date& d, const db::Value& rate) {
        database.Execute("INSERT INTO TCAL (TCAL_DATE, TCAL_LIB, TCAL_TxActiv) VALUES (?, 'x', ?)", {d, rate});
    }
    // Only updates, so the date must already have a row: called for a Saturday it would change
    // nothing.
    void Rate(const db::Date& d, double rate) {
        database.Execute("UPDATE TCAL SET TCAL_TxActiv = ? WHERE TCAL_DATE = ?", {rate, d});
    }
    // The given day itself stays, as the last one of the calendar.
    void Calendar_Ends(const db::Date& last) { database.Execute("DELETE FROM TCAL WHERE TCAL_DATE > ?", {last}); }
    // Null and 0 are different inputs here. Pass nullptr for planned hours that do not exist and
    // 0.0 for planned hours of zero; done hours are Null unless given.
    void Hours(const db::Date& d, const std::string& op, const std::string& number, const std::string& section,
               const db::Value& planned, const db::Value& done = nullptr, const std::string& notes = "",
               bool closed = false) {
        database.Execute(
            "INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, "
            "THEU_Notes, THEU_Cloture) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {d, op, number, section, planned, done, notes, closed});
    }
    // Every row: "dd/mm op number section planned done [notes] [closed]", by number, date, operator.
    std::vector<std::string> Rows() {
        // The number sorts before the date, so expected lists run job by job: a row of A0002 on 2
        // March comes after one of A0001 on 5 March.
        std::vector<std::string> out;
        auto rs = database.OpenRecordset(
            "SELECT THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_Notes, "
            "THEU_Cloture FROM THEU ORDER BY THEU_NumAff, THEU_Date, THEU_CodOpe, THEU_CodSec",
            db::RecordsetType::Snapshot);
        for (; !rs.EOF(); rs.MoveNext()) {
            // Null prints as "-" and zero as "0", so the literals can tell a missing value from
            // hours set to 0.
            const auto num = [&](int i) { return rs.Get(i).IsNull() ? std::string("-") : rs.Get(i).AsText(); };
            // The first five characters of the date text are day and month; the year is dropped,
            // as all dates are in 2026.
            std::string line = rs.Get(0).AsText().substr(0, 5) + " " + rs.Get(1).AsText() + " " + rs.Get(2).AsText() +
                               " " + rs.Get(3).AsText() + " " + num(4) + " " + num(5);
            if (!rs.Get(6).AsText().empty()) line += " [" + rs.Get(6).AsText() + "]";
            if (rs.Get(7).AsBool()) line += " closed";
            out.push_back(line);
        }
        return out;
    }

    support::TempDir dir{"periods"};
    db::Database database;
    db::Recordset calendar;
};

using Lines = std::vector<std::string>;

// ---- Moving ----

TEST_F(Periods, MovesLaterAndEarlierOverWorkingDays) {
    // Each case draws the board, writes 8 hours for each planned day and moves the period. Target
    // and length count board columns, weekends included. In the two-week case, twelve working days
    // from Tuesday 3 March end on the 18th, and the ten planned days packed back from there start
    // on the 5th, not the 3rd. In "xx..x", the 5th and 6th are wanted but the 6th is taken, so the
    // days become the 4th and 5th.
    const struct {
        const char* name;
        const char* row;  // the board row, column 1 = Monday 2 March
        int first, target, length;
        // Numbers above 31 run on into April, so 32 is 1 April.
        std::vector<int> days;  // the planned days in March before the move
        Lines expected;          // the days after it, in March
        std::function<void(Periods&)> setup;
    } cases[] = {
        {"Monday to Wednesday one later", "xxx..ss", 1, 2, 3, {2, 3, 4}, {"03/03", "04/03", "05/03"}, {}},
        {"Thursday and Friday two later, over the weekend", "...xxss", 4, 6, 2, {5, 6}, {"09/03", "10/03"}, {}},
        {"a target day of rate 0 is skipped", ".....ssxx......", 8, 10, 2, {9, 10}, {"11/03", "13/03"},
         [](Periods& p) { p.Rate(D(12), 0); }},
        {"later onto the next period: stops before it, packed backwards", "xx..x", 1, 4, 2, {2, 3},
         {"04/03", "05/03"}, {}},
        {"later over a weekend onto the next period: stops before it", "..xx.ssxx", 3, 5, 2, {4, 5},
         {"05/03", "06/03"}, {}},
        {"earlier past a period: starts just after it", ".x.....xx", 8, 1, 2, {9, 10}, {"04/03", "05/03"}, {}},
        {"two weeks with their weekend, one column later", "xxxxxssxxxxxss", 1, 2, 12,
         {2, 3, 4, 5, 6, 9, 10, 11, 12, 13},
         {"05/03", "06/03", "09/03", "10/03", "11/03", "12/03", "13/03", "16/03", "17/03", "18/03"}, {}},
        {"a drop far past the calendar's end lands at the end", "", 30, 40, 2, {31, 32},
         {"02/04", "03/04"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table of cases, so each case has to clear the rows of the
        // one before.
        database.Execute("DELETE FROM THEU");
        if (c.setup) c.setup(*this);
        std::string picture = c.row;
        // An empty picture stands for a period in columns 30 and 31, that is 31 March and 1 April,
        // which would be tedious to draw.
        if (picture.empty()) picture = std::string(29, '.') + "xx";
        for (int day : c.days) Hours(day <= 31 ? D(day) : D(day - 31, 4), "****", "A0001", "MEC", 8.0);
        // It has the same job and section as the period but lies outside it, so it must keep its
        // date. It also sorts first, which is why the expected list starts with it.
        Hours(D(27, 2), "OP1", "A0001", "MEC", 2.0);  // another day of the job, before the board
        const auto result = planning::Move_Period(database, calendar, Row(picture), kBoardStart, c.first, c.target,
                                                  c.length, {"A0001", "MEC"});
        EXPECT_EQ(result.outcome, Move_Outcome::Moved);
        Lines expected{"27/02 OP1 A0001 MEC 2 -"};
        for (const auto& day : c.expected) expected.push_back(day + " **** A0001 MEC 8 -");
        EXPECT_EQ(Rows(), expected);
        // The calendar is not rebuilt between cases. Without this, 12 March would stay a day off
        // and shift the two-week case.
        if (c.setup) Rate(D(12), 1);
    }
}

// Two moves in a row on the same rows: column 1 to 3 (2 to 4 March), then column 3 to 4 (4 to 5
// March). The second starts from what the first left.
TEST_F(Periods, MoveTakesEveryOperatorAndOnlyTheRowsSection) {
    Hours(D(2), "****", "A0001", "MEC", 8.0);
    Hours(D(2), "OP1", "A0001", "MEC", 4.0, nullptr, "", true);  // closed rows move with their day
    Hours(D(2), "OP1", "A0001", "TOL", 3.0);
    Hours(D(2), "OP1", "A0002", "MEC", 1.0);
    // The job-and-section tab: MEC only.
    ASSERT_EQ(planning::Move_Period(database, calendar, Row("x"), kBoardStart, 1, 3, 1, {"A0001", "MEC"}).outcome,
              Move_Outcome::Moved);
    EXPECT_EQ(Rows(), (Lines{"02/03 OP1 A0001 TOL 3 -", "04/03 **** A0001 MEC 8 -", "04/03 OP1 A0001 MEC 4 - closed",
                             "02/03 OP1 A0002 MEC 1 -"}));
    // The summary tab: every section of the job.
    ASSERT_EQ(planning::Move_Period(database, calendar, Row("x.x"), kBoardStart, 3, 4, 1, {"A0001", std::nullopt}).outcome,
              Move_Outcome::Moved);
    // The TOL row stays although the second move takes every section, because it lies on 2 March,
    // outside the moved column. A move is bounded by its days as well as by job and section.
    EXPECT_EQ(Rows(), (Lines{"02/03 OP1 A0001 TOL 3 -", "05/03 **** A0001 MEC 8 -", "05/03 OP1 A0001 MEC 4 - closed",
                             "02/03 OP1 A0002 MEC 1 -"}));
}

TEST_F(Periods, MoveRefusedOrUnchangedWritesNothing) {
    Hours(D(2), "****", "A0001", "MEC", 8.0);
    Hours(D(3), "****", "A0001", "MEC", 8.0);
    // This row lies on column 2. The second case draws that column as a plain 'x', so its refusal
    // can only come from reading the table, not from the board.
    Hours(D(3), "OP2", "A0001", "MEC", nullptr, 2.0, "", true);  // done hours on a closed row
    // Taken once and compared after each case, so a write by any one of them would show.
    const Lines before = Rows();
    const struct {
        const char* name;
        const char* row;
        int first, target, length;
        Move_Outcome outcome;
    } cases[] = {
        {"recorded hours shown on the board", "xr", 1, 4, 2, Move_Outcome::Recorded},
        {"the planned start mark over recorded hours", "xx", 1, 4, 2, Move_Outcome::Recorded},  // the closed row
        {"dropped on its own first column", "xx", 1, 1, 2, Move_Outcome::Unchanged},
        {"dropped left of the board", "xx", 1, 0, 2, Move_Outcome::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = planning::Move_Period(database, calendar, Row(c.row), kBoardStart, c.first, c.target,
                                                  c.length, {"A0001", "MEC"});
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(Rows(), before);
    }
    // The board's own marks count as recorded hours.
    for (const char* text : {"---", "( -", "- )"}) EXPECT_TRUE(planning::Cell_Of(0x404040, text).recorded) << text;
    // A lone bracket is not one of the marks for recorded hours; the dash has to be with it.
    EXPECT_FALSE(planning::Cell_Of(0x000000, "(").recorded);
    EXPECT_EQ(planning::Cell_Of(0xC0FFFF, "---").kind, Cell_Kind::Other);
    EXPECT_EQ(planning::Cell_Of(0xC0C0C0, "").kind, Cell_Kind::Not_In_Calendar);
}

TEST_F(Periods, MoveWithoutRoomInTheCalendarMovesNothing) {
    // Monday 2 is a day off: packed backwards from Tuesday it would land before the board's start.
    Rate(D(2), 0);
    Hours(D(2), "****", "A0001", "MEC", 8.0);
    Hours(D(3), "****", "A0001", "MEC", 8.0);
    Hours(D(4), "****", "A0001", "MEC", 8.0);
    const Lines before = Rows();
    // The length is 2, so Wednesday's 'x' is the next period and blocks column 3. The period must
    // then end on Tuesday 3 March, and its other day finds only the day off before it.
    EXPECT_EQ(planning::Move_Period(database, calendar, Row("xxx"), kBoardStart, 1, 2, 2, {"A0001", "MEC"}).outcome,
              Move_Outcome::Calendar_Short);
    EXPECT_EQ(Rows(), before);
    // No working day left after the target.
    Calendar_Ends(D(13));
    // Clears the first half's rows so that the last comparison lists A0002 alone.
    database.Execute("DELETE FROM THEU");
    Hours(D(13), "****", "A0002", "MEC", 8.0);
    Hours(D(16), "****", "A0002", "MEC", 8.0);  // planned past the calendar's end
    EXPECT_EQ(planning::Move_Period(database, calendar, Row(std::string(11, '.') + "ssxx"), kBoardStart, 14, 12, 2,
                                    {"A0002", "MEC"})
                  .outcome,
              Move_Outcome::Calendar_Short);
    EXPECT_EQ(Rows(), (Lines{"13/03 **** A0002 MEC 8 -", "16/03 **** A0002 MEC 8 -"}));
}

// The target spans 4 and 5 March. By the time Monday's row collides on the 4th, Tuesday's has
// already been written to the 5th, so finding both back at their old dates shows that the whole
// move is one transaction.
TEST_F(Periods, MoveMeetingARowOfItsKeyRollsBackWhole) {
    Hours(D(2), "****", "A0001", "MEC", 8.0);
    Hours(D(3), "****", "A0001", "MEC", 6.0);
    // Same operator, job and section as the moving rows, so only the date keeps them apart. Drawn
    // as 'y' it is not a planned cell, so the move does not stop short of it as it would before a
    // next period.
    Hours(D(4), "****", "A0001", "MEC", nullptr, 1.5);  // recorded only, drawn pale yellow
    const Lines before = Rows();
    // Tuesday goes to Thursday first, then Monday meets Wednesday's row.
    EXPECT_EQ(support::ErrorOf([&] {
                  planning::Move_Period(database, calendar, Row("xxy"), kBoardStart, 1, 3, 2, {"A0001", "MEC"});
              }),
              db::err::DuplicateKey);
    EXPECT_EQ(Rows(), before);
}

// ---- Re-scheduling from Wednesday 11 March ----

TEST_F(Periods, ReschedulesLateUnstartedNumbers) {
    Hours(D(5), "****", "A0001", "A", 1.0);
    Hours(D(6), "****", "A0001", "A", 2.0);
    Hours(D(9), "OP1", "A0001", "B", 3.0);
    Hours(D(5), "****", "A0002", "A", 1.0);
    Hours(D(16), "****", "A0002", "A", 2.0);  // pulled in
    Hours(D(6), "****", "A0003", "B", 2.0);   // one day, two sections: by section
    Hours(D(6), "****", "A0003", "A", 1.0);
    Hours(D(11), "****", "A0004", "A", 1.0);  // not late
    Hours(D(5), "****", "A0005", "A", 1.0);
    // Recorded hours on any row, closed or not, keep the whole number where it is, including its
    // late planned row of 5 March.
    Hours(D(2), "OP1", "A0005", "A", nullptr, 0.5, "", true);  // started (on a closed row)
    Hours(D(5), "****", "A0006", "A", 1.0, nullptr, "", true);  // planned on closed rows only
    Hours(D(4), "****", "012345", "A", 1.0);  // an order, like a job
    Hours(D(4), "OP1", "*CP", "*", 7.0);      // a payroll event never moves
    // One operator and section on days that the re-dating passes through.
    Hours(D(9), "OP1", "A0007", "A", 1.0);
    Hours(D(11), "OP1", "A0007", "A", 2.0);
    Hours(D(12), "OP1", "A0007", "A", 3.0);
    const auto result = planning::Reschedule(database, calendar, D(11));
    EXPECT_FALSE(result.calendar_short);
    // Only numbers whose rows were re-dated are listed, in ascending order. A0004, A0005, A0006
    // and *CP are absent.
    EXPECT_EQ(result.moved, (std::vector<std::string>{"012345", "A0001", "A0002", "A0003", "A0007"}));
    EXPECT_EQ(Rows(), (Lines{
                          "04/03 OP1 *CP * 7 -",
                          "11/03 **** 012345 A 1 -",
                          "11/03 **** A0001 A 1 -",
                          "12/03 **** A0001 A 2 -",
                          "13/03 OP1 A0001 B 3 -",
                          "11/03 **** A0002 A 1 -",
                          "12/03 **** A0002 A 2 -",
                          "11/03 **** A0003 A 1 -",
                          "12/03 **** A0003 B 2 -",
                          "11/03 **** A0004 A 1 -",
                          "02/03 OP1 A0005 A - 0.5 closed",
                          "05/03 **** A0005 A 1 -",
                          "05/03 **** A0006 A 1 - closed",
                          "11/03 OP1 A0007 A 1 -",
                          "12/03 OP1 A0007 A 2 -",
                          "13/03 OP1 A0007 A 3 -",
                      }));
}

// With the 12th off and the calendar cut after the 16th, the working days left are the 11th, 13th
// and 16th. A0001 needs exactly three and fits.
TEST_F(Periods, RescheduleSkipsDaysOffAndStopsWhereTheCalendarEnds) {
    Rate(D(12), 0);
    Calendar_Ends(D(16));
    Hours(D(5), "****", "A0001", "A", 1.0);
    Hours(D(6), "****", "A0001", "A", 2.0);
    Hours(D(9), "****", "A0001", "B", 3.0);
    Hours(D(5), "****", "A0002", "A", 1.0);  // four rows, three working days left
    Hours(D(6), "****", "A0002", "A", 1.0);
    Hours(D(9), "****", "A0002", "A", 1.0);
    Hours(D(10), "****", "A0002", "A", 1.0);
    Hours(D(5), "****", "A0003", "A", 1.0);
    const auto result = planning::Reschedule(database, calendar, D(11));
    EXPECT_TRUE(result.calendar_short);
    EXPECT_EQ(result.short_number, "A0002");
    // The run stops at the first number that does not fit. A0002 keeps all its old dates, A0001
    // stays moved, and A0003 is not reached although its single row would have fitted.
    EXPECT_EQ(result.moved, std::vector<std::string>{"A0001"});
    EXPECT_EQ(Rows(), (Lines{"11/03 **** A0001 A 1 -", "13/03 **** A0001 A 2 -", "16/03 **** A0001 B 3 -",
                             "05/03 **** A0002 A 1 -", "06/03 **** A0002 A 1 -", "09/03 **** A0002 A 1 -",
                             "10/03 **** A0002 A 1 -", "05/03 **** A0003 A 1 -"}));
}

// ---- Splitting among operators ----

TEST_F(Periods, TheTotalQuestion) {
    using S = std::vector<planning::Operator_Share>;
    // An equal split means every share is 100 divided by their count, to two decimals. Three times
    // 33.33 qualifies although it adds up to 99.99, so no question is asked. 80 alone does not
    // qualify. Unequal shares raise the question when their total is not 100, whether below (60 +
    // 20) or above (70 + 50).
    const struct {
        S shares;
        bool equal, question;
    } cases[] = {
        {{{"A", 100}}, true, false},
        {{{"A", 50}, {"B", 50}}, true, false},
        {{{"A", 33.33}, {"B", 33.33}, {"C", 33.33}}, true, false},
        {{{"A", 60}, {"B", 40}}, false, false},
        {{{"A", 33.33}, {"B", 33.33}, {"C", 33.34}}, false, false},
        {{{"A", 60}, {"B", 20}}, false, true},
        {{{"A", 80}}, false, true},
        {{{"A", 100}, {"B", 0}}, false, false},
        {{{"A", 70}, {"B", 50}}, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(planning::Equal_Split(c.shares), c.equal) << c.shares.size() << " " << c.shares[0].percent;
        EXPECT_EQ(planning::Needs_Total_Question(c.shares), c.question) << c.shares.size() << " " << c.shares[0].percent;
    }
}

// The first operator takes over the unassigned row, and the others get their hours on a row of
// their own, new or existing. In the three-way case, 33.33 % of 8 hours rounds to 2.67 for the
// second and third, and the first gets 8 - 2 x 2.67 = 2.66, so the day still totals 8. With 60 and
// 20 of 10 hours, 2 hours are dropped.
TEST_F(Periods, SplitsUnassignedHoursDayByDay) {
    using S = std::vector<planning::Operator_Share>;
    const struct {
        const char* name;
        S shares;
        double hours;
        std::function<void(Periods&)> setup;
        Lines expected;
    } cases[] = {
        {"one operator at 100 takes the rows whole", {{"OPA", 100}}, 8.0, {},
         {"09/03 OPA A0001 MEC 8 -", "10/03 OPA A0001 MEC 8 -"}},
        {"three equal shares: the first takes the remainder", {{"OPA", 33.33}, {"OPB", 33.33}, {"OPC", 33.33}}, 8.0, {},
         {"09/03 OPA A0001 MEC 2.66 -", "09/03 OPB A0001 MEC 2.67 -", "09/03 OPC A0001 MEC 2.67 -",
          "10/03 OPA A0001 MEC 2.66 -", "10/03 OPB A0001 MEC 2.67 -", "10/03 OPC A0001 MEC 2.67 -"}},
        {"two halves of 7.5", {{"OPA", 50}, {"OPB", 50}}, 7.5, {},
         {"09/03 OPA A0001 MEC 3.75 -", "09/03 OPB A0001 MEC 3.75 -", "10/03 OPA A0001 MEC 3.75 -",
          "10/03 OPB A0001 MEC 3.75 -"}},
        {"shares confirmed as typed lose what they leave", {{"OPA", 60}, {"OPB", 20}}, 10.0, {},
         {"09/03 OPA A0001 MEC 6 -", "09/03 OPB A0001 MEC 2 -", "10/03 OPA A0001 MEC 6 -", "10/03 OPB A0001 MEC 2 -"}},
        {"a share added to planned hours, or to a row of done hours only", {{"OPA", 50}, {"OPB", 50}}, 8.0,
         [](Periods& p) {
             // OPB's half of 8 is added to these 4 hours and gives 8.
             p.Hours(D(9), "OPB", "A0001", "MEC", 4.0);
             // Null planned hours count as 0, so the half gives 4, and the done hour stays.
             p.Hours(D(10), "OPB", "A0001", "MEC", nullptr, 1.0);
         },
         {"09/03 OPA A0001 MEC 4 - [prévu]", "09/03 OPB A0001 MEC 8 -", "10/03 OPA A0001 MEC 4 - [prévu]",
          "10/03 OPB A0001 MEC 4 1"}},
        {"the first operator's own row takes the unassigned one over", {{"OPA", 100}}, 8.0,
         [](Periods& p) { p.Hours(D(9), "OPA", "A0001", "MEC", 1.0, 2.0, "vu"); },
         {"09/03 OPA A0001 MEC 9 2 [vu  prévu]", "10/03 OPA A0001 MEC 8 - [prévu]"}},
        {"a take-over among several, Null hours counting 0", {{"OPA", 25}, {"OPB", 75}}, 8.0,
         [](Periods& p) { p.Hours(D(10), "OPA", "A0001", "MEC", nullptr, nullptr); },
         {"09/03 OPA A0001 MEC 2 - [prévu]", "09/03 OPB A0001 MEC 6 -", "10/03 OPA A0001 MEC 2 - [prévu]",
          "10/03 OPB A0001 MEC 6 -"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database.Execute("DELETE FROM THEU");
        // The note is there only in cases with a setup, to show where it goes: it stays with the
        // unassigned row that the first operator takes, is appended to the notes of a row that
        // operator already has, and is not copied to the others.
        Hours(D(9), "****", "A0001", "MEC", c.hours, nullptr, c.setup ? "prévu" : "");
        Hours(D(10), "****", "A0001", "MEC", c.hours, nullptr, c.setup ? "prévu" : "");
        if (c.setup) c.setup(*this);
        // The result counts the unassigned rows that were split, one on each of the two days, not
        // the rows written: three operators make six rows and it is still 2.
        EXPECT_EQ(planning::Split_Among_Operators(database, {"A0001", "MEC"}, D(9), D(10), c.shares), 2);
        EXPECT_EQ(Rows(), c.expected);
    }
}

// The rows differ from a splittable one in one respect each: date, planned hours of zero or Null,
// section, job or operator.
TEST_F(Periods, SplitLeavesWhatIsNotUnassignedPlannedInThePeriod) {
    Hours(D(6), "****", "A0001", "MEC", 8.0);   // before the period
    Hours(D(9), "****", "A0001", "MEC", 0.0);   // no planned hours
    Hours(D(10), "****", "A0001", "MEC", nullptr, 2.0);
    Hours(D(10), "****", "A0001", "TOL", 8.0);  // another section
    Hours(D(10), "****", "A0002", "MEC", 8.0);  // another job
    Hours(D(10), "OPB", "A0001", "MEC", 8.0);   // given already
    const Lines before = Rows();
    EXPECT_EQ(planning::Split_Among_Operators(database, {"A0001", "MEC"}, D(9), D(10), {{"OPA", 100}}), 0);
    // 6 March does hold an unassigned planned row, so here the empty list of shares alone makes
    // the result 0.
    EXPECT_EQ(planning::Split_Among_Operators(database, {"A0001", "MEC"}, D(6), D(6), {}), 0);
    EXPECT_EQ(Rows(), before);
}

// ---- Extending ----

TEST_F(Periods, DaysTypedToAdd) {
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. "3,7" gives 3, so the comma
    // is not read as a decimal point, which would round to 4. 32767 is the largest 16-bit signed
    // value, and one more is Invalid. Numbers that round to zero or less are Nothing, not Invalid.
    const struct {
        std::optional<std::string> answer;
        Extend_Outcome outcome;
        int days;
    } cases[] = {
        {"3", Extend_Outcome::Extended, 3},     {" 4 ", Extend_Outcome::Extended, 4},
        {"2.5", Extend_Outcome::Extended, 2},   {"3.5", Extend_Outcome::Extended, 4},
        {"3,7", Extend_Outcome::Extended, 3},   {"32767", Extend_Outcome::Extended, 32767},
        {"0", Extend_Outcome::Nothing, 0},      {"-2", Extend_Outcome::Nothing, 0},
        {"0.4", Extend_Outcome::Nothing, 0},    {"abc", Extend_Outcome::Invalid, 0},
        {"3 jours", Extend_Outcome::Invalid, 0}, {"", Extend_Outcome::Invalid, 0},
        {std::nullopt, Extend_Outcome::Invalid, 0}, {"40000", Extend_Outcome::Invalid, 0},
        {"32768", Extend_Outcome::Invalid, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so an outcome other than Extended must also set the
        // count to 0 rather than leave it alone.
        int days = -1;
        EXPECT_EQ(planning::Read_Days(c.answer, days), c.outcome) << c.answer.value_or("<Cancel>");
        EXPECT_EQ(days, c.days) << c.answer.value_or("<Cancel>");
    }
}

// The search starts in the column after the period's last and counts only working days. From
// column 5 (Friday 6 March), three days are the 9th, 10th and 11th, columns 8 to 10, which just
// fills a ten-column board. A fourth has no column left.
TEST_F(Periods, RoomOnTheBoardAfterThePeriod) {
    // 12 March is column 11. In ".........x..x" one day after column 10 therefore lands on column
    // 12. A second meets the 'x' in column 13; if the day off counted, both would fit.
    Rate(D(12), 0);
    const struct {
        const char* name;
        const char* row;
        int last, days;
        Extend_Outcome outcome;
    } cases[] = {
        {"over a weekend", "xxxxxss...", 5, 3, Extend_Outcome::Extended},
        {"the next period in the way", "xxxxxss..x", 5, 3, Extend_Outcome::Next_Period},
        {"a dark grey period in the way", "xx.x", 2, 2, Extend_Outcome::Next_Period},
        {"a day of rate 0 is passed over", ".........x..x", 10, 1, Extend_Outcome::Extended},
        {"a day of rate 0 counts nothing", ".........x..x", 10, 2, Extend_Outcome::Next_Period},
        {"past the board's last day", "xxxxxss...", 5, 4, Extend_Outcome::Board_Too_Small},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planning::Check_Room(calendar, Row(c.row), kBoardStart, c.last, c.days), c.outcome) << c.name;
}

// The plan copied is that of the clicked day, 5 March, not of the period's last day, 6 March,
// whose 4 hours appear nowhere else. The new days follow the last one: the 9th, then the 11th and
// 12th, as the 10th is off.
TEST_F(Periods, ExtendsWithTheClickedDaysPlan) {
    Rate(D(10), 0);
    Hours(D(5), "****", "A0001", "MEC", 6.0);
    Hours(D(5), "OP1", "A0001", "MEC", 2.0);
    Hours(D(5), "OP2", "A0001", "MEC", 0.0);  // no planned hours: not copied
    Hours(D(6), "****", "A0001", "MEC", 4.0);
    Hours(D(11), "OP1", "A0001", "MEC", nullptr, 1.0);  // done only: the copy adds to it
    // On a day that receives copies but in another section, so it must come through unchanged.
    Hours(D(9), "OP1", "A0001", "TOL", 9.0);
    EXPECT_EQ(planning::Extend_Period(database, calendar, {"A0001", "MEC"}, D(5), D(6), 3), Extend_Outcome::Extended);
    EXPECT_EQ(Rows(), (Lines{"05/03 **** A0001 MEC 6 -", "05/03 OP1 A0001 MEC 2 -", "05/03 OP2 A0001 MEC 0 -",
                             "06/03 **** A0001 MEC 4 -", "09/03 **** A0001 MEC 6 -", "09/03 OP1 A0001 MEC 2 -",
                             "09/03 OP1 A0001 TOL 9 -", "11/03 **** A0001 MEC 6 -", "11/03 OP1 A0001 MEC 2 1",
                             "12/03 **** A0001 MEC 6 -", "12/03 OP1 A0001 MEC 2 -"}));
    // Days the calendar does not hold: nothing written.
    const Lines before = Rows();
    EXPECT_EQ(planning::Extend_Period(database, calendar, {"A0001", "MEC"}, D(5), D(6), 40000),
              Extend_Outcome::Board_Too_Small);
    // After 1 April only the 2nd and 3rd are left for three days. The rows stay as they were, so
    // the two days that would fit are not filled either.
    EXPECT_EQ(planning::Extend_Period(database, calendar, {"A0001", "MEC"}, D(5), D(1, 4), 3),
              Extend_Outcome::Board_Too_Small);
    EXPECT_EQ(Rows(), before);
}

// ---- Deleting ----

TEST_F(Periods, DeletesThePeriodKeepingDoneHoursAndClosedRows) {
    Hours(D(9), "****", "A0001", "MEC", 8.0);
    Hours(D(9), "OP1", "A0001", "MEC", 4.0, 3.0, "fait");
    Hours(D(10), "OP2", "A0001", "MEC", 4.0, nullptr, "", true);
    // Done hours of 0 count as none, so this row goes like one with Null.
    Hours(D(10), "****", "A0001", "MEC", 8.0, 0.0);
    Hours(D(11), "****", "A0001", "MEC", 8.0);   // after the period
    Hours(D(10), "****", "A0001", "TOL", 8.0);   // another section
    // Counts the two rows removed, both unassigned; the OP1 row, which is only set to 0, is not
    // included.
    EXPECT_EQ(planning::Delete_Period(database, {"A0001", "MEC"}, D(9), D(10)), 2);
    EXPECT_EQ(Rows(), (Lines{"09/03 OP1 A0001 MEC 0 3 [fait]", "10/03 **** A0001 TOL 8 -",
                             "10/03 OP2 A0001 MEC 4 - closed", "11/03 **** A0001 MEC 8 -"}));
}

}  // namespace
