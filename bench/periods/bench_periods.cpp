// "&Recaler" on the bench site (about a million hours rows, some 300 late unstarted jobs and
// orders): the late unstarted numbers found in one grouped statement, their rows read a few hundred
// numbers to a statement, each row's working day found in the calendar, and each number re-dated in
// a transaction of its own. Against plain SQLite on a copy of the same file running the same
// statements (the same grouping, the same batches, the calendar walked from the start day on, one
// transaction per number), every value read out. Each run works on a fresh copy of the production
// database, made before the clock starts. Interleaved at random, five runs each; prints the ratio
// of the medians against the target. Asserts nothing.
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
    bench::Arguments args(argc, argv);
    benchmark::Initialize(&args.argc(), args.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.Print_Ratios("BM_Ours_", "BM_Plain_", {{"Recaler", 1.5}});
    return 0;
}
