// The hours tools' rules without a window: query history, import records, the pieces of a clocked
// segment, the integration's start-date hint, archive names and statements.
#include "hours_tools/rules.h"

#include "korvsys/files.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using timerec::Clock_Row;
using timerec::Instant;

db::Date Day(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }
db::Date At(int h, int m, int s = 0) { return db::Date::FromTime(h, m, s); }

TEST(QueryHistory, PushAndPopSequences) {
    struct Case {
        const char* name;
        int pushes;
        std::vector<std::string> pops;  // what each restore returns, in order
    };
    const std::vector<Case> cases{
        {"nothing pushed", 0, {"Q0", "Q0"}},
        {"three, then back to the start and no further", 3, {"Q2", "Q1", "Q0", "Q0"}},
        // The fifth is not stored: the first restore gives the third's query.
        {"five", 5, {"Q3", "Q2", "Q1", "Q0", "Q0"}},
    };
    for (const Case& c : cases) {
        timerec::Query_History h;
        h.Init("Q0");
        for (int i = 1; i <= c.pushes; ++i) h.Push("Q" + std::to_string(i));
        for (const std::string& want : c.pops) EXPECT_EQ(h.Pop(), want) << c.name;
        EXPECT_EQ(h.Level(), 0) << c.name;
    }
}

TEST(ImportRecord, ColumnsAsTheFileHasThem) {
    struct Case {
        std::string bytes;
        db::Date date;
        std::string op, number;
        std::optional<std::string> event;
        std::string section;
        double hours;
    };
    const std::vector<Case> cases{
        {"15/03/20240001123456MEC07.50\r\n", Day(2024, 3, 15), "0001", "123456", std::nullopt, "MEC", 7.5},
        // An event: trailing blanks of number, event and section trimmed; a blank section is "*".
        {"15/03/20240001*ABS     07,05\r\n", Day(2024, 3, 15), "0001", "*ABS", "ABS", "*", 7.05},
        {"01/01/2025OP7 A1234 TOL00x25\r\n", Day(2025, 1, 1), "OP7", "A1234", std::nullopt, "TOL", 0.25},
        {"02/01/2025OP7 A1234 TOL12:00\r\n", Day(2025, 1, 2), "OP7", "A1234", std::nullopt, "TOL", 12},
        // Cut by bytes, then decoded: "É" is one byte of Windows-1252.
        {"03/01/2025\xC9LI D1002 SEL 1 5 \r\n", Day(2025, 1, 3), "ÉLI", "D1002", std::nullopt, "SEL", 1.5},
        {"03/01/2025OP1 D1002 SEL  .   \r\n", Day(2025, 1, 3), "OP1", "D1002", std::nullopt, "SEL", 0},
    };
    for (const Case& c : cases) {
        const auto p = timerec::Parse_Import_Record(c.bytes, 1);
        ASSERT_TRUE(p.record) << c.bytes << " " << p.error;
        EXPECT_EQ(p.record->date, c.date) << c.bytes;
        EXPECT_EQ(p.record->operator_code, c.op) << c.bytes;
        EXPECT_EQ(p.record->number, c.number) << c.bytes;
        EXPECT_EQ(p.record->event, c.event) << c.bytes;
        EXPECT_EQ(p.record->section, c.section) << c.bytes;
        EXPECT_DOUBLE_EQ(p.record->hours, c.hours) << c.bytes;
    }
}

TEST(ImportRecord, ADateThatIsNoDateNamesTheRecordAndTheField) {
    for (const char* bytes : {"31/02/20240001123456MEC07.50\r\n", "15-03-24  0001123456MEC07.50\r\n",
                              "          0001123456MEC07.50\r\n"}) {
        const auto p = timerec::Parse_Import_Record(bytes, 7);
        EXPECT_FALSE(p.record) << bytes;
        EXPECT_NE(p.error.find("Enregistrement 7"), std::string::npos) << p.error;
        EXPECT_NE(p.error.find("date"), std::string::npos) << p.error;
    }
}

// A line that ended early: refused by its number, wherever its line end falls in the data bytes.
TEST(ImportRecord, ALineEndInsideTheDataIsRefusedByItsNumber) {
    struct Case {
        std::string bytes;
        int column;
    };
    for (const Case& c : {Case{"15/03/2024RO\r\n15/03/2024OP2 ", 13}, Case{"15/03/2024OP1 A1001 MEC07.5\n\r\n", 28},
                          Case{"\r\n15/03/2024OP1 A1001 MEC07.5", 1}, Case{"15/03/2024OP1 A1001 MEC\r\n15/03", 24}}) {
        const auto p = timerec::Parse_Import_Record(c.bytes, 4);
        EXPECT_FALSE(p.record) << c.bytes;
        EXPECT_EQ(p.error, "Enregistrement 4 : la ligne se termine à la colonne " + std::to_string(c.column) +
                               " ; 28 caractères sont attendus avant la fin de ligne.");
    }
}

TEST(ImportRecord, RecordsOfThirtyBytesTheRestIgnored) {
    const std::string rec = "15/03/20240001123456MEC07.50\r\n";
    EXPECT_TRUE(timerec::Import_Records("").empty());
    EXPECT_EQ(timerec::Import_Records(rec + rec + rec).size(), 3u);
    // The last record without its line end: 28 bytes left, not a record.
    EXPECT_EQ(timerec::Import_Records(rec + rec.substr(0, 28)).size(), 1u);
}

TEST(ImportRecord, FileOfTheTwoBoxes) {
    const std::string work = sys::WorkingFolder();
    EXPECT_EQ(timerec::Import_File_Path("", "IMPORT_TMPS.ASC"), work + (work.back() == '/' ? "" : "/") + "IMPORT_TMPS.ASC");
    EXPECT_EQ(timerec::Import_File_Path("/srv/data/", "F.ASC"), "/srv/data/F.ASC");
    EXPECT_EQ(timerec::Import_File_Path("/srv/data", "F.ASC"), "/srv/data/F.ASC");
    EXPECT_EQ(timerec::Import_File_Path("/srv/data\\", "F.ASC"), "/srv/data/F.ASC");
}

// ---- Segments to pieces ----------------------------------------------------------------------------

Clock_Row Seg(const std::string& number, db::Date d1, db::Date t1, db::Date d2, db::Date t2, const std::string& sec = "MEC") {
    return Clock_Row{"0001", number, sec, Instant{d1, t1}, Instant{d2, t2}};
}

struct Expect_Piece {
    db::Date day;
    double hours;
};

void Expect_Pieces(const timerec::Pieces& got, const std::vector<Expect_Piece>& want, const std::string& name) {
    ASSERT_TRUE(got.error.empty()) << name << ": " << got.error;
    ASSERT_EQ(got.pieces.size(), want.size()) << name;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got.pieces[i].day, want[i].day) << name << " piece " << i;
        EXPECT_NEAR(got.pieces[i].hours, want[i].hours, 1e-9) << name << " piece " << i;
    }
}

double Sum(const timerec::Pieces& p) {
    double s = 0;
    for (const auto& x : p.pieces) s += x.hours;
    return s;
}

TEST(SegmentPieces, TheWorkedExamples) {
    const db::Date D = Day(2024, 3, 14), D1 = D.AddDays(1), Dm1 = D.AddDays(-1);
    const Clock_Row a = Seg("A1234", D, At(8, 0), D, At(12, 0));
    const Clock_Row b = Seg("123456", D, At(9, 0), D, At(10, 30), "SOU");
    const auto pieces = [](const Clock_Row& s, db::Date first, db::Date last, const std::vector<Clock_Row>& rows) {
        return timerec::Segment_Pieces(timerec::Clipped_Start(s.start, first), timerec::Clipped_End(*s.end, last), rows);
    };
    Expect_Pieces(pieces(a, D, D, {a}), {{D, 4}}, "alone");
    // A is cut at 9:00 and 10:30: 1/1 + 1.5/2 + 1.5/1.
    Expect_Pieces(pieces(a, D, D, {a, b}), {{D, 1}, {D, 0.75}, {D, 1.5}}, "A beside B");
    Expect_Pieces(pieces(b, D, D, {a, b}), {{D, 0.75}}, "B inside A");
    const Clock_Row twin = a;
    Expect_Pieces(pieces(a, D, D, {a, twin}), {{D, 2}}, "equal segments");
    // 20 minutes shared by two: 0.3333 cut to 4 decimals, then halved.
    const Clock_Row c = Seg("A1234", D, At(8, 0), D, At(8, 20));
    Expect_Pieces(pieces(c, D, D, {c, c}), {{D, 0.16665}}, "0.16665");
    const Clock_Row night = Seg("A1234", D, At(22, 0), D1, At(2, 0));
    Expect_Pieces(pieces(night, D, D1, {night}), {{D1, 4}}, "across midnight, both days");
    Expect_Pieces(pieces(night, D, D, {night}), {{D, 1.9997}}, "across midnight, first day only");
    const Clock_Row early = Seg("A1234", Dm1, At(20, 0), D, At(6, 0));
    Expect_Pieces(pieces(early, D, D, {early}), {{D, 6}}, "from the day before");
}

TEST(SegmentPieces, PresenceRowsAndTheSumOfAnOperatorsDay) {
    const db::Date D = Day(2024, 3, 14);
    // The segment cut into pieces is always A, 8:00 to 12:00; the other rows are the operator's.
    const Clock_Row a = Seg("A1234", D, At(8, 0), D, At(12, 0));
    const Clock_Row b = Seg("123456", D, At(9, 0), D, At(10, 30));
    const Clock_Row twin = Seg("123456", D, At(8, 0), D, At(12, 0));
    struct Case {
        const char* name;
        std::vector<Clock_Row> others;
        std::vector<Expect_Piece> pieces;
    };
    const std::vector<Case> cases{
        // A presence row open at the segment's start counts as open until it ends.
        {"entry open at the start, ending inside", {Seg("/E/", D, At(7, 58), D, At(10, 0), "")}, {{D, 1}, {D, 2}}},
        // An entry beginning inside cuts the segment; the piece before it is booked, the count kept.
        {"entry inside, ending after", {Seg("/E/", D, At(9, 0), D, At(13, 0), "")}, {{D, 1}, {D, 3}}},
        // Its end does not lower a count its beginning did not raise: A stays the one row open
        // (it fell to 0 and stopped the run on "Division par zéro").
        {"entry inside, ending inside", {Seg("/E/", D, At(9, 0), D, At(10, 0), "")}, {{D, 1}, {D, 1}, {D, 2}}},
        {"exit inside, ending inside", {Seg("/S/", D, At(9, 0), D, At(10, 0), "")}, {{D, 1}, {D, 1}, {D, 2}}},
        // Beside another operation the count stays 2: A books half of its 4 hours, not 3 hours.
        {"entry inside and ending inside, beside a second operation",
         {twin, Seg("/E/", D, At(9, 0), D, At(10, 0), "")},
         {{D, 0.5}, {D, 0.5}, {D, 1}}},
        {"two entries inside, one over the other",
         {Seg("/E/", D, At(8, 30), D, At(11, 0), ""), Seg("/E/", D, At(9, 0), D, At(9, 30), "")},
         {{D, 0.5}, {D, 0.5}, {D, 0.5}, {D, 1.5}, {D, 1}}},
        // An operation that begins inside still raises the count and lowers it at its end.
        {"entry and operation inside",
         {b, Seg("/E/", D, At(9, 30), D, At(10, 0), "")},
         {{D, 1}, {D, 0.25}, {D, 0.25}, {D, 0.25}, {D, 1.5}}},
    };
    for (const Case& c : cases) {
        std::vector<Clock_Row> rows{a};
        rows.insert(rows.end(), c.others.begin(), c.others.end());
        Expect_Pieces(timerec::Segment_Pieces(a.start, *a.end, rows), c.pieces, c.name);
    }
    // Both segments of the example book the operator's 4 hours between them.
    EXPECT_NEAR(Sum(timerec::Segment_Pieces(a.start, *a.end, {a, b})) +
                    Sum(timerec::Segment_Pieces(b.start, *b.end, {a, b})),
                4.0, 1e-9);
}

TEST(SegmentPieces, ThirtyEventsAtMostAndRowsEndingBeforeTheyStart) {
    const db::Date D = Day(2024, 3, 14);
    const Clock_Row a = Seg("A1234", D, At(6, 0), D, At(20, 0));
    std::vector<Clock_Row> rows{a};
    // 15 short rows inside: 30 events.
    for (int i = 0; i < 15; ++i) rows.push_back(Seg("123456", D, At(7, i * 2), D, At(7, i * 2 + 1)));
    EXPECT_TRUE(timerec::Segment_Pieces(a.start, *a.end, rows).error.empty());
    rows.push_back(Seg("123457", D, At(9, 0), D, At(9, 30)));  // 32 events
    EXPECT_FALSE(timerec::Segment_Pieces(a.start, *a.end, rows).error.empty());
    // A row that ends before it starts is in no overlap set: it neither cuts nor divides.
    const Clock_Row inverted = Seg("999999", D, At(11, 0), D, At(9, 0));
    EXPECT_TRUE(timerec::Ends_Before_Start(inverted));
    const auto p = timerec::Segment_Pieces(a.start, *a.end, {a, inverted});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_NEAR(Sum(p), 14, 1e-9);
}

TEST(FilledUntilDate, TrailingRunOfZeroHours) {
    const db::Date today = Day(2026, 5, 4);
    struct Case {
        const char* name;
        std::vector<std::pair<db::Date, db::Value>> rows;  // in key order
        db::Date want;
    };
    const std::vector<Case> cases{
        {"empty table", {}, Day(1900, 1, 1)},
        {"last row has hours", {{Day(2026, 5, 1), 0.0}, {Day(2026, 5, 2), 3.5}}, today},
        {"a Null counts as hours", {{Day(2026, 5, 1), 0.0}, {Day(2026, 5, 2), db::Value()}}, today},
        {"trailing zeros", {{Day(2026, 4, 30), 2.0}, {Day(2026, 5, 1), 0.0}, {Day(2026, 5, 3), 0.0}}, Day(2026, 5, 1)},
        {"every row zero", {{Day(2026, 4, 20), 0.0}, {Day(2026, 5, 1), 0.0}}, Day(2026, 4, 20)},
    };
    for (const Case& c : cases) {
        std::size_t left = c.rows.size();
        const auto previous = [&](db::Date& d, db::Value& v) {
            if (left == 0) return false;
            --left;
            d = c.rows[left].first;
            v = c.rows[left].second;
            return true;
        };
        EXPECT_EQ(timerec::Filled_Until_Date(previous, today), c.want) << c.name;
    }
}

TEST(Archive, NamesAndBounds) {
    struct Case {
        std::string folder, name, empty, shown;
    };
    const std::vector<Case> cases{
        {"D:\\", "ARCHIVE_TMPS", "", "D:\\ARCHIVE_TMPS.MDB"},
        {"D:\\SAUV", "A.2024", "", "D:\\SAUV\\A.2024"},
        {"/srv/arch/", "", "ARCHIVE.MDB", "/srv/arch/ARCHIVE.MDB"},
        {"D:\\", "", "", "D:\\.MDB"},
    };
    for (const Case& c : cases) EXPECT_EQ(timerec::Archive_File_Name(c.folder, c.name, c.empty).shown, c.shown);


    EXPECT_EQ(timerec::Archive_Bound(""), std::nullopt);
    EXPECT_EQ(timerec::Archive_Bound("5/1/2024"), Day(2024, 1, 5));
    EXPECT_THROW(timerec::Archive_Bound("31/02/2024"), std::exception);
}

// The statements run on a production file and an archive file: the rows of the period, both ends
// included, are copied and then deleted; the others stay where they were.
TEST(Archive, TheStatementsMoveTheRowsOfThePeriodAndNoOther) {
    support::TempDir dir("archive_rules");
    struct Case {
        std::optional<db::Date> first, last;
        std::vector<std::string> archived, kept;
    };
    const std::vector<Case> cases{
        {Day(2024, 1, 5), Day(2024, 3, 31), {"2024-01-05", "2024-03-31"}, {"2024-01-04", "2024-04-01"}},
        {std::nullopt, Day(2024, 3, 31), {"2024-01-04", "2024-01-05", "2024-03-31"}, {"2024-04-01"}},
        {Day(2024, 1, 5), std::nullopt, {"2024-01-05", "2024-03-31", "2024-04-01"}, {"2024-01-04"}},
        {std::nullopt, std::nullopt, {"2024-01-04", "2024-01-05", "2024-03-31", "2024-04-01"}, {}},
        {Day(2024, 2, 1), Day(2024, 2, 29), {}, {"2024-01-04", "2024-01-05", "2024-03-31", "2024-04-01"}},
    };
    const auto days = [](db::Database& d) {
        std::vector<std::string> out;
        for (auto rs = d.OpenRecordset("SELECT THEU_Date FROM THEU ORDER BY THEU_Date"); !rs.EOF(); rs.MoveNext())
            out.push_back(rs.Get(0).AsDate().Iso().substr(0, 10));
        return out;
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(run);
        const auto main_file = dir / ("PROD" + std::to_string(run) + ".MDB");
        const auto archive_file = dir / ("ARCH" + std::to_string(run++) + ".MDB");
        auto main = db::Database::Create(main_file);
        support::CreateHours(main);
        for (const db::Date d : {Day(2024, 1, 4), Day(2024, 1, 5), Day(2024, 3, 31), Day(2024, 4, 1)})
            support::AddHour(main, d, "OP1", "A1000", "MEC", 2);
        db::Database::Create(archive_file).Close();
        const std::string attached = main.Attach(archive_file);
        const timerec::Archive_Statements st = timerec::Make_Archive_Statements(attached, c.first, c.last);
        main.Execute(st.copy, st.params);
        main.Detach(attached);
        main.Execute(st.remove, st.params);
        auto archive = db::Database::Open(archive_file);
        EXPECT_EQ(days(archive), c.archived);
        EXPECT_EQ(days(main), c.kept);
    }
}

}  // namespace
