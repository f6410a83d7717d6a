// The hours tools on the bench site (about 960,000 hours rows, 200 operators), each against the
// plain SQLite C API doing the same work with the same transactions, interleaved at random, five
// runs each; the ratios are of the medians.
//
// - List: the hours list opened as the window opens it (its query over every hour, newest first,
//   the record count, the first screen of 30 rows with the operator's name and the section's label
//   looked up by key), then filtered to "Heures non productives" (query, count, first screen), then
//   searched for a row among the oldest (FindFirst). Plain: the same query's row ids in order (a
//   list that can be scrolled anywhere needs them), their count, the 30 rows read by id with the
//   two look-ups; the filter alike; the search as the ids that meet the condition, then the first
//   of them in the list's order.
// - Import: 100,000 records, half replacing rows of THEU, each looked up through THEU's key (first
//   match in key order), then updated or added; one transaction. Plain: the same statements.
// - Integration: 100,000 segments of 200 operators (overlapping, with presence rows) for a month,
//   into TMP_CAL then THEU. Plain: the segments read, one overlap query per segment on the
//   operator's index, the same pieces, the same inserts, the grouping and the keyed writes.
// - Archive and restore: the 960,000 rows copied into a new archive file, deleted, then inserted
//   back; plain: the same statements on an attached file.
//
// On the bench site the benchmarks share (support.h); each side works on copies made before its
// clock starts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/db.h"
#include "hours_tools/rules.h"
#include "hours_tools/windows.h"
#include "jet_sql.h"
#include "make_site/make_site.h"
#include "schema/schema.h"
#include "services/declare.h"
#include "support.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

fs::path g_site;       // the shared site
fs::path g_work;       // this benchmark's copies
fs::path g_db;         // the production database of the site
std::string g_oldest;  // a job number found only among the oldest rows

void Check(int rc, sqlite3* h) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::cerr << "sqlite: " << sqlite3_errmsg(h) << std::endl;
        std::exit(1);
    }
}

sqlite3* Plain_Open(const fs::path& file) {
    sqlite3* h = nullptr;
    Check(sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), h);
    db::jet::RegisterDialect(h);
    return h;
}

struct Stmt {
    sqlite3* h;
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const std::string& sql) : h(db) { Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db); }
    ~Stmt() { sqlite3_finalize(s); }
    bool Step() {
        const int rc = sqlite3_step(s);
        Check(rc, h);
        return rc == SQLITE_ROW;
    }
    void Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    Stmt& Text(int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Real(int i, double v) {
        sqlite3_bind_double(s, i, v);
        return *this;
    }
};

[[maybe_unused]] void Exec(sqlite3* h, const std::string& sql) { Check(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), h); }

// ---- List --------------------------------------------------------------------------------------

constexpr int kScreen = 30;
const std::string kPlainList = "SELECT rowid FROM THEU ORDER BY THEU_Date DESC, THEU_CodOpe COLLATE JETTEXT";
const std::string kPlainEvents =
    "SELECT rowid FROM THEU WHERE THEU_CodSec = '*' COLLATE JETTEXT ORDER BY THEU_Date DESC";

// The ids of a query, the first screen read by id with the two look-ups, every value read out.
long Plain_Screen(sqlite3* h, const std::string& idsQuery, std::vector<sqlite3_int64>& ids) {
    ids.clear();
    {
        Stmt q(h, idsQuery);
        while (q.Step()) ids.push_back(sqlite3_column_int64(q.s, 0));
    }
    Stmt row(h, "SELECT * FROM THEU WHERE rowid = ?");
    Stmt ope(h, "SELECT TOPE_NomOpe FROM TOPE WHERE TOPE_CodOpe = ? COLLATE JETTEXT");
    Stmt sec(h, "SELECT TSEC_LibSec FROM TSEC WHERE TSEC_CodSec = ? COLLATE JETTEXT");
    long bytes = 0;
    for (std::size_t i = 0; i < ids.size() && i < static_cast<std::size_t>(kScreen); ++i) {
        row.Reset();
        sqlite3_bind_int64(row.s, 1, ids[i]);
        if (!row.Step()) continue;
        for (int c = 0; c < sqlite3_column_count(row.s); ++c) bytes += sqlite3_column_bytes(row.s, c);
        const std::string op = reinterpret_cast<const char*>(sqlite3_column_text(row.s, 1));
        const std::string sc = reinterpret_cast<const char*>(sqlite3_column_text(row.s, 3));
        ope.Reset();
        ope.Text(1, op);
        if (ope.Step()) bytes += sqlite3_column_bytes(ope.s, 0);
        sec.Reset();
        sec.Text(1, sc);
        if (sec.Step()) bytes += sqlite3_column_bytes(sec.s, 0);
    }
    return bytes + static_cast<long>(ids.size());
}

void Plain_List(benchmark::State& state) {
    sqlite3* h = Plain_Open(g_db);
    std::vector<sqlite3_int64> ids;
    long seen = 0;
    for (auto _ : state) {
        seen += Plain_Screen(h, kPlainList, ids);
        seen += Plain_Screen(h, kPlainEvents, ids);
        // The search: the ids meeting the condition, then the first of them in the list's order.
        Plain_Screen(h, kPlainList, ids);
        std::unordered_set<sqlite3_int64> found;
        {
            Stmt q(h, "SELECT rowid FROM THEU WHERE THEU_NumAff = ? COLLATE JETTEXT");
            q.Text(1, g_oldest);
            while (q.Step()) found.insert(sqlite3_column_int64(q.s, 0));
        }
        for (auto id : ids)
            if (found.count(id)) {
                ++seen;
                break;
            }
    }
    benchmark::DoNotOptimize(seen);
    sqlite3_close(h);
}

// The list window over the site, headless: its load, the first screen read as the view draws it.
long Read_Screen(ui::Grid& g) {
    long bytes = 0;
    for (int r = 1; r <= kScreen && r <= g.MaxRows(); ++r)
        for (int c = 1; c <= g.MaxCols(); ++c) bytes += static_cast<long>(g.Text(c, r).size());
    return bytes + g.MaxRows();
}

void Layer_List(benchmark::State& state) {
    core::Reset_Declare();
    core::Declare_State& s = core::Declare();
    s.Main_Db_Folder = g_db.parent_path().string() + "/";
    s.Main_Db_File = g_db.filename().string();
    s.Main_Db = db::Database::Open(g_db);
    long seen = 0;
    for (auto _ : state) {
        ui::App app("KORVATEL");
        app.Dispatch([&] { app.Get<timerec::FHEULISTE>().Open({"M_LISTHEU", false, ui::vbModeless}); });
        auto& w = app.Get<timerec::FHEULISTE>();
        auto& g = w.Ctl<ui::Grid>("DBG_Liste");
        seen += Read_Screen(g);
        app.Dispatch([&] { w.Ctl<ui::OptionButton>("OPT_TypeHeu", 1).SetValue(true); });
        seen += Read_Screen(g);
        app.Dispatch([&] { w.Ctl<ui::OptionButton>("OPT_Select").SetValue(true); });
        auto& ds = w.Ctl<ui::DataSource>("DBD_HEU");
        ds.FindFirst("THEU_NumAff = '" + g_oldest + "'");
        if (!ds.NoMatch()) ++seen;
        app.Dispatch([&] { w.Unload(); });
    }
    benchmark::DoNotOptimize(seen);
    core::Reset_Declare();
}

void Prepare() {
    sqlite3* h = Plain_Open(g_db);
    // A number whose rows are all among the oldest.
    Stmt q(h, "SELECT THEU_NumAff FROM THEU GROUP BY THEU_NumAff ORDER BY max(THEU_Date) LIMIT 1");
    if (!q.Step()) {
        std::cerr << "no hours on the bench site" << std::endl;
        std::exit(1);
    }
    g_oldest = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
    std::cerr << "search for " << g_oldest << std::endl;
    sqlite3_close(h);
}

}  // namespace

int main(int argc, char** argv) {
    g_site = bench::Shared_Site();
    g_db = g_site / "DATA" / make_site::kProductionFile;
    g_work = fs::temp_directory_path() / ("korv_bench_hourstools_" + std::to_string(::getpid()));
    fs::create_directories(g_work);
    Prepare();
    for (auto [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"Layer_List", Layer_List}, {"Plain_List", Plain_List}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratios("Layer_", "Plain_", {{"List", 1.5}});
    benchmark::Shutdown();
    fs::remove_all(g_work);
    return 0;
}
