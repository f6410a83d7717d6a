// The hours entry on the bench site (about a million THEU rows, 200 operators, 20,000 jobs), driven
// headless as the supervisor uses it: the window opened from the menu (its purge of empty rows
// included) and the busiest day typed, loaded into the grid with the operators' names, the sections'
// labels, the job or order details, the state labels, colours and locks; then closed. Against plain
// SQLite on the same files doing the same DELETE, the day's SELECT with every value read out and
// the same keyed look-ups per row with prepared statements (the job states read once, as the window
// does). Interleaved at random, five runs each; prints the ratio of the medians. Asserts nothing.
#include "app/app_state.h"
#include "app/menu.h"
#include "hours/fheu.h"
#include "make_site/make_site.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include "plain.h"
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
struct Program {
    std::unique_ptr<ui::App> app;
    Program() {
        app = std::make_unique<ui::App>("KORVATEL");
        core::Connect_Host_To_App();
        core::Host().Message = [](const std::string& text, const std::string&) { std::cerr << text << std::endl; };
        hours::Wire_Hours_Entry();
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Show(); });
        if (app->Ended()) {
            std::cerr << "the program did not start on the bench site" << std::endl;
            std::exit(1);
        }
    }
};
Program* g_program = nullptr;

void Layer_Open_Day(benchmark::State& state) {
    ui::App& app = *g_program->app;
    long rows = 0;
    for (auto _ : state) {
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_TMPS_MAN"); });
        auto& w = app.Get<hours::FHEU>();
        app.Dispatch([&] {
            auto& date = w.Ctl<ui::TextBox>("CTX_Date");
            date.SetFocus();
            date.SetText(g_day);
            w.Ctl<ui::Grid>("DBG_HEU").SetFocus();
        });
        auto& grid = w.Ctl<ui::Grid>("DBG_HEU");
        rows = grid.MaxRows();
        benchmark::DoNotOptimize(grid.Text(14, rows));
        app.Dispatch([&] { w.Unload(); });
    }
    if (rows != g_rows) state.SkipWithError("the day was not loaded whole");
    state.counters["rows"] = static_cast<double>(rows);
}

std::string Column_Text(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

void Plain_Open_Day(benchmark::State& state) {
    sqlite3* main = Plain_Open(g_site / "DATA" / make_site::kProductionFile);
    sqlite3* com = Plain_Open(g_site / "DATA" / make_site::kCommercialFile);
    long rows = 0;
    for (auto _ : state) {
        Check(sqlite3_exec(main,
                           "DELETE FROM THEU WHERE (THEU_NbrHPlan IS NULL OR THEU_NbrHPlan = 0) AND "
                           "(THEU_NbrHRea IS NULL OR THEU_NbrHRea = 0)",
                           nullptr, nullptr, nullptr),
              main);
        sqlite3_stmt *day = nullptr, *ope = nullptr, *sec = nullptr, *ofa = nullptr, *aff = nullptr, *etat = nullptr;
        Check(sqlite3_prepare_v2(main, "SELECT * FROM THEU WHERE THEU_Date = ? ORDER BY THEU_CodOpe COLLATE JETTEXT", -1,
                                 &day, nullptr),
              main);
        Check(sqlite3_prepare_v2(main, "SELECT TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif FROM TOPE WHERE TOPE_CodOpe = ?",
                                 -1, &ope, nullptr),
              main);
        Check(sqlite3_prepare_v2(main, "SELECT TSEC_LibSec FROM TSEC WHERE TSEC_CodSec = ?", -1, &sec, nullptr), main);
        Check(sqlite3_prepare_v2(main, "SELECT TOFA_IMPUT, TOFA_CodArt FROM TOFA WHERE TOFA_NumOF = ?", -1, &ofa, nullptr),
              main);
        Check(sqlite3_prepare_v2(com, "SELECT TAFF_Etat, TAFF_NomClient, TAFF_CM, TAFF_LibOpe FROM TAFF WHERE TAFF_NumAff = ?",
                                 -1, &aff, nullptr),
              com);
        std::map<std::string, std::string> states;
        Check(sqlite3_prepare_v2(com, "SELECT TETAT_CODE, TETAT_Libelle FROM TETAT", -1, &etat, nullptr), com);
        while (sqlite3_step(etat) == SQLITE_ROW) states.emplace(Column_Text(etat, 0), Column_Text(etat, 1));
        sqlite3_finalize(etat);
        struct Row {
            std::vector<std::string> cells;
        };
        std::vector<Row> out;
        sqlite3_bind_text(day, 1, g_dayIso.c_str(), -1, SQLITE_TRANSIENT);
        const int n = sqlite3_column_count(day);
        while (sqlite3_step(day) == SQLITE_ROW) {
            Row& r = out.emplace_back();
            for (int i = 0; i < n; ++i) r.cells.push_back(Column_Text(day, i));
            const std::string op = Column_Text(day, 1), number = Column_Text(day, 2), section = Column_Text(day, 3);
            auto lookup = [&](sqlite3_stmt* s, const std::string& key, int columns) {
                sqlite3_reset(s);
                sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(s) == SQLITE_ROW)
                    for (int i = 0; i < columns; ++i) r.cells.push_back(Column_Text(s, i));
            };
            lookup(ope, op, 4);
            if (section != "*") lookup(sec, section, 1);
            if (!number.empty() && number[0] >= '0' && number[0] <= '9') lookup(ofa, number, 2);
            else if (!number.empty() && number[0] != '*') {
                sqlite3_reset(aff);
                const std::string job = number.substr(0, 5);
                sqlite3_bind_text(aff, 1, job.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(aff) == SQLITE_ROW && Column_Text(aff, 0) != "S") {
                    for (int i = 0; i < 4; ++i) r.cells.push_back(Column_Text(aff, i));
                    r.cells.push_back(states[Column_Text(aff, 0)]);
                }
            }
        }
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
    Program program;
    g_program = &program;
    benchmark::RegisterBenchmark("Layer_Open_Day", Layer_Open_Day)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Plain_Open_Day", Plain_Open_Day)->Unit(benchmark::kMillisecond);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratios("Layer_", "Plain_", {{"Open_Day", 1.5}});
    g_program = nullptr;
    return 0;
}
