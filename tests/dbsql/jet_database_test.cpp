// A few statements of the dialect through the database layer itself (Execute, OpenRecordset,
// FindFirst, Attach), on files it creates.
#include <gtest/gtest.h>

#include "db/db.h"
#include "support/support.h"

namespace {

using db::FieldDef;
using db::FieldType;
using db::Value;

// Zero-length text is allowed in every field built here. The Text columns pass a size; Boolean,
// Date and Double columns leave it at 0.
FieldDef Field(std::string name, FieldType type, int size = 0) {
    FieldDef f;
    f.name = std::move(name);
    f.type = type;
    f.size = size;
    f.allowZeroLength = true;
    return f;
}

// Reads from the current row to EOF, so the recordset is left at its end and a second call on it
// finds nothing. Cells are joined with a bar and a Null is spelled out, as in "J100|2.5|B2"; a
// text holding the word Null would look the same.
std::vector<std::string> Rows(db::Recordset& rs) {
    std::vector<std::string> rows;
    for (; !rs.EOF(); rs.MoveNext()) {
        std::string row;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const Value v = rs.Get(i);
            row += (i ? "|" : "") + (v.IsNull() ? std::string("Null") : v.AsText());
        }
        rows.push_back(row);
    }
    return rows;
}

class JetThroughTheLayer : public ::testing::Test {
protected:
    void SetUp() override {
        prod = db::Database::Create(dir / "PROD.MDB");
        prod.CreateTable({"TOPE",
                          {Field("TOPE_CodOpe", FieldType::Text, 4), Field("TOPE_NomOpe", FieldType::Text, 30),
                           Field("TOPE_Actif", FieldType::Boolean)},
                          {db::IndexDef{"PrimaryKey", {"TOPE_CodOpe"}, true, true}}});
        prod.CreateTable({"THEU",
                          {Field("THEU_Date", FieldType::Date), Field("THEU_CodOpe", FieldType::Text, 4),
                           Field("THEU_NumAff", FieldType::Text, 8), Field("THEU_NbrHRea", FieldType::Double)},
                          {db::IndexDef{"PrimaryKey", {"THEU_Date", "THEU_CodOpe", "THEU_NumAff"}, true, true}}});
        // This row and the next name no columns, so their values follow the order of the fields in
        // CreateTable.
        prod.Execute("INSERT INTO TOPE VALUES ('A1', 'Dupont', True)");
        prod.Execute("INSERT INTO TOPE VALUES ('B2', 'Élise', False)");
        // TOPE_Actif is left out for C3. The cases expect C3 neither under "= true" nor under "not
        // TOPE_Actif".
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe) VALUES ('C3', ?)", {Value("l'Hôte")});
        prod.Execute("INSERT INTO THEU VALUES (#3/15/2024#, 'A1', 'J100', 2.5)");
        prod.Execute("INSERT INTO THEU VALUES (#3/15/2024#, 'B2', 'J100', Null)");
        // The two-digit year must be read as 2024: the DELETE from #3/16/2024# on expects to
        // remove exactly this row.
        prod.Execute("INSERT INTO THEU VALUES (#3/16/24#, 'A1', 'J200', 4)");
        comm = db::Database::Create(dir / "COMM.MDB");
        comm.CreateTable({"TAFF",
                          {Field("TAFF_NumAff", FieldType::Text, 8), Field("TAFF_CodCli", FieldType::Text, 8)},
                          {db::IndexDef{"PrimaryKey", {"TAFF_NumAff"}, true, true}}});
        // The key is in lower case while THEU holds 'J100', so the left join finds CLI1 only if it
        // ignores letter case.
        comm.Execute("INSERT INTO TAFF VALUES ('j100', 'CLI1')");
    }
    void TearDown() override {
        prod.Close();
        comm.Close();
    }
    std::vector<std::string> Query(const std::string& sql, const std::vector<Value>& params = {}) {
        auto rs = prod.OpenRecordset(sql, db::RecordsetType::Snapshot, params);
        return Rows(rs);
    }
    // Declared before the databases, so the folder is made before them and destroyed after them.
    support::TempDir dir{"dbsql_layer"};
    db::Database prod, comm;
};

TEST_F(JetThroughTheLayer, StatementsGiveTheirRows) {
    // Attach returns the name that the join below puts in brackets before TAFF, so the attachment
    // must come before the cases are built.
    const std::string c = prod.Attach(dir / "COMM.MDB");
    struct Case {
        std::string sql;
        std::vector<Value> params;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"select TOPE_CodOpe from TOPE where TOPE_Actif = true", {}, {"A1"}},
        {"select TOPE_CodOpe from TOPE where not TOPE_Actif order by TOPE_CodOpe", {}, {"B2"}},
        {"SELECT TOPE_CODOPE FROM TOPE WHERE TOPE_NOMOPE = 'ÉLISE'", {}, {"B2"}},
        {"select TOPE_CodOpe from TOPE where TOPE_NomOpe = \"L'HÔTE\"", {}, {"C3"}},
        {"select THEU_CodOpe from THEU where THEU_Date = #03/15/2024# order by THEU_CodOpe", {}, {"A1", "B2"}},
        {"select THEU_NumAff, Sum(THEU_NbrHRea) as S, Last(THEU_CodOpe) as L from THEU group by THEU_NumAff "
         "order by THEU_NumAff", {}, {"J100|2.5|B2", "J200|4|A1"}},
        {"select THEU.THEU_NumAff & '/' & TAFF.TAFF_CodCli as X from THEU left join [" + c +
             "].TAFF on THEU.THEU_NumAff = TAFF.TAFF_NumAff where THEU_CodOpe = ? order by 1",
         {Value("a1")}, {"J100/CLI1", "J200/"}},
    };
    // A refused statement is reported with its SQL and skipped, so one failure does not hide the
    // cases after it.
    for (const auto& k : cases) {
        std::vector<std::string> got;
        try {
            got = Query(k.sql, k.params);
        } catch (const db::Error& e) {
            ADD_FAILURE() << k.sql << ": " << e.what();
            continue;
        }
        EXPECT_EQ(got, k.rows) << k.sql;
    }
}

TEST_F(JetThroughTheLayer, ExecuteFindFirstAndKeys) {
    // Only the J200 row is dated 16 March or later; the two rows of 15 March stay, hence 1.
    EXPECT_EQ(prod.Execute("DELETE DISTINCTROW THEU.*, THEU.THEU_Date From THEU WHERE THEU.THEU_Date >= #3/16/2024#;"),
              1);
    try {
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe) VALUES ('a1')");
        ADD_FAILURE() << "a key differing only by letter case went in";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.Number(), db::err::DuplicateKey);
    }
    auto rs = prod.OpenRecordset("select * from TOPE order by TOPE_CodOpe", db::RecordsetType::Dynaset);
    rs.FindFirst("TOPE_NomOpe ='élise'");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("TOPE_CodOpe").AsText(), "B2");
    // The parameter brings its own apostrophe without quoting, and the first three characters of
    // "l'Hôte" equal it when case is ignored.
    rs.FindFirst("Left(TOPE_NomOpe,3) = ?", {Value("L'H")});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("TOPE_CodOpe").AsText(), "C3");
    // No row meets both conditions: A1 is active but Dupont sorts before 'e', B2 is inactive, and
    // C3 was given no TOPE_Actif.
    rs.FindFirst("TOPE_Actif =True and TOPE_NomOpe > 'e'");
    EXPECT_TRUE(rs.NoMatch());
}

}  // namespace
