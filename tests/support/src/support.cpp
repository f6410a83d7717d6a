/*
 * Builds the scratch folders, databases, sites and child processes that tests run against. Small
 * sites are written table by table, whereas a demo site is made once per template, then copied on
 * request with its stored paths rewritten. A Peer exchanges text with its child over two pipes:
 * the caller may wait for a line with Ready, then ends the child with Finish or Kill, and the
 * destructor clears up whatever is left.
 */
#include "support/support.h"

#include "fixtures/fixtures.h"
#include "make_site/make_site.h"
#include "schema/schema.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include <atomic>
#include <string>

extern char** environ;

namespace support {

namespace fs = std::filesystem;

namespace {

// The process id keeps apart test programs running at the same time, and the counter keeps apart
// calls within one process: in process 42 the first two calls with tag "sys" give korv_sys_42_0
// and korv_sys_42_1.
fs::path NewFolderName(std::string_view tag) {
    static std::atomic<int> n{0};
    return fs::temp_directory_path() /
           ("korv_" + std::string(tag) + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
}

}  // namespace

TempDir::TempDir(std::string_view tag) : path_(NewFolderName(tag)) {
    // Process ids are reused, so a folder of this name may remain from an earlier run; its files
    // must not reach this test.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The old folder is saved in the initializer, before the body changes it. The working folder
// belongs to the whole process, so other threads see the change too.
CurrentFolder::CurrentFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }

CurrentFolder::~CurrentFolder() {
    std::error_code ec;
    fs::current_path(saved_, ec);
}

db::FieldDef Text(const std::string& name, int size, bool zeroLength) {
    db::FieldDef f;
    f.name = name;
    f.type = db::FieldType::Text;
    f.size = size;
    f.allowZeroLength = zeroLength;
    return f;
}

db::FieldDef Num(const std::string& name, db::FieldType type) {
    db::FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

db::FieldDef DateField(const std::string& name) { return Num(name, db::FieldType::Date); }

db::IndexDef PrimaryKey(std::vector<std::string> fields) {
    return db::IndexDef{"PrimaryKey", std::move(fields), true, true};
}

// Each row must list its values in the order of table.fields, because the column list is built
// from it and the marks are bound by position. Two fields A and B give "(A, B) VALUES (?, ?)".
db::Database DatabaseWithTable(const fs::path& file, const db::TableDef& table,
                               const std::vector<std::vector<db::Value>>& rows) {
    db::Database d = db::Database::Create(file);
    d.CreateTable(table);
    if (rows.empty()) return d;
    std::string fields, marks;
    for (const db::FieldDef& f : table.fields) {
        fields += (fields.empty() ? "" : ", ") + f.name;
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string insert = "INSERT INTO " + table.name + " (" + fields + ") VALUES (" + marks + ")";
    d.BeginTrans();
    for (const auto& row : rows) d.Execute(insert, row);
    d.CommitTrans();
    return d;
}

void CreateHours(db::Database& d) {
    db::TableDef t;
    t.name = "THEU";
    t.fields = {DateField("THEU_Date"), Text("THEU_CodOpe", 6), Text("THEU_NumAff", 8), Text("THEU_CodSec", 4),
                Num("THEU_NbrHRea", db::FieldType::Double), Num("THEU_Cloture", db::FieldType::Boolean)};
    t.indexes = {PrimaryKey({"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec"})};
    d.CreateTable(t);
}

void AddHour(db::Database& d, const db::Date& day, const std::string& ope, const std::string& aff,
             const std::string& sec, double hours) {
    d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea) VALUES (?, ?, ?, ?, ?)",
              {day, ope, aff, sec, hours});
}

// Reads from the current record onwards and leaves the recordset at its end, so a second call
// without moving back returns nothing.
std::vector<std::string> Column(db::Recordset& rs, const std::string& field) {
    std::vector<std::string> out;
    for (; !rs.EOF(); rs.MoveNext()) out.push_back(rs.Get(field).AsText());
    return out;
}

// Returns 0 when f throws nothing; an exception other than db::Error passes through to the caller.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::Error& e) {
        return e.Number();
    }
    return 0;
}

SmallSite::SmallSite() {
    fs::create_directories(Root() / "DATA");
    fs::create_directories(Root() / "work");
}

std::string SmallSite::Data() const { return (Root() / "DATA").string() + "/"; }

void SmallSite::Paths(const std::vector<std::tuple<int, std::string, db::Value>>& rows) const {
    auto d = fixtures::CreateDatabase(Root() / "DBPATH.MDB", fixtures::PathsTables());
    for (const auto& [code, file, folder] : rows)
        d.Execute("INSERT INTO TPATH (TPATH_CODE, TPATH_NOMMDB, TPATH_path) VALUES (?, ?, ?)", {code, file, folder});
}

void SmallSite::Usual(bool stock) const {
    // Production and Korvatel name the same DURVINAS.mdb, so no separate database is made for
    // Korvatel.
    std::vector<std::tuple<int, std::string, db::Value>> rows{
        {fixtures::Commercial, "PELSTRA.mdb", Data()}, {fixtures::Production, "DURVINAS.mdb", Data()},
        {fixtures::Purchasing, "SUVELIAN.mdb", Data()}, {fixtures::Korvatel, "DURVINAS.mdb", Data()}};
    if (stock) rows.insert(rows.begin(), {fixtures::Stock, "FARNOLIS.mdb", Data()});
    Paths(rows);
    schema::CreateProductionDatabase(Production());
    if (stock) fixtures::CreateDatabase(Root() / "DATA" / "FARNOLIS.mdb", fixtures::StockTables());
    fixtures::CreateDatabase(Root() / "DATA" / "PELSTRA.mdb", fixtures::CommercialTables());
    fixtures::CreateDatabase(Root() / "DATA" / "SUVELIAN.mdb", fixtures::PurchasingTables());
}

void MakeDemoSite(const fs::path& dir, db::Date today, bool profiles) {
    make_site::Options o;
    o.dir = dir;
    o.today = today;
    o.profiles = profiles;
    make_site::MakeSite(o);
}

DemoSiteTemplate::DemoSiteTemplate(db::Date today, bool profiles, std::function<void(const fs::path&)> extra)
    : today_(today), profiles_(profiles), extra_(std::move(extra)) {}

DemoSiteTemplate::~DemoSiteTemplate() {
    std::error_code ec;
    // made_ stays empty when CopyTo was never called, and then there is nothing to remove.
    if (!made_.empty()) fs::remove_all(made_, ec);
}

void DemoSiteTemplate::CopyTo(const fs::path& dir) {
    if (made_.empty()) {
        const fs::path site = NewFolderName("demo_site");
        fs::remove_all(site);
        MakeDemoSite(site, today_, profiles_);
        if (extra_) extra_(site);
        // Set only once the site is complete: if making it or extra_ throws, the next call starts
        // afresh under a new name.
        made_ = site;
    }
    fs::create_directories(dir);
    fs::copy(made_, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto paths = db::Database::Open(dir / "DBPATH.MDB");
    // The copied DBPATH.MDB still holds the template's paths. Without this update, tests would
    // open and change the template's databases instead of their own copies.
    paths.Execute("UPDATE TPATH SET TPATH_path = ?", {(dir / "DATA").string() + "/"});
}

Peer::Peer(std::vector<std::string> args) {
    // Seen from the child: in feeds its standard input and out takes its standard output. Index 0
    // is the read end of a pipe, index 1 the write end.
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // A child keeping this write end would hold its own input open and never see the end of file
    // that Finish causes by closing toChild_.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    args.insert(args.begin(), KORV_DB_PEER);
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so they are taken only after the insertion
    // above, which may move those strings.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, KORV_DB_PEER, &fa, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    pid_ = pid;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    // While the parent kept this write end, reading fromChild_ would not reach end of file even
    // after the child had ended.
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
}

Peer::~Peer() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    // Finish and Kill set pid_ to -1 once the child is reaped, so the signal cannot hit another
    // process that was given the same id.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Reads one byte at a time so that nothing after the line end is consumed and later output stays
// in the pipe. A different line gives false, as does output that ends before a line end.
bool Peer::Ready(const std::string& expected) {
    std::string line;
    char c;
    while (read(fromChild_, &c, 1) == 1) {
        if (c == '\n') return line == expected;
        line += c;
    }
    return false;
}

int Peer::Finish() {
    // Closing its input is the child's cue to end; the wait below blocks until it does.
    close(toChild_);
    toChild_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A normal exit gives its own status, and death by a signal gives 128 plus the signal number,
    // as shells do: SIGKILL, number 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Peer::Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<std::string> Peer::Output(std::vector<std::string> args) {
    Peer peer(std::move(args));
    close(peer.toChild_);
    peer.toChild_ = -1;
    std::string all;
    char buffer[4096];
    // Everything is read before Finish waits. A child with more output than the pipe holds would
    // otherwise block on writing while the parent blocked on waiting.
    for (ssize_t n; (n = read(peer.fromChild_, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    if (peer.Finish() != 0) return {};
    std::vector<std::string> lines;
    // A line end closes a line rather than opening another: "a\nb" and "a\nb\n" both give two
    // lines, while an empty line in between is kept.
    for (std::size_t at = 0, end; at < all.size(); at = end + 1) {
        end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(at, end - at));
    }
    return lines;
}

}  // namespace support
