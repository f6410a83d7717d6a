// The working-day calendar on the bench site (five years and a half of days), each case against
// the same work done directly in plain SQLite on the same file with the same settings (write-ahead
// journal, synchronous NORMAL, the text collation registered), interleaved at random, five runs
// each; the ratios are of the medians.
//
// - Open: the calendar window FCAL loaded and shown headless (every TCAL row into its grid, the
//   weekday rates of TPAR into their boxes, the grid on the first day from today on), then closed;
//   against reading every TCAL row in date order with every column as text, finding the first day
//   from today on, and reading the TPAR row's seven rates, on a connection already open as the
//   program's is.
// - Year: the days of a year after the calendar's end worked out from the weekday rates and added
//   in one transaction (what "Ajout période" does); against the same rows inserted with one
//   prepared statement in one transaction. The year is deleted again between runs, untimed.
// - Days: what the calendar says of every day of five years (Calendar_Day: a Seek on the primary
//   index, the rate read); against one prepared look-up by date per day, the rate read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "calendar/calendar.h"
#include "db/db.h"
#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/runtime.h"
#include "plain.h"
#include "support.h"
#include "tables/tables.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

fs::path g_db;
const db::Date kToday = db::Date::FromYmd(2024, 3, 12);  // the bench site's day
const db::Date kYearFirst = db::Date::FromYmd(2030, 1, 1), kYearLast = db::Date::FromYmd(2030, 12, 31);
const db::Date kFiveYearsFrom = db::Date::FromYmd(2019, 3, 12);
constexpr int kFiveYears = 1827;
const calendar::Weekday_Rates kRates{0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.5};
const calendar::Weekday_Names kNames{"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};
sys::FixedClock g_clock;

using bench::Check;

// The plain side: one connection as the layer opens the file.
struct Plain {
    sqlite3* h = nullptr;
    Plain() {
        h = bench::Plain_Open(g_db, {SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 30000, "WAL", "NORMAL"});
    }
    ~Plain() { sqlite3_close_v2(h); }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), h);
        return s;
    }
};

std::string Iso(const db::Date& d) { return d.Iso(); }

// The program's state for the window: the production database open, every right.
void Open_Program_State() {
    core::Reset_Declare();
    core::Reset_App_Vars();
    core::Declare_State& s = core::Declare();
    s.Main_Db_Folder = g_db.parent_path().string() + "/";
    s.Main_Db_File = g_db.filename().string();
    s.Main_Db = db::Database::Open(g_db);
    s.Data_Folder_Name = "DATA";
    core::App_Vars().All_Rights = true;
    core::Host().Message = [](const std::string& text, const std::string&) {
        std::cerr << "message: " << text << std::endl;
        std::exit(1);
    };
}

// --- the window opened ---

void Layer_Open(benchmark::State& state) {
    Open_Program_State();
    long rows = 0;
    for (auto _ : state) {
        ui::App app("KORVATEL");
        auto& window = app.Get<reference::FCAL>();
        window.Show();
        auto& grid = window.Ctl<ui::Grid>("DBG_CAL");
        rows = grid.MaxRows();
        if (grid.Text(1, grid.ActiveRow()) != "12/03/2024") state.SkipWithError("not on today");
        benchmark::DoNotOptimize(window.Ctl<ui::TextBox>("CTX_JOUR", 7).Text());
        window.Unload();
    }
    state.counters["rows"] = static_cast<double>(rows);
    core::Reset_Declare();
}

void Plain_Open(benchmark::State& state) {
    Plain p;
    sqlite3_stmt* days = p.Prepare("SELECT * FROM TCAL ORDER BY TCAL_DATE");
    sqlite3_stmt* rates = p.Prepare(
        "SELECT TPAR_TxActiv_DIM, TPAR_TxActiv_LUN, TPAR_TxActiv_MAR, TPAR_TxActiv_MER, TPAR_TxActiv_JEU, "
        "TPAR_TxActiv_VEN, TPAR_TxActiv_SAM FROM TPAR");
    const std::string today = Iso(kToday);
    long rows = 0;
    for (auto _ : state) {
        std::vector<std::vector<std::string>> grid;
        const int n = sqlite3_column_count(days);
        std::size_t at = 0;
        bool found = false;
        while (sqlite3_step(days) == SQLITE_ROW) {
            auto& row = grid.emplace_back();
            row.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const unsigned char* t = sqlite3_column_text(days, i);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            if (!found && row[0] >= today) {
                found = true;
                at = grid.size() - 1;
            }
        }
        sqlite3_reset(days);
        std::vector<std::string> boxes;
        if (sqlite3_step(rates) == SQLITE_ROW)
            for (int i = 0; i < 7; ++i) {
                const unsigned char* t = sqlite3_column_text(rates, i);
                boxes.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
        sqlite3_reset(rates);
        if (!found || grid[at][0].compare(0, 10, today, 0, 10) != 0) state.SkipWithError("not on today");
        rows = static_cast<long>(grid.size());
        benchmark::DoNotOptimize(grid);
        benchmark::DoNotOptimize(boxes);
    }
    sqlite3_finalize(days);
    sqlite3_finalize(rates);
    state.counters["rows"] = static_cast<double>(rows);
}

// --- a year added ---

void Delete_Year(sqlite3* h) {
    Check(sqlite3_exec(h, "DELETE FROM TCAL WHERE TCAL_DATE >= '2030-01-01'", nullptr, nullptr, nullptr), h);
}

void Layer_Year(benchmark::State& state) {
    auto d = db::Database::Open(g_db);
    Plain cleaner;
    std::size_t added = 0;
    for (auto _ : state) {
        const calendar::Period_Plan plan = calendar::Period_Days(kYearFirst, kYearLast, kRates, kNames);
        calendar::Add_Calendar_Rows(d, plan.days);
        added = plan.days.size();
        state.PauseTiming();
        Delete_Year(cleaner.h);
        state.ResumeTiming();
    }
    state.counters["days"] = static_cast<double>(added);
}

void Plain_Year(benchmark::State& state) {
    Plain p;
    sqlite3_stmt* insert = p.Prepare("INSERT INTO TCAL (TCAL_DATE, TCAL_LIB, TCAL_TxActiv) VALUES (?1, ?2, ?3)");
    const char* labels[7] = {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};
    std::size_t added = 0;
    for (auto _ : state) {
        added = 0;
        Check(sqlite3_exec(p.h, "BEGIN", nullptr, nullptr, nullptr), p.h);
        for (db::Date day = kYearFirst; day <= kYearLast; day = day.AddDays(1)) {
            const int k = day.Weekday();
            const double rate = *kRates[static_cast<std::size_t>(k - 1)];
            if (rate == 0) continue;
            const std::string text = Iso(day);
            sqlite3_bind_text(insert, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, labels[k - 1], -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 3, rate);
            Check(sqlite3_step(insert), p.h);
            sqlite3_reset(insert);
            ++added;
        }
        Check(sqlite3_exec(p.h, "COMMIT", nullptr, nullptr, nullptr), p.h);
        state.PauseTiming();
        Delete_Year(p.h);
        state.ResumeTiming();
    }
    sqlite3_finalize(insert);
    state.counters["days"] = static_cast<double>(added);
}

// --- every day of five years ---

void Layer_Days(benchmark::State& state) {
    auto d = db::Database::Open(g_db);
    db::Recordset days = calendar::Open_Calendar(d);
    long working = 0;
    for (auto _ : state) {
        working = 0;
        for (int i = 0; i < kFiveYears; ++i)
            working += calendar::Calendar_Day(days, kFiveYearsFrom.AddDays(i)) == calendar::Day_Kind::Working;
        d.ReleaseLocks();
    }
    state.counters["working"] = static_cast<double>(working);
}

void Plain_Days(benchmark::State& state) {
    Plain p;
    sqlite3_stmt* find = p.Prepare("SELECT TCAL_TxActiv FROM TCAL WHERE TCAL_DATE = ?1");
    long working = 0;
    for (auto _ : state) {
        working = 0;
        for (int i = 0; i < kFiveYears; ++i) {
            const std::string text = Iso(kFiveYearsFrom.AddDays(i));
            sqlite3_bind_text(find, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(find) == SQLITE_ROW && sqlite3_column_type(find, 0) != SQLITE_NULL &&
                sqlite3_column_double(find, 0) != 0)
                ++working;
            sqlite3_reset(find);
        }
    }
    sqlite3_finalize(find);
    state.counters["working"] = static_cast<double>(working);
}

}  // namespace

int main(int argc, char** argv) {
    g_db = bench::Shared_Site() / "DATA" / make_site::kProductionFile;
    sys::SetCurrentClock(&g_clock);
    g_clock.Set({2024, 3, 12, 9, 0, 0});
    {
        Plain p;
        Delete_Year(p.h);  // a run cut short leaves the shared site as it was
    }
    for (auto [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"Layer_Open", Layer_Open}, {"Plain_Open", Plain_Open},
             {"Layer_Year", Layer_Year}, {"Plain_Year", Plain_Year},
             {"Layer_Days", Layer_Days}, {"Plain_Days", Plain_Days}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratios("Layer_", "Plain_", {{"Open", 2.0}, {"Year", 1.5}, {"Days", 1.5}});
    benchmark::Shutdown();
    sys::SetCurrentClock(nullptr);
    return 0;
}
