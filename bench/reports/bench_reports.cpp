// The prints on the bench site (about a million hours rows), each case against a baseline doing
// the same work with the same settings, the two sides interleaved:
//   fill      the hours history fill with no selection, then the routing hours, against the same
//             statements and loop on the plain SQLite C API;
//   payroll   one week's payroll fill, against the same query, merge and inserts in plain SQLite;
//   layout    the filled history read and laid out to its page count, against plain SQLite reading
//             the same joined, sorted rows and their values;
//   draw      100 of its pages made and drawn into an image, against plain Qt drawing the same runs;
//   turn      one page turn of the preview (the page made and drawn at screen size), alone.
// Prints the ratios of the medians, the page turn, and the memory of the laid-out history: what it
// holds and the peak of the process while it is read and laid out, for all of the site's history,
// a half and a quarter of its rows (the growth should follow the rows).
//
// The shared bench site (bench/support), or KORV_BENCH_SITE. Google Benchmark's options apply; by
// default five repetitions of each case, interleaved at random, medians compared.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "make_site/make_site.h"
#include "plain.h"
#include "support.h"
#include "qtview/qt.h"
#include "report/report.h"
#include "reports/history.h"
#include "reports/payroll.h"
#include "reports/report_request.h"
#include "schema/schema.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::Check;
using bench::Exec;
using bench::Stmt;
// As the layer keeps the workstation's scratch database: its journal in memory, no syncing.
sqlite3* OpenPlain(const fs::path& f) { return bench::Plain_Open(f, {SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 0, "MEMORY", "OFF"}); }
// A NULL column gives an empty string, so NULL and '' look the same to the callers. The text is
// copied because SQLite's pointer lasts only until the statement moves on.
std::string Text(sqlite3_stmt* s, int i) {
    auto p = sqlite3_column_text(s, i);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// Returns seconds as a double, the unit SetIterationTime takes. The steady clock keeps a change of
// the system time out of the figure.
template <class F>
double Time(F&& f) {
    auto t = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t).count();
}
// Linux gives ru_maxrss in kilobytes, hence the single division by 1024.
long PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Holds the paths and the scratch database for both sides. Ours works through one connection kept
// open across the runs, while each plain method opens and closes its own handle, so that cost is
// inside the plain timings.
struct Bench {
    fs::path site, work;
    fs::path production, commercial, oursScratch, plainScratch;

    db::Database ours;  // the scratch database as the program keeps it open
    // Starts from a new file each time: whatever stood at the path is removed first, so the tables
    // are empty.
    db::Database MakeScratch(const fs::path& f) {
        fs::remove(f);
        auto d = db::Database::Create(f, db::CreateOptions{.scratch = true});
        // Of the template's tables, just the two that the fills write are created: TMP_HTMPS for
        // the history and TMP_PAYE for the payroll.
        for (const auto& t : schema::TemplateTables())
            if (t.name == "TMP_HTMPS" || t.name == "TMP_PAYE") d.CreateTable(t);
        return d;
    }

    // ---- history fill ----
    void FillOurs() {
        reports::History_Selection none;
        reports::Fill_History(ours, production.string(), commercial.string(), reports::Build_History_Criteria(none, true));
    }
    void FillPlain() {
        sqlite3* h = OpenPlain(plainScratch);
        Exec(h, "ATTACH DATABASE '" + production.string() + "' AS p");
        Exec(h, "ATTACH DATABASE '" + commercial.string() + "' AS c");
        Exec(h, "BEGIN");
        // The old rows go in the same transaction as the new ones, so each repetition fills an
        // empty table.
        Exec(h, "DELETE FROM TMP_HTMPS");
        // The left joins keep an hours row whose operator or order has no match, with NULL in the
        // joined columns. Just the hours side of the last join is trimmed, so ' A12 ' finds a
        // stored 'A12'.
        Exec(h, "INSERT INTO TMP_HTMPS (THEU_Date, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, THEU_NbrHRea, THEU_EvenPaye, "
                "THEU_Notes, THEU_CodOpe, TOPE_NomOpe, TOPE_Prenom, TAFF_TypTrav, TAFF_CM, TAFF_Cal, TAFF_CODCLI) "
                "SELECT DISTINCT THEU.THEU_Date, THEU.THEU_NumAff, THEU.THEU_CodSec, THEU.THEU_NbrHPlan, THEU.THEU_NbrHRea, "
                "THEU.THEU_EvenPaye, THEU.THEU_Notes, THEU.THEU_CodOpe, TOPE.TOPE_NomOpe, TOPE.TOPE_Prenom, "
                "TAFF.TAFF_TypTrav, TAFF.TAFF_CM, TAFF.TAFF_Cal, TAFF.TAFF_CODCLI FROM (p.THEU AS THEU LEFT JOIN p.TOPE AS TOPE "
                "ON THEU.THEU_CodOpe = TOPE.TOPE_CodOpe) LEFT JOIN c.TAFF AS TAFF ON trim(THEU.THEU_NumAff) = TAFF.TAFF_NumAff");
        {
            // The block ends these statements before the detach and the close below, as SQLite
            // refuses to close a connection that still has unfinalized statements. The scan stays
            // open while its rows are updated; the update goes by rowid and leaves the rowid as it
            // is.
            Stmt rows(h, "SELECT rowid, THEU_NumAff, THEU_CodSec, TMP_CODART, TMP_QTEOF, TMP_NBRHGAMME FROM TMP_HTMPS");
            Stmt order(h, "SELECT TOFA_CodArt, TOFA_Qte FROM p.TOFA WHERE TOFA_NumOF = ?");
            Stmt line(h, "SELECT TGAM_TmpPie FROM p.TGAM WHERE TGAM_CodArt = ? AND TGAM_CodSec = ?");
            Stmt update(h, "UPDATE TMP_HTMPS SET TMP_CODART = ?, TMP_QTEOF = ?, TMP_NBRHGAMME = ? WHERE rowid = ?");
            // The result for one pair of order number and section. It is stored with found false
            // as well, so a pair without routing hours is not looked up again.
            struct R { bool found = false; std::string art; double qty = 0, hours = 0; };
            std::map<std::pair<std::string, std::string>, R> done;
            // Unit times by article and section, shared by the orders that make the same article.
            // An empty optional means the line was looked up and does not exist, which differs
            // from a pair not yet asked for.
            std::map<std::pair<std::string, std::string>, std::optional<double>> lines;
            while (sqlite3_step(rows.s) == SQLITE_ROW) {
                std::string num = Text(rows.s, 1), sec = Text(rows.s, 2);
                // The insertion and the test for a first sight are one step: three hours rows of
                // the same order and section give fresh once and reuse the result twice.
                auto [it, fresh] = done.try_emplace({num, sec});
                R& r = it->second;
                if (fresh) {
                    // A statement that has been stepped must be reset before it takes new values;
                    // without this SQLite rejects the bind and the old parameters stay.
                    sqlite3_reset(order.s);
                    sqlite3_bind_text(order.s, 1, num.c_str(), -1, SQLITE_TRANSIENT);
                    // An order without an article or without a quantity counts as not found, since
                    // no hours can be worked out from it.
                    if (sqlite3_step(order.s) == SQLITE_ROW && sqlite3_column_type(order.s, 0) != SQLITE_NULL &&
                        sqlite3_column_type(order.s, 1) != SQLITE_NULL) {
                        std::string art = Text(order.s, 0);
                        double qty = sqlite3_column_double(order.s, 1);
                        auto key = std::make_pair(art, sec);
                        auto l = lines.find(key);
                        if (l == lines.end()) {
                            sqlite3_reset(line.s);
                            sqlite3_bind_text(line.s, 1, art.c_str(), -1, SQLITE_TRANSIENT);
                            sqlite3_bind_text(line.s, 2, sec.c_str(), -1, SQLITE_TRANSIENT);
                            std::optional<double> unit;
                            // A line that exists with a NULL unit time reads as 0, so it gives 0
                            // hours and still counts as found; a missing line leaves the optional
                            // empty.
                            if (sqlite3_step(line.s) == SQLITE_ROW) unit = sqlite3_column_double(line.s, 0);
                            l = lines.emplace(key, unit).first;
                        }
                        // Routing hours are the unit time times the order's quantity: 0.2 for a
                        // quantity of 50 gives 10.
                        if (l->second) r = R{true, art, qty, *l->second * qty};
                    }
                }
                // Rows without a result are not updated and keep what the insert left in the three
                // columns.
                if (!r.found) continue;
                sqlite3_reset(update.s);
                sqlite3_bind_text(update.s, 1, r.art.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(update.s, 2, r.qty);
                sqlite3_bind_double(update.s, 3, r.hours);
                sqlite3_bind_int64(update.s, 4, sqlite3_column_int64(rows.s, 0));
                Check(sqlite3_step(update.s), h, "update");
            }
        }
        Exec(h, "COMMIT");
        Exec(h, "DETACH DATABASE p");
        Exec(h, "DETACH DATABASE c");
        sqlite3_close(h);
    }

    // ---- payroll ----
    db::Date weekStart;
    void PayrollOurs() {
        // Production is opened within the timed run, as the plain side attaches it in each of its
        // runs.
        auto p = db::Database::Open(production, db::OpenOptions{.readOnly = true});
        reports::Fill_Payroll(p, ours, weekStart, weekStart.AddDays(5), weekStart);
    }
    void PayrollPlain() {
        sqlite3* h = OpenPlain(plainScratch);
        Exec(h, "ATTACH DATABASE '" + production.string() + "' AS p");
        // One row per date, operator and pay code, the grouping going by column position. min()
        // picks one name for the group, and a NULL number of hours adds 0.
        Stmt q(h, "SELECT THEU.THEU_Date, THEU.THEU_CodOpe, THEU.THEU_EvenPaye, min(TOPE.TOPE_NomOpe), min(TOPE.TOPE_Prenom), "
                  "sum(coalesce(THEU.THEU_NbrHRea, 0)) FROM p.THEU AS THEU LEFT JOIN p.TOPE AS TOPE ON THEU.THEU_CodOpe = TOPE.TOPE_CodOpe "
                  "WHERE THEU.THEU_Date >= ? AND THEU.THEU_Date < ? GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string from Iso()
        // may end with the statement. The upper bound is exclusive: from a Monday, six days on is
        // Sunday, and the whole of Saturday is still taken in.
        sqlite3_bind_text(q.s, 1, weekStart.Iso().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(q.s, 2, weekStart.AddDays(6).Iso().c_str(), -1, SQLITE_TRANSIENT);
        // One printed line for an operator and pay code, with six day slots counted from
        // weekStart. An empty date marks a day without hours.
        struct Line { std::string ope, name, code; std::string dates[6]; double hours[6]{}; double total = 0; };
        std::vector<Line> lines;
        // Holds positions in lines rather than pointers, because push_back may move the elements.
        std::map<std::pair<std::string, std::string>, size_t> by;
        while (sqlite3_step(q.s) == SQLITE_ROW) {
            double hrs = sqlite3_column_double(q.s, 5);
            // A group that sums to zero is dropped before the lookup, so an operator with nothing
            // but such groups gets no line at all.
            if (hrs == 0) continue;
            std::string ope = Text(q.s, 1), code = Text(q.s, 2), day = Text(q.s, 0);
            // lines.size() is the position the new line will take, so the push_back must follow at
            // once when the key was added.
            auto [it, added] = by.try_emplace({ope, code}, lines.size());
            if (added) lines.push_back({ope, Text(q.s, 3) + " " + Text(q.s, 4), code, {}, {}, 0});
            Line& l = lines[it->second];
            // The slot is the distance in days from weekStart: Monday gives 0, Saturday 5. The
            // result of ParseIso is used unchecked; the query's range has already left out NULL
            // dates.
            int k = db::Date::ParseIso(day)->days - weekStart.days;
            if (k >= 0 && k < 6) {
                // The same date can come twice for a line, since SQL groups a NULL code and an
                // empty one apart while both are "" here: 3 and 4 hours then make 7. In an empty
                // slot the date differs and the hours are simply set.
                l.hours[k] = l.dates[k] == day ? l.hours[k] + hrs : hrs;
                l.dates[k] = day;
            }
            l.total += hrs;
        }
        Exec(h, "BEGIN");
        Exec(h, "DELETE FROM TMP_PAYE");
        Stmt ins(h, "INSERT INTO TMP_PAYE (THEU_Date, THEU_CodOpe, NomPrenom, DATE1, JOUR1, DATE2, JOUR2, DATE3, JOUR3, DATE4, JOUR4, "
                    "DATE5, JOUR5, DATE6, JOUR6, THEU_NbrHRea, THEU_EvenPaye) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const Line& l : lines) {
            sqlite3_reset(ins.s);
            sqlite3_bind_text(ins.s, 1, weekStart.Iso().c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins.s, 2, l.ope.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins.s, 3, l.name.c_str(), -1, SQLITE_TRANSIENT);
            for (int d = 0; d < 6; ++d) {
                // Day d takes parameters 4 + 2d and 5 + 2d, so the last day fills 14 and 15 and
                // the total follows at 16. A day without hours gets a NULL date but 0 as its
                // hours.
                if (l.dates[d].empty()) sqlite3_bind_null(ins.s, 4 + 2 * d);
                else sqlite3_bind_text(ins.s, 4 + 2 * d, l.dates[d].c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(ins.s, 5 + 2 * d, l.hours[d]);
            }
            sqlite3_bind_double(ins.s, 16, l.total);
            sqlite3_bind_text(ins.s, 17, l.code.c_str(), -1, SQLITE_TRANSIENT);
            Check(sqlite3_step(ins.s), h, "insert");
        }
        Exec(h, "COMMIT");
        Exec(h, "DETACH DATABASE p");
        sqlite3_close(h);
    }

    // ---- layout ----
    std::shared_ptr<ui::PageSource> LayoutOurs() {
        reports::Report_Request_Block q;
        q.Report_File = "IMPHTMPS.rpt";
        // The report finds its databases by position: scratch at 1, production at 2, commercial at
        // 3. The names must match the tables each file holds.
        q.Report_Db_Paths[1] = oursScratch.string();
        q.Report_Db_Paths[2] = production.string();
        q.Report_Db_Paths[3] = commercial.string();
        auto rpt = reports::Open_Requested_Report(q, KORV_TEMPLATES, {});
        return rpt.Run(report::PlainFormatting());
    }
    long LayoutPlain() {
        // Reads the scratch file that our side filled, not the plain one, so both layouts work
        // from the same rows. The row count it returns is also what main prints as the size of the
        // history.
        sqlite3* h = OpenPlain(oursScratch);
        Exec(h, "ATTACH DATABASE '" + production.string() + "' AS p");
        long n = 0;
        double sum = 0;
        {
            Stmt q(h, "SELECT t0.THEU_CodOpe, t0.THEU_Date, t0.THEU_NumAff, t1.TSEC_LibSec, t0.TAFF_CODCLI, t0.TMP_CODART, "
                      "t0.TMP_QTEOF, t0.THEU_NbrHPlan, t0.THEU_NbrHRea, t0.TMP_NBRHGAMME, t0.THEU_Notes, t0.TOPE_NomOpe, "
                      "t0.TOPE_Prenom FROM TMP_HTMPS AS t0 LEFT JOIN p.TSEC AS t1 ON t0.THEU_CodSec = t1.TSEC_CodSec "
                      "ORDER BY t0.THEU_CodOpe, t0.THEU_Date, t0.THEU_NumAff");
            std::string keep;
            while (sqlite3_step(q.s) == SQLITE_ROW) {
                // Each of the thirteen selected columns is fetched once, nine as text and four as
                // numbers, so the cost of converting and copying the values is part of the
                // baseline.
                for (int c : {0, 1, 2, 3, 4, 5, 10, 11, 12}) keep = Text(q.s, c);
                for (int c : {6, 7, 8, 9}) sum += sqlite3_column_double(q.s, c);
                ++n;
            }
        }
        Exec(h, "DETACH DATABASE p");
        sqlite3_close(h);
        // The second term is always zero; it makes the sum part of the result without changing the
        // row count.
        return n + static_cast<long>(sum) * 0;
    }
};

// The benchmarks are registered as plain function pointers, which carry no state, so what they
// share lives in these globals. main fills them before the first benchmark runs.
Bench g_bench;
std::shared_ptr<ui::PageSource> g_doc;
std::vector<int> g_which;          // 100 pages spread over the document
std::vector<ui::Page> g_made;      // the same pages made once, for the plain drawing
long g_layoutResidentMb = 0;

// The peak resident size since the last ResetPeak (VmHWM), MB.
long PeakSinceResetMb() {
    // Stays 0 when the file cannot be opened or has no such line. The kernel gives kilobytes: a
    // value of 412000 returns 402.
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
        std::fclose(f);
    }
    return kb / 1024;
}
// Sets the peak to the resident size now.
void ResetPeak() {
    // Writing 5 to clear_refs makes Linux restart the peak from the present resident size. If the
    // file cannot be opened, the earlier peak stays and the next reading includes it.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

long ResidentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second field is the resident size in pages: 102400 pages of 4096 bytes are 400 MB. A
        // failed read gives 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

template <class F>
void Timed(benchmark::State& state, F&& f) {
    // The cases are registered with manual time, so the seconds handed over here are what is
    // reported, not the library's own clock.
    for (auto _ : state) {
        double t = Time(f);
        state.SetIterationTime(t);
    }
}

void Ours_Fill(benchmark::State& s) { Timed(s, [] { g_bench.FillOurs(); }); }
void Plain_Fill(benchmark::State& s) { Timed(s, [] { g_bench.FillPlain(); }); }
void Ours_Payroll(benchmark::State& s) { Timed(s, [] { g_bench.PayrollOurs(); }); }
void Plain_Payroll(benchmark::State& s) { Timed(s, [] { g_bench.PayrollPlain(); }); }
void Ours_Layout(benchmark::State& s) {
    Timed(s, [] {
        // The document is released at the end of the lambda, so the time includes freeing it.
        // Asking for the page count keeps the whole pagination inside the clock.
        auto doc = g_bench.LayoutOurs();
        benchmark::DoNotOptimize(doc->PageCount());
    });
}
void Plain_Layout(benchmark::State& s) { Timed(s, [] { benchmark::DoNotOptimize(g_bench.LayoutPlain()); }); }

QImage& Sheet() {
    // One image serves both drawing cases and every page, so each page has to be cleared to white
    // before it is drawn.
    static QImage img(1123, 794, QImage::Format_RGB32);  // A4 landscape at 96 dpi
    return img;
}
void Ours_Draw(benchmark::State& s) {
    // Pixels per page unit: a page 16838 twips wide gives 1123 / 16838, about 0.067. g_made must
    // not be empty, which main ensures by making 100 pages.
    const double scale = 1123.0 / g_made.front().width;
    Timed(s, [&] {
        for (int k : g_which) {
            Sheet().fill(Qt::white);
            QPainter p(&Sheet());
            // The page is made here, inside the clock, whereas the plain case draws pages made
            // beforehand; our time therefore covers more than drawing. The painter ends with each
            // turn of the loop, before the image is cleared again.
            qtview::DrawPage(p, g_doc->MakePage(k), QPointF(0, 0), scale);
        }
    });
}
void Plain_Draw(benchmark::State& s) {
    const double scale = 1123.0 / g_made.front().width;
    Timed(s, [&] {
        // A plain Qt program given the same runs: fonts sized in twips, boxes, lines, texts in their boxes.
        for (const ui::Page& pg : g_made) {
            Sheet().fill(Qt::white);
            QPainter p(&Sheet());
            // From here positions, pen width and font size are all in page units and the painter
            // scales them together.
            p.scale(scale, scale);
            for (const auto& bx : pg.boxes)
                if (bx.fill) p.fillRect(QRectF(bx.left, bx.top, bx.width, bx.height), QColor(0xEE, 0xEE, 0xEE));
            // At the scale of an A4 page 15 twips come to about one pixel.
            p.setPen(QPen(Qt::black, 15));
            for (const auto& l : pg.lines) p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
            // The font made and set only when it changes, without kerning, as ours.
            ui::Font last;
            bool haveFont = false;
            for (const auto& t : pg.texts) {
                // haveFont is needed because last starts as a default font: a first text in just
                // that font would otherwise be drawn without any font set.
                if (!haveFont || !(t.font == last)) {
                    QFont f(QStringLiteral("Liberation Sans"));
                    // Points to twips: a size of 10 becomes 200 units, about 13 pixels once
                    // scaled.
                    f.setPixelSize(static_cast<int>(t.font.Size * 20));
                    f.setBold(t.font.Bold);
                    f.setItalic(t.font.Italic);
                    f.setKerning(false);
                    f.setHintingPreference(QFont::PreferNoHinting);
                    p.setFont(f);
                    last = t.font;
                    haveFont = true;
                }
                int al = Qt::AlignVCenter | Qt::TextSingleLine |
                         (t.align == ui::TextAlign::Right ? Qt::AlignRight : t.align == ui::TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft);
                p.drawText(QRectF(t.left, t.top, t.width, t.height), al, QString::fromStdString(t.text));
            }
        }
    });
}
// A page turn of the preview: a page made and drawn at the page view's page width on a screen.
void Ours_Turn(benchmark::State& s) {
    static QImage screen(800, 566, QImage::Format_RGB32);
    const double scale = 800.0 / g_made.front().width;
    int k = 0;
    Timed(s, [&] {
        // The large step makes successive turns land far apart instead of on neighbouring pages:
        // with 12000 pages the order is 0, 7919, 3838, 11757. k starts again at 0 for each
        // repetition, so all repetitions turn the same pages.
        const int page = (k++ * 7919) % g_doc->PageCount();
        screen.fill(Qt::gray);
        QPainter p(&screen);
        qtview::DrawPage(p, g_doc->MakePage(page), QPointF(0, 0), scale);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform when the QApplication is made, so this has to come first. Without an
    // X display the drawing goes to the offscreen platform.
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    Bench& b = g_bench;
    b.site = bench::Shared_Site();
    b.production = b.site / "DATA" / make_site::kProductionFile;
    b.commercial = b.site / "DATA" / make_site::kCommercialFile;
    // The process number keeps two runs at the same time from sharing scratch files.
    auto tmp = fs::temp_directory_path() / ("korv_bench_reports_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    b.oursScratch = tmp / "ours.mdb";
    b.plainScratch = tmp / "plain.mdb";
    b.ours = b.MakeScratch(b.oursScratch);
    // Made for its file and tables; the returned database is not kept, as the plain side opens the
    // file itself.
    b.MakeScratch(b.plainScratch);
    {
        auto p = db::Database::Open(b.production, db::OpenOptions{.readOnly = true});
        // Going back seven days from the last day with worked hours, then to the Monday, gives a
        // week that lies wholly before that day's week. If the last day is a Wednesday, the week
        // starts on the Monday nine days earlier.
        auto rs = p.OpenRecordset("SELECT Max(THEU_Date) AS d FROM THEU WHERE THEU_NbrHRea > 0", db::RecordsetType::Snapshot);
        b.weekStart = reports::Monday_On_Or_Before(rs.Get(0).AsDate().AddDays(-7));
    }
    // Memory: the history laid out from all its rows, then from a half and a quarter of them.
    struct Figure { long rows; int pages; long baseMb, heldMb, peakMb; };
    std::vector<Figure> figures;
    b.FillOurs();
    // The deletions build on each other, so the order matters. Of rowids 1 to 8, the second pass
    // drops the even ones and leaves 1, 3, 5, 7; the third drops 1 and 5 and leaves 3 and 7, a
    // quarter.
    for (int part : {1, 2, 4}) {
        if (part > 1) {
            sqlite3* h = OpenPlain(b.oursScratch);
            Exec(h, part == 2 ? "DELETE FROM TMP_HTMPS WHERE rowid % 2 = 0" : "DELETE FROM TMP_HTMPS WHERE rowid % 4 = 1");
            sqlite3_close(h);
        }
        // Hands freed heap memory back to the system, so that what the fill or an earlier pass
        // released does not count in the base figure.
        malloc_trim(0);
        Figure f{};
        f.baseMb = ResidentMb();
        ResetPeak();
        {
            // The document must still be alive when the held size is read, and the block releases
            // it before the next pass. The peak was reset just before, so it covers this reading
            // and layout alone.
            auto doc = b.LayoutOurs();
            f.heldMb = ResidentMb() - f.baseMb;
            f.peakMb = PeakSinceResetMb();
            f.pages = doc->PageCount();
        }
        f.rows = b.ours.OpenRecordset("SELECT Count(*) FROM TMP_HTMPS", db::RecordsetType::Snapshot).Get(0).AsInt();
        figures.push_back(f);
    }
    // The history filled once, laid out once: what the layout, drawing and page turns work on.
    b.FillOurs();
    // The passes above left a quarter of the rows, hence the new fill, and the memory it freed is
    // given back before the next measure.
    malloc_trim(0);
    const long before = ResidentMb();
    g_doc = b.LayoutOurs();
    g_layoutResidentMb = ResidentMb() - before;
    const int pages = g_doc->PageCount();
    // Evenly spaced from the first page on: with 12345 pages the last index is 99 * 12345 / 100 =
    // 12221. The product is taken in long long so it cannot overflow, and a document of fewer than
    // 100 pages repeats some of them.
    for (int k = 0; k < 100; ++k) g_which.push_back(static_cast<int>(static_cast<long long>(k) * pages / 100));
    for (int k : g_which) g_made.push_back(g_doc->MakePage(k));
    const long rows = b.LayoutPlain();
    std::printf("bench site %s: history %ld rows, %d pages; payroll week of %s\n", b.site.c_str(), rows, pages,
                b.weekStart.Iso().substr(0, 10).c_str());

    // The number is the iterations within one repetition: the long cases run once, the short ones
    // several times. The names matter, as the ratios pair what follows Ours_ with what follows
    // Plain_.
    for (auto [name, fn, iterations] : std::vector<std::tuple<const char*, void (*)(benchmark::State&), int>>{
             {"Ours_Fill", Ours_Fill, 1}, {"Plain_Fill", Plain_Fill, 1},
             {"Ours_Payroll", Ours_Payroll, 20}, {"Plain_Payroll", Plain_Payroll, 20},
             {"Ours_Layout", Ours_Layout, 1}, {"Plain_Layout", Plain_Layout, 1},
             {"Ours_Draw", Ours_Draw, 2}, {"Plain_Draw", Plain_Draw, 2},
             {"Ours_Turn", Ours_Turn, 50}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_Ratios("Ours_", "Plain_", {{"Fill", 1.5}, {"Payroll", 1.5}, {"Layout", 2.0}, {"Draw", 1.5}});
    // Looked up rather than assumed, because a benchmark filter on the command line can leave this
    // case out.
    if (auto t = reporter.times.find("Ours_Turn"); t != reporter.times.end())
        std::printf("%-16s %10.2f ms (target <= 16 ms)\n", "Turn", t->second.real);
    std::printf("%-16s %10ld MB resident for the laid-out history, %ld MB peak of the process (target < 1024 MB)\n",
                "Memory", g_layoutResidentMb, PeakMb());
    // The bytes per row come from a difference of whole megabytes, so they are approximate: 300 MB
    // held for a million rows prints 315. Zero rows print 0 instead of dividing.
    for (const Figure& f : figures)
        std::printf("%-16s %10ld rows, %6d pages: %4ld MB held, peak of the process %4ld MB while read and laid out "
                    "(from %ld MB; target <= 400 MB), %.0f bytes held a row\n",
                    "History memory", f.rows, f.pages, f.heldMb, f.peakMb, f.baseMb,
                    f.rows ? static_cast<double>(f.heldMb) * 1024 * 1024 / static_cast<double>(f.rows) : 0.0);
    benchmark::Shutdown();
    // The document and the connection are globals that would outlive main, so they are let go
    // here, before their folder is removed.
    g_doc.reset();
    b.ours.Close();
    fs::remove_all(tmp);
    return 0;
}
