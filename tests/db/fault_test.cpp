// Faults: each a clear db::Error, nothing written, no crash.
#include <gtest/gtest.h>

#include "db_test_util.h"

using namespace dbtest;
using db::Value;

namespace {

TEST(DbFaults, RefusedStatementsWriteNothing) {
    TempDir dir;
    auto d = db::Database::Create(dir / "F.MDB");
    CreateHours(d);
    AddHour(d, db::Date::FromYmd(2024, 3, 1), "OP1", "A1", "S1", 1);
    struct Case {
        std::string sql;
        std::vector<Value> params;
        int error;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, ?, ?, ?)",
         {db::Date::FromYmd(2024, 3, 1), "op1", "a1", "s1"}, db::err::DuplicateKey},
        {"INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, ?, ?, ?)",
         {db::Date::FromYmd(2024, 3, 2), "OPERATOR", "A1", "S1"}, db::err::FieldTooSmall},
        {"INSERT INTO THEU (THEU_Date, THEU_CodOpe) VALUES (?, ?)", {db::Date::FromYmd(2024, 3, 2)}, db::err::TooFewParameters},
        {"UPDATE THEU SET THEU_NumAff = ? WHERE", {"x"}, db::err::SyntaxError},
        {"UPDATE THEU SET THEU_Nothing = 1", {}, db::err::TooFewParameters},
        {"DELETE FROM THEUX", {}, db::err::TableNotFound},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            d.Execute(c.sql, c.params);
            if (c.error) ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            if (c.error) {
                EXPECT_EQ(e.Number(), c.error) << e.what();
            }
            EXPECT_FALSE(e.Description().empty());
        }
    }
    auto rs = d.OpenRecordset("THEU", db::RecordsetType::Snapshot);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Get("THEU_CodOpe").AsText(), "OP1");
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 1);
}

TEST(DbFaults, BadValuesAndClosedObjects) {
    TempDir dir;
    auto d = db::Database::Create(dir / "F.MDB");
    CreateHours(d);
    auto rs = d.OpenRecordset("THEU", db::RecordsetType::Dynaset);
    rs.AddNew();
    EXPECT_THROW(rs.Set("THEU_Date", "not a date"), db::Error);
    EXPECT_THROW(rs.Set("THEU_NbrHRea", "abc"), db::Error);
    rs.Set("THEU_NbrHRea", "12,5");  // a decimal comma as typed
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 12.5);
    EXPECT_THROW(rs.Set("NoSuchField", 1), db::Error);
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 0);
    rs.Close();
    EXPECT_THROW(rs.MoveNext(), db::Error);
    EXPECT_THROW(d.OpenRecordset("SELECT * FROM THEU", db::RecordsetType::Table), db::Error);
    EXPECT_THROW(d.OpenRecordset("DELETE FROM THEU"), db::Error);
    auto ro = db::Database::Open(dir / "F.MDB", {.readOnly = true});
    EXPECT_THROW(ro.Execute("DELETE FROM THEU"), db::Error);
    auto rors = ro.OpenRecordset("THEU");
    EXPECT_FALSE(rors.Updatable());
}

}  // namespace
