// The grid tools on the bench site (about 960,000 hours rows), each against the same work done
// directly, interleaved at random, five runs each; the ratios are of the medians.
//
// - Search: FindFirst then FindNext over the hours list's query (newest first) with a condition
//   "N'importe où dans le champ" whose only matches are near the end, on a dynaset already open as
//   the list holds it; against the same ordered query with the same test stepped to its first two
//   rows in plain SQLite. Each run uses a condition of its own, so no run reuses the last one's
//   result.
// - Selection: a month of hours (about 20,000 rows) asked of the data source and refreshed into the
//   bound grid; against stepping the same query reading every column.
// - Export: that grid written as a workbook; against libxlsxwriter writing the same cells (the same
//   options: rows written as they come).
//
// On the bench site the benchmarks share (support.h).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "db/db.h"
#include "make_site/make_site.h"
#include "ui/design.h"
#include "ui/ui.h"
#include "xlsx/workbook.h"
#include "plain.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

fs::path g_db;          // the production database of the site
fs::path g_out;         // where the workbooks go
std::string g_value;    // a job number found only near the end of the list
std::string g_month;    // the month's query, as the selection writes it
std::string g_monthPlain;
const std::string kList = "select * from THEU order by THEU_Date DESC, THEU_CodOpe";
const std::string kListPlain = "SELECT * FROM THEU ORDER BY THEU_Date DESC, THEU_CodOpe COLLATE JETTEXT";

using bench::Check;

// As the layer opens its files: without the connection's mutex.
sqlite3* Plain_Open() { return bench::Plain_Open(g_db); }

// --- search ---

// Two conditions that find the same rows, used in turn: a run never finds the other's result kept.
std::string Condition(long run, bool plain) {
    const std::string cmp = run % 2 ? " > 0" : " <> 0";
    if (plain) return "jet_instr(1, THEU_NumAff, '" + g_value + "')" + cmp;
    return "inStr(1,THEU_NumAff,'" + g_value + "')" + cmp;
}

void Layer_Search(benchmark::State& state) {
    auto d = db::Database::Open(g_db);
    auto rs = d.OpenRecordset(kList);
    long run = 0, found = 0;
    for (auto _ : state) {
        const std::string c = Condition(run++, false);
        rs.FindFirst(c);
        if (!rs.NoMatch()) ++found;
        rs.FindNext(c);
        if (!rs.NoMatch()) ++found;
        benchmark::DoNotOptimize(rs.Get("THEU_Date"));
    }
    if (found != 2 * static_cast<long>(state.iterations())) state.SkipWithError("the search found too little");
}

void Plain_Search(benchmark::State& state) {
    sqlite3* h = Plain_Open();
    long run = 0, found = 0;
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = "SELECT * FROM THEU WHERE " + Condition(run++, true) +
                                " ORDER BY THEU_Date DESC, THEU_CodOpe COLLATE JETTEXT";
        Check(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), h);
        for (int i = 0; i < 2 && sqlite3_step(s) == SQLITE_ROW; ++i) {
            ++found;
            benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    if (found != 2 * static_cast<long>(state.iterations())) state.SkipWithError("the search found too little");
}

// --- selection into the bound grid ---

const ui::FormDesign& List_Design() {
    using namespace ui::design;
    namespace c = ui::cell;
    static const ui::FormDesign design = Window("FLIST", "Liste", 12000, 9000).Controls({
        DataSource("DBD_HEU", kList),
        Grid("DBG_HEU", {0, 0, 11800, 8000}).Bound("DBD_HEU").Tip("Liste des heures").Columns({
            Column("Date", "THEU_Date", 10).Type(c::Date),
            Column("Opérateur", "THEU_CodOpe", 8),
            Column("Affaire", "THEU_NumAff", 9),
            Column("Section", "THEU_CodSec", 7),
            Column("Heures", "THEU_NbrHRea", 7).Type(c::Float),
            Column("Prévues", "THEU_NbrHPlan", 7).Type(c::Float),
            Column("Evt", "THEU_EvenPaye", 5),
            Column("Notes", "THEU_Notes", 18),
            Column("Clos", "THEU_Cloture", 5).Type(c::CheckBox),
        }),
    });
    return design;
}

struct List_Window {
    ui::App app;
    ui::Form& form = app.FormFromDesign(List_Design());
    ui::DataSource& ds = form.Ctl<ui::DataSource>("DBD_HEU");
    ui::Grid& grid = form.Ctl<ui::Grid>("DBG_HEU");
    List_Window() {
        ds.SetDatabaseName(g_db.string());
        ds.SetRecordSource(g_month);
        form.Load();
    }
};

void Layer_Selection(benchmark::State& state) {
    List_Window w;
    for (auto _ : state) {
        w.ds.SetRecordSource(g_month);
        w.ds.Refresh();
        benchmark::DoNotOptimize(w.grid.Text(1, w.grid.MaxRows()));
    }
    state.counters["rows"] = w.grid.MaxRows();
}

void Plain_Selection(benchmark::State& state) {
    sqlite3* h = Plain_Open();
    long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(h, g_monthPlain.c_str(), -1, &s, nullptr), h);
        std::vector<std::vector<std::string>> out;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            auto& row = out.emplace_back();
            row.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const unsigned char* t = sqlite3_column_text(s, i);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
        }
        sqlite3_finalize(s);
        rows = static_cast<long>(out.size());
        benchmark::DoNotOptimize(out);
    }
    sqlite3_close(h);
    state.counters["rows"] = static_cast<double>(rows);
}

// --- export of the month's grid ---

void Layer_Export(benchmark::State& state) {
    List_Window w;
    w.ds.Refresh();
    const std::string file = (g_out / "Liste des heures.XLS").string();
    for (auto _ : state) {
        ui::OutputResult r = xlsx::Write_Grid(w.grid, file, "Feuille1");
        if (!r) state.SkipWithError(r.error.c_str());
    }
}

// The same cells as the grid holds them, written straight with libxlsxwriter.
void Plain_Export(benchmark::State& state) {
    List_Window w;
    w.ds.Refresh();
    struct Cell {
        int kind = 0;  // 0 none, 1 text, 2 number, 3 date, 4 boolean
        double number = 0;
        std::string text;
    };
    std::vector<std::string> heads;
    std::vector<std::vector<Cell>> rows;
    for (int c = 1; c <= w.grid.MaxCols(); ++c) heads.push_back(w.grid.Text(c, 0));
    for (int r = 1; r <= w.grid.MaxRows(); ++r) {
        auto& row = rows.emplace_back();
        for (int c = 1; c <= w.grid.MaxCols(); ++c) {
            Cell cell;
            const std::string t = w.grid.Text(c, r);
            const int type = w.grid.Format(c, r).type;
            if (t.empty()) cell.kind = 0;
            else if (type == ui::cell::Date) {
                int d = 0, m = 0, y = 0;
                std::sscanf(t.c_str(), "%d/%d/%d", &d, &m, &y);
                cell = {3, db::Date::FromYmd(y, m, d).Serial(), {}};
            } else if (type == ui::cell::CheckBox) cell = {4, t != "0" ? 1.0 : 0.0, {}};
            else if (type == ui::cell::Float) cell = {2, std::stod(t), {}};
            else cell = {1, 0, t};
            row.push_back(std::move(cell));
        }
    }
    const std::string file = (g_out / "plain.xlsx").string();
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(book, "Feuille1");
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd/mm/yyyy");
        for (std::size_t c = 0; c < heads.size(); ++c) {
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), heads[c].c_str(), bold);
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 8, nullptr);
        }
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const Cell& x = rows[r][c];
                const auto rr = static_cast<lxw_row_t>(r + 1);
                const auto cc = static_cast<lxw_col_t>(c);
                if (x.kind == 1) worksheet_write_string(ws, rr, cc, x.text.c_str(), nullptr);
                else if (x.kind == 2) worksheet_write_number(ws, rr, cc, x.number, nullptr);
                else if (x.kind == 3) worksheet_write_number(ws, rr, cc, x.number, date);
                else if (x.kind == 4) worksheet_write_boolean(ws, rr, cc, x.number != 0, nullptr);
            }
        if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
    }
}

// --- the site and the values the cases use ---

void Prepare() {
    auto d = db::Database::Open(g_db);
    // A job whose hours all lie in the first days of the record: found only near the list's end.
    auto first = d.OpenRecordset("SELECT min(THEU_Date) FROM THEU", db::RecordsetType::Snapshot).Get(0).AsDate();
    auto rs = d.OpenRecordset(
        "SELECT THEU_NumAff, count(*) FROM THEU GROUP BY THEU_NumAff HAVING max(THEU_Date) < ? ORDER BY count(*) DESC",
        db::RecordsetType::Snapshot, {first.AddDays(20)});
    if (rs.EOF()) {
        std::cerr << "no job only at the end of the list" << std::endl;
        std::exit(1);
    }
    g_value = rs.Get(0).AsText();
    // The busiest month of the record.
    int y = 0, m = 0;
    {
        sqlite3* h = Plain_Open();
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(h,
                                 "SELECT substr(THEU_Date, 1, 4), substr(THEU_Date, 6, 2) FROM THEU "
                                 "GROUP BY substr(THEU_Date, 1, 7) ORDER BY count(*) DESC LIMIT 1",
                                 -1, &s, nullptr),
              h);
        if (sqlite3_step(s) == SQLITE_ROW) {
            y = sqlite3_column_int(s, 0);
            m = sqlite3_column_int(s, 1);
        }
        sqlite3_finalize(s);
        sqlite3_close(h);
    }
    char from[48], to[48], fromIso[48], toIso[48];
    const int m2 = m == 12 ? 1 : m + 1, y2 = m == 12 ? y + 1 : y;
    std::snprintf(from, sizeof from, "%02d/01/%04d", m, y);
    std::snprintf(to, sizeof to, "%02d/01/%04d", m2, y2);
    std::snprintf(fromIso, sizeof fromIso, "%04d-%02d-01", y, m);
    std::snprintf(toIso, sizeof toIso, "%04d-%02d-01", y2, m2);
    g_month = std::string("SELECT * FROM THEU Where THEU_Date>= #") + from + "#  and THEU_Date< #" + to +
              "#  Order by THEU_DATE DESC, THEU_CODOPE;";
    g_monthPlain = std::string("SELECT * FROM THEU WHERE THEU_Date >= '") + fromIso + "' AND THEU_Date < '" + toIso +
                   "' ORDER BY THEU_Date DESC, THEU_CodOpe COLLATE JETTEXT";
    std::cerr << "search for " << g_value << "; month " << from << " (" << g_month << ")" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    g_db = bench::Shared_Site() / "DATA" / make_site::kProductionFile;
    g_out = fs::temp_directory_path() / ("korv_bench_grid_out_" + std::to_string(::getpid()));
    fs::create_directories(g_out);
    Prepare();
    for (auto [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"Layer_Search", Layer_Search}, {"Plain_Search", Plain_Search},
             {"Layer_Selection", Layer_Selection}, {"Plain_Selection", Plain_Selection},
             {"Layer_Export", Layer_Export}, {"Plain_Export", Plain_Export}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-12s %10s %10s %10s %8s\n", "work", "ours ms", "plain ms", "ratio", "target");
    for (const char* name : {"Search", "Selection", "Export"}) {
        auto l = reporter.times.find(std::string("Layer_") + name), p = reporter.times.find(std::string("Plain_") + name);
        if (l == reporter.times.end() || p == reporter.times.end() || p->second.real <= 0) continue;
        std::printf("%-12s %10.2f %10.2f %10.2f %8.2f\n", name, l->second.real, p->second.real,
                    l->second.real / p->second.real, 1.5);
    }
    benchmark::Shutdown();
    fs::remove_all(g_out);
    return 0;
}
