// The hours entry on the bench site (about a million THEU rows, 200 operators, 20,000 jobs), driven
// headless as the supervisor uses it, in its two waits: the purge of empty rows that every opening
// of the window makes, and the busiest day typed and loaded into the grid with the operators'
// names, the sections' labels, the job or order details, the state labels, colours and locks.
// Each against plain SQLite on the same files, opened with the layer's settings, doing the same
// work: the same DELETE; the day's SELECT with every value read out and the same keyed look-ups,
// each distinct key read once per load, with prepared statements (the job states read once, as the
// window does), each file read in one read transaction for the load, as the window reads it.
// Interleaved at random, five runs each; prints the purge's time beside its target and the ratio of
// the day's medians. Asserts nothing.
#include "app/app_state.h"
#include "app/menu.h"
#include "hours/bookings.h"
#include "hours/fheu.h"
#include "make_site/make_site.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include "plain.h"
#include "program.h"
#include "support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_site;
std::string g_day;      // dd/mm/yyyy
std::string g_dayIso;   // yyyy-mm-dd 00:00:00
long g_rows = 0;

using bench::Check;
using bench::Plain_Open;

// The program started once on the site; each run opens and closes the hours entry.
using bench::Program;
Program* g_program = nullptr;

// The purge every opening of the window makes (the empty rows of every date), as the window
// makes it, on the program's open production database.
void Layer_Purge(benchmark::State& state) {
    db::Database& main = core::Declare().Main_Db;
    for (auto _ : state) benchmark::DoNotOptimize(hours::Purge_Empty_Hours(main));
}

// The busy day typed into the date box and loaded into the grid, the window opened beforehand
// (its purge, its tables) and closed afterwards outside the time.
void Layer_Day_Load(benchmark::State& state) {
    ui::App& app = *g_program->app;
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_TMPS_MAN"); });
        auto& w = app.Get<hours::FHEU>();
        auto& date = w.Ctl<ui::TextBox>("CTX_Date");
        app.Dispatch([&] { date.SetFocus(); });
        state.ResumeTiming();
        app.Dispatch([&] {
            date.SetText(g_day);
            w.Ctl<ui::Grid>("DBG_HEU").SetFocus();
        });
        auto& grid = w.Ctl<ui::Grid>("DBG_HEU");
        rows = grid.MaxRows();
        benchmark::DoNotOptimize(grid.Text(14, rows));
        state.PauseTiming();
        app.Dispatch([&] { w.Unload(); });
        state.ResumeTiming();
    }
    if (rows != g_rows) state.SkipWithError("the day was not loaded whole");
    state.counters["rows"] = static_cast<double>(rows);
}

std::string Column_Text(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

constexpr const char* kPurge =
    "DELETE FROM THEU WHERE (THEU_NbrHPlan IS NULL OR THEU_NbrHPlan = 0) AND "
    "(THEU_NbrHRea IS NULL OR THEU_NbrHRea = 0)";

void Plain_Purge(benchmark::State& state) {
    sqlite3* main = Plain_Open(g_site / "DATA" / make_site::kProductionFile, bench::kPlainShared);
    sqlite3_stmt* purge = nullptr;
    Check(sqlite3_prepare_v2(main, kPurge, -1, &purge, nullptr), main);
    for (auto _ : state) {
        Check(sqlite3_step(purge), main);
        sqlite3_reset(purge);
        benchmark::DoNotOptimize(sqlite3_changes(main));
    }
    sqlite3_finalize(purge);
    sqlite3_close(main);
}

// The day's rows with every value read out, and for each row the operator, the section and the
// job or order, each distinct key read once per load as the window does (the job states read
// once, as the window does).
void Plain_Day_Load(benchmark::State& state) {
    sqlite3* main = Plain_Open(g_site / "DATA" / make_site::kProductionFile, bench::kPlainShared);
    sqlite3* com = Plain_Open(g_site / "DATA" / make_site::kCommercialFile, bench::kPlainShared);
    std::map<std::string, std::string> states;
    {
        sqlite3_stmt* etat = nullptr;
        Check(sqlite3_prepare_v2(com, "SELECT TETAT_CODE, TETAT_Libelle FROM TETAT", -1, &etat, nullptr), com);
        while (sqlite3_step(etat) == SQLITE_ROW) states.emplace(Column_Text(etat, 0), Column_Text(etat, 1));
        sqlite3_finalize(etat);
    }
    long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *day = nullptr, *ope = nullptr, *sec = nullptr, *ofa = nullptr, *aff = nullptr;
        Check(sqlite3_prepare_v2(main, "SELECT * FROM THEU WHERE THEU_Date = ? ORDER BY THEU_CodOpe COLLATE JETTEXT", -1,
                                 &day, nullptr),
              main);
        Check(sqlite3_prepare_v2(main, "SELECT TOPE_NomOpe, TOPE_Prenom, TOPE_Actif FROM TOPE WHERE TOPE_CodOpe = ?", -1,
                                 &ope, nullptr),
              main);
        Check(sqlite3_prepare_v2(main, "SELECT TSEC_LibSec FROM TSEC WHERE TSEC_CodSec = ?", -1, &sec, nullptr), main);
        Check(sqlite3_prepare_v2(main, "SELECT TOFA_IMPUT, TOFA_CodArt FROM TOFA WHERE TOFA_NumOF = ?", -1, &ofa, nullptr),
              main);
        Check(sqlite3_prepare_v2(com, "SELECT TAFF_Etat, TAFF_NomClient, TAFF_CM, TAFF_LibOpe FROM TAFF WHERE TAFF_NumAff = ?",
                                 -1, &aff, nullptr),
              com);
        using Found = std::vector<std::string>;  // the values read, empty when not found
        std::map<std::string, Found> operators, sections, orders, jobs;
        auto lookup = [](std::map<std::string, Found>& known, sqlite3_stmt* s, const std::string& key,
                         int columns) -> const Found& {
            auto [it, added] = known.try_emplace(key);
            if (added) {
                sqlite3_reset(s);
                sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(s) == SQLITE_ROW)
                    for (int i = 0; i < columns; ++i) it->second.push_back(Column_Text(s, i));
            }
            return it->second;
        };
        std::vector<std::vector<std::string>> out;
        // Each file read in one read transaction for the whole load, as the window reads it.
        bench::Exec(main, "BEGIN");
        bench::Exec(com, "BEGIN");
        sqlite3_bind_text(day, 1, g_dayIso.c_str(), -1, SQLITE_TRANSIENT);
        const int n = sqlite3_column_count(day);
        while (sqlite3_step(day) == SQLITE_ROW) {
            std::vector<std::string>& r = out.emplace_back();
            for (int i = 0; i < n; ++i) r.push_back(Column_Text(day, i));
            const std::string op = Column_Text(day, 1), number = Column_Text(day, 2), section = Column_Text(day, 3);
            const Found& o = lookup(operators, ope, op, 3);
            if (!o.empty() && o[2] != "0") r.push_back(o[0] + " " + o[1]);
            if (section != "*") {
                const Found& f = lookup(sections, sec, section, 1);
                if (!f.empty()) r.push_back(f[0]);
            }
            if (!number.empty() && number[0] >= '0' && number[0] <= '9') {
                const Found& f = lookup(orders, ofa, number, 2);
                r.insert(r.end(), f.begin(), f.end());
            } else if (!number.empty() && number[0] != '*') {
                const Found& f = lookup(jobs, aff, number.substr(0, 5), 4);
                if (!f.empty() && f[0] != "S") {
                    r.insert(r.end(), f.begin(), f.end());
                    r.push_back(states[f[0]]);
                }
            }
        }
        for (sqlite3_stmt* s : {day, ope, sec, ofa, aff}) sqlite3_reset(s);
        bench::Exec(com, "COMMIT");
        bench::Exec(main, "COMMIT");
        rows = static_cast<long>(out.size());
        benchmark::DoNotOptimize(out);
        for (sqlite3_stmt* s : {day, ope, sec, ofa, aff}) sqlite3_finalize(s);
    }
    sqlite3_close(com);
    sqlite3_close(main);
    if (rows != g_rows) state.SkipWithError("the day was not read whole");
    state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

int main(int argc, char** argv) {
    g_site = bench::Shared_Site();
    fs::current_path(bench::Working_Folder(g_site, "hours"));
    {
        sqlite3* h = Plain_Open(g_site / "DATA" / make_site::kProductionFile);
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(h, "SELECT THEU_Date, count(*) FROM THEU GROUP BY THEU_Date ORDER BY count(*) DESC LIMIT 1",
                                 -1, &s, nullptr),
              h);
        if (sqlite3_step(s) != SQLITE_ROW) {
            std::cerr << "no hours on the bench site" << std::endl;
            return 1;
        }
        g_dayIso = Column_Text(s, 0);
        g_rows = sqlite3_column_int(s, 1);
        sqlite3_finalize(s);
        sqlite3_close(h);
        g_day = g_dayIso.substr(8, 2) + "/" + g_dayIso.substr(5, 2) + "/" + g_dayIso.substr(0, 4);
        std::cerr << "day " << g_day << ": " << g_rows << " rows" << std::endl;
    }
    Program program(hours::Wire_Hours_Entry);
    g_program = &program;
    // The purge's index made (and the empty rows gone) before either side runs: the plain side
    // purges through the same index whichever side the interleaving runs first.
    hours::Purge_Empty_Hours(core::Declare().Main_Db);
    benchmark::RegisterBenchmark("Layer_Purge", Layer_Purge)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Plain_Purge", Plain_Purge)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Layer_Day_Load", Layer_Day_Load)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Plain_Day_Load", Plain_Day_Load)->Unit(benchmark::kMillisecond);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratios("Layer_", "Plain_", {{"Day_Load", 1.3}});
    const auto ours = reporter.times.find("Layer_Purge"), plain = reporter.times.find("Plain_Purge");
    if (ours != reporter.times.end() && plain != reporter.times.end())
        std::printf("%-16s %7.3f ms (plain SQLite %.3f ms)   target 5 ms\n", "Purge", ours->second.real,
                    plain->second.real);
    g_program = nullptr;
    return 0;
}
