// What the tests share: a folder of their own, the current folder changed for a while, small
// sites (a bare one of the suite's databases, or the demo site copied from one made once), a
// database with a table, and a few words for tables and recordsets.
//
//   support::TempDir dir;                                  // removed at the end of the test
//   db::Database d = support::DatabaseWithTable(dir / "P.MDB",
//       {"TSEC", {support::Text("TSEC_CodSec", 3), support::Text("TSEC_LibSec", 40)},
//        {support::PrimaryKey({"TSEC_CodSec"})}},
//       {{"MEC", "Mécanique"}, {"TOL", "Tôlerie"}});
#pragma once

#include <db/db.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace support {

// A new empty folder under the temporary folder ($TMPDIR), removed with all it holds at the end.
class TempDir {
public:
    explicit TempDir(std::string_view tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The current folder set to `folder` for the life of the object, then restored.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path saved_;
};

// --- Tables ---
db::FieldDef Text(const std::string& name, int size, bool zeroLength = true);
db::FieldDef Num(const std::string& name, db::FieldType type = db::FieldType::Long);
db::FieldDef DateField(const std::string& name);
db::IndexDef PrimaryKey(std::vector<std::string> fields);

// A new database file holding one table and the rows given (values in the table's field order).
db::Database DatabaseWithTable(const std::filesystem::path& file, const db::TableDef& table,
                               const std::vector<std::vector<db::Value>>& rows = {});

// An hours-like table: THEU(THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea,
// THEU_Cloture) with PrimaryKey on the first four.
void CreateHours(db::Database& d);
void AddHour(db::Database& d, const db::Date& day, const std::string& ope, const std::string& aff,
             const std::string& sec, double hours);

// One column of a recordset, as texts, from the current row to the end.
std::vector<std::string> Column(db::Recordset& rs, const std::string& field);

// The number of the database error `f` throws; 0 when it throws none.
int ErrorOf(const std::function<void()>& f);

// --- Sites ---

// A bare site: the site folder with DATA and work, then what the test asks for: the paths
// database with its rows, the production database of the schema, the other products' databases
// (empty). Removed at the end.
class SmallSite {
public:
    SmallSite();
    const std::filesystem::path& Root() const { return dir_.path(); }
    std::filesystem::path Work() const { return Root() / "work"; }
    // The data folder as the paths table stores it, with its closing separator.
    std::string Data() const;
    std::filesystem::path Production() const { return Root() / "DATA" / "DURVINAS.mdb"; }
    db::Database OpenProduction() const { return db::Database::Open(Production()); }

    // DBPATH.MDB with these rows: product code, file name, folder.
    void Paths(const std::vector<std::tuple<int, std::string, db::Value>>& rows) const;
    // The usual site: every product in DATA (the stock product only when asked).
    void Usual(bool stock = true) const;

private:
    TempDir dir_{"site"};
};

// A demo site as make-site writes it around a given day, in `dir`.
void MakeDemoSite(const std::filesystem::path& dir, db::Date today, bool profiles = false);

// A demo site as make-site writes it around a given day, made once per test program and copied
// for each test. `extra` runs once on the first site made (rows of the tests' own).
class DemoSiteTemplate {
public:
    explicit DemoSiteTemplate(db::Date today, bool profiles = false,
                              std::function<void(const std::filesystem::path& site)> extra = {});
    ~DemoSiteTemplate();
    DemoSiteTemplate(const DemoSiteTemplate&) = delete;
    DemoSiteTemplate& operator=(const DemoSiteTemplate&) = delete;
    // A copy of the site in `dir` (made when missing), its paths database pointing at dir/DATA.
    void CopyTo(const std::filesystem::path& dir);

private:
    db::Date today_;
    bool profiles_;
    std::function<void(const std::filesystem::path&)> extra_;
    std::filesystem::path made_;
};

// Another program on a database file: the test program db_peer (see tests/db/db_peer.cpp) in a
// process of its own, with a pipe to its standard input and from its output. Killed at the end.
//   support::Peer holder({"holdwrite", file});   // holds the write lock until Finish()
//   support::Peer::Output({"query", file, "SELECT ..."})  // rows read through a new connection
class Peer {
public:
    explicit Peer(std::vector<std::string> args);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    // Waits for its first line ("ready" unless told); false if the peer ended first or said another.
    bool Ready(const std::string& expected = "ready");
    int Finish();  // closes its input, waits for its end: its exit status
    void Kill();
    // Runs the peer to its end: what it wrote, one line per row ("" when it failed).
    static std::vector<std::string> Output(std::vector<std::string> args);

private:
    int pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
};

}  // namespace support
