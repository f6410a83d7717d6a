// The planning board on the bench site (about a million hours rows, planned hours over the 90 days
// after the site's day on more than 500 numbers), driven headless: the window opened from the menu
// (its load, the four grouped queries, the range, the day header and the week row, tab 0 drawn
// into the model's grid), then each other tab drawn from the same queries. Against plain SQLite on
// the same files, opened with the layer's settings, doing the same work: the statements the layer
// hands SQLite (the Jet dialect translated by the layer's own translator), every value read out,
// the same keyed look-ups (the calendar's days, the sections, the jobs and orders once per item,
// the sections' loads in one grouped statement) with prepared statements, the same cells (colour
// and text) written into an array. Interleaved at random, five runs each; prints the ratios of the
// medians beside the target (1.5). Asserts nothing.
#include "app/app_state.h"
#include "app/menu.h"
#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "planning/fheuplan.h"
#include "planning/rules.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include "jet_sql.h"
#include "plain.h"
#include "program.h"
#include "support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace planning;

namespace {

// Compares the cost of the planning board driven through its window with the same work done
// directly on SQLite, and prints the ratios. main fixes the clock, starts the program once and
// opens the plain connections; the cases reach both through globals. On the plain side Build must
// come before any drawing: it leaves the query rows, the day range, the calendar flags and the
// section loads that the drawing methods walk. Those methods rely on rows with equal keys lying
// next to each other. The row count of tab 0 is shared, to check that both sides drew a board of
// the same size.
fs::path g_site;
db::Date g_day;
int g_rows = 0;  // tab 0's rows, the same on both sides

// ---------------------------------------------------------------------------------------------
// Our side: the program started once; each run opens the window from the menu and closes it.
// ---------------------------------------------------------------------------------------------

using bench::Program;
// Points at a local of main, set before the cases run and cleared once they are done.
Program* g_program = nullptr;

// Only the opening is timed. The window is unloaded with the timer paused, so closing it is not
// counted and the next round opens it again.
void Layer_Open(benchmark::State& state) {
    ui::App& app = *g_program->app;
    int rows = 0;
    for (auto _ : state) {
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
        auto& w = app.Get<FHEUPLAN>();
        rows = w.Ctl<ui::Grid>("DBG_PLANGRAPH").MaxRows();
        state.PauseTiming();
        app.Dispatch([&] { w.Unload(); });
        state.ResumeTiming();
    }
    g_rows = rows;
    state.counters["rows"] = rows;
}

// The window is opened once, outside the timing. Each round first moves to another tab with the
// timer paused, so that the timed SetTab is a real change: tab 3 is reached from 2, tabs 1 and 2
// from 3.
void Layer_Tab(benchmark::State& state, int tab) {
    ui::App& app = *g_program->app;
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
    auto& w = app.Get<FHEUPLAN>();
    auto& tabs = w.Ctl<ui::TabSet>("SST_PlanGraph");
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.Dispatch([&] { tabs.SetTab(tab == 3 ? 2 : 3); });
        state.ResumeTiming();
        app.Dispatch([&] { tabs.SetTab(tab); });
        rows = w.Ctl<ui::Grid>("DBG_PLANGRAPH").MaxRows();
    }
    app.Dispatch([&] { w.Unload(); });
    state.counters["rows"] = rows;
}

// ---------------------------------------------------------------------------------------------
// Plain SQLite: the same statements, look-ups and cells.
// ---------------------------------------------------------------------------------------------

struct Cell {
    std::uint32_t back = colour::White, fore = 0;
    std::string text;
};

// One row of any of the four queries. The section and operator loads fill only the planned hours;
// done and unassigned stay 0 there.
struct Row {
    std::string number, code;
    db::Date day;
    double planned = 0, done = 0, unassigned = 0;
};

// SQLite gives a null pointer for NULL, which std::string cannot be built from, so NULL reads as
// empty. The text is copied because the pointer dies at the next step or reset.
std::string Text_At(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}
// The time of day is dropped so that rows of one day compare equal and find the same key in loads.
// Text that does not parse gives a default date.
db::Date Date_At(sqlite3_stmt* s, int i) {
    const std::optional<db::Date> d = db::Date::ParseIso(Text_At(s, i));
    return d ? d->DayOnly() : db::Date{};
}
// Translates on every call. Build and the drawing methods call it while being timed, so
// translation counts on the plain side too.
std::string Sql(const std::string& jet) { return db::jet::Translate(jet).Assemble({"main"}); }

struct Plain {
    sqlite3* main = nullptr;
    sqlite3* com = nullptr;
    Plain() {
        main = bench::Plain_Open(g_site / "DATA" / make_site::kProductionFile, bench::kPlainShared);
        com = bench::Plain_Open(g_site / "DATA" / make_site::kCommercialFile, bench::kPlainShared);
    }
    // sqlite3_close refuses a connection that still has open statements; the statements used here
    // are locals of the methods, none is a member.
    ~Plain() {
        sqlite3_close(com);
        sqlite3_close(main);
    }

    // What a build reads and keeps.
    std::vector<Row> summary, detail, sections, operators;
    std::array<int, 2> pairs_of{-1, -1};  // of the summary and the detail, once counted
    int day_count = 0;
    std::vector<char> off;  // by column: no calendar row
    struct Section_Row {
        bool found = false;
        double capacity = 0;
        std::string label;
    };
    // Sections already looked up, by code. A code without a row is kept too, with found false, so
    // it is not asked for again before the next Build.
    std::map<std::string, Section_Row> section_info;
    // Hours by day number and section code.
    std::map<std::pair<int, std::string>, double> loads;
    // header holds two rows end to end: the days first, then the months from index kBoardColumns.
    std::vector<Cell> header, week;
    int board_rows = 0;

    std::vector<Row> Read(const std::string& jet, bool detail_fields) {
        bench::Stmt q(main, Sql(jet));
        std::vector<Row> rows;
        while (q.Step()) {
            Row& r = rows.emplace_back();
            r.number = Text_At(q.s, 0);
            r.code = Text_At(q.s, 1);
            r.day = Date_At(q.s, 2);
            r.planned = sqlite3_column_double(q.s, 3);
            if (detail_fields) {
                r.done = sqlite3_column_double(q.s, 4);
                // Column 6 exists only in the wider result. Column 5 is read and dropped, so that
                // its cost is still paid.
                if (sqlite3_column_count(q.s) > 6) {
                    (void)Text_At(q.s, 5);
                    r.unassigned = sqlite3_column_double(q.s, 6);
                }
            }
        }
        return rows;
    }

    // Rereads everything, so the pair counts and both maps are reset with it. The detail must be
    // read before the range, which is worked out from its days.
    void Build() {
        summary = Read(Job_Summary_Sql(g_day), true);
        detail = Read(Job_Section_Sql(g_day), true);
        pairs_of = {-1, -1};
        sections = Read(Section_Load_Sql(g_day), false);
        operators = Read(Operator_Load_Sql(g_day), false);
        // The range.
        std::vector<db::Date> days;
        for (const Row& r : detail) days.push_back(r.day);
        {
            // Max over no rows still returns one row, holding NULL, hence the type test after the
            // step.
            bench::Stmt q(com, Sql("SELECT Max(TAFF_DatlivrPrev) AS FIN FROM TAFF WHERE TAFF_Etat <> ?"));
            q.Text(1, "S");
            if (q.Step() && sqlite3_column_type(q.s, 0) != SQLITE_NULL) days.push_back(Date_At(q.s, 0));
        }
        day_count = Day_Count(g_day, Range_End(g_day, days));
        // The day header and the week row.
        header.assign(2 * kBoardColumns, Cell{});
        // Column 0 belongs to the row headings, so the days start at 1. The fifth of March gives
        // "05" above "03".
        for (int c = 1; c < kBoardColumns; ++c) {
            const db::Date d = Column_To_Date(g_day, c);
            char dd[4], mm[4];
            std::snprintf(dd, sizeof dd, "%02d", d.Day() % 100);
            std::snprintf(mm, sizeof mm, "%02d", d.Month() % 100);
            header[c].text = dd;
            header[kBoardColumns + c].text = mm;
        }
        week.clear();
        for (const Week_Cell& w : Week_Cells(g_day, 1, kLastDayColumn, kDefaultColumnWidth, Week_Columns(kBoardColumns)))
            week.push_back({colour::Yellow, 0, w.text});
        // The calendar's days, the sections, the loads.
        off.assign(kBoardColumns, 0);
        {
            bench::Stmt cal(main, Sql("SELECT TCAL_TxActiv FROM TCAL WHERE TCAL_DATE = ?"));
            // A range longer than the board is cut at its last day column, which keeps the index
            // inside off.
            for (int c = 1; c <= std::min(day_count, kLastDayColumn); ++c) {
                // A statement that has been stepped must be reset before SQLite accepts a new
                // binding.
                cal.Reset();
                const std::string iso = Column_To_Date(g_day, c).Iso();
                cal.Text(1, iso);
                off[c] = !cal.Step();
            }
        }
        section_info.clear();
        loads.clear();
        bench::Stmt l(main, Sql(Day_Section_Loads_Sql()));
        l.Text(1, g_day.Iso());
        while (l.Step()) loads[{Date_At(l.s, 1).days, Text_At(l.s, 0)}] = sqlite3_column_double(l.s, 2);
    }

    // Queries a code the first time it is met and answers from the map afterwards, across redraws
    // too, until the next Build. The statement must select the capacity first and the label
    // second. The reference stays valid while other sections are added, since std::map does not
    // move its entries.
    const Section_Row& Section(bench::Stmt& q, const std::string& code) {
        auto [it, added] = section_info.try_emplace(code);
        if (added) {
            q.Reset();
            q.Text(1, code);
            if (q.Step()) it->second = {true, sqlite3_column_double(q.s, 0), Text_At(q.s, 1)};
        }
        return it->second;
    }

    // The board prepared as a job view prepares it, with n rows: as the grid keeps it, a colour
    // for each column (silver where the calendar has no row) and the cells written, row by row.
    std::vector<std::uint32_t> column_back;
    std::vector<std::vector<std::pair<int, Cell>>> cells;
    // Drops the previous drawing. Rows are numbered from 1, hence one more than asked for.
    void Prepare(int rows) {
        board_rows = rows;
        column_back.assign(kBoardColumns, colour::White);
        for (int c = 1; c <= std::min(day_count, kLastDayColumn); ++c)
            if (off[c]) column_back[c] = colour::Silver;
        cells.assign(static_cast<std::size_t>(rows + 1), {});
    }
    // Finds the cell by walking the row, or adds it with its column's colour, so a new cell on a
    // day off starts silver. A later call on the same row may move the cells: keep the reference
    // only until then.
    Cell& At(int c, int r) {
        auto& row = cells[static_cast<std::size_t>(r)];
        for (auto& [col, cell] : row)
            if (col == c) return cell;
        row.push_back({c, Cell{column_back[static_cast<std::size_t>(c)], 0, {}}});
        return row.back().second;
    }

    // Tab 0 (summary) or 1 (detail): items looked up once each, days painted, strips, marks.
    void Draw_Jobs(bool is_detail) {
        const std::vector<Row>& q = is_detail ? detail : summary;
        bench::Stmt job(com, Sql("SELECT TAFF_Etat, TAFF_CM, TAFF_NomClient, TAFF_NatVeh, TAFF_Immatr, TAFF_LibOpe, "
                                 "TAFF_DatDepot, TAFF_DatCrea, TAFF_DatlivrPrev FROM TAFF WHERE TAFF_NumAff = ?"));
        bench::Stmt order(main, Sql("SELECT TOFA_CodArt, TOFA_IMPUT, TOFA_QTE, TOFA_DebPrev, TOFA_FinPrev FROM TOFA "
                                    "WHERE TOFA_NumOF = ?"));
        bench::Stmt sec(main, Sql("SELECT TSEC_CAPA, TSEC_LIBSEC FROM TSEC WHERE TSEC_CodSec = ?"));
        // Rows: the pairs counted first, as the grid grows; once a build, as the layer's board
        // counts them (the queries are read once a build).
        int& pairs = pairs_of[is_detail ? 1 : 0];
        if (pairs < 0) {
            pairs = 0;
            // A pair starts where the number changes or, on the detail, the section. Rows A1/S1,
            // A1/S1, A1/S2 make two pairs on the detail and one on the summary.
            for (std::size_t i = 0; i < q.size(); ++i)
                if (i == 0 || q[i].number != q[i - 1].number || (is_detail && q[i].code != q[i - 1].code)) ++pairs;
        }
        // Three pairs give 8 rows: 1 to 6 are drawn, the last two stay blank.
        Prepare(2 * pairs + 2);
        int pr = 1;
        std::size_t i = 0;
        while (i < q.size()) {
            const std::string number = q[i].number;
            std::string first, second;
            db::Date start = No_Date(), end = No_Date();
            // A number starting with a capital letter is looked up among the jobs, any other among
            // the orders.
            const bool is_job = number[0] >= 'A' && number[0] <= 'Z';
            bench::Stmt& s = is_job ? job : order;
            s.Reset();
            s.Text(1, number);
            if (s.Step()) {
                // A job in state "S", like a number with no row, keeps empty texts and no dates,
                // so it gets no marks, but its hours are still painted.
                if (is_job && Text_At(s.s, 0) != "S") {
                    first = Text_At(s.s, Text_At(s.s, 1).empty() ? 2 : 1);
                    second = Text_At(s.s, 3) + "  " + Text_At(s.s, 4) + "\r\n" + Text_At(s.s, 5);
                    // Without a deposit date, the creation date opens the job.
                    start = Date_At(s.s, sqlite3_column_type(s.s, 6) == SQLITE_NULL ? 7 : 6);
                    end = Date_At(s.s, 8);
                } else if (!is_job) {
                    first = Text_At(s.s, 0);
                    second = Text_At(s.s, 1) + "\r\n" + Text_At(s.s, 2);
                    start = Date_At(s.s, 3);
                    end = Date_At(s.s, 4);
                }
            }
            bool first_pair = true;
            while (i < q.size() && q[i].number == number) {
                const std::string code = is_detail ? q[i].code : std::string();
                // On the summary this is only a placeholder; nothing reads it there.
                const Section_Row& info = is_detail ? Section(sec, code) : section_info[""];
                // The number is written on its first section only; the following ones pass an
                // empty text.
                At(0, pr).text = is_detail ? Detail_Header(first_pair ? number : "", info.found, info.label, code, first, second)
                                           : Summary_Header(number, first, second);
                first_pair = false;
                while (i < q.size() && q[i].number == number && (!is_detail || q[i].code == code)) {
                    const db::Date day = q[i].day;
                    double planned = 0, done = 0, unassigned = 0;
                    std::vector<Section_Day> met;
                    // Adds up the rows of one day: on the summary, 4 hours in one section and 3.5
                    // in another paint a single cell for 7.5.
                    while (i < q.size() && q[i].number == number && (!is_detail || q[i].code == code) && q[i].day == day) {
                        planned += q[i].planned;
                        done += q[i].done;
                        unassigned += q[i].unassigned;
                        if (!is_detail && planned != 0) {
                            const Section_Row& si = Section(sec, q[i].code);
                            const auto l = loads.find({day.days, q[i].code});
                            // A section without a row counts with capacity 0, and one without
                            // hours that day with load 0.
                            met.push_back({si.found ? si.capacity : 0, l == loads.end() ? 0 : l->second});
                        }
                        ++i;
                    }
                    const int c = Date_To_Column(g_day, day, day_count);
                    // The rows of this day have already been passed, so skipping a day off the
                    // board cannot stall the loop.
                    if (c <= 0) continue;
                    Cell& cell = At(c, pr);
                    cell.fore = colour::Silver;
                    if (planned != 0) cell.back = is_detail && unassigned == 0 ? colour::Dark_Grey : colour::Black;
                    // Planned hours keep their colour when work is recorded, and only the dashes
                    // are added. With 4 planned and 2 done the cell stays black or dark grey; with
                    // 0 planned and 2 done it turns pale yellow.
                    if (done != 0) {
                        if (planned == 0) cell.back = colour::Pale_Yellow;
                        cell.text = "---";
                    }
                    // The detail measures one section's load for the day; the summary derives its
                    // figure from all the sections gathered in met. Without a value no strip cell
                    // is made.
                    std::optional<long long> load;
                    if (is_detail) {
                        const auto l = loads.find({day.days, code});
                        load = Load_Percent(l == loads.end() ? 0 : l->second, info.found ? info.capacity : 0);
                    } else {
                        load = Summary_Strip_Load(met);
                    }
                    if (load) {
                        Cell& strip = At(c, pr + 1);
                        // Text and background share the colour, so the figure is kept in the cell
                        // without showing.
                        strip.back = strip.fore = Load_Band(*load);
                        strip.text = std::to_string(*load);
                    }
                }
                // The marks come after the days because they look at the text already there: a
                // start on a day with recorded work turns "---" into "( -", on another day it
                // writes "(".
                for (const auto& [d, plain, recorded] :
                     {std::tuple{start, "(", "( -"}, std::tuple{end, "  )", "- )"}}) {
                    if (d == No_Date() || d < g_day) continue;
                    const int c = Date_To_Column(g_day, d, day_count);
                    if (c <= 0) continue;
                    Cell& cell = At(c, pr);
                    cell.fore = colour::Silver;
                    cell.text = cell.text == "---" ? recorded : plain;
                }
                pr += 2;
                if (!is_detail) break;
            }
        }
        benchmark::DoNotOptimize(cells.data());
    }

    // Tab 2 (sections) or 3 (operators).
    void Draw_Loads(bool by_operator) {
        const std::vector<Row>& q = by_operator ? operators : sections;
        bench::Stmt sec(main, Sql("SELECT TSEC_CAPA, TSEC_LIBSEC FROM TSEC WHERE TSEC_CodSec = ?"));
        bench::Stmt ope(main, Sql("SELECT TOPE_NomOpe, TOPE_Prenom FROM TOPE WHERE TOPE_Actif = True AND TOPE_CodOpe = ?"));
        int codes = 0;
        for (std::size_t i = 0; i < q.size(); ++i)
            if (i == 0 || q[i].code != q[i - 1].code) ++codes;
        // With no loads at all the board still has one row.
        Prepare(std::max(codes, 1));
        // These two tabs also grey the header above the days off.
        for (int c = 1; c <= std::min(day_count, kLastDayColumn); ++c)
            if (off[c]) header[c].back = colour::Silver;
        int row = 1;
        std::size_t i = 0;
        while (i < q.size()) {
            const std::string code = q[i].code;
            // Operators are all measured against 7.5 hours; a section brings its own capacity, or
            // 0 when it has no row.
            double capacity = 7.5;
            if (by_operator) {
                ope.Reset();
                ope.Text(1, code);
                // An operator who is unknown or not active is headed by the bare code.
                At(0, row).text = ope.Step() ? Load_Header(code, Text_At(ope.s, 0) + " " + Text_At(ope.s, 1)) : code;
            } else {
                const Section_Row& info = Section(sec, code);
                At(0, row).text = Load_Header(code, info.found ? std::optional<std::string_view>(info.label) : std::nullopt);
                capacity = info.found ? info.capacity : 0;
            }
            while (i < q.size() && q[i].code == code) {
                const db::Date day = q[i].day;
                double h = 0;
                while (i < q.size() && q[i].code == code && q[i].day == day) h += q[i++].planned;
                const int c = Date_To_Column(g_day, day, day_count);
                if (c <= 0) continue;
                Cell& cell = At(c, row);
                cell.back = cell.fore = Load_Band(Load_Percent(h, capacity));
                cell.text = std::to_string(h);
            }
            ++row;
        }
        benchmark::DoNotOptimize(cells.data());
    }
};
std::unique_ptr<Plain> g_plain;

void Plain_Open(benchmark::State& state) {
    Plain& p = *g_plain;
    for (auto _ : state) {
        p.Build();
        p.Draw_Jobs(false);
    }
    // The layer's board, once it has been opened (the cases run in a random order), has as many rows.
    if (g_rows > 0 && p.board_rows != g_rows) state.SkipWithError("not the board's rows");
    state.counters["rows"] = p.board_rows;
}

// Build stays outside the timed loop, as the window's opening does in Layer_Tab; only the drawing
// is measured.
void Plain_Tab(benchmark::State& state, int tab) {
    Plain& p = *g_plain;
    p.Build();
    for (auto _ : state) {
        if (tab <= 1) p.Draw_Jobs(tab == 1);
        else p.Draw_Loads(tab == 3);
    }
    state.counters["rows"] = p.board_rows;
}

}  // namespace

int main(int argc, char** argv) {
    g_site = bench::Shared_Site();
    fs::current_path(bench::Working_Folder(g_site, "planning"));
    g_day = *db::Date::ParseIso(bench::kBenchSiteDay);
    // Nine o'clock on the site's day. The clock must be in place before the program starts, and is
    // withdrawn before this local goes.
    sys::FixedClock clock{{g_day.Year(), g_day.Month(), g_day.Day(), 9, 0, 0}};
    sys::SetCurrentClock(&clock);
    Program program(planning::Wire_Planning);
    g_program = &program;
    // Opens its files under g_site, which must therefore be set by now.
    g_plain = std::make_unique<Plain>();
    benchmark::RegisterBenchmark("Layer_Open", Layer_Open)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Plain_Open", Plain_Open)->Unit(benchmark::kMillisecond);
    for (int tab = 1; tab <= 3; ++tab) {
        const std::string name = "Tab" + std::to_string(tab);
        // tab is captured by value because the case runs after this loop has ended.
        benchmark::RegisterBenchmark(("Layer_" + name).c_str(), [tab](benchmark::State& s) { Layer_Tab(s, tab); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Plain_" + name).c_str(), [tab](benchmark::State& s) { Plain_Tab(s, tab); })
            ->Unit(benchmark::kMillisecond);
    }
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Cases are paired by what follows the prefix, so Layer_Tab2 is set against Plain_Tab2; a new
    // case needs the same ending on both sides.
    reporter.Print_Ratios("Layer_", "Plain_", {{"Open", 1.5}, {"Tab1", 1.5}, {"Tab2", 1.5}, {"Tab3", 1.5}});
    g_plain.reset();
    g_program = nullptr;
    sys::SetCurrentClock(nullptr);
    return 0;
}
