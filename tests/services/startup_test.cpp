// Start-up over small sites: the paths database, the opening of the databases, the component log,
// the scratch database and the translations.
#include "services/databases.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"
#include "services/trad.h"

#include "fixtures/fixtures.h"
#include "schema/schema.h"
#include "support/support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

namespace fs = std::filesystem;
using namespace core;

// The environment of this process, passed on to the second program; POSIX leaves its declaration
// to the program that uses it.
extern char** environ;

// The second program of SecondCopyInTheSameWorkingFolder (started through main with
// --hold-scratch): holds the scratch database of the folder it is given until told to stop.
int Hold_Scratch(const char* dir) {
    fs::path folder(dir);
    auto held = db::Database::Open(folder / "BDLOC.MDB");
    held.OpenRecordset("SELECT * FROM TMP_CAL", db::RecordsetType::Snapshot);
    // Written after the opening and the reading, so whoever sees this file knows that the scratch
    // database is already held.
    std::ofstream(folder / "held") << "1";
    // Waits at most 6000 times 10 ms, about a minute, so the process ends by itself if nobody
    // writes the release file.
    for (int i = 0; i < 6000 && !fs::exists(folder / "release"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

namespace {

// Thrown in place of ending the process. It derives from nothing, so a handler for std::exception
// in the services does not catch it on its way to the test.
struct Ended {
    int status;
};

class Site : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        root = site.Root();
        Reset_Declare();
        Host().Message = [this](const std::string& text, const std::string&) { messages.push_back(text); };
        // The services count on End not returning. Throwing keeps that promise: the code after the
        // call is not run, and the test gets control back.
        Host().End = [](int status) { throw Ended{status}; };
        Declare_State& s = Declare();
        s.App_Code = Code_Korvatel;
        // Code 4 is not among the needed ones, which is why the prices database stays closed in
        // these tests.
        s.Needed_Codes = {3, 1, 2, 5, 0};
    }
    void TearDown() override {
        // The databases are closed while the site's folders still exist; the fixture's members,
        // the site among them, are destroyed after TearDown.
        Reset_Declare();
        Host() = Host_Services{};
    }

    std::string Data() const { return site.Data(); }

    // DBPATH.MDB with the given rows (code, file, folder).
    void Paths(const std::vector<std::tuple<int, std::string, db::Value>>& rows) { site.Paths(rows); }
    // The usual site: every product in DATA.
    void Usual_Site() { site.Usual(); }
    // Replaces the whole settings file, so a second call drops the keys of the first. The unnamed
    // stream is closed at the end of the statement, before a start reads the file.
    void Settings(const std::string& text) { std::ofstream(root / "MALTRESO.ini", std::ios::binary) << text; }
    // Makes the translation database and fills the column of one language; a language 2 call
    // writes T_TRAD2 and gives no value to the columns of the others. The rows are pairs of French
    // text and translation, and an empty translation is allowed.
    void Translations(int language, const std::vector<std::pair<std::string, std::string>>& rows) {
        auto d = fixtures::CreateDatabase(root / "DATA" / "BDTRAD.MDB", fixtures::TranslationTables());
        const std::string column = "T_TRAD" + std::to_string(language);
        for (const auto& [fr, other] : rows)
            d.Execute("INSERT INTO TTRAD (T_VALEUR, " + column + ") VALUES (?, ?)", {fr, other});
    }
    // The start-up steps of the services, in order; false when Ouverture_Bases says to end.
    bool Start() {
        // The settings come first because the drive folders they give are needed to map the
        // folders of the paths table. Init_Path then sets the folders and files that
        // Ouverture_Bases opens.
        Init_Params_Locaux();
        Init_Path();
        return Ouverture_Bases();
    }
    // The program started again in the same folders, its files closed first.
    bool Start_Again() {
        // The reset also clears the code and the list of the program, so both are given again
        // before the start. Host and messages are left alone: messages add up over several starts.
        Reset_Declare();
        Declare().App_Code = Code_Korvatel;
        Declare().Needed_Codes = {3, 1, 2, 5, 0};
        return Start();
    }
    std::string Log_Bytes() {
        std::ifstream in(root / "work" / "DAOCHECK.LOG", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    support::SmallSite site;
    // Built from site, so it must stay declared after it; it is also destroyed before it.
    support::CurrentFolder folder{site.Work()};
    fs::path root;
    std::vector<std::string> messages;
};

db::TableDef One_Field_Table(const std::string& name) {
    db::TableDef t;
    t.name = name;
    db::FieldDef f;
    f.name = "A";
    f.type = db::FieldType::Long;
    t.fields.push_back(f);
    return t;
}

// The rows a query gives, read with the engine's own tool: one text a row, its values joined by
// '|', Null written <null>. The texts' collation is taken as plain bytes: the rows are only read.
std::vector<std::string> Rows_Of(const fs::path& file, const std::string& sql) {
    // Opened read-only and through the engine itself, so what is compared is the file's content
    // and not what the database layer makes of it.
    sqlite3* h = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // SQLite refuses to prepare a statement that needs a collation unknown to the connection, so
    // the name used by the files must be registered before the query.
    sqlite3_create_collation(h, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
        return std::string_view(static_cast<const char*>(a), n1).compare(std::string_view(static_cast<const char*>(b), n2));
    });
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(h);
    } else {
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // A Null comes back as a null pointer, and the text belongs to the statement until
                // the next step; it is copied into the row at once.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row += (i ? "|" : "") + (text ? std::string(text) : std::string("<null>"));
            }
            rows.push_back(std::move(row));
        }
    }
    // Finalised before the closing, as a connection with a live statement is not closed. After a
    // failed prepare the statement is null, which finalize accepts.
    sqlite3_finalize(s);
    sqlite3_close(h);
    return rows;
}

const std::string kLogHeader =
    "Contr\xF4le des Version de modules pour l'acc\xE8s aux bases de donn\xE9" "es\r\n" +
    std::string(66, '-') + "\r\n \r\n";

}  // namespace

// The whole content of a database file, read with the engine's own tool: its structure, then every
// row of every table (its own catalogue included) with its row number.
std::vector<std::string> Content_Of(const fs::path& file) {
    // The schema is listed by rowid, so two files agree here only if their objects were made in
    // the same order.
    std::vector<std::string> content = Rows_Of(file, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid");
    // The rows carry their table's name in front and their rowid first, so a row that was only
    // renumbered still makes a difference.
    for (const std::string& table : Rows_Of(file, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid"))
        for (const std::string& row : Rows_Of(file, "SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid"))
            content.push_back(table + ": " + row);
    return content;
}

// Another program's connection to a database file, with the text collation of the files.
sqlite3* Other_Program(const fs::path& file) {
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
    sqlite3_create_collation(h, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
        // This connection writes, so it must order texts as the database layer does; with another
        // order an index on a text column could be updated in the wrong place. The caller closes
        // the handle.
        return db::CompareText(std::string_view(static_cast<const char*>(a), n1),
                               std::string_view(static_cast<const char*>(b), n2));
    });
    return h;
}

// The identity of a file (its inode): a kept copy written again is a new file.
ino_t Inode_Of(const fs::path& file) {
    struct stat st {};
    // Gives 0 for a missing file, so a file that appears between two calls counts as changed.
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(Site, UsualSiteOpensEverythingAndRebuildsTheScratchDatabase) {
    Usual_Site();
    ASSERT_TRUE(Start());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    Declare_State& s = Declare();
    EXPECT_EQ(s.Data_Folder_Name, "DATA");
    EXPECT_EQ(s.Main_Db_Folder, Data());
    EXPECT_EQ(s.Main_Db_File, "DURVINAS.mdb");
    EXPECT_EQ(s.Translation_Db_Folder, Data());
    EXPECT_EQ(s.Translation_Db_Name, "BDTRAD.MDB");
    EXPECT_TRUE(s.Main_Db.IsOpen());
    EXPECT_TRUE(s.Stock_Db.IsOpen());
    EXPECT_TRUE(s.Commercial_Db.IsOpen());
    EXPECT_TRUE(s.Purchasing_Db.IsOpen());
    // The two databases that stay closed differ: the prices are not among the needed codes, and
    // the paths database is closed again once read.
    EXPECT_FALSE(s.Prices_Db.IsOpen());
    EXPECT_FALSE(s.Dbpath_Db.IsOpen());
    ASSERT_TRUE(s.Local_Db.IsOpen());
    for (const auto& t : schema::TemplateTables()) {
        // Fatal, because the definition of a missing table cannot be asked for on the next line.
        ASSERT_TRUE(s.Local_Db.HasTable(t.name)) << t.name;
        db::TableDef copy = s.Local_Db.GetTableDef(t.name);
        EXPECT_EQ(copy.fields.size(), t.fields.size()) << t.name;
        EXPECT_TRUE(copy.indexes.empty()) << t.name;
    }
    // The footer follows the header at once: no component was found in another build.
    EXPECT_EQ(Log_Bytes(), kLogHeader + std::string(81, '-') + "\r\n");
    EXPECT_EQ(TRAD("Base de données "), "Base de données ");  // no language: unchanged
}

TEST_F(Site, ScratchDatabaseIsRebuiltAtEachStartAndLowerCaseTemplatesStayOut) {
    Usual_Site();
    {
        auto main = db::Database::Open(root / "DATA" / "DURVINAS.mdb");
        // In small letters on purpose of the check below: the prefix of the templates is compared
        // with its case, and this table is not copied.
        main.CreateTable(One_Field_Table("tmp_x"));
        main.Execute("INSERT INTO TMP_CAL SELECT * FROM TMP_CAL WHERE 1 = 0");
    }
    ASSERT_TRUE(Start());
    // Added after the first start has kept its copy. Whether the second start rebuilds the
    // database or takes the copy, this table must be gone.
    Declare().Local_Db.CreateTable(One_Field_Table("LEFTOVER"));
    Reset_Declare();
    Declare().App_Code = Code_Korvatel;
    Declare().Needed_Codes = {3, 1, 2, 5, 0};
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Declare().Local_Db.HasTable("LEFTOVER"));
    EXPECT_FALSE(Declare().Local_Db.HasTable("tmp_x"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Site, ScratchCopyOfATemplateHoldsItsRowsWithoutIndexes) {
    Usual_Site();
    {
        auto main = db::Database::Open(root / "DATA" / "DURVINAS.mdb");
        db::TableDef t;
        t.name = "TMP_COPIE";
        t.fields = {{.name = "C_CODE", .type = db::FieldType::Text, .size = 6},
                    {.name = "C_JOUR", .type = db::FieldType::Date},
                    {.name = "C_HEURES", .type = db::FieldType::Double}};
        // Gives the template an index to lose; without one, the empty index list of the copy would
        // prove nothing.
        t.indexes = {{.name = "PrimaryKey", .fields = {"C_CODE"}, .primary = true}};
        main.CreateTable(t);
        // Dates between # signs are written month first: this is 15 March 2024.
        main.Execute("INSERT INTO TMP_COPIE (C_CODE, C_JOUR, C_HEURES) VALUES ('A1', #3/15/2024#, 7.5)");
        // The second row brings a Null and a fraction, to see that a missing date does not come
        // out as day 0.
        main.Execute("INSERT INTO TMP_COPIE (C_CODE, C_JOUR, C_HEURES) VALUES ('B2', Null, 0.25)");
    }
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.empty()) << messages.front();
    db::Database& local = Declare().Local_Db;
    const db::TableDef copy = local.GetTableDef("TMP_COPIE");
    EXPECT_TRUE(copy.indexes.empty());
    ASSERT_EQ(copy.fields.size(), 3u);
    // The size of a text field is part of the copy, even though the indexes are not.
    EXPECT_EQ(copy.fields[0].size, 6);
    auto rows = local.OpenRecordset("SELECT C_CODE, C_JOUR, C_HEURES FROM TMP_COPIE ORDER BY C_CODE",
                                    db::RecordsetType::Snapshot);
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows["C_CODE"], db::Value("A1"));
    EXPECT_EQ(rows["C_JOUR"], db::Value(db::Date::FromYmd(2024, 3, 15)));
    EXPECT_EQ(rows["C_HEURES"], db::Value(7.5));
    rows.MoveNext();
    EXPECT_EQ(rows["C_CODE"], db::Value("B2"));
    EXPECT_TRUE(rows["C_JOUR"].IsNull());
    EXPECT_EQ(rows["C_HEURES"], db::Value(0.25));
}

// The scratch database holds the application database's templates as it keeps them: the same
// statements of the tables and their counters, the same catalogue rows of their fields in the same
// order, the same rows in the same order, no index; then the translations loaded.
TEST_F(Site, ScratchDatabaseHoldsTheTemplatesAsTheApplicationDatabaseKeepsThem) {
    Usual_Site();
    {
        auto main = db::Database::Open(root / "DATA" / "DURVINAS.mdb");
        db::TableDef t;
        t.name = "TMP_COPIE";
        // Zero length is allowed because a row below has an empty code. With the default of 1.5
        // and the counter, the table covers what a plain copy of values could lose.
        t.fields = {{.name = "C_CODE", .type = db::FieldType::Text, .size = 6, .allowZeroLength = true},
                    {.name = "C_JOUR", .type = db::FieldType::Date},
                    {.name = "C_HEURES", .type = db::FieldType::Double, .defaultValue = db::Value(1.5)},
                    {.name = "C_NUM", .type = db::FieldType::Long, .autoIncrement = true}};
        t.indexes = {{.name = "PrimaryKey", .fields = {"C_CODE"}, .primary = true}};
        main.CreateTable(t);
        main.Execute("INSERT INTO TMP_COPIE (C_CODE, C_JOUR, C_HEURES) VALUES ('A1', #3/15/2024#, 7.5)");
        // C_HEURES is left out and takes its default, 1.5. The next row gives it an explicit Null,
        // which must stay Null.
        main.Execute("INSERT INTO TMP_COPIE (C_CODE, C_JOUR) VALUES ('B2', Null)");
        main.Execute("INSERT INTO TMP_COPIE (C_CODE, C_JOUR, C_HEURES) VALUES ('', Null, Null)");
        // Leaves a gap at the start: the remaining rows have counters 2 and 3, and the copy must
        // keep these while it numbers its rows from 1.
        main.Execute("DELETE FROM TMP_COPIE WHERE C_CODE = 'A1'");
        // A field added to an earlier template: its catalogue row comes after the other templates'.
        main.AppendField("TMP_PAYE", {.name = "P_NOTE", .type = db::FieldType::Long});
    }
    Settings("LANGUE=2\r\n");
    // Neither in alphabetical order nor complete: the loaded table must come out sorted, and
    // without the text whose translation is empty.
    Translations(2, {{"Zèbre", "Zebra"}, {"avion", "plane"}, {"Sans traduction", ""}, {"Base de données", "Database"}});
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.empty()) << messages.front();
    const fs::path app = root / "DATA" / "DURVINAS.mdb", scratch = root / "work" / "BDLOC.MDB";
    Reset_Declare();  // every file closed

    // GLOB minds the case, unlike LIKE, so it picks the same names as the services do: TMP_ in
    // capitals.
    const std::vector<std::string> templates =
        Rows_Of(app, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name GLOB 'TMP_*' ORDER BY rowid");
    // Guards the comparisons below, which would pass on two empty lists.
    ASSERT_GE(templates.size(), 7u);
    // The catalogue tables come first, as they are made with the database file, before any
    // template is copied.
    std::vector<std::string> structure{"table|korv_fields|korv_fields",   "index|sqlite_autoindex_korv_fields_1|korv_fields",
                                       "table|korv_indexes|korv_indexes", "index|sqlite_autoindex_korv_indexes_1|korv_indexes",
                                       "table|korv_info|korv_info",       "index|sqlite_autoindex_korv_info_1|korv_info"};
    // Takes tables and triggers but leaves out indexes, since the templates' indexes must not be
    // in the copy. The triggers belong to the tables as the application database keeps them.
    for (const std::string& row : Rows_Of(app, "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE tbl_name GLOB "
                                               "'TMP_*' AND type IN ('table', 'trigger') ORDER BY rowid"))
        structure.push_back(row);
    // Last in the order: this index is made once the translations are in, and is the one index on
    // a TMP_ table here.
    structure.push_back("index|korvix_TMP_TRAD_NTX_ABREGE|TMP_TRAD|CREATE INDEX \"korvix_TMP_TRAD_NTX_ABREGE\" ON "
                        "\"TMP_TRAD\"(\"T_ABREGE\")");
    EXPECT_EQ(Rows_Of(scratch,
                      "SELECT type, name, tbl_name, iif(type = 'index' AND name GLOB 'sqlite_*', NULL, sql) FROM "
                      "sqlite_schema ORDER BY rowid"),
              [&] {
                  std::vector<std::string> expected;
                  // The expected entries for automatic indexes have three columns; SQLite stores
                  // no statement for them, so the fourth is the Null that Rows_Of writes.
                  for (const std::string& r : structure) expected.push_back(r.starts_with("index|sqlite_") ? r + "|<null>" : r);
                  // The statements of the catalogue tables are taken from the scratch file itself,
                  // so their presence and place are checked but not their wording. The name is cut
                  // out after the six characters of "table|": in "table|korv_fields|korv_fields"
                  // the next bar is at 17, which leaves the 11 letters of korv_fields.
                  for (std::string& r : expected)
                      if (r.starts_with("table|korv_")) r = Rows_Of(scratch, "SELECT type, name, tbl_name, sql FROM sqlite_schema "
                                                                             "WHERE name = '" + r.substr(6, r.find('|', 6) - 6) + "'")
                                                                .at(0);
                  return expected;
              }());

    const std::string fields = "SELECT tbl, pos, name, type, size, zerolen, required, autoinc, defval FROM korv_fields";
    // The application's rows are ordered by table before they are compared. P_NOTE was added last
    // and stands at the end of its catalogue, whereas the scratch catalogue has it beside the
    // other fields of TMP_PAYE.
    EXPECT_EQ(Rows_Of(scratch, fields + " ORDER BY rowid"),
              Rows_Of(app, fields + " WHERE tbl GLOB 'TMP_*' ORDER BY (SELECT rowid FROM sqlite_schema WHERE type = 'table' "
                                    "AND name = korv_fields.tbl), rowid"));
    EXPECT_EQ(Rows_Of(scratch, "SELECT * FROM korv_indexes ORDER BY rowid"),
              std::vector<std::string>{"TMP_TRAD|NTX_ABREGE|korvix_TMP_TRAD_NTX_ABREGE|T_ABREGE|0|0"});
    EXPECT_EQ(Rows_Of(scratch, "SELECT key, value FROM korv_info ORDER BY rowid"),
              (std::vector<std::string>{"version|4.0", "locale|;LANGID=0x0409;CP=1252;COUNTRY=0"}));
    for (const std::string& name : templates) {
        // This template is empty in the application database but holds the translations in the
        // scratch one, so it has its own check below.
        if (name == "TMP_TRAD") continue;
        const std::string rows = "SELECT * FROM \"" + name + "\" ORDER BY rowid";  // numbered again from 1
        EXPECT_EQ(Rows_Of(scratch, rows), Rows_Of(app, rows)) << name;
    }
    // The rows had rowids 2 and 3 in the application database and are 1 and 2 here, while their
    // counters, the last column, are still 2 and 3.
    EXPECT_EQ(Rows_Of(scratch, "SELECT rowid, * FROM TMP_COPIE"),
              (std::vector<std::string>{"1|B2|<null>|1.5|2", "2||<null>|<null>|3"}));
    // Sorted without regard to case: "avion" precedes "Base de données", which plain bytes would
    // put first. The third column is the full French text and the last one its translation.
    EXPECT_EQ(Rows_Of(scratch, "SELECT rowid, * FROM TMP_TRAD ORDER BY rowid"),
              (std::vector<std::string>{"1|avion|avion|plane", "2|Base de données|Base de données|Database",
                                        "3|Zèbre|Zèbre|Zebra"}));

    // The next start, from the same templates and translations, takes the copy kept of this
    // scratch database (the copy is not written again): the same content, translations served.
    const fs::path kept = root / "work" / "BDLOC.MDB.start";
    // Read while every database of the program is closed, to serve as the reference for the
    // restored one.
    const std::vector<std::string> rebuilt = Content_Of(scratch);
    const ino_t keptFile = Inode_Of(kept);
    // Without a kept copy both identities would be 0 and the comparison after the next start would
    // pass for nothing.
    ASSERT_NE(keptFile, 0u);
    ASSERT_TRUE(Start_Again());
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(Inode_Of(kept), keptFile);
    EXPECT_EQ(Declare().Local_Db.Version(), "4.0");
    EXPECT_EQ(Declare().Translation_Language, 2);
    // In small letters, where the stored text has a capital: the search ignores case with the
    // restored database too.
    EXPECT_EQ(TRAD("zèbre"), "Zebra");
    // Gives no hours and no number, so it proves that the default and the counter work after a
    // restore: the row gets 1.5 and 4.
    Declare().Local_Db.Execute("INSERT INTO TMP_COPIE (C_CODE) VALUES ('C3')");  // the scratch is written as before
    Reset_Declare();
    std::vector<std::string> restored = Content_Of(scratch);
    EXPECT_NE(restored, rebuilt);
    // Once the added row is taken out, the rest must equal the rebuilt database, rowids included.
    restored.erase(std::find(restored.begin(), restored.end(), "TMP_COPIE: 3|C3|<null>|1.5|4"));
    EXPECT_EQ(restored, rebuilt);
}

// What the scratch database is made from, changed between two starts: the second makes it again
// (and keeps a new copy) with the content a start without any kept copy gives.
TEST_F(Site, ScratchDatabaseIsMadeAgainWhenWhatItIsMadeFromChanged) {
    Usual_Site();
    const fs::path app = root / "DATA" / "DURVINAS.mdb", scratch = root / "work" / "BDLOC.MDB",
                   kept = root / "work" / "BDLOC.MDB.start", translations = root / "DATA" / "BDTRAD.MDB";
    // The link is resolved, so the time of the program file itself is read and changed.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    std::optional<fs::file_time_type> exeTime;  // put back once the start has seen it changed
    const auto sql = [](const fs::path& file, const std::string& statement) {
        // The database is a temporary of this statement, so the change is made and the handle gone
        // before the next step.
        db::Database::Open(file).Execute(statement);
    };
    const struct {
        const char* change;
        // Run between the two starts, while the databases of the first are still open; Start_Again
        // closes them afterwards.
        std::function<void()> make;
    } cases[] = {
        {"a template's structure",
         [&] { db::Database::Open(app).AppendField("TMP_LIGNE", {.name = "L_NOTE", .type = db::FieldType::Long}); }},
        {"a new template", [&] { db::Database::Open(app).CreateTable(One_Field_Table("TMP_NOUVEAU")); }},
        {"a template's row", [&] { sql(app, "UPDATE TMP_LIGNE SET L_TEXTE = 'autre' WHERE L_TEXTE = 'une'"); }},
        {"the language", [&] { Settings("LANGUE=3\r\n"); }},
        {"the font", [&] { Settings("LANGUE=2\r\nFONT=Arial\r\n"); }},
        {"the program's build",
         [&] {
             exeTime = fs::last_write_time(exe);
             // One second back is enough to make the program pass for another build. The real time
             // is kept in exeTime and put back after the start.
             fs::last_write_time(exe, *exeTime - std::chrono::seconds(1));
         }},
        {"a translation (another program's, closed)",
         [&] {
             // Written past the database layer, as another program would: the change must be seen
             // in the file, since the layer knows nothing of it.
             sqlite3* h = Other_Program(translations);
             EXPECT_EQ(sqlite3_exec(h, "UPDATE TTRAD SET T_TRAD2 = 'Plane' WHERE T_VALEUR = 'avion'", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
             sqlite3_close(h);
         }},
        {"the format", [&] { sql(root / "DATA" / "SUVELIAN.mdb", "UPDATE korv_info SET [value] = '3.0' WHERE [key] = 'version'"); }},
        {"the kept copy damaged (still a sound database)",
         [&] {
             std::string bytes;
             {
                 std::ifstream in(kept, std::ios::binary);
                 bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
             }
             // The last "plane" in the file becomes "plank", a text of the same length, so the
             // structure of the database stays whole and the damage can be found by comparing
             // content alone.
             const std::size_t at = bytes.rfind("plane");
             // A failure leaves the lambda and not the test, which goes on with an undamaged copy.
             ASSERT_NE(at, std::string::npos);
             bytes[at + 4] = 'k';
             std::ofstream(kept, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"the kept copy cut short", [&] { fs::resize_file(kept, fs::file_size(kept) - 4096); }},
        {"the kept copy emptied", [&] { fs::resize_file(kept, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // The first start of a case must make its own copy; one left by the case before would be
        // taken or replaced for the wrong reason.
        fs::remove(kept);
        {
            // Brings the templates back to one known state: this undoes the added field, the extra
            // table and the changed row of earlier cases.
            auto main = db::Database::Open(app);
            for (const char* table : {"TMP_LIGNE", "TMP_NOUVEAU"})
                if (main.HasTable(table)) main.DropTable(table);
            main.CreateTable(One_Field_Table("TMP_LIGNE"));
            main.AppendField("TMP_LIGNE", {.name = "L_TEXTE", .type = db::FieldType::Text, .size = 20});
            main.Execute("INSERT INTO TMP_LIGNE (A, L_TEXTE) VALUES (1, 'une')");
        }
        sql(root / "DATA" / "SUVELIAN.mdb", "UPDATE korv_info SET [value] = '4.0' WHERE [key] = 'version'");
        Settings("LANGUE=2\r\n");
        // The translation database is made from nothing by the next line, so the old one is
        // deleted first.
        if (fs::exists(translations)) db::DeleteDatabaseFile(translations);
        Translations(2, {{"avion", "plane"}, {"Base de données", "Database"}});
        ASSERT_TRUE(Start_Again());
        ASSERT_TRUE(fs::exists(kept));
        const std::vector<std::string> before = Content_Of(scratch);
        // Taken before the change, as one case writes to the kept file itself.
        const ino_t keptBefore = Inode_Of(kept);

        c.make();
        ASSERT_TRUE(Start_Again());
        EXPECT_NE(Inode_Of(kept), keptBefore);  // made again, and kept anew
        // Puts the program file's time back once the start has seen it. The exchange empties
        // exeTime, so later cases leave the file alone.
        if (exeTime) fs::last_write_time(exe, *std::exchange(exeTime, std::nullopt));
        // Read before the reset clears them. For the language case, LANGUE=3 finds nothing in
        // T_TRAD3, so translation is off and TRAD gives back "avion".
        const bool translated = Declare().Translation_Language != 0;
        const std::string plane = TRAD("avion"), font = Declare().Translation_Font;
        Reset_Declare();
        const std::vector<std::string> changed = Content_Of(scratch);
        ASSERT_TRUE(fs::exists(kept));
        // A start without a copy has to build everything from its sources, so its result is the
        // reference for the second start.
        fs::remove(kept);
        ASSERT_TRUE(Start_Again());
        EXPECT_EQ(Declare().Translation_Language != 0, translated);
        EXPECT_EQ(TRAD("avion"), plane);
        EXPECT_EQ(Declare().Translation_Font, font);
        Reset_Declare();
        // Compares the whole content, so a stale row, a missing index or another order would show.
        EXPECT_EQ(changed, Content_Of(scratch));
        // The content changes with what it is made from; the font is only remembered.
        if (std::string_view(c.change).starts_with("the kept copy") || c.change == std::string("the font") ||
            c.change == std::string("the program's build"))
            EXPECT_EQ(changed, before);
        else
            EXPECT_NE(changed, before);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The program's keys on scratch tables are made with the scratch database and kept in its copy: a
// start from the copy finds them made, a start with other keys makes the database again, and a key
// that cannot be made is left to the program and keeps no copy.
TEST_F(Site, ScratchKeysAreMadeWithTheScratchDatabaseAndKeptInItsCopy) {
    Usual_Site();
    const fs::path scratch = root / "work" / "BDLOC.MDB", kept = root / "work" / "BDLOC.MDB.start";
    // A primary key on two columns, and below it an ordinary index on one; they stand for the two
    // kinds of key that the program can ask for.
    const db::IndexDef byDay{"PrimaryKey", {"TCHA_CodSec", "TCHA_date"}, true, true};
    const db::IndexDef byWeek{"NTX_SEM", {"TCHA_Sem"}, false, false};
    const auto startWith = [&](std::vector<std::pair<std::string, db::IndexDef>> keys) {
        Reset_Declare();
        Declare().App_Code = Code_Korvatel;
        Declare().Needed_Codes = {3, 1, 2, 5, 0};
        // Given after the reset, which would clear them, and before Start, since the keys are made
        // along with the scratch database.
        Declare().Scratch_Keys = std::move(keys);
        return Start();
    };
    // The keys of TMP_CHA as the layer reads them from the scratch database, once it is closed.
    const auto keysOf = [&] {
        Reset_Declare();
        std::vector<std::string> names;
        for (const db::IndexDef& index : db::Database::Open(scratch).GetTableDef("TMP_CHA").indexes)
            names.push_back(index.name + (index.primary ? " primary" : ""));
        return names;
    };
    const struct {
        const char* start;
        std::vector<std::pair<std::string, db::IndexDef>> keys;
        bool keptAnew;  // the copy written again; not, when the start was made from it
        // Keys made, counted also when they came with the copy: the second start makes none itself
        // and still gives 1.
        std::size_t made;
        std::vector<std::string> found;
    } starts[] = {
        {"first start", {{"TMP_CHA", byDay}}, true, 1, {"PrimaryKey primary"}},
        {"from the copy", {{"TMP_CHA", byDay}}, false, 1, {"PrimaryKey primary"}},
        {"another key besides", {{"TMP_CHA", byDay}, {"TMP_CHA", byWeek}}, true, 2, {"NTX_SEM", "PrimaryKey primary"}},
        {"from that copy", {{"TMP_CHA", byDay}, {"TMP_CHA", byWeek}}, false, 2, {"NTX_SEM", "PrimaryKey primary"}},
        {"no key", {}, true, 0, {}},
        // The second key names a table the scratch database lacks: the first stays made, and no
        // copy is kept of a database without the second.
        {"a key that cannot be made", {{"TMP_CHA", byDay}, {"TMP_AUCUNE", byWeek}}, false, 1, {"PrimaryKey primary"}},
        {"that key again", {{"TMP_CHA", byDay}, {"TMP_AUCUNE", byWeek}}, false, 1, {"PrimaryKey primary"}},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.start);
        // 0 at the first start, where no copy exists yet, so the new file counts as written.
        const ino_t before = Inode_Of(kept);
        ASSERT_TRUE(startWith(s.keys));
        EXPECT_EQ(Declare().Scratch_Keys_Made, s.made);
        // In the last two starts the copy of the start without keys stays in place, untouched: it
        // does not fit the keys asked for, and no new one replaces it.
        EXPECT_EQ(Inode_Of(kept) != before, s.keptAnew);
        std::vector<std::string> found = keysOf();
        // The order in which the layer lists the indexes is not part of the check.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, s.found);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Another program that writes translations keeps its changes in its write-ahead file while it
// runs: they are seen by the next start as well.
TEST_F(Site, TranslationChangedByAProgramStillRunningIsLoaded) {
    Usual_Site();
    Settings("LANGUE=2\r\n");
    Translations(2, {{"avion", "plane"}});
    ASSERT_TRUE(Start_Again());
    EXPECT_EQ(TRAD("avion"), "plane");
    // Stays open until the end of the test: SQLite moves the write-ahead file into the database
    // when the last connection closes, and the case would be lost.
    sqlite3* other = Other_Program(root / "DATA" / "BDTRAD.MDB");
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL; UPDATE TTRAD SET T_TRAD2 = 'aircraft' WHERE T_VALEUR = 'avion'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Makes sure that the change still lies beside the database file, so the start below has to
    // look further than the file itself.
    ASSERT_TRUE(fs::exists(root / "DATA" / "BDTRAD.MDB-wal"));
    ASSERT_TRUE(Start_Again());
    EXPECT_EQ(TRAD("avion"), "aircraft");
    // A second change, this time with the write-ahead file already there: its mere presence is not
    // enough to tell that something is new.
    ASSERT_EQ(sqlite3_exec(other, "UPDATE TTRAD SET T_TRAD2 = 'jet' WHERE T_VALEUR = 'avion'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(Start_Again());
    EXPECT_EQ(TRAD("avion"), "jet");
    sqlite3_close(other);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The scratch database takes the format of the last product database opened.
TEST_F(Site, ScratchDatabaseHasTheFormatOfTheLastDatabaseOpened) {
    Usual_Site();
    const struct {
        const char* oldFormat;  // the file given the older format
        const char* scratch;
    } cases[] = {{"SUVELIAN.mdb", "3.0"}, {"DURVINAS.mdb", "4.0"}};  // the purchasing database opened last
    // With SUVELIAN.mdb at 3.0 the scratch database is 3.0. With DURVINAS.mdb at 3.0 and
    // SUVELIAN.mdb back at 4.0 it is 4.0, so the main database does not decide.
    for (const auto& c : cases) {
        // Changes the format of this turn's file, and puts it back at the end so that the next
        // turn has one old file and not two.
        const auto set = [&](const char* version) {
            db::Database::Open(root / "DATA" / c.oldFormat)
                .Execute("UPDATE korv_info SET [value] = ? WHERE [key] = 'version'", {version});
        };
        set("3.0");
        Reset_Declare();
        Declare().App_Code = Code_Korvatel;
        Declare().Needed_Codes = {3, 1, 2, 5, 0};
        ASSERT_TRUE(Start());
        EXPECT_EQ(Declare().Local_Db.Version(), c.scratch) << c.oldFormat;
        Reset_Declare();
        // Reads the stored value once the file is closed; the check above asks the open database,
        // which could hold the format in memory alone.
        EXPECT_EQ(Rows_Of(root / "work" / "BDLOC.MDB", "SELECT value FROM korv_info WHERE key = 'version'"),
                  std::vector<std::string>{c.scratch});
        set("4.0");
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(Site, ScratchNameTakenByAFolderShowsItsCauseNotASecondCopy) {
    Usual_Site();
    // The folder stands in the way of both removing and creating the scratch file.
    fs::create_directories(root / "work" / "BDLOC.MDB");
    // This failure is told by the result false, after a message; End is not called, or Ended would
    // leave the test here.
    EXPECT_FALSE(Start());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("(Ouverture Bases): BDLOC.MDB : Erreur d'accès au chemin/fichier : '"))
        << messages[0];
    EXPECT_NE(messages[0].find("est un dossier"), std::string::npos) << messages[0];
    EXPECT_TRUE(fs::is_directory(root / "work" / "BDLOC.MDB"));  // left as it was
}

TEST_F(Site, MissingRowOfThisProgramEndsTheProgram) {
    Paths({{3, "DURVINAS.mdb", Data()}});
    // The database file exists, so the missing row is the one cause left for the failure: code 6,
    // that of this program, has no row.
    schema::CreateProductionDatabase(root / "DATA" / "DURVINAS.mdb");
    Init_Params_Locaux();
    // The end comes from Init_Path, before any product database is opened.
    EXPECT_THROW(Init_Path(), Ended);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Erreur interne. Description de l'application non reconnue (voir DBPATH.MDB).");
}

TEST_F(Site, MissingFileOfThisProgramEndsTheProgram) {
    // Both rows are there and no file is made, the reverse of the case before. The message gives
    // the full path, Data() bringing its closing separator.
    Paths({{3, "DURVINAS.mdb", Data()}, {6, "DURVINAS.mdb", Data()}});
    EXPECT_THROW(Init_Path(), Ended);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Base de données " + Data() + "DURVINAS.mdb introuvable.");
}

TEST_F(Site, MissingProductFileMakesTheProductAbsent) {
    Usual_Site();
    fs::remove(root / "DATA" / "FARNOLIS.mdb");
    // A missing database of another product does not end the program: a message is shown and the
    // start goes on.
    ASSERT_TRUE(Start());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "(Control Appli.): Base de données " + Data() + "FARNOLIS.mdb introuvable.");
    // Folder and file name are both emptied, and that is how the product counts as absent from
    // then on.
    EXPECT_EQ(Declare().Stock_Db_Folder, "");
    EXPECT_EQ(Declare().Stock_Db_File, "");
    EXPECT_FALSE(Declare().Stock_Db.IsOpen());
    EXPECT_TRUE(Declare().Commercial_Db.IsOpen());
}

TEST_F(Site, ProductRowsAbsentOrWithoutFolderAreAbsentWithoutMessage) {
    // Code 1 has no row and code 2 has a Null folder: two ways for a product to be absent without
    // a word.
    Paths({{2, "PELSTRA.mdb", db::Value()}, {3, "DURVINAS.mdb", Data()}, {4, "HOLMIRAD.mdb", Data()},
           {6, "DURVINAS.mdb", Data()}});
    schema::CreateProductionDatabase(root / "DATA" / "DURVINAS.mdb");
    // The file of code 4 is really there, so its empty folder below cannot come from a missing
    // file.
    db::Database::Create(root / "DATA" / "HOLMIRAD.mdb");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Declare().Stock_Db_Folder, "");
    EXPECT_EQ(Declare().Commercial_Db_Folder, "");
    // The file name of a row without folder is kept, unlike that of a product whose file is
    // missing.
    EXPECT_EQ(Declare().Commercial_Db_File, "PELSTRA.mdb");
    EXPECT_EQ(Declare().Prices_Db_Folder, "");  // code 4 is never looked up
    EXPECT_FALSE(Declare().Commercial_Db.IsOpen());
    EXPECT_EQ(Declare().Translation_Db_Folder, "");  // the lowest code's folder
}

TEST_F(Site, EmptyPathsTableEndsInTheOpening) {
    Paths({});
    // Init_Path shows its message and returns; the program ends at the next step, when there is no
    // main database to open.
    Init_Path();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "La table TPATH est vide. Chemins d'accès non définis");
    EXPECT_THROW(Ouverture_Bases(), Ended);
    ASSERT_EQ(messages.size(), 2u);
    // Two blanks in a row: the name of the database between them is empty.
    EXPECT_EQ(messages[1], "(Ouverture Bases): La base de données  n'a pu être ouverte !");
}

TEST_F(Site, MissingPathsDatabaseShowsTheFailuresThenTheEmptyTable) {
    Init_Path();
    // The number of failures shown first is left open; what counts is that the first names the
    // procedure and the last is the empty table.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_TRUE(messages[0].starts_with("Procedure Init_Path   Err. ")) << messages[0];
    EXPECT_EQ(messages.back(), "La table TPATH est vide. Chemins d'accès non définis");
}

TEST_F(Site, WindowsFoldersInThePathsTableAreMappedToTheSite) {
    Usual_Site();
    // Paths makes the database again, so the one of the usual site is removed first.
    fs::remove(root / "DBPATH.MDB");
    // The names differ in case from the files on disk, "durvinas.MDB" for DURVINAS.mdb and "Data"
    // for DATA, as they may on Windows; they must be found all the same.
    Paths({{1, "FARNOLIS.mdb", "D:\\Data\\"}, {3, "durvinas.MDB", "C:\\DATA\\"}, {6, "DURVINAS.mdb", "C:\\DATA\\"}});
    Settings("LECTEUR_D=" + root.string() + "\r\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(Declare().Main_Db_Folder, Data());  // C: has no folder of its own: the site folder
    EXPECT_EQ(Declare().Stock_Db_Folder, Data());
    EXPECT_EQ(Declare().Data_Folder_Name, "DATA");
    EXPECT_TRUE(Declare().Main_Db.IsOpen());
}

TEST_F(Site, FoldersStoredWithoutClosingSeparatorAreJoinedToTheirFiles) {
    Usual_Site();
    Settings("LANGUE=2\r\n");
    Translations(2, {{"Base de données", "Database"}});
    // One Windows folder and one folder of this system, both without a closing separator.
    for (const std::string& folder : {std::string("C:\\DATA"), (root / "DATA").string()}) {
        SCOPED_TRACE(folder);
        // Closes the files of the turn before, so that DBPATH.MDB can be replaced below.
        Reset_Declare();
        Declare().App_Code = Code_Korvatel;
        Declare().Needed_Codes = {3, 1, 2, 5, 0};
        fs::remove(root / "DBPATH.MDB");
        Paths({{1, "FARNOLIS.mdb", folder}, {3, "DURVINAS.mdb", folder}, {6, "DURVINAS.mdb", folder}});
        ASSERT_TRUE(Start());
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(Declare().Main_Db.IsOpen());
        EXPECT_TRUE(Declare().Stock_Db.IsOpen());
        EXPECT_EQ(Declare().Data_Folder_Name, "DATA");
        EXPECT_EQ(TRAD("Base de données"), "Database");  // the translations found beside them
    }
}

TEST_F(Site, LanguageChosenTranslatesTexts) {
    Usual_Site();
    Settings("LANGUE=2\r\nCHARSET=238\r\nFONT=Arial\r\n");
    // The two quantities share their first 22 characters, so a search on a shortened text would
    // find both; the rest must tell them apart.
    Translations(2, {{"Base de données", "Database"},
                     {"Cette application est déjà ouverte !", "Already open!"},
                     {"Quantité commandée du client", "Customer's ordered quantity"},
                     {"Quantité commandée du fournisseur", "Supplier's ordered quantity"},
                     {"Sans traduction", ""}});
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.empty()) << messages.front();
    Declare_State& s = Declare();
    EXPECT_EQ(s.Translation_Language, 2);
    EXPECT_EQ(s.Translation_Charset, 238);
    EXPECT_EQ(s.Translation_Font, "Arial");
    // The blanks around a text are set aside for the search and put back around the translation.
    EXPECT_EQ(TRAD("  Base de données "), "  Database ");
    EXPECT_EQ(TRAD("BASE DE DONNÉES"), "Database");
    EXPECT_EQ(TRAD("Quantité commandée du fournisseur"), "Supplier's ordered quantity");
    EXPECT_EQ(TRAD("Quantité commandée du client"), "Customer's ordered quantity");
    // An empty translation counts as none, and the French text comes back; so does a text that is
    // not in the table, blanks included.
    EXPECT_EQ(TRAD("Sans traduction"), "Sans traduction");
    EXPECT_EQ(TRAD(" Absente "), " Absente ");
    EXPECT_EQ(TRAD("   "), "   ");
    EXPECT_EQ(TRAD(""), "");
    // A second load (the monitor's) keeps one row per text and keeps translating.
    long rows = s.Local_Db.OpenRecordset("TMP_TRAD", db::RecordsetType::Table).RecordCount();
    // Five pairs were given, and the one with an empty translation is not loaded.
    EXPECT_EQ(rows, 4);
    Ouvre_Trad();
    EXPECT_TRUE(messages.empty()) << messages.front();
    // A load that added to the table instead of replacing its rows would give 8.
    EXPECT_EQ(s.Local_Db.OpenRecordset("TMP_TRAD", db::RecordsetType::Table).RecordCount(), rows);
    EXPECT_EQ(TRAD("Base de données"), "Database");
}

TEST_F(Site, NoTranslatedRowTurnsTranslationOff) {
    Usual_Site();
    // The database has a column for language 3 but no text in it. Translation is then turned off
    // without a message, unlike the case of a missing column.
    Settings("LANGUE=3\r\n");
    Translations(2, {{"Base de données", "Database"}});
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Declare().Translation_Language, 0);
    EXPECT_EQ(TRAD("Base de données"), "Base de données");
    EXPECT_EQ(Declare().Local_Db.GetTableDef("TMP_TRAD").indexes.size(), 0u);  // no index made for no row
}

TEST_F(Site, LanguageWithoutItsColumnRunsInFrench) {
    Usual_Site();
    // There is no T_TRAD12 column, so the load fails with a message, but the start goes on in
    // French.
    Settings("LANGUE=12\r\n");
    Translations(2, {{"Base de données", "Database"}});
    ASSERT_TRUE(Start());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Procedure Ouvre_Trad : ")) << messages[0];
    EXPECT_EQ(Declare().Translation_Language, 0);
    EXPECT_EQ(Declare().Local_Db.GetTableDef("TMP_TRAD").indexes.size(), 0u);
    ASSERT_TRUE(Start_Again());  // said again at the next start: no copy kept of a failed load
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], messages[0]);
}

TEST_F(Site, LanguageChosenWithoutTranslationDatabaseEndsTheProgram) {
    Usual_Site();
    Settings("LANGUE=1\r\n");
    // No translation database was made for this site. With a language chosen that ends the
    // program, whereas a start in French does without it.
    EXPECT_THROW(Start(), Ended);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Base de traduction non trouvée (Translation database not found)");
}

TEST_F(Site, ComponentLog) {
    const std::vector<Engine_Component> components = {
        {"/usr/lib/libone.so", "3.40", "1", "3.40", "1"},
        {"/usr/lib/libtwo.so", "3.40", "2", "3.40", "1"},
        {"/usr/lib/missing.so", "", "", "3.40", "1"},
        {"/usr/lib/libthree.so", "4.0", "9511.0", "4.0", "8618.0"},
    };
    EXPECT_EQ(Component_Log_Line(components[3]), "/usr/lib/libthree.so : version 4.0.9511.0 au lieu de 4.0.8618.0");
    // Writes over the log that an earlier start could have left; the line of the component in the
    // same build and that of the missing one do not appear.
    ASSERT_TRUE(Check_Components(components, (root / "work").string()));
    EXPECT_EQ(Log_Bytes(), kLogHeader + "/usr/lib/libtwo.so : version 3.40.2 au lieu de 3.40.1\r\n" +
                               "/usr/lib/libthree.so : version 4.0.9511.0 au lieu de 4.0.8618.0\r\n" +
                               std::string(81, '-') + "\r\n");
    EXPECT_TRUE(messages.empty());

    // The wrong version stands in the middle: the component before it is logged, the one after it
    // is not reached, and the footer is missing.
    const std::vector<Engine_Component> wrong = {
        {"/usr/lib/libtwo.so", "3.40", "2", "3.40", "1"},
        {"/usr/lib/libold.so", "3.7", "17", "3.40", "1"},
        {"/usr/lib/libafter.so", "3.40", "5", "3.40", "1"},
    };
    EXPECT_FALSE(Check_Components(wrong, (root / "work").string()));
    EXPECT_EQ(Log_Bytes(), kLogHeader + "/usr/lib/libtwo.so : version 3.40.2 au lieu de 3.40.1\r\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Le module d'accès aux données /usr/lib/libold.so n'a pas la bonne version\r"
                           " Version attendue 3.40     Version rencontrée 3.7\r"
                           " Le programme ne peut continuer sous peine d'endommager gravement vos données");
}

TEST_F(Site, SecondCopyInTheSameWorkingFolder) {
    Usual_Site();
    ASSERT_TRUE(Start());
    // What stays on disk must not be taken for a running copy: only a process that holds the file
    // counts.
    Reset_Declare();  // the first copy ends; its scratch database and the copy kept of it stay behind
    ASSERT_TRUE(fs::exists(root / "work" / "BDLOC.MDB.start"));
    Declare().App_Code = Code_Korvatel;
    Declare().Needed_Codes = {3, 1, 2, 5, 0};

    const fs::path work = root / "work";
    // The names are held in local strings because the spawn wants writable character pointers,
    // ended by a null; they stay alive until the call is over.
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string hold = "--hold-scratch", folder = work.string();
    std::vector<char*> argv{exe.data(), hold.data(), folder.data(), nullptr};
    pid_t pid = 0;
    // A separate process is needed: POSIX file locks belong to a process, so a holder inside this
    // one might not stand in the way. The call returns an error number, 0 on success.
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // Waits up to a minute for the sign that the other copy holds the file; starting earlier could
    // find it free.
    for (int i = 0; i < 6000 && !fs::exists(work / "held"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(work / "held"));

    // EXPECT and not ASSERT, so the release is still written and the other process waited for when
    // this fails.
    EXPECT_FALSE(Start());
    std::ofstream(work / "release") << "1";
    int status = 0;
    // Collects the ended process before the fixture removes the folder it was using.
    waitpid(pid, &status, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cette application est déjà ouverte !");
}

TEST(Max_Value, MixedValuesAndNull) {
    struct Case { db::Value a, b, out; };
    // The first value is returned unless the second is greater, and Null is greater than nothing:
    // Null with 5 gives Null, 5 with Null gives 5. A number and a text of digits compare as
    // numbers, so "10" beats 3, and the winner keeps its own type. true loses to 0, as it counts
    // as -1.
    const Case cases[] = {
        {0, 5, 5}, {0, -3, 0}, {2.5, 2, 2.5}, {db::Value(), 5, db::Value()}, {5, db::Value(), 5},
        {"abc", "abd", "abd"}, {"b", "a", "b"}, {3, "10", "10"}, {"2", 1, "2"},
        {db::Date{100, 0}, db::Date{50, 0}, db::Date{100, 0}}, {true, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Max_Value(c.a, c.b), c.out) << c.a.AsText() << " " << c.b.AsText();
}
