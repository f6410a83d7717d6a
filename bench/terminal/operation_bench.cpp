// One operation started and ended at the terminal, on the bench site (a million THEU rows): the
// terminal's own procedures (Add_Operation, Open_Operation_Of, Close_Operation) against the same
// writes made with the plain SQLite C interface on the same file, one after the other in one run.
// Each side runs five times, the two interleaved at random; prints the ratio of the medians.
// Asserts nothing.
#include "make_site/make_site.h"
#include "record/operation_close.h"
#include "terminal/operations.h"

#include "jet_sql.h"
#include "support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// The day the shared bench site's data is built around.
const db::Date kToday = *db::Date::ParseIso(bench::kBenchSiteDay);

fs::path Production() { return bench::Shared_Site() / "DATA" / make_site::kProductionFile; }

// Each iteration books a new key: another operator of the bench (O101 to O200, none of whom has an
// operation open on the site), on a day of its own.
struct Step {
    std::string op;
    db::Date start, end;
};
Step Nth(long i) {
    Step s;
    char code[8];
    std::snprintf(code, sizeof code, "O%03ld", i % 100 + 101);
    s.op = code;
    const int day = kToday.days + 400 + static_cast<int>(i / 100);
    s.start = db::Date{day, 8 * 3600};
    s.end = db::Date{day, 10 * 3600 + 1800};
    return s;
}

void Terminal_Operation(benchmark::State& state) {
    db::Database main = db::Database::Open(Production());
    db::Recordset hours = main.OpenRecordset("THEU", db::RecordsetType::Table);
    hours.SetIndex("PrimaryKey");
    long i = 0;
    for (auto _ : state) {
        const Step s = Nth(i++);
        const auto started = terminal::Add_Operation(main, {s.op, "A1234", "A1234", "TOL"}, s.start);
        if (started.status != terminal::Start_Result::Status::Started) throw std::runtime_error(started.message);
        const auto open = terminal::Open_Operation_Of(main, s.op);
        if (!open) throw std::runtime_error("operation not found");
        const auto closed = record::Close_Operation(main, hours, open->key, s.end);
        if (closed.status != record::Close_Result::Status::Booked) throw std::runtime_error(closed.message);
    }
    main.Execute("DELETE FROM THEU WHERE THEU_Date >= ? AND THEU_NumAff = 'A1234' AND THEU_CodSec = 'TOL'",
                 {db::Value(db::Date{kToday.days + 400, 0})});
    state.SetItemsProcessed(state.iterations());
}

// The same work in plain SQLite: a fresh look for an open operation and the insert in one
// transaction; the row read again, the hours row looked up and added, the operation deleted in
// another.
struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt *findOperator = nullptr, *findSection = nullptr, *findOpen = nullptr, *insertOp = nullptr, *readOp = nullptr, *findHours = nullptr,
                 *insertHours = nullptr, *updateHours = nullptr, *deleteOp = nullptr;
    explicit Plain(const fs::path& file) {
        // As the layer opens its files: without the connection's mutex.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open");
        db::jet::RegisterDialect(db);  // the file's text columns use the dialect's collation
        sqlite3_busy_timeout(db, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        findOperator = Prep("SELECT TOPE_CodOpe FROM TOPE WHERE TOPE_CodOpe = ?1");
        findSection = Prep("SELECT TSEC_CodSec FROM TSEC WHERE TSEC_CodSec = ?1");
        findOpen = Prep("SELECT rowid, AFFOF, DATFIN FROM TPALUSK WHERE CODOPE = ?1 ORDER BY DATDEB, HEUDEB");
        insertOp = Prep("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES (?1, ?2, ?3, ?4, ?5)");
        readOp = Prep("SELECT rowid, CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB FROM TPALUSK WHERE rowid = ?1");
        findHours = Prep("SELECT rowid, THEU_NbrHRea, THEU_Notes FROM THEU WHERE THEU_Date = ?1 AND THEU_CodOpe = ?2 "
                         "AND THEU_NumAff = ?3 AND THEU_CodSec = ?4");
        insertHours = Prep("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan, "
                           "THEU_NbrHRea, THEU_Notes, THEU_Cloture) VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, 0)");
        updateHours = Prep("UPDATE THEU SET THEU_NbrHRea = ?1, THEU_Notes = ?2 WHERE rowid = ?3");
        deleteOp = Prep("DELETE FROM TPALUSK WHERE rowid = ?1");
    }
    ~Plain() {
        for (sqlite3_stmt* s : {findOperator, findSection, findOpen, insertOp, readOp, findHours, insertHours, updateHours, deleteOp})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_stmt* Prep(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return s;
    }
    static void Text(sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void Done(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(s);
    }

    void Start(const Step& s) {
        Exec("BEGIN IMMEDIATE");
        // The operator and the section checked again, then no operation open.
        Text(findOperator, 1, s.op);
        if (sqlite3_step(findOperator) != SQLITE_ROW) throw std::runtime_error("unknown operator");
        sqlite3_reset(findOperator);
        Text(findSection, 1, "TOL");
        if (sqlite3_step(findSection) != SQLITE_ROW) throw std::runtime_error("unknown section");
        sqlite3_reset(findSection);
        Text(findOpen, 1, s.op);
        while (sqlite3_step(findOpen) == SQLITE_ROW) {
        }
        sqlite3_reset(findOpen);
        Text(insertOp, 1, s.op);
        Text(insertOp, 2, "A1234");
        Text(insertOp, 3, "TOL");
        Text(insertOp, 4, s.start.DayOnly().Iso());
        Text(insertOp, 5, s.start.TimeOnly().Iso());
        Done(insertOp);
        Exec("COMMIT");
    }
    void End(const Step& s) {
        Text(findOpen, 1, s.op);
        sqlite3_int64 rid = 0;
        if (sqlite3_step(findOpen) == SQLITE_ROW) rid = sqlite3_column_int64(findOpen, 0);
        sqlite3_reset(findOpen);
        Exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(readOp, 1, rid);
        if (sqlite3_step(readOp) != SQLITE_ROW) throw std::runtime_error("operation gone");
        sqlite3_reset(readOp);
        const double hours = 2.5;
        Text(findHours, 1, s.start.DayOnly().Iso());
        Text(findHours, 2, s.op);
        Text(findHours, 3, "A1234");
        Text(findHours, 4, "TOL");
        if (sqlite3_step(findHours) == SQLITE_ROW) {
            const sqlite3_int64 h = sqlite3_column_int64(findHours, 0);
            const double done = sqlite3_column_double(findHours, 1);
            sqlite3_reset(findHours);
            sqlite3_bind_double(updateHours, 1, done + hours);
            Text(updateHours, 2, "08:00-10:30  08:00-10:30");
            sqlite3_bind_int64(updateHours, 3, h);
            Done(updateHours);
        } else {
            sqlite3_reset(findHours);
            Text(insertHours, 1, s.start.DayOnly().Iso());
            Text(insertHours, 2, s.op);
            Text(insertHours, 3, "A1234");
            Text(insertHours, 4, "TOL");
            sqlite3_bind_double(insertHours, 5, hours);
            Text(insertHours, 6, "08:00-10:30");
            Done(insertHours);
        }
        sqlite3_bind_int64(deleteOp, 1, rid);
        Done(deleteOp);
        Exec("COMMIT");
    }
};

void Plain_Operation(benchmark::State& state) {
    Plain p(Production());
    long i = 0;
    for (auto _ : state) {
        const Step s = Nth(i++);
        p.Start(s);
        p.End(s);
    }
    const std::string sql = "DELETE FROM THEU WHERE THEU_Date >= '" + db::Date{kToday.days + 400, 0}.Iso() +
                            "' AND THEU_NumAff = 'A1234' AND THEU_CodSec = 'TOL'";
    p.Exec(sql.c_str());
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    bench::Shared_Site();
    bench::Arguments arguments(argc, argv);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    benchmark::RegisterBenchmark("Terminal_Operation", Terminal_Operation)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Plain_Operation", Plain_Operation)->Unit(benchmark::kMicrosecond);
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Start and end of one operation: the terminal's procedures against plain SQLite.
    reporter.Print_Ratios("Terminal_", "Plain_", {{"Operation", 3.0}});
    benchmark::Shutdown();
    return 0;
}
