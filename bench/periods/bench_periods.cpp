// "&Recaler" on the bench site (about a million hours rows, some 300 late unstarted jobs and
// orders): the late unstarted numbers found in one grouped statement, their rows read a few hundred
// numbers to a statement, each row's working day found in the calendar, and each number re-dated in
// a transaction of its own. Against plain SQLite on a copy of the same file running the same
// statements (the same grouping, the same batches, the calendar walked from the start day on, one
// transaction per number), every value read out. Each run works on a fresh copy of the production
// database, made before the clock starts. And a drag: a ten-day period of a number of its own
// moved one column later and back, each move with the one-row redraw's four grouped queries read
// out, each side on a copy of its own. Interleaved at random, five runs each; prints the ratios of
// the medians against the targets. Asserts nothing.
#include "calendar/calendar.h"
#include "make_site/make_site.h"
#include "planning/periods.h"

#include "plain.h"
#include "support.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

// The board's four grouped queries, as the window opens them (planning/fheuplan).
namespace planning {
std::string Job_Summary_Sql(const db::Date& start);
std::string Job_Section_Sql(const db::Date& start);
std::string Section_Load_Sql(const db::Date& start);
std::string Operator_Load_Sql(const db::Date& start);
}  // namespace planning

namespace {

fs::path g_source;  // the bench site's production database
fs::path g_work;    // the copy each run works on
db::Date g_from;    // the board's start: the bench site's day
std::size_t g_moved = 0;

void Fresh_Copy() {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(g_work.string() + suffix, ec);
    for (const char* suffix : {"", "-wal"})
        if (fs::exists(g_source.string() + suffix))
            fs::copy_file(g_source.string() + suffix, g_work.string() + suffix, fs::copy_options::overwrite_existing);
    for (const char* suffix : {"", "-wal"}) {
        const int fd = ::open((g_work.string() + suffix).c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

void Timed(benchmark::State& state, const std::function<void()>& prepare, const std::function<std::size_t()>& run) {
    std::size_t moved = 0;
    for (auto _ : state) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        moved = run();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (moved != g_moved) state.SkipWithError("not the same numbers re-scheduled");
    state.counters["numbers"] = static_cast<double>(moved);
}

void BM_Ours_Recaler(benchmark::State& state) {
    db::Database database;
    db::Recordset calendar;
    Timed(state, [&] {
        calendar.Close();
        database.Close();
        Fresh_Copy();
        database = db::Database::Open(g_work);
        calendar = calendar::Open_Calendar(database);
    }, [&] {
        const auto result = planning::Reschedule(database, calendar, g_from);
        return result.moved.size();
    });
    calendar.Close();
    database.Close();
}

std::string Text(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

// The balanced "THEU_NumAff = ? OR ..." the layer is given.
std::string Any_Equal(std::size_t n) {
    if (n == 1) return "THEU_NumAff = ?";
    return "(" + Any_Equal(n / 2) + " OR " + Any_Equal(n - n / 2) + ")";
}

// The same work in plain SQLite: the same statements, prepared, one transaction per number.
std::size_t Plain_Recaler(sqlite3* h) {
    using bench::Check;
    using bench::Exec;
    using bench::Stmt;
    const std::string from = g_from.Iso();
    std::vector<std::string> numbers;
    std::string earliest;
    {
        Stmt late(h,
                  "SELECT THEU_NumAff, min(THEU_Date) FROM THEU WHERE substr(THEU_NumAff, 1, 1) <> '*' GROUP BY THEU_NumAff "
                  "HAVING min(THEU_Date) < ?1 AND sum(CASE WHEN THEU_NbrHRea <> 0 THEN 1 ELSE 0 END) = 0 "
                  "AND sum(CASE WHEN THEU_Cloture = 0 AND THEU_NbrHPlan <> 0 THEN 1 ELSE 0 END) > 0 "
                  "ORDER BY THEU_NumAff");
        late.Text(1, from);
        while (late.Step()) {
            numbers.push_back(Text(late.s, 0));
            const std::string first = Text(late.s, 1);
            if (numbers.size() == 1 || first < earliest) earliest = first;
        }
    }
    struct Row {
        std::string date, op, section;
    };
    std::map<std::string, std::vector<Row>> rows;
    constexpr std::size_t kBatch = 500;
    for (std::size_t b = 0; b < numbers.size(); b += kBatch) {
        const std::size_t e = std::min(numbers.size(), b + kBatch);
        const std::string sql = "SELECT THEU_NumAff, THEU_Date, THEU_CodOpe, THEU_CodSec FROM THEU WHERE THEU_Date >= ? AND " +
                                Any_Equal(e - b) + " ORDER BY THEU_NumAff, THEU_Date, THEU_CodOpe, THEU_CodSec";
        Stmt s(h, sql);
        s.Text(1, earliest);
        for (std::size_t i = b; i < e; ++i) s.Text(static_cast<int>(i - b + 2), numbers[i]);
        while (s.Step()) rows[Text(s.s, 0)].push_back({Text(s.s, 1), Text(s.s, 2), Text(s.s, 3)});
    }
    Stmt day(h, "SELECT TCAL_DATE, TCAL_TxActiv FROM TCAL WHERE TCAL_DATE >= ?1 ORDER BY TCAL_DATE");
    const auto working = [&](const std::string& d) -> std::string {
        day.Reset();
        day.Text(1, d);
        while (day.Step())
            if (sqlite3_column_type(day.s, 1) != SQLITE_NULL && sqlite3_column_double(day.s, 1) != 0) return Text(day.s, 0);
        return {};
    };
    const auto next_day = [](const std::string& iso) {
        return db::Date::ParseIso(iso)->AddDays(1).Iso();
    };
    Stmt update(h, "UPDATE THEU SET THEU_Date = ?1 WHERE THEU_Date = ?2 AND THEU_CodOpe = ?3 AND THEU_NumAff = ?4 "
                   "AND THEU_CodSec = ?5");
    std::size_t moved = 0;
    for (const std::string& number : numbers) {
        const std::vector<Row>& records = rows[number];
        std::vector<std::string> days;
        std::string w = working(from);
        for (std::size_t k = 0; k < records.size(); ++k) {
            if (w.empty()) return moved;
            days.push_back(w);
            if (k + 1 < records.size()) w = working(next_day(w));
        }
        // The same order of writing: each row once its target is free.
        std::vector<std::size_t> pending;
        std::multimap<std::tuple<std::string, std::string, std::string>, std::size_t> held;
        for (std::size_t k = 0; k < records.size(); ++k)
            if (records[k].date != days[k]) {
                pending.push_back(k);
                held.emplace(std::make_tuple(records[k].date, records[k].op, records[k].section), k);
            }
        Exec(h, "BEGIN");
        while (!pending.empty()) {
            auto it = pending.begin();
            for (; it != pending.end(); ++it)
                if (!held.contains(std::make_tuple(days[*it], records[*it].op, records[*it].section))) break;
            if (it == pending.end()) std::abort();
            const std::size_t k = *it;
            update.Reset();
            update.Text(1, days[k]).Text(2, records[k].date).Text(3, records[k].op).Text(4, number).Text(5, records[k].section);
            update.Step();
            held.erase(held.find(std::make_tuple(records[k].date, records[k].op, records[k].section)));
            pending.erase(it);
        }
        Exec(h, "COMMIT");
        ++moved;
    }
    return moved;
}

void BM_Plain_Recaler(benchmark::State& state) {
    sqlite3* h = nullptr;
    Timed(state, [&] {
        if (h) sqlite3_close(h);
        Fresh_Copy();
        h = bench::Plain_Open(g_work, bench::kPlainShared);
    }, [&] { return Plain_Recaler(h); });
    sqlite3_close(h);
}

// ---- A drag: a ten-day period dragged one column later, then back onto its first column, each
// move with the one-row redraw's queries (the board's four grouped queries, read out) ----

fs::path g_drag_ours, g_drag_plain;  // the copies each side's drags work on
db::Date g_drag_first;    // the period's first day (a Monday), two weeks of working days
constexpr const char* kDragNumber = "Z9999";
constexpr int kDragDays = 10;

// The planning row as the board paints it: the period's days black, the weekends silver.
planning::Board_Row Drag_Row(const db::Date& start, const db::Date& first) {
    planning::Board_Row row(120);
    for (int c = 1; c <= 120; ++c) {
        const db::Date d = start.AddDays(c - 1);
        if (d.Weekday() == 1 || d.Weekday() == 7) row[static_cast<std::size_t>(c - 1)].kind = planning::Cell_Kind::Not_In_Calendar;
    }
    int planned = 0;
    for (db::Date d = first; planned < kDragDays; d = d.AddDays(1))
        if (d.Weekday() != 1 && d.Weekday() != 7) {
            row[static_cast<std::size_t>(d.days - start.days)].kind = planning::Cell_Kind::Planned;
            ++planned;
        }
    return row;
}

long Read_All(db::Recordset& rs) {
    long values = 0;
    for (; !rs.EOF(); rs.MoveNext())
        for (int i = 0; i < rs.FieldCount(); ++i) {
            benchmark::DoNotOptimize(rs.Get(i));
            ++values;
        }
    return values;
}

void BM_Ours_Drag(benchmark::State& state) {
    db::Database database = db::Database::Open(g_drag_ours);
    db::Recordset calendar = calendar::Open_Calendar(database);
    const db::Date start = g_from;
    bool later = true;
    db::Date first = g_drag_first;
    long values = 0;
    for (auto _ : state) {
        const int c1 = first.days - start.days + 1;
        db::Date last = first;
        for (int n = 1; n < kDragDays;) {
            last = last.AddDays(1);
            if (last.Weekday() != 1 && last.Weekday() != 7) ++n;
        }
        const auto result = planning::Move_Period(database, calendar, Drag_Row(start, first), start, c1,
                                                  later ? c1 + 1 : g_drag_first.days - start.days + 1,
                                                  last.days - first.days + 1,
                                                  {kDragNumber, std::string("MEC")});
        if (result.outcome != planning::Move_Outcome::Moved) {
            state.SkipWithError("the period did not move");
            break;
        }
        first = result.days.front().second;
        later = !later;
        values = 0;
        for (const std::string& sql : {planning::Job_Summary_Sql(start), planning::Job_Section_Sql(start),
                                       planning::Section_Load_Sql(start), planning::Operator_Load_Sql(start)}) {
            db::Recordset q = database.OpenRecordset(sql, db::RecordsetType::Snapshot, {}, {.readOnly = true});
            values += Read_All(q);
        }
    }
    state.counters["values"] = static_cast<double>(values);
}

void BM_Plain_Drag(benchmark::State& state) {
    using bench::Exec;
    using bench::Stmt;
    sqlite3* h = bench::Plain_Open(g_drag_plain, bench::kPlainShared);
    const std::string start = g_from.Iso();
    {
        Stmt day_kind(h, "SELECT TCAL_TxActiv FROM TCAL WHERE TCAL_DATE = ?1");
        Stmt done(h, "SELECT THEU_Date FROM THEU WHERE THEU_NumAff = ?1 AND THEU_CodSec = ?2 AND THEU_Date >= ?3 "
                     "AND THEU_Date <= ?4 AND THEU_NbrHRea <> 0");
        Stmt update(h, "UPDATE THEU SET THEU_Date = ?1 WHERE THEU_Date = ?2 AND THEU_NumAff = ?3 AND THEU_CodSec = ?4");
        const char* queries[] = {
            "SELECT THEU_NumAff AS NumAff, THEU_CodSec AS CODSEC, THEU_Date AS DATEP, sum(THEU_NbrHPlan) AS HEURES, "
            "sum(THEU_NbrHRea) AS HReel FROM THEU WHERE THEU_Cloture = 0 AND substr(THEU_NumAff, 1, 1) <> '*' AND "
            "(THEU_NbrHPlan <> 0 OR THEU_NbrHRea <> 0) GROUP BY THEU_NumAff, THEU_Date, THEU_CodSec HAVING THEU_Date >= ?1 "
            "ORDER BY THEU_NumAff, THEU_Date, THEU_CodSec",
            "SELECT THEU_NumAff AS NumAff, THEU_CodSec AS CODSEC, THEU_Date AS DATEP, sum(THEU_NbrHPlan) AS HEURES, "
            "sum(THEU_NbrHRea) AS HReel, max(THEU_CodOpe) AS CODOPE, max(CASE WHEN THEU_CodOpe = '****' AND "
            "THEU_NbrHPlan <> 0 THEN 1 ELSE 0 END) AS UNASSIGNED FROM THEU WHERE THEU_Cloture = 0 AND "
            "substr(THEU_NumAff, 1, 1) <> '*' AND (THEU_NbrHPlan <> 0 OR THEU_NbrHRea <> 0) "
            "GROUP BY THEU_NumAff, THEU_CodSec, THEU_Date HAVING THEU_Date >= ?1 ORDER BY THEU_NumAff, THEU_CodSec, THEU_Date",
            "SELECT THEU_NumAff AS NumAff, THEU_CodSec AS CODSEC, THEU_Date AS DATEP, sum(THEU_NbrHPlan) AS HEURES FROM THEU "
            "WHERE THEU_Cloture = 0 AND substr(THEU_NumAff, 1, 1) <> '*' AND THEU_NbrHPlan <> 0 "
            "GROUP BY THEU_CodSec, THEU_Date, THEU_NumAff HAVING THEU_Date >= ?1 ORDER BY THEU_CodSec, THEU_Date, THEU_NumAff",
            "SELECT THEU_NumAff AS NumAff, THEU_CodOpe AS CODOPE, THEU_Date AS DATEP, sum(THEU_NbrHPlan) AS HEURES FROM THEU "
            "WHERE THEU_Cloture = 0 AND substr(THEU_NumAff, 1, 1) <> '*' AND THEU_NbrHPlan <> 0 "
            "GROUP BY THEU_CodOpe, THEU_Date, THEU_NumAff HAVING THEU_Date >= ?1 ORDER BY THEU_CodOpe, THEU_Date, THEU_NumAff",
        };
        bool later = true;
        db::Date first = g_drag_first;
        long values = 0;
        for (auto _ : state) {
            // The period's columns, the working days among them, and where they land (the move's
            // two passes later, the forward laying earlier), found before anything is written.
            std::vector<std::string> old_days;
            db::Date last = first;
            for (db::Date d = first; static_cast<int>(old_days.size()) < kDragDays; d = d.AddDays(1))
                if (d.Weekday() != 1 && d.Weekday() != 7) {
                    old_days.push_back(d.Iso());
                    last = d;
                }
            const auto working = [&](const db::Date& d) {
                day_kind.Reset();
                day_kind.Text(1, d.Iso());
                return day_kind.Step() && sqlite3_column_type(day_kind.s, 0) != SQLITE_NULL && sqlite3_column_double(day_kind.s, 0) != 0;
            };
            std::vector<std::string> new_days(old_days.size());
            if (later) {
                db::Date t = first.AddDays(1);
                for (db::Date a = first; a <= last; a = a.AddDays(1)) {
                    if (a.Weekday() != 1 && a.Weekday() != 7)
                        while (!working(t)) t = t.AddDays(1);
                    if (a < last) t = t.AddDays(1);
                }
                for (std::size_t i = old_days.size(); i-- > 0;) {
                    while (!working(t)) t = t.AddDays(-1);
                    new_days[i] = t.Iso();
                    t = t.AddDays(-1);
                }
            } else {
                db::Date t = g_drag_first;  // dropped back on the column it started from
                for (std::size_t i = 0; i < old_days.size(); ++i) {
                    while (!working(t)) t = t.AddDays(1);
                    new_days[i] = t.Iso();
                    t = t.AddDays(1);
                }
            }
            done.Reset();
            done.Text(1, kDragNumber).Text(2, "MEC").Text(3, old_days.front()).Text(4, old_days.back());
            while (done.Step()) {
            }
            Exec(h, "BEGIN");
            for (std::size_t i = 0; i < old_days.size(); ++i) {
                const std::size_t k = later ? old_days.size() - 1 - i : i;
                update.Reset();
                update.Text(1, new_days[k]).Text(2, old_days[k]).Text(3, kDragNumber).Text(4, "MEC");
                update.Step();
            }
            Exec(h, "COMMIT");
            first = *db::Date::ParseIso(new_days.front());
            later = !later;
            values = 0;
            for (const char* sql : queries) {
                Stmt q(h, sql);
                q.Text(1, start);
                const int n = sqlite3_column_count(q.s);
                while (q.Step())
                    for (int i = 0; i < n; ++i) {
                        benchmark::DoNotOptimize(sqlite3_column_text(q.s, i));
                        ++values;
                    }
            }
        }
        state.counters["values"] = static_cast<double>(values);
    }
    sqlite3_close(h);
}

BENCHMARK(BM_Ours_Drag)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Plain_Drag)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(BM_Ours_Recaler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Plain_Recaler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    const fs::path site = bench::Shared_Site();
    g_source = site / "DATA" / make_site::kProductionFile;
    g_work = bench::Working_Folder(site, "periods") / "DURVINAS-recaler.mdb";
    g_from = *db::Date::ParseIso(bench::kBenchSiteDay);
    {
        // Our side once: the numbers both sides are to move.
        Fresh_Copy();
        db::Database database = db::Database::Open(g_work);
        db::Recordset calendar = calendar::Open_Calendar(database);
        const auto result = planning::Reschedule(database, calendar, g_from);
        g_moved = result.moved.size();
        std::cerr << g_moved << " late unstarted numbers re-scheduled" << (result.calendar_short ? " (calendar short)" : "")
                  << std::endl;
    }
    {
        // The drags' copy: a ten-day period of a number of its own, two weeks after the start.
        Fresh_Copy();
        const fs::path g_drag = bench::Working_Folder(site, "periods") / "DURVINAS-drag.mdb";
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(g_drag.string() + suffix, ec);
        for (const char* suffix : {"", "-wal"})
            if (fs::exists(g_work.string() + suffix)) fs::copy_file(g_work.string() + suffix, g_drag.string() + suffix);
        db::Database database = db::Database::Open(g_drag);
        // A Monday from which three weeks are plain weeks of the calendar: Monday to Friday working,
        // no row at weekends (no holiday, no worked Saturday), so that the period keeps its shape.
        db::Recordset cal = calendar::Open_Calendar(database);
        const auto plain_weeks = [&](const db::Date& monday) {
            for (db::Date d = monday.AddDays(-7); d < monday.AddDays(21); d = d.AddDays(1)) {
                const bool weekend = d.Weekday() == 1 || d.Weekday() == 7;
                const calendar::Day_Kind k = calendar::Calendar_Day(cal, d);
                if (weekend ? k != calendar::Day_Kind::Not_In_Calendar : k != calendar::Day_Kind::Working) return false;
            }
            return true;
        };
        g_drag_first = g_from.AddDays(14);
        while (g_drag_first.Weekday() != 2 || !plain_weeks(g_drag_first)) g_drag_first = g_drag_first.AddDays(1);
        cal.Close();
        int planned = 0;
        for (db::Date d = g_drag_first; planned < kDragDays; d = d.AddDays(1))
            if (d.Weekday() != 1 && d.Weekday() != 7) {
                database.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan) "
                                 "VALUES (?, '****', ?, 'MEC', 8)",
                                 {d, kDragNumber});
                ++planned;
            }
        database.Close();
        // One copy for each side, so that each moves its own period.
        g_drag_ours = bench::Working_Folder(site, "periods") / "DURVINAS-drag-ours.mdb";
        g_drag_plain = bench::Working_Folder(site, "periods") / "DURVINAS-drag-plain.mdb";
        for (const fs::path& copy : {g_drag_ours, g_drag_plain})
            for (const char* suffix : {"", "-wal"}) {
                fs::remove(copy.string() + suffix, ec);
                fs::remove(copy.string() + "-shm", ec);
                if (fs::exists(g_drag.string() + suffix))
                    fs::copy_file(g_drag.string() + suffix, copy.string() + suffix, fs::copy_options::overwrite_existing);
            }
    }
    bench::Arguments args(argc, argv);
    benchmark::Initialize(&args.argc(), args.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.Print_Ratios("BM_Ours_", "BM_Plain_", {{"Recaler", 1.5}, {"Drag", 1.5}});
    return 0;
}
