/*
 * Runs statements of the dialect on small SQLite files built afresh for each fixture and returns
 * the rows as text for tests to compare. A statement is translated, each file it names is turned
 * into a schema of the one open connection, the SQL is assembled with those schemas, and its
 * parameters are bound and its rows read. Criteria take a shorter path, as a WHERE around a given
 * select, and raw SQL skips translation. Files attached for one statement stay attached for the
 * next ones.
 */
#include "jet_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "jet_sql.h"

namespace dbsql_test {
namespace {

// Row and done count as success, so the same check serves after a prepare and after a step. The
// message is that of the latest call on the connection, so call this before using the connection
// for anything else.
void Check(sqlite3* db, int rc, std::string_view what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void ExecScript(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    // SQLite leaves the message null on success, and a std::string may not be built from null. The
    // copy is taken before the buffer is freed.
    std::string m = msg ? msg : "";
    sqlite3_free(msg);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture: " + m);
}

sqlite3* OpenWithDialect(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string());
    }
    // As the database layer opens its files: a quoted name is never read as a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Needed on each connection before any script or query: the tables are declared with COLLATE
    // JETTEXT, which SQLite does not have by itself.
    db::jet::RegisterDialect(db);
    return db;
}

// Booleans are stored as -1, 0 or NULL, dates as text with a time part, and times of day on
// 1899-12-30. Several rows are there for their edge cases: codes holding literal asterisks, 'J300
// ' with a trailing space, section 'XXX' missing from TSEC, and 'a1' in TPALUSK against 'A1' in
// TOPE. Changing a row can change the result of any test that reads its table.
constexpr const char* kMain = R"(
CREATE TABLE TOPE (TOPE_CodOpe TEXT COLLATE JETTEXT PRIMARY KEY, TOPE_NomOpe TEXT COLLATE JETTEXT,
                   TOPE_Prenom TEXT COLLATE JETTEXT, TOPE_Actif INTEGER);
INSERT INTO TOPE VALUES ('A1','Dupont','Jean',-1), ('B2','Durand','Élise',0), ('C3','Martin',NULL,-1),
                        ('D4','Petit','Zoé',NULL), ('E5','L''Hôte','Éric',-1);
CREATE TABLE TSEC (TSEC_CodSec TEXT COLLATE JETTEXT PRIMARY KEY, TSEC_LibSec TEXT COLLATE JETTEXT,
                   TSEC_Capa REAL);
INSERT INTO TSEC VALUES ('MEC','Mécanique',8), ('PEI','Peinture',16), ('TOL','Tôlerie',NULL);
CREATE TABLE THEU (THEU_Date TEXT, THEU_CodOpe TEXT COLLATE JETTEXT, THEU_NumAff TEXT COLLATE JETTEXT,
                   THEU_CodSec TEXT COLLATE JETTEXT, THEU_NbrHPlan REAL, THEU_NbrHRea REAL,
                   THEU_Cloture INTEGER, THEU_EvenPaye TEXT COLLATE JETTEXT,
                   PRIMARY KEY (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec));
CREATE INDEX THEU_NumAff ON THEU (THEU_NumAff);
INSERT INTO THEU VALUES
  ('2024-03-15 00:00:00','A1','J100','MEC',4,3,0,NULL),
  ('2024-03-15 00:00:00','B2','J100','PEI',2,NULL,0,NULL),
  ('2024-03-16 00:00:00','A1','J200','MEC',NULL,5,-1,NULL),
  ('2024-03-16 00:00:00','C3','123456','TOL',6,0,0,NULL),
  ('2024-03-17 00:00:00','A1','*CP','*',NULL,7,0,'CP'),
  ('2024-03-17 00:00:00','****','J200','MEC',8,NULL,0,NULL),
  ('2024-03-18 00:00:00','B2','J300 ','XXX',1,1,0,NULL);
CREATE TABLE TOFA (TOFA_NumOF TEXT COLLATE JETTEXT PRIMARY KEY, TOFA_CodArt TEXT COLLATE JETTEXT,
                   TOFA_Imput TEXT COLLATE JETTEXT);
INSERT INTO TOFA VALUES ('123456','ART1','J100'), ('123457','ART2','ZZZ');
CREATE TABLE TPALUSK (CODOPE TEXT COLLATE JETTEXT, DATDEB TEXT, HEUDEB TEXT);
INSERT INTO TPALUSK VALUES ('a1','2024-03-15 00:00:00','1899-12-30 08:00:00'),
                           ('ZZ','2024-03-15 00:00:00','1899-12-30 07:00:00');
CREATE TABLE TMP_TRAD (T_ABREGE TEXT COLLATE JETTEXT, T_VALEUR TEXT COLLATE JETTEXT, T_TRAD TEXT COLLATE JETTEXT);
CREATE TABLE TEVP (TEVP_Code TEXT COLLATE JETTEXT PRIMARY KEY, TEVP_Libelle TEXT COLLATE JETTEXT);
INSERT INTO TEVP VALUES ('é1', 'congé');
CREATE TABLE TORD (k TEXT COLLATE JETTEXT);
INSERT INTO TORD VALUES ('b'), ('*1'), ('9'), ('A'), (' x'), ('é'), ('e'), ('F'), ('10'), ('a '), ('ç'), ('d');
CREATE TABLE TCASE (v TEXT COLLATE JETTEXT);
INSERT INTO TCASE VALUES ('abc'), ('ABC'), ('Abc'), ('abd'), ('àbc'), ('ÀBC');
)";

// 'j300' differs from the 'J300 ' of THEU by both letter case and the trailing space.
constexpr const char* kComm = R"(
CREATE TABLE TAFF (TAFF_NumAff TEXT COLLATE JETTEXT PRIMARY KEY, TAFF_CodCli TEXT COLLATE JETTEXT,
                   TAFF_Etat TEXT COLLATE JETTEXT, TAFF_DatLivrPrev TEXT, TAFF_DatSortieEff TEXT);
INSERT INTO TAFF VALUES ('J100','CLI1','A','2024-04-01 00:00:00',NULL),
                        ('J200','CLI2','S','2024-04-10 00:00:00','2024-04-12 00:00:00'),
                        ('j300','CLI3','A',NULL,NULL);
CREATE TABLE TAFS (TAFS_NumAff TEXT COLLATE JETTEXT PRIMARY KEY, TAFS_CodCli TEXT COLLATE JETTEXT,
                   TAFS_LibOpe TEXT COLLATE JETTEXT);
INSERT INTO TAFS VALUES ('J100','CLI1','Révision');
)";

constexpr const char* kTrad = R"(
CREATE TABLE TTRAD (T_VALEUR TEXT COLLATE JETTEXT, T_TRAD2 TEXT COLLATE JETTEXT);
INSERT INTO TTRAD VALUES ('Bonjour','Hello'), ('Merci',NULL), ('Oui','');
)";

// The handle is closed on both paths, so the file is complete and free before it is opened again
// or attached.
void MakeFile(const std::filesystem::path& file, const char* script) {
    sqlite3* db = OpenWithDialect(file);
    try {
        ExecScript(db, script);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

// Goes by the type of the value in this row, not by the column's declared type. A whole REAL loses
// its decimals, so 8.0 gives "8" and 2.5 stays "2.5"; from 1e15 up, 15 significant digits are
// used.
std::string Cell(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            return "Null";
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(st, i);
            char buf[40];
            if (d == std::floor(d) && std::fabs(d) < 1e15)
                std::snprintf(buf, sizeof buf, "%.0f", d);
            else
                std::snprintf(buf, sizeof buf, "%.15g", d);
            return buf;
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            // The length comes from SQLite, so a text with a zero byte inside is kept whole.
            return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
        }
    }
}

// Changes ASCII letters only; the bytes of accented UTF-8 letters pass through untouched.
std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

}  // namespace

// Only main.db is opened here; the other two files wait on disk until a statement names them.
JetFixture::JetFixture() {
    MakeFile(dir_ / "main.db", kMain);
    MakeFile(dir_ / "comm.db", kComm);
    MakeFile(dir_ / "bdtrad.mdb", kTrad);
    db_ = OpenWithDialect(dir_ / "main.db");
}

JetFixture::~JetFixture() {
    // SQLite refuses to close a connection that still has open statements, which is why the
    // methods finalize theirs before they throw.
    sqlite3_close(db_);
}

// Files are named in statements by any path; the fixture keeps them all in its folder, found by
// their name in lower case. main.db is the database the statements run on.
std::string JetFixture::SchemaFor(const std::string& file) {
    // Either kind of slash ends the folder part, so "C:\DATA\COMM.DB" becomes "comm.db".
    const auto slash = file.find_last_of("/\\");
    const std::string key = Lower(slash == std::string::npos ? file : file.substr(slash + 1));
    if (key == "main.db") return "main";
    for (const auto& [k, schema] : attached_)
        if (k == key) return schema;
    // Entries are only ever added, so the count gives a fresh name each time: f0, then f1.
    const std::string schema = "f" + std::to_string(attached_.size());
    sqlite3_stmt* st = nullptr;
    Check(db_, sqlite3_prepare_v2(db_, ("ATTACH DATABASE ? AS " + schema).c_str(), -1, &st, nullptr), "attach");
    // SQLite creates a missing file when attaching it, so an unknown name gives an empty schema,
    // and the error comes later, when its table is looked up.
    const std::string path = (dir_ / key).string();
    sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    Check(db_, rc, "attach");
    // Recorded only once the attach has succeeded, so a failed one can be tried again.
    attached_.emplace_back(key, schema);
    return schema;
}

std::vector<std::string> JetFixture::Exec(const std::string& sql, const std::vector<Param>& params,
                                          int expectedParams) {
    sqlite3_stmt* st = nullptr;
    Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr),
          "prepare " + sql);
    std::vector<std::string> rows;
    try {
        // A negative count turns both checks off. A mismatch marks the test as failed but does not
        // stop the statement.
        if (expectedParams >= 0) {
            EXPECT_EQ(sqlite3_bind_parameter_count(st), expectedParams) << sql;
            EXPECT_EQ(static_cast<int>(params.size()), expectedParams) << sql;
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, the vector from 0.
            const int n = static_cast<int>(i) + 1;
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) sqlite3_bind_null(st, n);
                    else if constexpr (std::is_same_v<T, long long>) sqlite3_bind_int64(st, n, v);
                    else if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(st, n, v);
                    else sqlite3_bind_text(st, n, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
                },
                params[i]);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (i) row += '|';
                row += Cell(st, i);
            }
            rows.push_back(std::move(row));
        }
        // The loop ends on the first code other than a row; anything but done is thrown, and rows
        // already read are dropped.
        Check(db_, rc, "run " + sql);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
    return rows;
}

std::vector<std::string> JetFixture::Run(std::string_view jet, const std::vector<Param>& params) {
    const db::jet::Statement& st = db::jet::Translate(jet);
    std::vector<std::string> schemas;
    // The order must follow st.files, since Assemble and intoFile go by position. On a fresh
    // fixture, comm.db then main.db gives "f0", "main".
    for (const auto& f : st.files) schemas.push_back(SchemaFor(f));
    std::string sql = st.Assemble(schemas);
    // The assembled SQL is only the select, so the target table is put in front here. A negative
    // intoFile means main; with intoFile 0 and schemas {"f0"}, the table is created in f0. No rows
    // come back.
    if (st.kind == db::jet::Statement::Kind::SelectInto) {
        const std::string target = st.intoFile < 0 ? "main" : schemas.at(static_cast<std::size_t>(st.intoFile));
        sql = "CREATE TABLE \"" + target + "\".\"" + st.intoTable + "\" AS " + sql;
    }
    return Exec(sql, params, st.paramCount);
}

std::vector<std::string> JetFixture::Find(std::string_view sqlSelect, std::string_view criteria,
                                          const std::vector<Param>& params) {
    const db::jet::Statement& c = db::jet::TranslateCriteria(criteria);
    // The select is plain SQLite and must have no parameters of its own, as only those of the
    // criteria are counted. All matching rows are returned, sorted by the first column to keep the
    // result stable.
    const std::string sql = "SELECT * FROM (" + std::string(sqlSelect) + ") WHERE " + c.parts.at(0) +
                            " ORDER BY 1";
    return Exec(sql, params, c.paramCount);
}

std::vector<std::string> JetFixture::Raw(std::string_view sql) { return Exec(std::string(sql), {}, -1); }

// Hands back the result code instead of throwing, for SQL whose failure is the thing tested.
// Unlike Raw, it runs every statement in the text until one fails.
int JetFixture::RawResult(std::string_view sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    return rc;
}

}  // namespace dbsql_test
