// The start-up's opening of the databases on the bench site: every product database opened and the
// scratch database BDLOC.MDB rebuilt from the templates of the production database, through our
// code (Ouverture_Bases, as the start-up calls it), against the plain SQLite C API opening the same
// files and creating the same scratch tables. Prints both times and their ratio.
//
// The site is made once per run with the sample-site tool, or taken from KORV_BENCH_SITE when that
// names a site already made ("make-site DIR --size bench").
#include "make_site/make_site.h"
#include "services/databases.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet_sql.h"

namespace {

namespace fs = std::filesystem;

fs::path g_site;
std::vector<double> g_means[2];  // seconds, a mean per repetition: plain, ours

struct Stop {};

void Check(int rc, sqlite3* h, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::cerr << what << ": " << (h ? sqlite3_errmsg(h) : sqlite3_errstr(rc)) << std::endl;
        std::exit(1);
    }
}

void Exec(sqlite3* h, const std::string& sql) { Check(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), h, sql.c_str()); }

// ---- The plain side ------------------------------------------------------------------------------

// What the plain side knows beforehand, as a program written for these files would: the files of
// the products and the statements that make the scratch tables (read once from the scratch database
// our code made, so that both sides make the same tables with the same catalogue rows).
struct Plain_Plan {
    std::vector<std::string> files;  // production first
    std::string scratch;
    std::vector<std::string> catalogue;  // CREATE TABLE of the catalogue tables of a new database
    std::vector<std::string> tables;     // CREATE TABLE text of each template, after "CREATE TABLE "
    std::vector<std::string> names;      // the templates' names
    std::vector<std::string> rows;       // INSERT of the catalogue rows, schema "s."
};
Plain_Plan g_plan;

std::vector<std::string> Column_Texts(sqlite3* h, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), h, sql.c_str());
    std::vector<std::string> out;
    while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

void Make_Plan() {
    core::Declare_State& d = core::Declare();
    g_plan.files = {d.Main_Db.Name(), d.Stock_Db.Name(), d.Commercial_Db.Name(), d.Purchasing_Db.Name()};
    g_plan.scratch = d.Local_Db.Name();
    d.Local_Db.Close();
    sqlite3* h = nullptr;
    Check(sqlite3_open_v2(g_plan.scratch.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), h, "open scratch");
    for (const std::string& sql : Column_Texts(
             h, "SELECT sql FROM sqlite_schema WHERE type='table' AND name LIKE 'korv\\_%' ESCAPE '\\' ORDER BY rowid"))
        g_plan.catalogue.push_back(sql);
    g_plan.names = Column_Texts(h, "SELECT name FROM sqlite_schema WHERE type='table' AND name GLOB 'TMP_*' ORDER BY rowid");
    for (const std::string& sql : Column_Texts(
             h, "SELECT sql FROM sqlite_schema WHERE type='table' AND name GLOB 'TMP_*' ORDER BY rowid")) {
        const std::string head = "CREATE TABLE ";
        if (sql.compare(0, head.size(), head) != 0) throw std::runtime_error("unexpected table text: " + sql);
        g_plan.tables.push_back(sql.substr(head.size()));
    }
    for (const char* cat : {"korv_fields", "korv_indexes", "korv_info"}) {
        // Every column of the row as an SQL literal.
        const auto cols = Column_Texts(h, std::string("SELECT name FROM pragma_table_info('") + cat + "')");
        std::string list;
        for (const auto& c : cols) list += (list.empty() ? "" : " || ',' || ") + std::string("quote(\"") + c + "\")";
        if (list.empty()) continue;
        for (const std::string& values :
             Column_Texts(h, "SELECT " + list + " FROM " + cat + " ORDER BY rowid"))
            g_plan.rows.push_back(std::string("INSERT INTO s.") + cat + " VALUES (" + values + ")");
    }
    sqlite3_close(h);
}

struct Plain_Dbs {
    std::vector<sqlite3*> open;
    ~Plain_Dbs() {
        for (sqlite3* h : open) sqlite3_close_v2(h);
    }
};

sqlite3* Plain_Open(const std::string& file, int flags) {
    sqlite3* h = nullptr;
    Check(sqlite3_open_v2(file.c_str(), &h, flags | SQLITE_OPEN_NOMUTEX, nullptr), h, file.c_str());
    sqlite3_busy_timeout(h, 5000);
    db::jet::RegisterDialect(h);
    Exec(h, "PRAGMA journal_mode=WAL");
    Exec(h, "PRAGMA synchronous=NORMAL");
    return h;
}

void Plain_Start(Plain_Dbs& dbs) {
    std::string version;
    for (const std::string& file : g_plan.files) {
        sqlite3* h = Plain_Open(file, SQLITE_OPEN_READWRITE);
        dbs.open.push_back(h);
        // The database's format version, as the start-up notes it.
        const auto v = Column_Texts(h, "SELECT value FROM korv_info WHERE key='version'");
        if (!v.empty()) version = v[0];
    }
    benchmark::DoNotOptimize(version);
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(g_plan.scratch + suffix, ec);
    sqlite3* scratch = Plain_Open(g_plan.scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    dbs.open.push_back(scratch);
    sqlite3* main = dbs.open[0];
    const std::string attach = "ATTACH DATABASE '" + g_plan.scratch + "' AS s";
    Exec(main, attach);
    Exec(main, "BEGIN");
    for (const std::string& sql : g_plan.catalogue) Exec(main, "CREATE TABLE s." + sql.substr(13));
    for (std::size_t i = 0; i < g_plan.tables.size(); ++i) {
        Exec(main, "CREATE TABLE s." + g_plan.tables[i]);
        Exec(main, "INSERT INTO s.\"" + g_plan.names[i] + "\" SELECT * FROM main.\"" + g_plan.names[i] + "\"");
    }
    for (const std::string& sql : g_plan.rows) Exec(main, sql);
    Exec(main, "COMMIT");
    Exec(main, "DETACH DATABASE s");
}

// ---- Our side ------------------------------------------------------------------------------------

void Close_Ours() {
    core::Declare_State& d = core::Declare();
    d.Translation_Table.Close();
    for (db::Database* x : {&d.Main_Db, &d.Stock_Db, &d.Commercial_Db, &d.Purchasing_Db, &d.Prices_Db, &d.Code7_Db,
                            &d.Local_Db})
        x->Close();
}

void Start_Ours() {
    if (!core::Ouverture_Bases()) throw std::runtime_error("Ouverture_Bases refused to go on");
}

void Prepare_Declare() {
    core::Reset_Declare();
    core::Host().Message = [](const std::string& text, const std::string&) {
        std::cerr << "message: " << text << std::endl;
        throw Stop{};
    };
    core::Host().End = [](int) { throw Stop{}; };
    core::Declare_State& d = core::Declare();
    core::Init_Params_Locaux();
    d.App_Code = core::Code_Korvatel;
    d.Needed_Codes = {core::Code_Main, core::Code_Stock, core::Code_Commercial, core::Code_Purchasing, 0};
    core::Init_Path();
}

void BM_Plain_Open_And_Scratch(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            Plain_Dbs dbs;
            Plain_Start(dbs);
            auto t1 = std::chrono::steady_clock::now();
            total += std::chrono::duration<double>(t1 - t0).count();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }  // closing is not timed
    }
    g_means[0].push_back(total / static_cast<double>(state.iterations()));
}

void BM_Ouverture_Bases(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Start_Ours();
        auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        Close_Ours();  // not timed
    }
    g_means[1].push_back(total / static_cast<double>(state.iterations()));
}

// Repeated, the two sides taking turns (see main), so that a busy machine weighs on both alike.
BENCHMARK(BM_Plain_Open_And_Scratch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(7);
BENCHMARK(BM_Ouverture_Bases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(7);

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool made = false;
    if (const char* given = std::getenv("KORV_BENCH_SITE"); given && fs::exists(fs::path(given) / "DBPATH.MDB")) {
        g_site = given;
    } else {
        g_site = fs::temp_directory_path() / ("korv_bench_services_" + std::to_string(::getpid()));
        make_site::Options options;
        options.dir = g_site;
        options.size = make_site::Size::Bench;
        std::cerr << "Making the bench site in " << g_site << " ..." << std::endl;
        make_site::MakeSite(options);
        made = true;
    }
    const fs::path saved = fs::current_path();
    fs::current_path(g_site / "work");
    try {
        Prepare_Declare();
        Start_Ours();  // once, for the plain side's plan
        Make_Plan();
        Close_Ours();
    } catch (const Stop&) {
        std::cerr << "the start-up stopped on the bench site" << std::endl;
        return 1;
    }
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double plain = Median(g_means[0]), ours = Median(g_means[1]);
    if (plain > 0 && ours > 0)
        std::printf("opening and scratch database (median of the repetitions): ours %.2f ms, plain SQLite %.2f ms, "
                    "ratio %.2f (target <= 1.5)\n",
                    ours * 1000, plain * 1000, ours / plain);
    core::Reset_Declare();
    fs::current_path(saved);
    if (made) fs::remove_all(g_site);
    return 0;
}
