// Execute, SELECT ... INTO, statements over several files, transactions.
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/support.h"

using namespace support;
using db::Date;
using db::RecordsetType;
using db::Value;

namespace {

// The text is pasted after FROM, so a caller may add a condition, as in "THEU WHERE THEU_NumAff =
// 'A1'". It is not escaped: pass literals only.
long Count(db::Database& d, const std::string& table) {
    auto rs = d.OpenRecordset("SELECT * FROM " + table, RecordsetType::Snapshot);
    return rs.RecordCount();
}

// Runs the test body in a working folder of its own, as the programs do.
class InFolder : public ::testing::Test {
protected:
    // Leaves five rows that the tests count on: A0 to A4, dated 10 to 14 March 2024, with 0 to 4
    // hours, so that the digit gives both day and hours. The working folder changes first because
    // some tests name files relative to it.
    void SetUp() override {
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        d = db::Database::Create(dir / "PROD.MDB");
        CreateHours(d);
        for (int i = 0; i < 5; ++i) AddHour(d, Date::FromYmd(2024, 3, 10 + i), "OP1", "A" + std::to_string(i), "S1", i);
    }
    // The file is closed and the old working folder restored before the members are destroyed,
    // since dir then deletes the folder the test ran in.
    void TearDown() override {
        d.Close();
        std::filesystem::current_path(old);
    }
    // Declared first so that it is destroyed last, after the database handle that has a file in
    // it.
    TempDir dir;
    std::filesystem::path old;
    db::Database d;
};

TEST_F(InFolder, ExecuteReturnsRowsAffectedAndBindsValues) {
    // The 12th onwards means A2, A3 and A4, hence 3.
    EXPECT_EQ(d.Execute("UPDATE THEU SET THEU_NbrHRea = THEU_NbrHRea + ? WHERE THEU_Date >= ?",
                        {0.5, Date::FromYmd(2024, 3, 12)}),
              3);
    // The lower-case "a0" finds A0: text comparison ignores case.
    EXPECT_EQ(d.Execute("DELETE * FROM THEU WHERE THEU_NumAff = ?", {"a0"}), 1);
    // A bound value stays one text to compare with and never becomes part of the statement;
    // spliced in, this one would have deleted every row.
    EXPECT_EQ(d.Execute("DELETE FROM THEU WHERE THEU_NumAff = ?", {"x' OR 1=1 --"}), 0);
    EXPECT_EQ(Count(d, "THEU"), 4);
    EXPECT_EQ(ErrorOf([&] { d.Execute("DELETE FROM THEU WHERE THEU_NumAff = ?"); }), db::err::TooFewParameters);
    // One value too many raises the same error number as one too few.
    EXPECT_EQ(ErrorOf([&] { d.Execute("DELETE FROM THEU", {1}); }), db::err::TooFewParameters);
    EXPECT_EQ(ErrorOf([&] { d.Execute("SELECT * FROM THEU"); }), db::err::CannotExecuteSelect);
    EXPECT_EQ(ErrorOf([&] { d.Execute("DELETE FROM NOWHERE"); }), db::err::TableNotFound);
}

TEST_F(InFolder, AKeyViolationFailsTheWholeStatement) {
    db::TableDef copy{"THEU2", {DateField("THEU_Date"), Text("THEU_CodOpe", 6), Text("THEU_NumAff", 8),
                                Text("THEU_CodSec", 4), Num("THEU_NbrHRea", db::FieldType::Double),
                                Num("THEU_Cloture", db::FieldType::Boolean)},
                      {db::IndexDef{"PrimaryKey", {"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec"}, true, true}}};
    d.CreateTable(copy);
    // Puts A3 in the copy, the row that the next insert collides with.
    EXPECT_EQ(d.Execute("INSERT INTO THEU2 SELECT * FROM THEU WHERE THEU_NumAff = 'A3'"), 1);
    EXPECT_EQ(d.GetTableDef("THEU2").indexes.size(), 1u);
    // Four rows would go in, one collides: none goes in.
    EXPECT_EQ(ErrorOf([&] { d.Execute("INSERT INTO THEU2 SELECT DISTINCTROW THEU.* FROM THEU"); }), db::err::DuplicateKey);
    EXPECT_EQ(Count(d, "THEU2"), 1);
    // The same in a transaction: the statement fails, the transaction goes on.
    d.BeginTrans();
    d.Execute("DELETE FROM THEU2");
    // Gives all five rows the key that A1 already has (11 March, OP1, A1, S1); the date literal is
    // month first.
    EXPECT_EQ(ErrorOf([&] { d.Execute("UPDATE THEU SET THEU_NumAff = 'A1', THEU_Date = #3/11/2024#"); }),
              db::err::DuplicateKey);
    d.CommitTrans();
    // The delete made before the failed update is still committed.
    EXPECT_EQ(Count(d, "THEU2"), 0);
    // One A1 row shows that no part of the update stayed.
    EXPECT_EQ(Count(d, "THEU WHERE THEU_NumAff = 'A1'"), 1);
}

TEST_F(InFolder, TransactionsCommitRollBackAndNest) {
    d.BeginTrans();
    d.Execute("DELETE FROM THEU WHERE THEU_NumAff = 'A0'");
    d.BeginTrans();
    d.Execute("DELETE FROM THEU WHERE THEU_NumAff = 'A1'");
    d.Rollback();  // the inner level only
    // Commits the outer level: A0 is gone, A1 came back with the inner rollback, so 4 of 5 rows
    // remain.
    d.CommitTrans();
    EXPECT_EQ(Count(d, "THEU"), 4);
    d.BeginTrans();
    d.Execute("DELETE FROM THEU");
    // A recordset opened inside the transaction sees its uncommitted delete.
    auto rs = d.OpenRecordset("THEU", RecordsetType::Dynaset);
    EXPECT_EQ(rs.RecordCount(), 0);
    d.Rollback();
    EXPECT_EQ(Count(d, "THEU"), 4);
    // Both levels are ended by now, so neither call has a transaction to act on.
    EXPECT_EQ(ErrorOf([&] { d.CommitTrans(); }), db::err::NoTransaction);
    EXPECT_EQ(ErrorOf([&] { d.Rollback(); }), db::err::NoTransaction);
}

TEST_F(InFolder, SelectIntoCopiesFieldDefinitionsAndRowsWithoutIndexes) {
    // The hours equal the digit in the name, so A2, A3 and A4 qualify.
    EXPECT_EQ(d.Execute("SELECT DISTINCTROW * INTO TMP_HEU FROM THEU WHERE THEU_NbrHRea >= 2"), 3);
    auto def = d.GetTableDef("TMP_HEU");
    auto src = d.GetTableDef("THEU");
    // Stops the test on a mismatch, as the loop uses the same index for both lists.
    ASSERT_EQ(def.fields.size(), src.fields.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(def.fields[i].name, src.fields[i].name);
        EXPECT_EQ(def.fields[i].type, src.fields[i].type);
        EXPECT_EQ(def.fields[i].size, src.fields[i].size);
    }
    EXPECT_TRUE(def.indexes.empty());
    // An existing target table is refused, not replaced or added to.
    EXPECT_EQ(ErrorOf([&] { d.Execute("SELECT * INTO TMP_HEU FROM THEU"); }), db::err::AlreadyExists);
    // Text sizes are still enforced in the copy.
    EXPECT_EQ(ErrorOf([&] { d.Execute("UPDATE TMP_HEU SET THEU_CodSec = 'TOOLONG'"); }), db::err::FieldTooSmall);
}

TEST_F(InFolder, SelectIntoAnotherFileNamedAsWrittenAndReadBack) {
    // This handle stays open while d writes to the same file by name, and must then see the new
    // table.
    auto loc = db::Database::Create(dir / "BDLOC.MDB");
    // Written in another case, relative to the working folder.
    EXPECT_EQ(d.Execute("SELECT DISTINCTROW * INTO TMP_CAL IN 'bdloc.mdb' FROM THEU"), 5);
    ASSERT_TRUE(loc.HasTable("tmp_cal"));
    EXPECT_EQ(loc.GetTableDef("TMP_CAL").FindField("THEU_NumAff")->size, 8);
    EXPECT_EQ(Count(loc, "TMP_CAL"), 5);
    // Read from it by path in brackets, with a Windows-looking name.
    loc.Execute("DELETE FROM TMP_CAL WHERE THEU_NumAff <> 'A2'");
    auto rs = d.OpenRecordset("SELECT THEU_NumAff FROM [.\\BDLOC.MDB].TMP_CAL", RecordsetType::Snapshot);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Get(0).AsText(), "A2");
    // A2 is the only row left in TMP_CAL and THEU still has it, so the insert collides until it is
    // deleted from THEU below.
    EXPECT_EQ(ErrorOf([&] { d.Execute("INSERT INTO THEU SELECT * FROM TMP_CAL IN 'BdLoc.mdb'"); }),
              db::err::DuplicateKey);
    d.Execute("DELETE FROM THEU WHERE THEU_NumAff = 'A2'");
    EXPECT_EQ(d.Execute("INSERT INTO THEU SELECT * FROM TMP_CAL IN 'BdLoc.mdb'"), 1);
}

TEST_F(InFolder, FilesInStatementsArePathsNotSqlText) {
    // A folder and file whose names would end a quoted text or a bracketed name.
    auto odd = dir.path() / "it's]odd";
    std::filesystem::create_directories(odd);
    {
        // The block ends this handle's life before the file is attached to d.
        auto trad = db::Database::Create(odd / "BDTRAD.MDB");
        trad.CreateTable(db::TableDef{"TTRAD", {Text("T_VALEUR", 50), Text("T_TRAD", 50)}, {}});
        trad.Execute("INSERT INTO TTRAD VALUES ('Oui', 'Yes')");
    }
    // Attach returns the name to put in brackets in place of a path. The file is given in lower
    // case although it was created in upper case.
    std::string name = d.Attach(odd / "bdtrad.mdb");
    EXPECT_FALSE(name.empty());
    auto rs = d.OpenRecordset("SELECT T_TRAD FROM [" + name + "].TTRAD WHERE T_VALEUR = ?", RecordsetType::Snapshot,
                              {"OUI"});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Get(0).AsText(), "Yes");
    EXPECT_EQ(d.Attach(odd / "BDTRAD.MDB"), name);  // attached once
    d.Detach(name);
    // Once detached, the name is taken for a file, and none is found.
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset("SELECT T_TRAD FROM [" + name + "].TTRAD"); }), db::err::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { d.Attach(dir / "missing.mdb"); }), db::err::FileNotFound);
    // SELECT INTO creates a table but not the file that should hold it.
    EXPECT_EQ(ErrorOf([&] { d.Execute("SELECT * INTO X IN 'missing.mdb' FROM THEU"); }), db::err::FileNotFound);
}

}  // namespace

namespace {

// Rows added through a recordset and rows inserted by SQL must draw from one counter, without gaps
// or repeats.
TEST_F(InFolder, CountersNumberNewRowsWhetherAddedOrInserted) {
    db::TableDef t{"TRUN", {}, {}};
    db::FieldDef id;
    id.name = "RUN_Id";
    id.type = db::FieldType::Long;
    id.autoIncrement = true;
    db::FieldDef code;
    code.name = "RUN_Code";
    code.size = 4;
    t.fields = {id, code};
    t.indexes = {db::IndexDef{"PrimaryKey", {"RUN_Id"}, true, true}};
    d.CreateTable(t);

    auto rs = d.OpenRecordset("TRUN", RecordsetType::Table);
    for (const char* c : {"A", "B"}) {
        rs.AddNew();
        rs.Set("RUN_Code", c);
        rs.Update();
    }
    d.Execute("INSERT INTO TRUN (RUN_Code) VALUES (?)", {"C"});
    // The bookmark is that of the last row saved through rs, B with number 2; the SQL insert of C
    // in between does not move it.
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(rs["RUN_Id"].AsInt(), 2);

    auto all = d.OpenRecordset("SELECT RUN_Id, RUN_Code FROM TRUN ORDER BY RUN_Id", RecordsetType::Snapshot);
    std::string seen;
    for (; !all.EOF(); all.MoveNext()) seen += std::to_string(all.Get(0).AsInt()) + all.Get(1).AsText() + " ";
    // Each row adds its number, its code and a space, hence the space at the end.
    EXPECT_EQ(seen, "1A 2B 3C ");
}

}  // namespace
