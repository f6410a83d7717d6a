// The hours history: criteria and their text per option, TMP_HTMPS filled, the routing hours.
#include <gtest/gtest.h>

#include "support/support.h"
#include "reports/history.h"
#include "schema/schema.h"

namespace {

using namespace reports;

// Selections are first turned into criteria (a WHERE clause with placeholders, the values bound to
// them, a text for the print and join flags), and those criteria then drive a fill of a scratch
// table from a production and an optional commercial database. The criteria are compared on their
// own, without a database; the fixture builds small databases in a temporary directory, runs the
// fill by file path and reads the scratch table back as text. A test may fill several times, and
// this works because a fill replaces the rows of the one before.
db::Date D(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }

// Typed values reach the SQL as bound parameters, so the apostrophe in C'X needs no doubling. The
// list supplies the label for a works type or an event by exact code: CP prints as Congés
// payés(CP), while CPXX, which is not in the list, prints as the bare code.
TEST(HistoryCriteria, ConditionsAndTextPerOption) {
    History_Selection base;
    base.list = {{"CP", "Congés payés"}, {"C'X", "Code à apostrophe"}, {"CAR", "Carrosserie"}};
    struct Case { int option; std::string value; std::string where; std::vector<db::Value> values; std::string text; };
    // Order numbers are cut to six characters and jobs to five, in the bound value and in the text
    // alike. Cutting É1234-2 at five UTF-8 bytes would give É123, since É takes two.
    const Case cases[] = {
        {Option_None, "ignored", "", {}, ""},
        {Option_Order, "0123456789", "WHERE Trim(THEU.THEU_NumAff) = ?", {"012345"}, "       OF n° 012345"},
        {Option_Standard_Job, "S1234X", "WHERE Left(TOFA.TOFA_IMPUT, 5) = ?", {"S1234"}, "       Affaire: S1234"},
        {Option_Job, "A1234-2", "WHERE Left(THEU.THEU_NumAff, 5) = ?", {"A1234"}, "       Affaire: A1234"},
        {Option_Job, "É1234-2", "WHERE Left(THEU.THEU_NumAff, 5) = ?", {"É1234"}, "       Affaire: É1234"},  // characters, not bytes
        {Option_Job, "", "", {}, ""},  // an empty box restricts nothing
        {Option_Works_Type, "CAR", "WHERE TAFF.TAFF_TypTrav = ?", {"CAR"}, "       Type de travaux: Carrosserie(CAR)"},
        {Option_Event, "CPXX", "WHERE THEU.THEU_EvenPaye = ?", {"CPXX"}, "       Evènement: CPXX"},
        {Option_Event, "CP", "WHERE THEU.THEU_EvenPaye = ?", {"CP"}, "       Evènement: Congés payés(CP)"},
        {Option_Event, "C'X", "WHERE THEU.THEU_EvenPaye = ?", {"C'X"}, "       Evènement: Code à apostrophe(C'X)"},
    };
    for (const auto& c : cases) {
        History_Selection s = base;
        s.option = c.option;
        s.value = c.value;
        auto r = Build_History_Criteria(s, true);
        EXPECT_EQ(r.where, c.where) << c.option << " " << c.value;
        EXPECT_EQ(r.values, c.values) << c.option << " " << c.value;
        EXPECT_EQ(r.text, c.text) << c.option << " " << c.value;
        // The standard job condition names TOFA, so the orders have to be joined for it. An event
        // asks for its own join although its condition reads THEU alone.
        EXPECT_EQ(r.joinOrders, c.option == Option_Standard_Job);
        EXPECT_EQ(r.joinEvents, c.option == Option_Event);
    }
    // With no option set, the date, operator and section conditions stand by themselves.
    History_Selection s = base;
    s.start = D(2024, 5, 2);
    s.operatorCode = "OP1";
    s.operatorText = "OP1 D'ALMEIDA";
    s.sectionCode = "MEC";
    s.sectionText = "MEC Mécanique";
    auto r = Build_History_Criteria(s, true);
    // Placeholders are matched by position, so conditions and values must be added in the same
    // order: date, operator, section. The start date adds a condition but no text.
    EXPECT_EQ(r.where, "WHERE THEU.THEU_Date >= ? AND THEU.THEU_CodOpe = ? AND THEU.THEU_CodSec = ?");
    EXPECT_EQ(r.values, (std::vector<db::Value>{D(2024, 5, 2), "OP1", "MEC"}));
    EXPECT_EQ(r.text, "       Opérateur: OP1 D'ALMEIDA       Section: MEC Mécanique");
}

// The production and commercial databases are locals of SetUp and are gone when it ends, because
// the fill is given their paths. Only the scratch database stays open for the test to read.
class HistoryFill : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace support;
        auto prod = db::Database::Create(dir / "prod.mdb");
        for (const char* t : {"THEU", "TOPE", "TOFA", "TGAM", "TEVP"}) prod.CreateTable(*schema::FindProductionTable(t));
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom) VALUES ('OP1', 'MARTIN', 'Paul')");
        prod.Execute("INSERT INTO TOFA (TOFA_NumOF, TOFA_CodArt, TOFA_Qte, TOFA_IMPUT) VALUES ('000123', 'ART1', 10, 'S1000')");
        prod.Execute("INSERT INTO TOFA (TOFA_NumOF, TOFA_CodArt, TOFA_Qte, TOFA_IMPUT) VALUES ('000124', 'ART2', 5, 'S1000')");
        prod.Execute("INSERT INTO TOFA (TOFA_NumOF, TOFA_CodArt, TOFA_Qte) VALUES ('000125', 'ART1', Null)");
        // TGAM_TmpPie is hours per piece: the fill multiplies it by the order's quantity, so 0.5
        // on MEC with 10 pieces gives 5 hours.
        auto gam = [&](const char* art, int n, const char* sec, double pie) {
            prod.Execute("INSERT INTO TGAM (TGAM_CodArt, TGAM_VarGam, TGAM_NumOpe, TGAM_CodSec, TGAM_TmpPie) VALUES (?, '1', ?, ?, ?)",
                         {art, n, sec, pie});
        };
        gam("ART1", 10, "MEC", 0.5);
        gam("ART1", 20, "MEC", 0.25);  // a second line on the same section: ignored
        gam("ART1", 30, "PEI", 0.1);
        auto h = [&](int day, const char* ope, const char* aff, const char* sec, double hrs, const char* evt = "") {
            prod.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_EvenPaye, THEU_Notes) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)", {D(2024, 5, day), ope, aff, sec, hrs, evt, "note d'atelier"});
        };
        h(2, "OP1", "000123", "MEC", 3);
        h(2, "OP1", "000123", "PEI", 1);
        h(3, "OP1", "000124", "MEC", 2);      // article without routing line on MEC
        h(3, "OP1", "000125", "MEC", 2);      // order without quantity
        h(4, "OP2", "A1000", "CAR", 4);       // a job, operator without TOPE row
        h(5, "OP1", "A1000-1", "CAR", 1);     // one vehicle of a multi-vehicle job
        h(6, "OP1", "*CP", "*", 7.5, "CP");
        auto comm = db::Database::Create(dir / "comm.mdb");
        // TAFF is built by hand with five columns, and the INSERT below names none of them, so its
        // values must follow this order.
        comm.CreateTable({"TAFF", {Text("TAFF_NumAff", 8), Text("TAFF_CODCLI", 12), Text("TAFF_TypTrav", 3),
                                   Text("TAFF_CM", 30), Text("TAFF_Cal", 10)}, {}});
        comm.Execute("INSERT INTO TAFF VALUES ('A1000', 'GARAGE', 'CAR', 'cm', 'cal')");
        scratch = db::Database::Create(dir / "loc.mdb");
        for (const auto& t : schema::TemplateTables())
            if (t.name == "TMP_HTMPS") scratch.CreateTable(t);
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        // The sort makes the expected lists independent of the order in which the fill writes its
        // rows.
        auto rs = scratch.OpenRecordset("SELECT * FROM TMP_HTMPS ORDER BY THEU_Date, THEU_NumAff, THEU_CodSec", db::RecordsetType::Snapshot);
        for (; !rs.EOF(); rs.MoveNext())
            out.push_back(rs.Get("THEU_NumAff").AsText() + "|" + rs.Get("THEU_CodSec").AsText() + "|" +
                          rs.Get("TOPE_NomOpe").AsText() + "|" + rs.Get("TAFF_CODCLI").AsText() + "|" +
                          rs.Get("TMP_CODART").AsText() + "|" + rs.Get("TMP_QTEOF").AsText() + "|" +
                          rs.Get("TMP_NBRHGAMME").AsText());
        return out;
    }
    // The flag and the path go together: without the commercial base the criteria are built for
    // its absence and the path is empty.
    long Fill(int option, const std::string& value, bool commercial = true) {
        History_Selection s;
        s.option = option;
        s.value = value;
        return Fill_History(scratch, (dir / "prod.mdb").string(), commercial ? (dir / "comm.mdb").string() : "",
                            Build_History_Criteria(s, commercial));
    }
    support::TempDir dir;
    db::Database scratch;
};

// A row that lacks a match elsewhere is kept with blanks. Article, quantity and routing hours
// appear together or not at all: 000124 has an article and 5 pieces, yet shows neither because
// ART2 has no line on MEC.
TEST_F(HistoryFill, EveryRowWithJobsAndRoutingHours) {
    EXPECT_EQ(Fill(Option_None, ""), 7);
    std::vector<std::string> expected = {
        "000123|MEC|MARTIN||ART1|10|5",    // the first routing line on MEC: 0.5 x 10
        "000123|PEI|MARTIN||ART1|10|1",
        "000124|MEC|MARTIN||||",           // no routing line on MEC
        "000125|MEC|MARTIN||||",           // no quantity
        "A1000|CAR||GARAGE|||",            // a job: customer, no TOPE row
        "A1000-1|CAR|MARTIN||||",          // one vehicle: no job fields
        "*CP|*|MARTIN||||",
    };
    EXPECT_EQ(Rows(), expected);
    // Without the commercial base: no job fields, the rest alike.
    EXPECT_EQ(Fill(Option_None, "", false), 7);
    // Index 4 is the row of 4 May, after two rows each on the 2nd and the 3rd. The earlier fill
    // had put GARAGE here, so its absence also shows that the rows were replaced.
    EXPECT_EQ(Rows().at(4), "A1000|CAR|||||");
}

// An end date: the rows of that day are in, whatever their time, the next day's out; with a start,
// both ends are in.
TEST_F(HistoryFill, AnEndDateTakesItsDayAndNotTheNext) {
    auto prod = db::Database::Open(dir / "prod.mdb");
    // The only PEI row moves from midnight to 17:30 on 2 May. Comparing with the bare end date,
    // which is midnight, would lose it, and the first case would find one row instead of two.
    prod.Execute("UPDATE THEU SET THEU_Date = ? WHERE THEU_Date = ? AND THEU_CodSec = 'PEI'",
                 {db::Date::FromYmdHms(2024, 5, 2, 17, 30, 0), D(2024, 5, 2)});  // a time on the end day
    // The fills open this file by its path, so the handle used for the update is closed first.
    prod.Close();
    struct Case { std::optional<db::Date> start, end; std::vector<std::string> days; };
    const Case cases[] = {
        {std::nullopt, D(2024, 5, 2), {"02", "02"}},
        {std::nullopt, D(2024, 5, 3), {"02", "02", "03", "03"}},
        {D(2024, 5, 3), D(2024, 5, 4), {"03", "03", "04"}},
        {D(2024, 5, 4), D(2024, 5, 4), {"04"}},
        {D(2024, 5, 7), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        History_Selection s;
        s.start = c.start;
        s.end = c.end;
        Fill_History(scratch, (dir / "prod.mdb").string(), (dir / "comm.mdb").string(), Build_History_Criteria(s, true));
        std::vector<std::string> days;
        for (auto rs = scratch.OpenRecordset("SELECT THEU_Date FROM TMP_HTMPS ORDER BY THEU_Date"); !rs.EOF(); rs.MoveNext())
            days.push_back(rs.Get(0).AsDate().Iso().substr(8, 2));
        EXPECT_EQ(days, c.days) << (c.end ? c.end->Iso() : "");
    }
}

// S1000 finds three rows through the orders: two of 000123 and one of 000124, while 000125 has no
// TOFA_IMPUT. Job A1000 also takes A1000-1, whose first five characters match, but the works type
// finds only A1000 because A1000-1 has no TAFF row of its own.
TEST_F(HistoryFill, OptionsSelectTheirRows) {
    struct Case { int option; const char* value; long rows; };
    const Case cases[] = {
        {Option_Order, "000123", 2}, {Option_Order, "123", 0},   // not the order it abbreviates
        {Option_Standard_Job, "S1000", 3}, {Option_Job, "A1000", 2}, {Option_Works_Type, "CAR", 1},
        {Option_Event, "CP", 1}, {Option_Event, "C'P", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Fill(c.option, c.value), c.rows) << c.option << " " << c.value;
    // The last case selects nothing, so the table must now be empty rather than hold the rows of
    // the case before; this check depends on that case staying last.
    EXPECT_TRUE(Rows().empty());
}

}  // namespace
