// The planning prints on the bench site, each case against a baseline doing the same work with the
// same settings, the two sides interleaved:
//   Workload   the workload fill over a year, all sections, against the same statement on plain SQLite;
//   Daily      the daily planning fill of a busy day, against the same statement;
//   Days       the list of days FIMPPLAN reads when it opens, against the same query, every value read;
//   Weekly     the detailed plan's weekly fill over 350 days (query, grouping by week, inserts);
//   Progress   its progress fill up to the same end;
//   Export     the workbook of that weekly fill: TMP_CHA and the jobs read, the cells and formats
//              written and the file saved, against libxlsxwriter writing the same cells and formats
//              from the same reads.
// Prints the ratios of the medians (target <= 1.5).
//
// The shared bench site (bench/support), or KORV_BENCH_SITE. Google Benchmark's options apply; by
// default five repetitions of each case, interleaved at random, medians compared.
#include <sqlite3.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "make_site/make_site.h"
#include "plain.h"
#include "reports/planning.h"
#include "schema/schema.h"
#include "services/helpers.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::Check;
using bench::Exec;
using bench::Stmt;

// As the layer keeps the workstation's scratch database: its journal in memory, no syncing.
sqlite3* OpenPlain(const fs::path& f) { return bench::Plain_Open(f, {SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 0, "MEMORY", "OFF"}); }
// A NULL column comes back from SQLite as a null pointer, which std::string may not be built from,
// so it is turned into an empty string. The text is copied because SQLite's buffer lasts only
// until the statement is stepped, reset or finalised.
std::string Text(sqlite3_stmt* s, int i) {
    auto p = sqlite3_column_text(s, i);
    return p ? reinterpret_cast<const char*>(p) : "";
}
std::string Iso(const db::Date& d) { return d.Iso(); }

// The cases come in pairs, one method through the layer and one on plain SQLite or libxlsxwriter,
// each returning a size or name that main can compare or keep alive. main must set the paths, the
// dates and the two open databases before calling them, since nothing here has a useful default.
struct Bench {
    fs::path production, commercial, oursScratch, plainScratch, exportScratch, oursOut, plainOut, xlt;
    db::Database ours, exportDb;  // exportDb holds the weekly fill both exports read
    db::Date yearStart, yearEnd, busyDay, planStart, planEnd;

    // Builds an empty scratch file with the two tables that the fills write. An earlier file of
    // the same name is removed first, so no old rows or schema remain.
    db::Database MakeScratch(const fs::path& f) {
        fs::remove(f);
        auto d = db::Database::Create(f, db::CreateOptions{.scratch = true});
        for (const auto& t : schema::TemplateTables())
            if (t.name == "TMP_PLANQ" || t.name == "TMP_CHA") d.CreateTable(t);
        // Both sides' files are made here, so their inserts pay for the same index. The weekly and
        // progress fills put a running number in TCHA_CodSec, which keeps this key distinct even
        // when two jobs share a date.
        d.CreateIndex("TMP_CHA", db::IndexDef{"PrimaryKey", {"TCHA_CodSec", "TCHA_date"}, true, true});
        return d;
    }
    // Opens a new connection on the plain scratch file at every call, so opening and attaching
    // count in the timed work. The production file is reached as p and, when asked for, the
    // commercial file as c; the SQL below depends on those two names.
    sqlite3* Attached(bool withJobs) {
        sqlite3* h = OpenPlain(plainScratch);
        Exec(h, "ATTACH DATABASE '" + production.string() + "' AS p");
        if (withJobs) Exec(h, "ATTACH DATABASE '" + commercial.string() + "' AS c");
        return h;
    }
    // withJobs must be the value given to Attached, because detaching a name that was not attached
    // is an error. The transaction has to be over by now: SQLite will not detach a database that
    // is still being read.
    static void Close(sqlite3* h, bool withJobs) {
        if (withJobs) Exec(h, "DETACH DATABASE c");
        Exec(h, "DETACH DATABASE p");
        sqlite3_close(h);
    }

    // ---- workload by section ----
    long WorkloadOurs() { return reports::Fill_Workload(ours, production.string(), yearStart, yearEnd, std::nullopt); }
    // Deleting the old rows and inserting the new ones share one transaction, so there is a single
    // commit and the table is not left empty between the two.
    long WorkloadPlain() {
        sqlite3* h = Attached(false);
        Exec(h, "BEGIN");
        Exec(h, "DELETE FROM TMP_CHA");
        // One row per section and day, with the planned hours summed. The capacity goes through
        // jet_first because adding it up would multiply it by the number of hours rows in the
        // group. That function is not built into SQLite, so the statement prepares only on a
        // connection where it is registered.
        Stmt ins(h, "INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date, TCHA_Charof, TCHA_Capa) SELECT THEU.THEU_CodSec, THEU.THEU_Date, "
                    "sum(THEU.THEU_NbrHPlan), jet_first(TSEC.TSEC_capa) FROM p.THEU AS THEU LEFT JOIN p.TSEC AS TSEC ON "
                    "THEU.THEU_CodSec = TSEC.TSEC_CodSec WHERE THEU.THEU_NbrHPlan <> 0 AND THEU.THEU_Cloture = 0 AND "
                    "THEU.THEU_Date >= ? AND THEU.THEU_Date < ? GROUP BY THEU.THEU_CodSec, THEU.THEU_Date "
                    "ORDER BY THEU.THEU_CodSec, THEU.THEU_Date");
        // The upper bound is the day after yearEnd, with a strict comparison, so a row of the last
        // day is kept whatever time its text carries. With an end of 2024-03-12 the bound is
        // 2024-03-13 and the whole of the 12th is in.
        ins.Text(1, Iso(yearStart)).Text(2, Iso(yearEnd.AddDays(1)));
        ins.Step();
        // This counts the rows of the latest INSERT, UPDATE or DELETE, so it has to be read before
        // another such statement runs on the connection.
        const long n = sqlite3_changes(h);
        Exec(h, "COMMIT");
        Close(h, false);
        return n;
    }

    // ---- daily planning ----
    long DailyOurs() { return reports::Fill_Daily_Planning(ours, production.string(), busyDay); }
    long DailyPlain() {
        sqlite3* h = Attached(false);
        Exec(h, "BEGIN");
        Exec(h, "DELETE FROM TMP_PLANQ");
        // The two left joins keep an hours row whose operator or section is not found, with NULL
        // in the joined columns. The test on '*' also drops rows with a NULL job number, as
        // comparing NULL is never true.
        Stmt ins(h, "INSERT INTO TMP_PLANQ (THEU_Date, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_EvenPaye, "
                    "THEU_Notes, THEU_CodOpe, TOPE_NomOpe, TOPE_Prenom, TSEC_CodSec, TSEC_LibSec) SELECT THEU.THEU_Date, "
                    "THEU.THEU_NumAff, THEU.THEU_CodSec, THEU.THEU_NbrHPlan, THEU.THEU_NbrHRea, THEU.THEU_EvenPaye, "
                    "THEU.THEU_Notes, THEU.THEU_CodOpe, TOPE.TOPE_NomOpe, TOPE.TOPE_Prenom, TSEC.TSEC_CodSec, TSEC.TSEC_LibSec "
                    "FROM (p.THEU AS THEU LEFT JOIN p.TOPE AS TOPE ON THEU.THEU_CodOpe = TOPE.TOPE_CodOpe) LEFT JOIN p.TSEC "
                    "AS TSEC ON THEU.THEU_CodSec = TSEC.TSEC_CodSec WHERE THEU.THEU_Date >= ? AND THEU.THEU_Date < ? AND "
                    "THEU.THEU_Cloture = 0 AND THEU.THEU_NumAff <> '*'");
        ins.Text(1, Iso(busyDay)).Text(2, Iso(busyDay.AddDays(1)));
        ins.Step();
        const long n = sqlite3_changes(h);
        Exec(h, "COMMIT");
        Close(h, false);
        return n;
    }

    // ---- the list of days ----
    long DaysOurs() {
        // The file is opened inside the call, as in DaysPlain, so both sides are timed from
        // opening to the last day read.
        auto p = db::Database::Open(production, db::OpenOptions{.readOnly = true});
        return static_cast<long>(reports::Planning_Days(p).size());
    }
    long DaysPlain() {
        sqlite3* h = bench::Plain_Open(production, {SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, 0, nullptr, nullptr});
        long n = 0;
        {
            // The block ends the life of q before the connection is closed, because sqlite3_close
            // refuses while a prepared statement remains.
            Stmt q(h, "select distinct THEU_Date from THEU order by THEU_Date");
            std::vector<std::string> days;
            while (q.Step()) days.push_back(Text(q.s, 0));
            n = static_cast<long>(days.size());
        }
        sqlite3_close(h);
        return n;
    }

    // ---- the detailed plan ----
    long WeeklyOurs() {
        return reports::Fill_Workload_Plan(ours, production.string(), commercial.string(), reports::Plan_Mode::Weekly,
                                           planStart, planEnd).rows;
    }
    long ProgressOurs() {
        return reports::Fill_Workload_Plan(ours, production.string(), commercial.string(), reports::Plan_Mode::Progress,
                                           planStart, planEnd).rows;
    }
    // Works in two passes. The first reads job and day sums in order and merges them into one row
    // per job and week; the second inserts those rows. They cannot be joined into one, since each
    // inserted row carries the job's total, known only once its last day has been read.
    long WeeklyPlain() {
        sqlite3* h = Attached(true);
        // day is the first day met in the week, and hours grows as later days are merged in.
        // delivery stays empty when the job has no planned delivery date.
        struct Row { std::string job; db::Date day; int week; double hours; std::optional<int> delivery; };
        std::vector<Row> rows;
        std::map<std::string, double> totals;
        // WeeklyOurs hands over the raw dates, while here Plan_Start and Plan_End are applied by
        // hand; both sides must cover the same range for their row counts to agree in main.
        const db::Date s = reports::Plan_Start(planStart), e = reports::Plan_End(planEnd);
        {
            // The test on the first character keeps job numbers that sort after '9', such as those
            // starting with a letter, and drops those starting with a digit or '*'. The order by
            // job then date is what the merging below relies on.
            Stmt q(h, "SELECT THEU.THEU_NumAff, THEU.THEU_Date, sum(THEU.THEU_NbrHPlan), jet_first(TAFF.TAFF_DatLivrPrev) "
                      "FROM p.THEU AS THEU LEFT JOIN c.TAFF AS TAFF ON THEU.THEU_NumAff = TAFF.TAFF_NumAff WHERE "
                      "THEU.THEU_NbrHPlan <> 0 AND THEU.THEU_Cloture = 0 AND substr(THEU.THEU_NumAff, 1, 1) > '9' AND "
                      "THEU.THEU_Date >= ? AND THEU.THEU_Date < ? GROUP BY THEU.THEU_NumAff, THEU.THEU_Date "
                      "ORDER BY THEU.THEU_NumAff, THEU.THEU_Date");
            q.Text(1, Iso(s)).Text(2, Iso(e.AddDays(1)));
            std::string prevJob;
            int prevWeek = 0;
            while (q.Step()) {
                Row r{Text(q.s, 0), *db::Date::ParseIso(Text(q.s, 1)), 0, sqlite3_column_double(q.s, 2), std::nullopt};
                // A NULL date would reach ParseIso as an empty string and its result is used
                // unchecked, so NULL is tested first.
                if (sqlite3_column_type(q.s, 3) != SQLITE_NULL) r.delivery = reports::Semaine(*db::Date::ParseIso(Text(q.s, 3)));
                r.week = reports::Semaine(r.day);
                // Added before the merge test, so that days folded into an earlier row still count
                // in the job's total.
                totals[r.job] += r.hours;
                // Comparing with the previous row is enough because the rows arrive by job and
                // date. For one job with 8 hours on Monday and 7 on Tuesday, Monday makes a row
                // and Tuesday brings it to 15; the following week starts a new row. The test for
                // an empty list protects back() on the first pass.
                if (!rows.empty() && r.week == prevWeek && r.job == prevJob) {
                    rows.back().hours += r.hours;
                    continue;
                }
                // Copied before the move below, which leaves r.job unspecified.
                prevJob = r.job;
                prevWeek = r.week;
                rows.push_back(std::move(r));
            }
        }
        Exec(h, "BEGIN");
        Exec(h, "DELETE FROM TMP_CHA");
        {
            Stmt ins(h, "INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date, TCHA_NumAff, TCHA_Sem, TCHA_Charof, TCHA_semlivr, "
                        "TCHA_TotPlan) VALUES (?, ?, ?, ?, ?, ?, ?)");
            long n = 0;
            for (const Row& r : rows) {
                ins.Reset();
                // The running number takes the place of a section code. It keeps the index key
                // distinct and records the order of the rows, which the export uses to read them
                // back.
                ins.Text(1, std::to_string(n++)).Text(2, Iso(r.day)).Text(3, r.job);
                sqlite3_bind_int(ins.s, 4, r.week);
                ins.Real(5, r.hours);
                if (r.delivery) sqlite3_bind_int(ins.s, 6, *r.delivery);
                ins.Real(7, totals[r.job]);
                ins.Step();
            }
        }
        Exec(h, "COMMIT");
        Close(h, true);
        return static_cast<long>(rows.size());
    }
    // One row per job: its earliest date and the sum of its hours done up to planEnd. There is no
    // lower date bound, so work from before planStart counts too.
    long ProgressPlain() {
        sqlite3* h = Attached(true);
        // The day stays text because it goes from the query to the insert without any week being
        // worked out.
        struct Row { std::string job, day; double hours; };
        std::vector<Row> rows;
        {
            // The test for a NULL TAFF_DatSortieEff also lets through jobs with no TAFF row, since
            // the left join gives them NULL there.
            Stmt q(h, "SELECT THEU.THEU_NumAff, min(THEU.THEU_Date), sum(THEU.THEU_NbrHRea), jet_first(TAFF.TAFF_DatLivrPrev) "
                      "FROM p.THEU AS THEU LEFT JOIN c.TAFF AS TAFF ON THEU.THEU_NumAff = TAFF.TAFF_NumAff WHERE "
                      "THEU.THEU_NbrHRea <> 0 AND TAFF.TAFF_DatSortieEff IS NULL AND substr(THEU.THEU_NumAff, 1, 1) > '9' "
                      "AND THEU.THEU_Date < ? GROUP BY THEU.THEU_NumAff ORDER BY THEU.THEU_NumAff, min(THEU.THEU_Date)");
            q.Text(1, Iso(planEnd.AddDays(1)));
            while (q.Step()) rows.push_back({Text(q.s, 0), Text(q.s, 1), sqlite3_column_double(q.s, 2)});
        }
        Exec(h, "BEGIN");
        Exec(h, "DELETE FROM TMP_CHA");
        {
            Stmt ins(h, "INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date, TCHA_NumAff, TCHA_Charof) VALUES (?, ?, ?, ?)");
            long n = 0;
            for (const Row& r : rows) {
                ins.Reset();
                ins.Text(1, std::to_string(n++)).Text(2, r.day).Text(3, r.job).Real(4, r.hours);
                ins.Step();
            }
        }
        Exec(h, "COMMIT");
        Close(h, true);
        return static_cast<long>(rows.size());
    }

    // ---- the workbook ----
    std::string ExportOurs() {
        // Reads exportDb and not ours, whose TMP_CHA the timed fills keep rewriting. The workbook
        // is deleted within the call, so each run finds the output folder as the one before did.
        db::Database comm = db::Database::Open(commercial, db::OpenOptions{.readOnly = true});
        std::string f = reports::Export_Workload_Plan(exportDb, comm, xlt.string(), oursOut.string(), reports::Plan_Start(planStart),
                                                      reports::Plan_End(planEnd), planEnd);
        fs::remove(f);
        return f;
    }
    // The same reads, the same cells and formats as the template and the export give them, written
    // straight with libxlsxwriter, the file saved beside and moved under its name.
    std::string ExportPlain() {
        sqlite3* h = OpenPlain(exportScratch);
        sqlite3* c = bench::Plain_Open(commercial, {SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, 0, nullptr, nullptr});
        // Holds the week numbers to print as headings and, through Position, the place of a date
        // among them. Headings and hours must use the same header to line up.
        const reports::Week_Header hd = reports::Export_Weeks(reports::Plan_Start(planStart), reports::Plan_End(planEnd), planEnd);
        const fs::path temp = plainOut / ".PlaAffSem.tmp", file = plainOut / "PlaAffSem1.xlsx";
        lxw_workbook* book = workbook_new(temp.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(book, "Plan de charge");
        // Each call makes a new format owned by the workbook, so the pointers are valid only until
        // workbook_close. A size of 0 keeps the default font, and any border value other than 0
        // gives a thin border.
        auto fmt = [&](bool bold, const char* pattern, int border, std::optional<lxw_color_t> fill, double size = 0) {
            lxw_format* x = workbook_add_format(book);
            if (size > 0) {
                format_set_font_name(x, "Arial");
                format_set_font_size(x, size);
            }
            if (bold) format_set_bold(x);
            if (pattern) format_set_num_format(x, pattern);
            if (border) format_set_border(x, LXW_BORDER_THIN);
            if (fill) {
                format_set_pattern(x, LXW_PATTERN_SOLID);
                format_set_bg_color(x, *fill);
            }
            return x;
        };
        lxw_format *colA = fmt(true, nullptr, 0, {}), *colE = fmt(false, "0", 0, {}), *colF = fmt(false, "0.00", 0, {}),
                   *weeks = fmt(false, "0.00", 1, {}), *title = fmt(true, nullptr, 0, {}, 14),
                   *head = fmt(true, nullptr, 1, 0xEEEEEE), *headA = fmt(true, nullptr, 1, 0xEEEEEE),
                   *week = fmt(true, "0", 1, 0xEEEEEE), *yellow = fmt(false, "0.00", 1, 0xFFFF00), *bold = fmt(true, nullptr, 0, {});
        worksheet_set_column(ws, 0, 0, 10, colA);
        worksheet_set_column(ws, 1, 1, 12, nullptr);
        worksheet_set_column(ws, 2, 2, 16, nullptr);
        worksheet_set_column(ws, 3, 3, 34, nullptr);
        worksheet_set_column(ws, 4, 4, 9, colE);
        worksheet_set_column(ws, 5, 5, 10, colF);
        // Columns 6 to 181, G to FZ, get the bordered format in advance, so weeks without hours
        // still show as boxes.
        worksheet_set_column(ws, 6, 181, 7, weeks);
        worksheet_write_string(ws, 0, 0, "Plan de charge des affaires par semaine", title);
        worksheet_write_string(ws, 1, 6, "SEMAINES", bold);
        const char* heads[] = {"Affaire", "Client", "Marque", "Travaux", "Sem. livr.", "Heures plan."};
        for (int k = 0; k < 6; ++k) worksheet_write_string(ws, 2, static_cast<lxw_col_t>(k), heads[k], k ? head : headA);
        // Week k stands in column 6 + k, just after the six fixed headings. The hours below use
        // the same offset, so the two must change together.
        for (size_t k = 0; k < hd.weeks.size(); ++k) worksheet_write_number(ws, 2, static_cast<lxw_col_t>(6 + k), hd.weeks[k], week);
        {
            // The running numbers are stored as text, so they are sorted by length first: 2 comes
            // before 10, where a plain text order would put 10 first. This brings back the order
            // of the fill and keeps the rows of a job together.
            Stmt t(h, "SELECT TCHA_NumAff, TCHA_Date, TCHA_Charof, TCHA_semlivr, TCHA_TotPlan FROM TMP_CHA "
                      "ORDER BY length(TCHA_CodSec), TCHA_CodSec");
            Stmt job(c, "SELECT TAFF_codcli, TAFF_NatVeh, TAFF_libope FROM TAFF WHERE TAFF_NumAff = ?");
            // Starts on the heading row, counted from 0, so the first job found is written on row
            // 3, the fourth of the sheet.
            lxw_row_t line = 2;
            std::string prev;
            bool found = false;
            while (t.Step()) {
                const std::string num = Text(t.s, 0);
                // The job is looked up only when its number changes; its other weeks reuse the
                // line and the result in found.
                if (num != prev) {
                    prev = num;
                    job.Reset();
                    job.Text(1, num);
                    found = job.Step();
                    // Leaving before the line advances means that a job absent from TAFF makes no
                    // blank row. found stays false, so its remaining weeks are skipped further
                    // down.
                    if (!found) continue;
                    ++line;
                    worksheet_write_string(ws, line, 0, num.c_str(), colA);
                    for (int k = 0; k < 3; ++k) worksheet_write_string(ws, line, static_cast<lxw_col_t>(1 + k), Text(job.s, k).c_str(), nullptr);
                    if (sqlite3_column_type(t.s, 3) != SQLITE_NULL) worksheet_write_number(ws, line, 4, sqlite3_column_double(t.s, 3), colE);
                    // Written once, from the job's first row, because the fill repeats the same
                    // total on each of its rows.
                    worksheet_write_number(ws, line, 5, core::Round_To(sqlite3_column_double(t.s, 4), 2), colF);
                }
                if (!found) continue;
                const int pos = hd.Position(*db::Date::ParseIso(Text(t.s, 1)));
                // Dates outside the printed weeks are skipped. Without this a position of -1 would
                // give column 5 and overwrite the planned hours.
                if (pos < 0 || pos >= static_cast<int>(hd.weeks.size())) continue;
                worksheet_write_number(ws, line, static_cast<lxw_col_t>(6 + pos), core::Round_To(sqlite3_column_double(t.s, 2), 2), yellow);
            }
        }
        const char* names[][2] = {{"AFFAIRES", "$A$3"}, {"CLIENT", "$B$3"}, {"MARQUE", "$C$3"}, {"SEMAINES", "$G$2"},
                                  {"SEMLIVR", "$E$3"}, {"TMPSALLOUE", "$F$3"}, {"TRAVAUX", "$D$3"}};
        // The sheet name contains spaces, so it needs quotes in the reference, and it must match
        // the name given to the worksheet above.
        for (auto& n : names) workbook_define_name(book, n[0], (std::string("='Plan de charge'!") + n[1]).c_str());
        // libxlsxwriter writes the file and frees the workbook here, so the link below has to come
        // after. Check expects an SQLite code, hence the translation of the result.
        Check(workbook_close(book) == LXW_NO_ERROR ? SQLITE_OK : SQLITE_ERROR, nullptr, "workbook");
        // Linking and then removing the temporary name moves the file without replacing an
        // existing one, as link fails if the target is there. That is why the finished file is
        // removed below, before the next run.
        if (::link(temp.c_str(), file.c_str()) != 0) std::perror("link");
        fs::remove(temp);
        fs::remove(file);
        sqlite3_close(c);
        sqlite3_close(h);
        return file.string();
    }
};

Bench g_bench;

// Only the call to f lies between the two clock readings. The time is reported by hand, so the
// case must be registered with UseManualTime; DoNotOptimize stops the compiler from discarding the
// result.
template <class F>
void Timed(benchmark::State& state, F&& f) {
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(f());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Bench& b = g_bench;
    const fs::path site = bench::Shared_Site();
    b.production = site / "DATA" / make_site::kProductionFile;
    b.commercial = site / "DATA" / make_site::kCommercialFile;
    b.xlt = fs::path(KORV_TEMPLATES) / "PlaAffSem.xlt";
    // The process number keeps two runs at the same time out of each other's files.
    auto tmp = fs::temp_directory_path() / ("korv_bench_planning_" + std::to_string(::getpid()));
    b.oursOut = tmp / "ours";
    b.plainOut = tmp / "plain";
    // This also creates the parent folder, which must exist before the scratch databases are made
    // in it.
    fs::create_directories(b.oursOut);
    fs::create_directories(b.plainOut);
    b.oursScratch = tmp / "ours.mdb";
    b.plainScratch = tmp / "plain.mdb";
    b.ours = b.MakeScratch(b.oursScratch);
    // Made through the layer so that both sides have the same tables and index, then closed, as
    // the plain side opens the file itself.
    b.MakeScratch(b.plainScratch).Close();
    b.exportScratch = tmp / "export.mdb";
    b.exportDb = b.MakeScratch(b.exportScratch);
    {
        auto p = db::Database::Open(b.production, db::OpenOptions{.readOnly = true});
        auto rs = p.OpenRecordset("SELECT Min(THEU_Date), Max(THEU_Date) FROM THEU WHERE THEU_NbrHPlan > 0", db::RecordsetType::Snapshot);
        const db::Date first = rs.Get(0).AsDate(), last = rs.Get(1).AsDate();
        b.yearEnd = last;
        // Both ends are included, so going back 364 days gives a period of 365.
        b.yearStart = last.AddDays(-364);
        b.planEnd = last;
        b.planStart = last.AddDays(-350);
        // When the planned hours cover less than 350 days, the plan starts on their first day.
        if (b.planStart < first) b.planStart = first;
        // The first row is the day with the most hours rows. Closed rows and '*' jobs count here
        // although the daily fill leaves them out, so that fill may write fewer rows than this
        // count.
        auto busy = p.OpenRecordset("SELECT THEU_Date, Count(*) AS n FROM THEU GROUP BY THEU_Date ORDER BY Count(*) DESC",
                                    db::RecordsetType::Snapshot);
        b.busyDay = busy.Get(0).AsDate();
    }
    // Each side runs once before the timing, and differing row counts stop the program, since a
    // ratio between unequal amounts of work would mean nothing. These runs also bring the files
    // into the system's cache.
    const long workload = b.WorkloadPlain(), daily = b.DailyPlain(), days = b.DaysPlain(), weekly = b.WeeklyOurs();
    if (workload != b.WorkloadOurs() || daily != b.DailyOurs() || days != b.DaysOurs() || weekly != b.WeeklyPlain()) {
        std::fprintf(stderr, "the two sides do not write the same rows\n");
        return 1;
    }
    const long progress = b.ProgressPlain();
    // Filled once, untimed, before the export cases run; both exports then read these same rows.
    reports::Fill_Workload_Plan(b.exportDb, b.production.string(), b.commercial.string(), reports::Plan_Mode::Weekly,
                                b.planStart, b.planEnd);
    std::printf("bench site %s: workload %ld rows over %s..%s; daily %ld rows on %s; %ld days; plan %s..%s: weekly %ld "
                "rows, progress %ld rows; the export writes the weekly fill\n",
                site.c_str(), workload, b.yearStart.Iso().substr(0, 10).c_str(), b.yearEnd.Iso().substr(0, 10).c_str(), daily,
                b.busyDay.Iso().substr(0, 10).c_str(), days, b.planStart.Iso().substr(0, 10).c_str(),
                b.planEnd.Iso().substr(0, 10).c_str(), weekly, progress);

    // The part of each name after the prefix must match a name given to Print_Ratios below.
    // Iteration counts are fixed, with more for the daily case. The lambda registered copies fn,
    // because the loop variable is gone by the time the benchmarks run. The exports return a
    // string, so its length serves as the long that the common signature needs.
    for (auto [name, fn, iterations] : std::vector<std::tuple<const char*, std::function<long()>, int>>{
             {"Ours_Workload", [&] { return b.WorkloadOurs(); }, 3}, {"Plain_Workload", [&] { return b.WorkloadPlain(); }, 3},
             {"Ours_Daily", [&] { return b.DailyOurs(); }, 20}, {"Plain_Daily", [&] { return b.DailyPlain(); }, 20},
             {"Ours_Days", [&] { return b.DaysOurs(); }, 5}, {"Plain_Days", [&] { return b.DaysPlain(); }, 5},
             {"Ours_Weekly", [&] { return b.WeeklyOurs(); }, 3}, {"Plain_Weekly", [&] { return b.WeeklyPlain(); }, 3},
             {"Ours_Progress", [&] { return b.ProgressOurs(); }, 3}, {"Plain_Progress", [&] { return b.ProgressPlain(); }, 3},
             {"Ours_Export", [&] { return static_cast<long>(b.ExportOurs().size()); }, 3},
             {"Plain_Export", [&] { return static_cast<long>(b.ExportPlain().size()); }, 3}})
        benchmark::RegisterBenchmark(name, [fn](benchmark::State& s) { Timed(s, fn); })
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratios("Ours_", "Plain_", {{"Workload", 1.5}, {"Daily", 1.5}, {"Days", 1.5}, {"Weekly", 1.5},
                                              {"Progress", 1.5}, {"Export", 1.5}});
    benchmark::Shutdown();
    // Both databases are closed before their folder is deleted, so no open handle is left on a
    // removed file.
    b.ours.Close();
    b.exportDb.Close();
    fs::remove_all(tmp);
    return 0;
}
