// Recordsets: table order and Seek, dynasets and snapshots, finds, bookmarks, changes while walking.
#include <gtest/gtest.h>

#include "support/support.h"

#include <algorithm>
#include <map>

using namespace support;
using db::Date;
using db::RecordsetType;
using db::Value;

namespace {

const Date D1 = Date::FromYmd(2024, 3, 14);
const Date D2 = Date::FromYmd(2024, 3, 15);
const Date D3 = Date::FromYmd(2024, 3, 18);

class Hours : public ::testing::Test {
protected:
    void SetUp() override {
        d = db::Database::Create(dir / "PROD.MDB");
        CreateHours(d);
        // Inserted out of order on purpose.
        AddHour(d, D2, "OP2", "A100", "S1", 2);
        AddHour(d, D1, "OP1", "A100", "S1", 1);
        AddHour(d, D2, "OP1", "a200", "S2", 3);
        AddHour(d, D3, "OP1", "A100", "S1", 4);
        AddHour(d, D2, "OP1", "A100", "S1", 5);
        AddHour(d, D2, "op1", "*EV", "S1", 6);
    }
    TempDir dir;
    db::Database d;
};

// Rows of a table recordset from the current one on, as "day/ope/aff/sec".
std::vector<std::string> Keys(db::Recordset& rs, bool backward = false) {
    std::vector<std::string> out;
    while (!(backward ? rs.BOF() : rs.EOF())) {
        out.push_back(std::to_string(rs.Get("THEU_Date").AsDate().Day()) + "/" + rs.Get(1).AsText() + "/" +
                      rs.Get(2).AsText() + "/" + rs.Get(3).AsText());
        if (backward)
            rs.MovePrevious();
        else
            rs.MoveNext();
    }
    return out;
}

TEST_F(Hours, ReadRowsHandsEachRowInTheQuerysOrderAsTheFilesCompareTexts) {
    std::vector<std::string> rows;
    const long n = d.ReadRows("SELECT THEU_CodOpe, THEU_Date, THEU_NbrHRea, THEU_Cloture FROM THEU WHERE THEU_NbrHRea > ? "
                              "ORDER BY THEU_CodOpe, THEU_NbrHRea",
                              {Value(1.5)}, [&](std::span<const Value> row) {
                                  ASSERT_EQ(row.size(), 4u);
                                  EXPECT_EQ(row[1].kind(), Value::Kind::Date);
                                  EXPECT_EQ(row[3].kind(), Value::Kind::Boolean);  // Yes/No without a value reads No
                                  rows.push_back(row[0].AsText() + "/" + std::to_string(row[1].AsDate().Day()) + "/" +
                                                 row[2].AsText() + "/" + row[3].AsText());
                              });
    // OP1 and op1 are one code to the files: their rows come together, by hours.
    const std::vector<std::string> expected = {"OP1/15/3/False", "OP1/18/4/False", "OP1/15/5/False", "op1/15/6/False", "OP2/15/2/False"};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(db::CompareText("OP1", "op1"), 0);
    EXPECT_LT(db::CompareText("op1", "OP2"), 0);
    EXPECT_LT(db::CompareText("e", "é"), 0);
    std::map<std::string, int, db::TextLess> byCode;
    for (const char* code : {"laur", "LAUR", "Laur", "léa"}) ++byCode[code];
    EXPECT_EQ(byCode.size(), 2u);
    EXPECT_EQ(byCode.begin()->first, "laur");
    EXPECT_THROW(d.ReadRows("SELECT Nothing FROM THEU", {}, [](std::span<const Value>) {}), db::Error);
}

TEST_F(Hours, TableWalksInIndexOrderBothWays) {
    auto rs = d.OpenRecordset("theu", RecordsetType::Table);
    rs.SetIndex("primarykey");
    EXPECT_EQ(rs.Index(), "PrimaryKey");
    EXPECT_EQ(rs.RecordCount(), 6);
    const std::vector<std::string> order = {"14/OP1/A100/S1", "15/OP1/*EV/S1", "15/OP1/A100/S1",
                                            "15/OP1/a200/S2", "15/OP2/A100/S1", "18/OP1/A100/S1"};
    // "*" before digits and letters; letter case ignored ("op1" sorts with "OP1").
    auto got = Keys(rs);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], order[0]);
    EXPECT_EQ(got[1], "15/op1/*EV/S1");
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()),
              std::vector<std::string>(order.begin() + 2, order.end()));
    EXPECT_TRUE(rs.EOF());
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), db::err::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs.Get(0); }), db::err::NoCurrentRecord);
    rs.MoveLast();
    auto back = Keys(rs, true);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back.front(), order.back());
    EXPECT_EQ(back.back(), order.front());
    EXPECT_EQ(ErrorOf([&] { rs.SetIndex("nope"); }), db::err::ItemNotFound);
}

// A table recordset just opened, or just given an index, stands on the first row of its order as
// it was then, whatever is written through the database before the recordset is looked at.
TEST_F(Hours, ATableRecordsetStandsOnTheFirstRowOfTheMomentItWasPlaced) {
    const Date d0 = Date::FromYmd(2024, 3, 1);
    db::Database x;
    struct Case {
        const char* what;
        bool index;  // set to the primary key after opening
        std::function<void()> write;
        const char* first;  // the current row, "" when none
    };
    auto addFirst = [&] {
        auto other = x.OpenRecordset("THEU", RecordsetType::Table);
        other.AddNew();
        other.Set("THEU_Date", d0);
        other.Set("THEU_CodOpe", "OP0");
        other.Set("THEU_NumAff", "A000");
        other.Set("THEU_CodSec", "S0");
        other.Update();
    };
    const std::vector<Case> cases = {
        {"a row put before it", true, [&] { AddHour(x, d0, "OP0", "A000", "S0", 1); }, "14/OP1/A100/S1"},
        {"a row added by another recordset", true, addFirst, "14/OP1/A100/S1"},
        {"its row deleted", true, [&] { x.Execute("DELETE FROM THEU WHERE THEU_Date = ?", {D1}); }, "14/OP1/A100/S1"},
        {"its row deleted, in the order of the rows' ids", false,
         [&] { x.Execute("DELETE FROM THEU WHERE THEU_CodOpe = 'OP2'"); }, "15/OP2/A100/S1"},
        {"a row put before it in a transaction", true,
         [&] {
             x.BeginTrans();
             AddHour(x, d0, "OP0", "A000", "S0", 1);
             x.CommitTrans();
         },
         "14/OP1/A100/S1"},
        {"a transaction inside another", true,
         [&] {
             x.BeginTrans();
             x.BeginTrans();
             x.Execute("DELETE FROM THEU WHERE THEU_Date = ?", {D1});
             x.CommitTrans();
             x.CommitTrans();
         },
         "14/OP1/A100/S1"},
        {"a row put in an empty table", true,
         [&] {
             AddHour(x, d0, "OP0", "A000", "S0", 1);
         },
         ""},
    };
    auto key = [](db::Recordset& rs) {
        return std::to_string(rs.Get("THEU_Date").AsDate().Day()) + "/" + rs.Get(1).AsText() + "/" + rs.Get(2).AsText() +
               "/" + rs.Get(3).AsText();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        x = db::Database::Create(here / "PROD.MDB");
        CreateHours(x);
        if (*c.first) {  // else the table stays empty
            AddHour(x, D2, "OP2", "A100", "S1", 2);
            AddHour(x, D1, "OP1", "A100", "S1", 1);
            AddHour(x, D3, "OP1", "A100", "S1", 4);
        }
        auto rs = x.OpenRecordset("THEU", RecordsetType::Table);
        if (c.index) rs.SetIndex("PrimaryKey");
        EXPECT_FALSE(rs.NoMatch());
        c.write();
        if (!*c.first) {
            EXPECT_TRUE(rs.EOF() && rs.BOF());
            EXPECT_EQ(ErrorOf([&] { rs.Get(0); }), db::err::NoCurrentRecord);
        } else {
            EXPECT_FALSE(rs.EOF() || rs.BOF());
            EXPECT_EQ(key(rs), c.first);
        }
        rs.Close();
        x.Close();
    }
    // A Seek refused for what it was given leaves the recordset where it stood.
    auto rs = d.OpenRecordset("THEU", RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    EXPECT_NE(ErrorOf([&] { rs.Seek("<>", {D2}); }), 0);
    EXPECT_EQ(key(rs), "14/OP1/A100/S1");
    rs.MoveNext();
    EXPECT_EQ(key(rs), "15/op1/*EV/S1");
}

TEST_F(Hours, SeekEachOperatorOnFullAndPartialKeys) {
    auto rs = d.OpenRecordset("THEU", RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    struct Case {
        const char* op;
        std::vector<Value> key;
        const char* expect;  // "" = no match
    };
    const Case cases[] = {
        {"=", {D2, "OP1", "A100", "S1"}, "15/OP1/A100/S1"},
        {"=", {D2, "op1", "a100", "s1"}, "15/OP1/A100/S1"},  // case ignored
        {"=", {D2, "OP1", "A100", "S9"}, ""},
        {"=", {D2}, "15/op1/*EV/S1"},                         // first of the day
        {"=", {D2, "OP2"}, "15/OP2/A100/S1"},
        {">=", {D2, "OP1", "A100", "S1"}, "15/OP1/A100/S1"},
        {">=", {Date::FromYmd(2024, 3, 16)}, "18/OP1/A100/S1"},
        {">=", {D2, "OP15"}, "15/OP2/A100/S1"},
        {">", {D2, "OP1", "A100", "S1"}, "15/OP1/a200/S2"},
        {">", {D2}, "18/OP1/A100/S1"},
        {">", {D3}, ""},
        {"<=", {D2, "OP1", "A100", "S1"}, "15/OP1/A100/S1"},
        {"<=", {D2}, "15/OP2/A100/S1"},  // last of the day
        {"<", {D2}, "14/OP1/A100/S1"},
        {"<", {D1}, ""},
        {"<", {D2, "OP1", "A100"}, "15/op1/*EV/S1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.key.size()));
        rs.Seek(c.op, c.key);
        if (*c.expect == 0) {
            EXPECT_TRUE(rs.NoMatch());
            EXPECT_EQ(ErrorOf([&] { rs.Get("THEU_NbrHRea"); }), db::err::NoCurrentRecord);
            EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), db::err::NoCurrentRecord);
            continue;
        }
        ASSERT_FALSE(rs.NoMatch());
        std::string got = std::to_string(rs.Get("THEU_Date").AsDate().Day()) + "/" + rs.Get(1).AsText() + "/" +
                          rs.Get(2).AsText() + "/" + rs.Get(3).AsText();
        EXPECT_EQ(got, c.expect);
    }
    // Seek then walk while the prefix matches: the operator's rows of a day.
    rs.Seek(">=", {D2, "OP1"});
    int n = 0;
    while (!rs.EOF() && rs.Get("THEU_Date").AsDate() == D2 && rs.Get("THEU_CodOpe").AsText() != "OP2") {
        ++n;
        rs.MoveNext();
    }
    EXPECT_EQ(n, 3);
    EXPECT_EQ(ErrorOf([&] { rs.Seek("~", {D2}); }), db::err::SyntaxError);
    EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {D2, "a", "b", "c", "d"}); }), db::err::TypeMismatch);  // more values than key fields
}

TEST(Seek, NullKeyPartsStandFirstInTheIndex) {
    // An index that allows Null: Null stands before every value, in each key part.
    TempDir dir;
    auto d = db::Database::Create(dir / "NULLS.MDB");
    d.CreateTable(db::TableDef{"R", {Text("K1", 4), Text("K2", 4), Text("ID", 4)}, {{"K", {"K1", "K2"}, false, false}}});
    const std::vector<std::vector<Value>> rows = {
        {"x", "b", "xb"}, {"y", Value(), "yN"}, {"x", Value(), "xN"}, {Value(), "z", "Nz"}, {"x", "a", "xa"}};
    for (const auto& r : rows) d.Execute("INSERT INTO R (K1, K2, ID) VALUES (?, ?, ?)", r);
    auto rs = d.OpenRecordset("R", RecordsetType::Table);
    rs.SetIndex("K");
    struct Case {
        const char* op;
        std::vector<Value> key;
        const char* expect;  // ID of the row found, "" for none
    };
    const Case cases[] = {
        {">=", {"x", Value()}, "xN"}, {">", {"x", Value()}, "xa"}, {">=", {Value()}, "Nz"},
        {">=", {Value(), Value()}, "Nz"}, {">", {Value(), "z"}, "xN"}, {">=", {"y", Value()}, "yN"},
        {">", {"y", Value()}, ""}, {"=", {"x", Value()}, "xN"}, {"<=", {"x", Value()}, "xN"},
        {"<", {"x", Value()}, "Nz"}, {"<", {Value(), "z"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + (c.key[0].IsNull() ? "Null" : c.key[0].AsText()) +
                     (c.key.size() > 1 ? (c.key[1].IsNull() ? ", Null" : ", " + c.key[1].AsText()) : ""));
        rs.Seek(c.op, c.key);
        if (*c.expect == 0) {
            EXPECT_TRUE(rs.NoMatch());
            continue;
        }
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(rs.Get("ID").AsText(), c.expect);
    }
    // And the walk goes on from the row found, in index order.
    rs.Seek(">=", {"x", Value()});
    EXPECT_EQ(Column(rs, "ID"), (std::vector<std::string>{"xN", "xa", "xb", "yN"}));
}

TEST_F(Hours, AnOpenRecordsetReadAfterRollbackShowsTheRowsAsTheyWere) {
    d.BeginTrans();
    d.Execute("UPDATE THEU SET THEU_NbrHRea = 99 WHERE THEU_CodOpe = 'OP2'");
    d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea) "
              "VALUES (#3/14/2024#, 'OP0', 'A100', 'S1', 7)");
    // Opened inside the transaction: it holds the changed and the added rows.
    auto rs = d.OpenRecordset(
        "SELECT THEU_CodOpe, THEU_NbrHRea FROM THEU ORDER BY THEU_Date, THEU_CodOpe, THEU_NumAff", RecordsetType::Dynaset);
    ASSERT_EQ(rs.Get("THEU_CodOpe").AsText(), "OP0");
    d.Rollback();
    // Read again as it moves: the added row is gone, the changed one has its hours back.
    rs.MoveFirst();
    std::vector<std::string> seen;
    for (; !rs.EOF(); rs.MoveNext())
        seen.push_back(rs.Get("THEU_CodOpe").AsText() + "=" + rs.Get("THEU_NbrHRea").AsText());
    EXPECT_EQ(seen, (std::vector<std::string>{"OP1=1", "op1=6", "OP1=5", "OP1=3", "OP2=2", "OP1=4"}));
}

TEST_F(Hours, TableChangesKeyEditsAndDeletesWhileWalking) {
    auto rs = d.OpenRecordset("THEU", RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    rs.Seek("=", {D2, "OP1", "A100", "S1"});
    ASSERT_FALSE(rs.NoMatch());
    rs.Edit();
    rs.Set("THEU_NbrHRea", rs.Get("THEU_NbrHRea").AsDouble() + 1.5);
    EXPECT_EQ(rs.GetEditMode(), db::EditMode::Editing);
    rs.Update();
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 6.5);
    auto mark = rs.LastModified();
    rs.MoveFirst();
    rs.SetBookmark(mark);
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 6.5);

    // Delete while walking: the walk goes on with the next row.
    rs.MoveFirst();
    int seen = 0;
    while (!rs.EOF()) {
        ++seen;
        if (rs.Get("THEU_Date").AsDate() == D2) {
            rs.Delete();
            EXPECT_EQ(ErrorOf([&] { rs.Get(0); }), db::err::NoCurrentRecord);
        }
        rs.MoveNext();
    }
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(rs.RecordCount(), 2);

    // AddNew: defaults shown, the new row is LastModified, the position stays.
    rs.MoveFirst();
    rs.AddNew();
    EXPECT_EQ(rs.Get("THEU_Cloture"), Value(false));
    rs.Set("THEU_Date", D2);
    rs.Set("THEU_CodOpe", "OP9");
    rs.Set("THEU_NumAff", "X");
    rs.Set("THEU_CodSec", "S1");
    rs.Update();
    EXPECT_EQ(rs.Get("THEU_Date").AsDate(), D1);
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(rs.Get("THEU_CodOpe").AsText(), "OP9");
    // A duplicate key is refused and nothing is written.
    rs.AddNew();
    rs.Set("THEU_Date", D2);
    rs.Set("THEU_CodOpe", "op9");
    rs.Set("THEU_NumAff", "x");
    rs.Set("THEU_CodSec", "s1");
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), db::err::DuplicateKey);
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 3);
    // A key field left Null is refused.
    rs.AddNew();
    rs.Set("THEU_Date", D2);
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), db::err::NullInKey);
    rs.CancelUpdate();
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), db::err::UpdateWithoutEdit);
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("THEU_CodOpe = 'OP1'"); }), db::err::NotSupported);
}

// After the first Seek, a Seek reads the columns asked for so far: every other column still reads
// what the row holds when it is asked for, and a walk, an edit or a bookmark from a row so found
// sees the whole row.
TEST_F(Hours, SeeksThatReadSomeColumnsGiveEveryColumnOfTheRowFound) {
    auto rs = d.OpenRecordset("THEU", RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    for (int round = 0; round < 3; ++round) {
        rs.Seek("=", {D2, "OP1", "A100", "S1"});
        EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 5);
        rs.Seek("=", {D2, "OP2", "A100", "S1"});
        EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 2);
        rs.Seek("=", {D2, "OP3", "A100", "S1"});
        EXPECT_TRUE(rs.NoMatch());
    }
    // Columns not asked for until now, one of them changed since the Seek by another statement.
    rs.Seek("=", {D2, "OP1", "a200", "S2"});
    d.Execute("UPDATE THEU SET THEU_CodSec = 'S9' WHERE THEU_NbrHRea = 3");
    EXPECT_EQ(rs.Get("THEU_CodSec").AsText(), "S9");
    EXPECT_EQ(rs.Get("THEU_CodOpe").AsText(), "OP1");
    EXPECT_EQ(rs.Get("THEU_Date").AsDate(), D2);
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 3);
    rs.Seek("=", {D2, "OP1", "a200", "S9"});
    EXPECT_EQ(rs.Get("THEU_CodSec").AsText(), "S9");  // read by the Seek now
    // The walk goes on from the row found, in index order.
    rs.Seek(">=", {D2, "OP1"});
    std::vector<std::string> from = Keys(rs);
    EXPECT_EQ(from.front(), "15/op1/*EV/S1");
    EXPECT_EQ(from.size(), 5u);
    // An edit starts from the whole row and writes only what it changes.
    rs.Seek("=", {D2, "OP2", "A100", "S1"});
    ASSERT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 2);
    rs.Edit();
    rs.Set("THEU_NbrHRea", 2.5);
    rs.Update();
    auto check = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'OP2'", RecordsetType::Snapshot);
    EXPECT_EQ(check.Get("THEU_NbrHRea").AsDouble(), 2.5);
    EXPECT_EQ(check.Get("THEU_NumAff").AsText(), "A100");
    EXPECT_EQ(check.Get("THEU_Date").AsDate(), D2);
    // A row deleted after it was found has no column left to read.
    rs.Seek("=", {D1, "OP1", "A100", "S1"});
    ASSERT_FALSE(rs.NoMatch());
    d.Execute("DELETE FROM THEU WHERE THEU_Date = ?", {D1});
    EXPECT_EQ(ErrorOf([&] { rs.Get("THEU_Cloture"); }), db::err::RecordDeleted);
}

// A long set is searched by the engine in one pass: the same rows are found, in the set's order,
// and rows changed or deleted through the set since count as they are now.
TEST_F(Hours, FindOverALongSetFindsWhatTheRowsHoldNow) {
    d.BeginTrans();
    for (int i = 0; i < 3000; ++i)
        AddHour(d, Date::FromYmd(2020, 1, 1 + i % 28), "Q" + std::to_string(i), i % 1000 == 7 ? "L'AIL" : "X",
                "S9", i);
    d.CommitTrans();
    auto rs = d.OpenRecordset("SELECT THEU_NumAff AS NumAff, THEU_NbrHRea, THEU_Date FROM THEU "
                              "ORDER BY THEU_NbrHRea DESC");
    const std::string crit = "inStr(1,NumAff,'l''ail') <> 0";
    std::vector<double> found;
    for (rs.FindFirst(crit); !rs.NoMatch(); rs.FindNext(crit)) found.push_back(rs.Get("THEU_NbrHRea").AsDouble());
    EXPECT_EQ(found, (std::vector<double>{2007, 1007, 7}));

    rs.FindFirst("NumAff = ? and THEU_Date = #01/08/2020#", {"l'ail"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 7);
    rs.FindFirst(crit);
    rs.Edit();  // the first match no longer matches, a row further down now does
    rs.Set("NumAff", "Y");
    rs.Update();
    rs.FindFirst("THEU_NbrHRea = 100");
    rs.Edit();
    rs.Set("NumAff", "l'ail");
    rs.Update();
    rs.FindFirst(crit);
    rs.Delete();
    found.clear();
    for (rs.FindFirst(crit); !rs.NoMatch(); rs.FindNext(crit)) found.push_back(rs.Get("THEU_NbrHRea").AsDouble());
    EXPECT_EQ(found, (std::vector<double>{100, 7}));
}

TEST_F(Hours, DynasetFindsWithCriteriaAliasesAndBoundValues) {
    auto rs = d.OpenRecordset(
        "SELECT THEU_NumAff AS NumAff, THEU.THEU_Date as DATEP, THEU_CodOpe, THEU_NbrHRea FROM THEU "
        "ORDER BY THEU_Date, THEU_CodOpe, THEU_NumAff");
    EXPECT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.RecordCount(), 6);
    rs.FindFirst("NumAff = 'A100' and DATEP = #03/15/2024#");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 5);
    rs.FindNext("NumAff = 'A100' and DATEP = #03/15/2024#");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 2);
    rs.FindNext("NumAff = 'A100' and DATEP = #03/15/2024#");
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(ErrorOf([&] { rs.Get("NumAff"); }), db::err::NoCurrentRecord);

    rs.FindFirst("numaff = ? AND THEU_CodOpe = ?", {"a200", "op1"});  // case ignored, values bound
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 3);
    rs.FindFirst("NumAff > ?", {"9"});  // the first job: letters after digits and "*"
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("NumAff").AsText(), "A100");
    rs.FindFirst("Left(NumAff,1) = '*'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 6);
    rs.FindFirst("NumAff = ?", {"it's; DROP TABLE THEU"});
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_TRUE(d.HasTable("THEU"));
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("NumAff = ?"); }), db::err::TooFewParameters);
    EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {D2}); }), db::err::NotSupported);

    // Bookmarks come back to their row.
    rs.MoveFirst();
    rs.MoveNext();
    auto mark = rs.GetBookmark();
    Value was = rs.Get("THEU_NbrHRea");
    rs.MoveLast();
    rs.SetBookmark(mark);
    EXPECT_EQ(rs.Get("THEU_NbrHRea"), was);
}

TEST_F(Hours, DynasetKeyEditsKeepTheirPlaceAndDeletesWhileWalking) {
    auto rs = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_Date = ? ORDER BY THEU_CodOpe, THEU_NumAff", RecordsetType::Dynaset,
                              {D2});
    ASSERT_EQ(rs.RecordCount(), 4);
    // Re-date every row of the day while walking: each row is met once.
    int n = 0;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        rs.Edit();
        rs.Set("THEU_Date", D3.AddDays(n));
        rs.Update();
        EXPECT_EQ(rs.Get("THEU_Date").AsDate(), D3.AddDays(n));
        ++n;
    }
    EXPECT_EQ(n, 4);
    auto check = d.OpenRecordset("SELECT THEU_Date FROM THEU WHERE THEU_Date = ?", RecordsetType::Snapshot, {D2});
    EXPECT_EQ(check.RecordCount(), 0);

    // Delete every other row while walking.
    n = 0;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
        if (n++ % 2 == 0) rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.Get("THEU_Date").AsDate(), D3.AddDays(1));

    // AddNew: the new row is shown at the end and is LastModified.
    rs.AddNew();
    rs.Set("THEU_Date", D1);
    rs.Set("THEU_CodOpe", "OP7");
    rs.Set("THEU_NumAff", "B1");
    rs.Set("THEU_CodSec", "S1");
    rs.Set("THEU_NbrHRea", 1.25);
    rs.Update();
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(rs.Get("THEU_CodOpe").AsText(), "OP7");
    rs.Edit();
    rs.Set("THEU_NbrHRea", rs.Get("THEU_NbrHRea").AsDouble() + 1);
    rs.Update();
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 2.25);
    EXPECT_EQ(rs.RecordCount(), 3);
}

TEST_F(Hours, ChangesByOthersOnTheConnectionAppearOnTheRowsVisited) {
    auto rs = d.OpenRecordset("THEU", RecordsetType::Dynaset);
    d.Execute("UPDATE THEU SET THEU_NbrHRea = 9 WHERE THEU_CodOpe = 'OP2'");
    d.Execute("DELETE FROM THEU WHERE THEU_Date = ?", {D1});
    std::vector<double> seen;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) seen.push_back(rs.Get("THEU_NbrHRea").AsDouble());
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 9.0), seen.end());
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 5);
}

// The walk of bookmarks in one call hands what MoveFirst then MoveNext land on, in every state of
// the set, stops when asked, and ends on the first record.
TEST_F(Hours, EachBookmarkHandsTheRecordsAWalkLandsOn) {
    const auto walked = [](db::Recordset& rs) {
        std::vector<std::int64_t> out;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) out.push_back(rs.GetBookmark().id);
        return out;
    };
    const auto each = [](db::Recordset& rs, std::size_t most = 100) {
        std::vector<std::int64_t> out;
        rs.EachBookmark([&](const db::Bookmark& b) {
            out.push_back(b.id);
            return out.size() < most;
        });
        return out;
    };
    auto rs = d.OpenRecordset("SELECT * FROM THEU ORDER BY THEU_Date DESC, THEU_NbrHRea", RecordsetType::Dynaset);
    rs.MoveLast();
    const std::vector<std::int64_t> all = each(rs);
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(all, walked(rs));
    EXPECT_EQ(each(rs, 2), std::vector<std::int64_t>(all.begin(), all.begin() + 2));
    EXPECT_EQ(rs.GetBookmark().id, all.front());  // on the first record
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 4);
    // A row deleted through the set, then one deleted by another statement on the connection.
    rs.SetBookmark(db::Bookmark{all[1]});
    rs.Delete();
    d.Execute("DELETE FROM THEU WHERE THEU_Date = ?", {D1});
    const std::vector<std::int64_t> left = each(rs);
    EXPECT_EQ(left.size(), 4u);
    EXPECT_EQ(left, walked(rs));
    // A table walks its index.
    auto t = d.OpenRecordset("THEU", RecordsetType::Table);
    t.SetIndex("PrimaryKey");
    const std::vector<std::int64_t> keyed = each(t);
    EXPECT_EQ(keyed.size(), 4u);
    EXPECT_EQ(keyed, walked(t));
    EXPECT_EQ(each(t, 1).size(), 1u);
    EXPECT_EQ(t.GetBookmark().id, keyed.front());
    auto none = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'none'");
    EXPECT_TRUE(each(none).empty());
    EXPECT_TRUE(none.EOF());
}

TEST_F(Hours, SnapshotsAndGroupedResultsAreReadOnly) {
    auto snap = d.OpenRecordset("THEU", RecordsetType::Snapshot);
    EXPECT_FALSE(snap.Updatable());
    EXPECT_EQ(ErrorOf([&] { snap.Edit(); }), db::err::NotUpdatable);
    auto grouped = d.OpenRecordset(
        "SELECT THEU_Date, Sum(THEU_NbrHRea) AS SommeDeTHEU_NbrHRea FROM THEU GROUP BY THEU_Date ORDER BY THEU_Date");
    EXPECT_FALSE(grouped.Updatable());
    EXPECT_EQ(grouped.RecordCount(), 3);
    grouped.MoveLast();
    EXPECT_EQ(grouped.Get("THEU_Date").AsDate(), D3);
    grouped.MoveFirst();
    grouped.MoveNext();
    EXPECT_EQ(grouped.Get("sommedetheu_nbrhrea").AsDouble(), 16);
    EXPECT_EQ(ErrorOf([&] { grouped.AddNew(); }), db::err::NotUpdatable);
    auto distinct = d.OpenRecordset("select distinct THEU_Date from THEU");
    EXPECT_FALSE(distinct.Updatable());
    EXPECT_EQ(distinct.RecordCount(), 3);
}

TEST_F(Hours, DuplicateColumnNamesReachableByPosition) {
    db::TableDef t{"TOPE", {Text("TOPE_CodOpe", 6), Text("TOPE_Nom", 20)}, {}};
    d.CreateTable(t);
    d.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_Nom) VALUES ('OP1', 'Martin')");
    auto rs = d.OpenRecordset(
        "select TOPE_Nom, THEU_CodOpe, * from THEU left join TOPE on THEU.THEU_CodOpe = TOPE.TOPE_CodOpe "
        "order by THEU_Date, THEU_CodOpe, THEU_NumAff",
        RecordsetType::Snapshot);
    ASSERT_EQ(rs.FieldCount(), 2 + 6 + 2);
    EXPECT_EQ(rs.Field(1).name, "THEU_CodOpe");
    EXPECT_EQ(rs.Field(3).name, "THEU_CodOpe");
    EXPECT_EQ(rs.Get(0).AsText(), "Martin");
    EXPECT_EQ(rs.Get(3).AsText(), "OP1");
    EXPECT_EQ(rs.Get(9).AsText(), "Martin");
    rs.MoveLast();  // 18/03, OP1
    EXPECT_EQ(rs.Get("TOPE_Nom").AsText(), "Martin");
    rs.MovePrevious();  // 15/03, OP2: no operator row
    EXPECT_EQ(rs.Get(3).AsText(), "OP2");
    EXPECT_TRUE(rs.Get("TOPE_Nom").IsNull());
    EXPECT_EQ(rs.FieldIndex("nothing"), -1);
    EXPECT_EQ(ErrorOf([&] { rs.Get("nothing"); }), db::err::ItemNotFound);
    EXPECT_EQ(ErrorOf([&] { rs.Get(99); }), db::err::ItemNotFound);
}

TEST_F(Hours, EmptyRecordsets) {
    auto rs = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'none'");
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.EOF());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), db::err::NoCurrentRecord);
    rs.MoveFirst();  // harmless on an empty set
    EXPECT_TRUE(rs.EOF());
    d.Execute("DELETE FROM THEU");
    auto t = d.OpenRecordset("THEU", RecordsetType::Table);
    t.SetIndex("PrimaryKey");
    EXPECT_TRUE(t.EOF() && t.BOF());
    t.Seek(">=", {D1});
    EXPECT_TRUE(t.NoMatch());
}

TEST(DbRecordset, TableWalkWithNullKeyValues) {
    TempDir dir;
    auto d = db::Database::Create(dir / "N.MDB");
    db::TableDef t{"T", {Text("a", 5), Text("b", 5), Num("n")}, {db::IndexDef{"AB", {"a", "b"}, false, false}}};
    d.CreateTable(t);
    int n = 0;
    for (auto [a, b] : std::vector<std::pair<Value, Value>>{
             {"x", "2"}, {"x", Value()}, {Value(), "1"}, {"x", "1"}, {Value(), Value()}, {"y", Value()}})
        d.Execute("INSERT INTO T (a, b, n) VALUES (?, ?, ?)", {a, b, ++n});
    auto rs = d.OpenRecordset("T", RecordsetType::Table);
    rs.SetIndex("ab");
    std::vector<long> fwd, back;
    for (; !rs.EOF(); rs.MoveNext()) fwd.push_back(static_cast<long>(rs.Get("n").AsInt()));
    for (rs.MoveLast(); !rs.BOF(); rs.MovePrevious()) back.push_back(static_cast<long>(rs.Get("n").AsInt()));
    EXPECT_EQ(fwd, (std::vector<long>{5, 3, 2, 4, 1, 6}));
    EXPECT_EQ(back, (std::vector<long>{6, 1, 4, 2, 3, 5}));
    rs.Seek("=", {"x", Value()});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("n").AsInt(), 2);
}

}  // namespace

// A dynaset kept open while others change its rows, walked again and again: every walk shows
// the values of the moment, texts that grow, shrink or become Null included.
// A large dynaset reads a row when it is first used, unless it is to read every row as it opens:
// then a row another program changes after the opening shows as it was read.
TEST(DbRecordset, ALargeDynasetReadWholeKeepsItsRowsAsTheyWereWhenItOpened) {
    TempDir dir;
    auto d = db::Database::Create(dir / "WHOLE.MDB");
    d.CreateTable(db::TableDef{"TW", {Num("ID"), Text("TXT", 20)}, {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}});
    constexpr int kRows = 6000;
    d.BeginTrans();
    for (int i = 0; i < kRows; ++i) d.Execute("INSERT INTO TW (ID, TXT) VALUES (?, ?)", {i, "t" + std::to_string(i)});
    d.CommitTrans();
    auto whole = d.OpenRecordset("SELECT * FROM TW ORDER BY ID DESC", RecordsetType::Dynaset, {}, {.readAll = true});
    auto lazy = d.OpenRecordset("SELECT * FROM TW ORDER BY ID DESC", RecordsetType::Dynaset);
    ASSERT_EQ(Peer({"exec", (dir / "WHOLE.MDB").string(), "UPDATE TW SET TXT = 'autre' WHERE ID = 0"}).Finish(), 0);
    for (auto* rs : {&whole, &lazy}) {
        EXPECT_EQ(rs->RecordCount(), kRows);
        rs->MoveLast();
        EXPECT_EQ(rs->Get("ID").AsInt(), 0);
    }
    EXPECT_EQ(whole.Get("TXT").AsText(), "t0");
    EXPECT_EQ(lazy.Get("TXT").AsText(), "autre");
}

TEST(DbRecordset, LongLivedDynasetShowsEachWalkTheValuesOfTheMoment) {
    TempDir dir;
    auto d = db::Database::Create(dir / "LONG.MDB");
    db::TableDef t{"TLONG", {Num("ID"), Text("TXT", 200)}, {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}};
    d.CreateTable(t);
    d.BeginTrans();
    for (int i = 0; i < 300; ++i) d.Execute("INSERT INTO TLONG (ID, TXT) VALUES (?, ?)", {i, std::string(150, 'a')});
    d.CommitTrans();
    auto rs = d.OpenRecordset("SELECT * FROM TLONG ORDER BY ID", RecordsetType::Dynaset);
    auto text = [](int round, int id) -> Value {
        if (round == 3 && id % 2 == 0) return Value();
        return Value(std::string(static_cast<std::size_t>(20 + (round * 37 + id) % 180), static_cast<char>('b' + round)));
    };
    for (int round = 0; round < 8; ++round) {
        d.BeginTrans();
        for (int i = 0; i < 300; ++i) d.Execute("UPDATE TLONG SET TXT = ? WHERE ID = ?", {text(round, i), i});
        d.CommitTrans();
        int n = 0;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext(), ++n) {
            ASSERT_EQ(rs.Get("ID").AsInt(), n);
            ASSERT_EQ(rs.Get("TXT"), text(round, n)) << "round " << round << ", row " << n;
        }
        EXPECT_EQ(n, 300);
    }
    // A find reads the same values.
    rs.FindFirst("TXT = ?", {text(7, 123)});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("ID").AsInt(), 123);
}

// A set whose texts were all short when it opened takes longer ones as its rows are read again,
// edited or added, and lets them go when it is read anew or closed (the leak check sees the rest).
TEST(DbRecordset, ASetOfShortTextsKeepsTheLongerOnesWrittenSince) {
    TempDir dir;
    auto d = db::Database::Create(dir / "GROW.MDB");
    db::TableDef t{"TGROW", {Num("ID"), Text("TXT", 200)}, {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}};
    d.CreateTable(t);
    for (int i = 0; i < 3; ++i) d.Execute("INSERT INTO TGROW (ID, TXT) VALUES (?, ?)", {i, "court"});
    const std::string byOthers(120, 'o'), edited(90, 'e'), added(60, 'a');
    auto rs = d.OpenRecordset("SELECT * FROM TGROW ORDER BY ID", RecordsetType::Dynaset);
    d.Execute("UPDATE TGROW SET TXT = ? WHERE ID = 0", {byOthers});
    rs.MoveFirst();  // the row is read again
    EXPECT_EQ(rs.Get("TXT"), Value(byOthers));
    rs.MoveNext();
    rs.Edit();
    rs.Set("TXT", edited);
    rs.Update();
    rs.AddNew();
    rs.Set("ID", 3);
    rs.Set("TXT", added);
    rs.Update();
    std::vector<std::string> seen;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) seen.push_back(rs.Get("TXT").AsText());
    EXPECT_EQ(seen, (std::vector<std::string>{byOthers, edited, "court", added}));
    d.Execute("UPDATE TGROW SET TXT = 'bref'");
    rs.Requery();
    seen.clear();
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) seen.push_back(rs.Get("TXT").AsText());
    EXPECT_EQ(seen, std::vector<std::string>(4, "bref"));
    d.Execute("UPDATE TGROW SET TXT = ? WHERE ID = 2", {byOthers});
    rs.MoveFirst();
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.Get("TXT"), Value(byOthers));
}

// Field names are found without regard to case whichever spelling came before, and names that
// look alike (same length, first, middle and last letters) stay apart.
TEST(DbRecordset, FieldNamesFoundWhateverTheSpellingAndLookAlikesKeptApart) {
    TempDir dir;
    auto d = db::Database::Create(dir / "NAMES.MDB");
    db::TableDef t{"TN", {Num("ID"), Text("AXCYE", 10), Text("AZCWE", 10)}, {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}};
    d.CreateTable(t);
    auto rs = d.OpenRecordset("TN", RecordsetType::Table);
    for (int id = 1; id <= 2; ++id) {
        rs.AddNew();
        rs.Set("id", id);
        rs.Set("axcye", "x" + std::to_string(id));
        rs.Set("AZCWE", "z" + std::to_string(id));
        rs.Set("AzCwE", "w" + std::to_string(id));  // the same field again
        rs.Update();
    }
    auto dyn = d.OpenRecordset("SELECT * FROM TN ORDER BY ID", RecordsetType::Dynaset);
    for (db::Recordset* r : {&rs, &dyn}) {
        r->MoveFirst();
        for (const char* name : {"AXCYE", "axcye", "AXCYE", "AxCyE"}) EXPECT_EQ(r->Get(name).AsText(), "x1") << name;
        for (const char* name : {"azcwe", "AZCWE", "azcwe"}) EXPECT_EQ(r->Get(name).AsText(), "w1") << name;
        EXPECT_EQ(r->FieldIndex("AXCWE"), -1);
        EXPECT_EQ(r->FieldIndex("TN.azcwe"), 2);
        EXPECT_EQ(ErrorOf([&] { r->Get("AXCYF"); }), db::err::ItemNotFound);
    }
    // A name shown twice is the first of the two, whatever was asked before.
    auto dup = d.OpenRecordset("SELECT ID, AXCYE, * FROM TN", RecordsetType::Snapshot);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(dup.FieldIndex("ID"), 0);
        EXPECT_EQ(dup.FieldIndex("AXCYE"), 1);
        EXPECT_EQ(dup.FieldIndex("ID"), 0);
        EXPECT_EQ(dup.FieldIndex("id"), 0);
        EXPECT_EQ(dup.FieldIndex("axcye"), 1);
        EXPECT_EQ(dup.FieldIndex("AZCWE"), 4);
    }
}

// Each new row starts from the field defaults, whatever the row added before was given.
TEST(DbRecordset, EachNewRowStartsFromTheDefaults) {
    TempDir dir;
    auto d = db::Database::Create(dir / "DEF.MDB");
    db::FieldDef lib = Text("LIB", 10);
    lib.defaultValue = Value("x");
    db::FieldDef qty = Num("QTY");
    qty.defaultValue = Value(7);
    db::TableDef t{"TD", {Num("ID"), lib, qty, Num("FLAG", db::FieldType::Boolean), Text("NOTE", 10)},
                   {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}};
    d.CreateTable(t);
    for (auto type : {RecordsetType::Table, RecordsetType::Dynaset}) {
        auto rs = d.OpenRecordset("TD", type);
        const int base = type == RecordsetType::Table ? 0 : 10;
        rs.AddNew();
        rs.Set("ID", base + 1);
        rs.Set("LIB", "given");
        rs.Set("QTY", 1);
        rs.Set("FLAG", true);
        rs.Set("NOTE", "n");
        rs.Update();
        rs.AddNew();
        EXPECT_EQ(rs.Get("LIB").AsText(), "x");
        EXPECT_EQ(rs.Get("NOTE"), Value());
        rs.Set("ID", base + 2);
        rs.Update();
        // Null in the key is refused on every new row.
        rs.AddNew();
        EXPECT_EQ(ErrorOf([&] { rs.Update(); }), db::err::NullInKey);
        rs.CancelUpdate();
    }
    auto check = d.OpenRecordset("SELECT * FROM TD WHERE ID = 2 OR ID = 12", RecordsetType::Snapshot);
    EXPECT_EQ(check.RecordCount(), 2);
    for (; !check.EOF(); check.MoveNext()) {
        EXPECT_EQ(check.Get("LIB").AsText(), "x");
        EXPECT_EQ(check.Get("QTY").AsInt(), 7);
        EXPECT_EQ(check.Get("FLAG").AsBool(), false);
        EXPECT_TRUE(check.Get("NOTE").IsNull());
    }
}

// Texts holding a zero of their own are written and read whole, through every path.
TEST(DbRecordset, TextsWithAZeroInsideKeepTheirLength) {
    TempDir dir;
    auto d = db::Database::Create(dir / "ZERO.MDB");
    db::TableDef t{"TZ", {Text("K", 10), Text("V", 10)}, {db::IndexDef{"PrimaryKey", {"K"}, true, true}}};
    d.CreateTable(t);
    const std::string k1("a\0b", 3), v1("x\0y\0z", 5);
    d.Execute("INSERT INTO TZ (K, V) VALUES (?, ?)", {k1, v1});
    auto rs = d.OpenRecordset("TZ", RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    rs.AddNew();
    rs.Set("K", std::string("c\0", 2));
    rs.Set("V", v1);
    rs.Update();
    rs.Seek("=", {k1});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("V").AsText(), v1);
    rs.Seek("=", {std::string("c\0", 2)});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("K").AsText(), std::string("c\0", 2));
    auto dyn = d.OpenRecordset("SELECT V FROM TZ WHERE K = ?", RecordsetType::Dynaset, {k1});
    ASSERT_EQ(dyn.RecordCount(), 1);
    EXPECT_EQ(dyn.Get("V").AsText(), v1);
}

// A value reads the same whichever recordset hands it out: every kind of field, Null or not, and
// columns of expressions, which have no field type.
TEST(DbRecordset, EveryKindOfValueReadsTheSameFromEveryRecordset) {
    TempDir dir;
    auto d = db::Database::Create(dir / "KINDS.MDB");
    db::TableDef t{"TK",
                   {Num("ID"), Num("FLAG", db::FieldType::Boolean), DateField("DAY"), Text("NAME", 20),
                    Num("H", db::FieldType::Double), Num("N", db::FieldType::Long), Num("B", db::FieldType::Byte),
                    Num("C", db::FieldType::Currency)},
                   {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}};
    d.CreateTable(t);
    d.Execute("INSERT INTO TK (ID, FLAG, DAY, NAME, H, N, B, C) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              {1, true, Date::FromYmd(2024, 3, 14), "Dupont", 7.25, 42, 3, 12.5});
    d.Execute("INSERT INTO TK (ID, FLAG, DAY, NAME, H, N, B, C) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              {2, false, Date{45365, 8 * 3600 + 30 * 60}, "", 0.0, 0, 0, 0.0});
    d.Execute("INSERT INTO TK (ID) VALUES (?)", {3});
    const std::vector<std::vector<Value>> expected{
        {1, true, Date::FromYmd(2024, 3, 14), "Dupont", 7.25, 42, 3, 12.5},
        {2, false, Date{45365, 8 * 3600 + 30 * 60}, "", 0.0, 0, 0, 0.0},
        {3, false, Value(), Value(), Value(), Value(), Value(), Value()},
    };
    for (auto type : {RecordsetType::Table, RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        auto rs = type == RecordsetType::Table ? d.OpenRecordset("TK", type)
                                               : d.OpenRecordset("SELECT * FROM TK ORDER BY ID", type);
        if (type == RecordsetType::Table) rs.SetIndex("PrimaryKey");
        for (const auto& row : expected) {
            ASSERT_FALSE(rs.EOF());
            for (std::size_t f = 0; f < row.size(); ++f)
                EXPECT_EQ(rs.Get(static_cast<int>(f)), row[f])
                    << "recordset type " << static_cast<int>(type) << ", row " << row[0].AsInt() << ", field " << f;
            rs.MoveNext();
        }
    }
    // A row added through a dynaset, and a row another statement changes meanwhile, read back
    // from the set as they were written.
    {
        auto rs = d.OpenRecordset("SELECT * FROM TK ORDER BY ID", RecordsetType::Dynaset);
        rs.AddNew();
        const std::vector<Value> added{4, true, Date{45366, 17 * 3600}, "Martin", 1.5, -7, 255, 0.25};
        for (std::size_t f = 0; f < added.size(); ++f) rs.Set(static_cast<int>(f), added[f]);
        rs.Update();
        rs.SetBookmark(rs.LastModified());
        for (std::size_t f = 0; f < added.size(); ++f)
            EXPECT_EQ(rs.Get(static_cast<int>(f)), added[f]) << "added row, field " << f;
        d.Execute("UPDATE TK SET FLAG = True, DAY = ?, NAME = 'Rey', H = 2.5 WHERE ID = 3", {Date::FromYmd(2024, 1, 2)});
        rs.MoveFirst();
        rs.MoveNext();
        rs.MoveNext();
        const std::vector<Value> changed{3, true, Date::FromYmd(2024, 1, 2), "Rey", 2.5, Value(), Value(), Value()};
        for (std::size_t f = 0; f < changed.size(); ++f)
            EXPECT_EQ(rs.Get(static_cast<int>(f)), changed[f]) << "changed row, field " << f;
        d.Execute("DELETE FROM TK WHERE ID >= 4");
        d.Execute("UPDATE TK SET FLAG = Null, DAY = Null, NAME = Null, H = Null WHERE ID = 3");
    }
    // Columns of expressions take the kind of what they hold.
    auto rs = d.OpenRecordset("SELECT ID * 2 AS X, NAME & '!' AS Y, H / 2 AS Z, DAY AS W FROM TK WHERE ID = 1",
                              RecordsetType::Dynaset);
    EXPECT_EQ(rs.Get("X"), Value(2));
    EXPECT_EQ(rs.Get("Y"), Value("Dupont!"));
    EXPECT_EQ(rs.Get("Z"), Value(3.625));
    EXPECT_EQ(rs.Get("W"), Value(Date::FromYmd(2024, 3, 14)));
}

namespace {

// A dynaset whose fields are all columns of its table reads each row when it is first used; one
// with a computed field reads its rows when it opens. Both give the same rows, in whatever order
// they are visited.
TEST_F(Hours, DynasetRowsReadWhenFirstUsedGiveTheSameValuesInAnyOrder) {
    const char* lazy = "SELECT * FROM THEU ORDER BY THEU_NbrHRea DESC";
    const char* eager = "SELECT THEU.*, THEU_NbrHRea * 2 AS Twice FROM THEU ORDER BY THEU_NbrHRea DESC";
    for (const char* sql : {lazy, eager}) {
        auto rs = d.OpenRecordset(sql);
        EXPECT_EQ(rs.RecordCount(), 6) << sql;
        rs.MoveLast();
        EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 1) << sql;
        rs.MovePrevious();
        EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 2) << sql;
        const db::Bookmark second = rs.GetBookmark();
        rs.MoveFirst();
        EXPECT_EQ(rs.Get("THEU_CodOpe").AsText(), "op1") << sql;  // 6 hours
        rs.MoveNext();
        EXPECT_EQ(rs.Get("THEU_NumAff").AsText(), "A100") << sql;  // 5
        rs.FindFirst("THEU_NumAff = 'a200'");
        EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 3) << sql;
        rs.SetBookmark(second);
        EXPECT_EQ(rs.Get("THEU_CodOpe").AsText(), "OP2") << sql;
        // A row changed through the connection is read as it is now where the dynaset can read
        // its rows again (every field a column of its table); the other keeps what it read.
        d.Execute("UPDATE THEU SET THEU_NbrHRea = 9 WHERE THEU_NbrHRea = 5");
        rs.MoveFirst();
        rs.MoveNext();
        EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), sql == lazy ? 9 : 5) << sql;
        rs.MovePrevious();
        rs.MovePrevious();
        EXPECT_TRUE(rs.BOF()) << sql;
        d.Execute("UPDATE THEU SET THEU_NbrHRea = 5 WHERE THEU_NbrHRea = 9");
    }
}

}  // namespace

namespace {

// Rows past those a set reads when it opens (4096), visited one after the other, are read a batch
// at a time. Each row still shows its own values whatever the order of the query against the
// order the rows were written, and rows deleted or changed through another connection once the
// set is open are skipped or shown as they are now, inside a batch read already (the rows from
// 120 past the first 4096 on were read with the one before) as well as in one not read yet.
TEST(Dynaset, RowsVisitedInTurnAreReadInBatchesEachWithItsOwnValues) {
    TempDir dir;
    const int base = 4096, n = base + 200;
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({i, "L" + std::to_string(i), (i * 37) % n});
    db::Database d = DatabaseWithTable(dir / "P.MDB", {"T", {Num("ID"), Text("LIB", 10), Num("V")}, {PrimaryKey({"ID"})}},
                                       rows);
    auto rs = d.OpenRecordset("SELECT * FROM T ORDER BY V DESC, ID");
    ASSERT_EQ(rs.RecordCount(), n);
    std::vector<int> order;  // the query's order, worked out here
    for (int i = 1; i <= n; ++i) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return (a * 37) % n > (b * 37) % n; });
    auto shown = [&] {
        return std::to_string(rs.Get("ID").AsInt()) + "/" + std::to_string(rs.Get("V").AsInt()) + "/" +
               rs.Get("LIB").AsText();
    };
    std::vector<std::string> walked;
    for (int p = 0; p < base + 120; ++p, rs.MoveNext()) walked.push_back(shown());
    db::Database other = db::Database::Open(dir / "P.MDB");
    other.Execute("DELETE FROM T WHERE ID = ? OR ID = ?", {order[base + 130], order[base + 190]});
    other.Execute("UPDATE T SET LIB = 'changé' WHERE ID = ? OR ID = ?", {order[base + 125], order[base + 150]});
    for (; !rs.EOF(); rs.MoveNext()) walked.push_back(shown());
    std::vector<std::string> expected;
    for (int p = 0; p < n; ++p) {
        const int id = order[static_cast<std::size_t>(p)];
        if (p == base + 130 || p == base + 190) continue;
        expected.push_back(std::to_string(id) + "/" + std::to_string((id * 37) % n) + "/" +
                           (p == base + 125 || p == base + 150 ? "changé" : "L" + std::to_string(id)));
    }
    EXPECT_EQ(walked, expected);
}

// A dynaset larger than what it reads when it opens keeps the ids of the rest and reads each of
// those rows when it is first used. Whatever order the rows are visited in, from either side of
// that boundary, every field reads what a set that read all its rows at once reads; a row deleted
// or changed before it is first visited is seen as it is now.
TEST(DbRecordset, ALargeDynasetGivesTheSameRowsWhereverItIsFirstVisited) {
    TempDir dir;
    auto d = db::Database::Create(dir / "LARGE.MDB");
    d.CreateTable(db::TableDef{"TL",
                               {Num("ID"), Num("FLAG", db::FieldType::Boolean), DateField("DAY"), Text("NAME", 20),
                                Num("H", db::FieldType::Double)},
                               {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}});
    constexpr int kRows = 10000;
    d.BeginTrans();
    for (int id = 1; id <= kRows; ++id) {
        if (id % 11 == 0) {
            d.Execute("INSERT INTO TL (ID) VALUES (?)", {id});
            continue;
        }
        d.Execute("INSERT INTO TL (ID, FLAG, DAY, NAME, H) VALUES (?, ?, ?, ?, ?)",
                  {id, id % 3 == 0, Date::FromYmd(2024, 1, 1).AddDays(id % 400),
                   id % 7 == 0 ? std::string() : "R" + std::to_string(id), id * 0.25});
    }
    d.CommitTrans();
    const char* large = "SELECT * FROM TL ORDER BY H DESC, ID";
    const char* read_at_once = "SELECT TL.*, ID * 2 AS Twice FROM TL ORDER BY H DESC, ID";
    auto row = [](db::Recordset& rs) {
        std::vector<Value> out;
        for (int f = 0; f < 5; ++f) out.push_back(rs.Get(f));
        return out;
    };
    std::vector<std::vector<Value>> all;
    {
        auto rs = d.OpenRecordset(read_at_once);
        for (; !rs.EOF(); rs.MoveNext()) all.push_back(row(rs));
    }
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kRows));
    // The most hours first (9999 has none), the rows without hours last.
    EXPECT_EQ(all[1], (std::vector<Value>{9998, false, Date::FromYmd(2024, 1, 1).AddDays(398), "R9998", 2499.5}));
    EXPECT_EQ(all.back()[0], Value(9999));
    auto at = [&](int id) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i][0] == Value(id)) return i;
        return all.size();
    };

    // Forward, backward from the end, and by bookmarks taken on the way.
    {
        auto rs = d.OpenRecordset(large);
        EXPECT_EQ(rs.RecordCount(), kRows);
        std::vector<db::Bookmark> marks;
        for (std::size_t i = 0; i < all.size(); ++i, rs.MoveNext()) {
            ASSERT_FALSE(rs.EOF());
            ASSERT_EQ(row(rs), all[i]) << "forward, row " << i;
            if (i % 997 == 0) marks.push_back(rs.GetBookmark());
        }
        EXPECT_TRUE(rs.EOF());
        for (std::size_t m = marks.size(); m-- > 0;) {
            rs.SetBookmark(marks[m]);
            EXPECT_EQ(row(rs), all[m * 997]) << "bookmark " << m;
        }
    }
    {
        auto rs = d.OpenRecordset(large);
        rs.MoveLast();
        for (std::size_t i = all.size(); i-- > 0; rs.MovePrevious()) {
            ASSERT_FALSE(rs.BOF());
            ASSERT_EQ(row(rs), all[i]) << "backward, row " << i;
        }
        EXPECT_TRUE(rs.BOF());
    }
    // A find from the first row reads the rows it passes; a row past the boundary changed and one
    // deleted before they are visited.
    {
        auto rs = d.OpenRecordset(large);
        rs.FindFirst("ID = 17");
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(row(rs), all[at(17)]);
        ASSERT_GT(at(5), static_cast<std::size_t>(kRows / 2));
        d.Execute("UPDATE TL SET NAME = 'Changé' WHERE ID = 5");
        d.Execute("DELETE FROM TL WHERE ID = 4");
        rs.MoveLast();
        EXPECT_EQ(rs.Get("ID"), Value(9999));
        rs.FindFirst("ID = 4");
        EXPECT_TRUE(rs.NoMatch());
        rs.FindFirst("ID < 6");
        EXPECT_EQ(rs.Get("ID"), Value(5));
        EXPECT_EQ(rs.Get("NAME"), Value("Changé"));
    }
}

}  // namespace

// Whole-number fields hold what their size holds: a value of any kind beyond it is refused with
// the field named, and nothing is written; the edges are kept as given.
TEST(DbRecordset, WholeNumberFieldsRefuseWhatTheirSizeCannotHold) {
    TempDir dir;
    auto d = db::Database::Create(dir / "SIZES.MDB");
    db::TableDef t{"TS",
                   {Num("ID"), Num("B", db::FieldType::Byte), Num("I", db::FieldType::Integer),
                    Num("L", db::FieldType::Long)},
                   {db::IndexDef{"PrimaryKey", {"ID"}, true, true}}};
    d.CreateTable(t);
    d.Execute("INSERT INTO TS (ID, B, I, L) VALUES (1, 1, 1, 1)");
    struct Case {
        const char* field;
        Value value;
        bool kept;
    };
    const Case cases[] = {
        {"B", Value(255), true},          {"B", Value(256), false},        {"B", Value(-1), false},
        {"B", Value(256.0), false},       {"B", Value("300"), false},      {"I", Value(32767), true},
        {"I", Value(-32768), true},       {"I", Value(99999), false},      {"I", Value(-32769), false},
        {"I", Value(99999.0), false},     {"I", Value("99999"), false},    {"L", Value(2147483647LL), true},
        {"L", Value(-2147483648LL), true}, {"L", Value(2147483648LL), false}, {"L", Value(999999999999LL), false},
        {"L", Value(3e9), false},         {"L", Value("-3000000000"), false},
    };
    for (auto type : {RecordsetType::Table, RecordsetType::Dynaset}) {
        auto rs = d.OpenRecordset("TS", type);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.value.AsText());
            const Value before = d.OpenRecordset("TS", RecordsetType::Snapshot).Get(c.field);
            rs.Edit();
            try {
                rs.Set(c.field, c.value);
                rs.Update();
                EXPECT_TRUE(c.kept);
            } catch (const db::Error& e) {
                rs.CancelUpdate();
                EXPECT_FALSE(c.kept);
                EXPECT_EQ(e.Number(), db::err::TypeMismatch);
                EXPECT_NE(e.Description().find(std::string("champ '") + c.field + "'"), std::string::npos)
                    << e.Description();
            }
            const Value now = d.OpenRecordset("TS", RecordsetType::Snapshot).Get(c.field);
            EXPECT_EQ(now.AsInt(), c.kept ? c.value.AsInt() : before.AsInt());
        }
    }
}
