// The database layer against the plain SQLite C API doing the same work on the same file: a
// table of 1,000,000 hours rows (day, operator, number, section). Prints each pair and its ratio.
// The plain side registers the dialect's collation and functions (the file's indexes need them).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "db/db.h"
#include "jet_sql.h"
#include "plain.h"
#include "support.h"

namespace {

// In the temporary folder ($TMPDIR), kept from one run to the next.
const std::filesystem::path& File() {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() / "korv_bench_db" / "HOURS.MDB";
    return file;
}
// BuildFile compares the product of the three with the rows in the kept file, so a change that
// alters it forces a rebuild. A change that keeps it, such as 500 days with 40 operators, still
// matches the old file, which then has to be deleted by hand.
constexpr int kDays = 1000, kOps = 20, kJobs = 50;  // 1,000,000 rows; 1,000 a day

// Index 0 is 2020-01-01 and the last loaded index, 999, is 2022-09-26.
db::Date DayOf(int i) { return db::Date::FromYmd(2020, 1, 1).AddDays(i); }
std::string Ope(int i) { return "OP" + std::to_string(i); }
// The offset keeps the numbers at one length, from A10000 for 0 to A10049 for 49, within the eight
// characters of THEU_NumAff.
std::string Job(int i) { return "A" + std::to_string(10000 + i); }
// The section follows from the job (job 7 gives S2), so a day, an operator and a job already
// settle the whole four-field key.
std::string Sec(int job) { return "S" + std::to_string(job % 5); }

using bench::Check;

// Keeps an existing file when its THEU table has the full row count, and otherwise deletes it and
// starts again. The layer creates the table, a plain connection loads the rows in bulk, and the
// layer then adds the index.
void BuildFile() {
    if (std::filesystem::exists(File())) {
        auto d = db::Database::Open(File());
        if (d.HasTable("THEU")) {
            auto rs = d.OpenRecordset("SELECT count(*) FROM THEU", db::RecordsetType::Snapshot);
            if (rs.Get(0).AsInt() == static_cast<long long>(kDays) * kOps * kJobs) return;
        }
        // The handle is still in scope here, so it is closed explicitly before its file is
        // deleted. The recordset that counted the rows has already gone with its block.
        d.Close();
        db::DeleteDatabaseFile(File());
    }
    std::filesystem::create_directories(File().parent_path());
    std::cerr << "Building " << File() << " (1,000,000 rows)..." << std::endl;
    {
        auto d = db::Database::Create(File());
        auto text = [](const char* n, int size) {
            db::FieldDef f;
            f.name = n;
            f.type = db::FieldType::Text;
            f.size = size;
            f.allowZeroLength = true;
            return f;
        };
        auto num = [](const char* n, db::FieldType t) {
            db::FieldDef f;
            f.name = n;
            f.type = t;
            return f;
        };
        // The field order matters: Plain_DayDynaset reads the columns by position, the day at 0,
        // texts at 1 to 3 and numbers at 4 to 6. The key is left out here and created after the
        // load, so that the inserts don't have to maintain it.
        db::TableDef t{"THEU",
                       {num("THEU_Date", db::FieldType::Date), text("THEU_CodOpe", 6), text("THEU_NumAff", 8),
                        text("THEU_CodSec", 4), num("THEU_NbrHRea", db::FieldType::Double),
                        num("THEU_NbrHPlan", db::FieldType::Double), num("THEU_Cloture", db::FieldType::Boolean)},
                       {}};
        d.CreateTable(t);
    }
    sqlite3* h = nullptr;
    Check(sqlite3_open(File().c_str(), &h), h);
    db::jet::RegisterDialect(h);
    // One transaction around the whole load; without it SQLite would commit each of the million
    // inserts separately. A load cut short leaves no rows behind, so the count at the next start
    // fails and the file is rebuilt.
    Check(sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), h);
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(h,
                             "INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, "
                             "THEU_NbrHPlan, THEU_Cloture) VALUES (?, ?, ?, ?, ?, NULL, 0)",
                             -1, &s, nullptr),
          h);
    for (int day = 0; day < kDays; ++day) {
        std::string iso = DayOf(day).Iso();
        for (int o = 0; o < kOps; ++o) {
            std::string ope = Ope(o);
            for (int j = 0; j < kJobs; ++j) {
                std::string job = Job(j), sec = Sec(j);
                // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so each
                // string must live until the step. That is why they are named variables of the
                // enclosing loops and not temporaries.
                sqlite3_bind_text(s, 1, iso.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(s, 2, ope.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(s, 3, job.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(s, 4, sec.c_str(), -1, SQLITE_STATIC);
                // Gives hours from 0.5 to 7.5: day 3, operator 4 and job 5 add up to 12, which
                // leaves 4 and is stored as 4.5.
                sqlite3_bind_double(s, 5, (day + o + j) % 8 + 0.5);
                Check(sqlite3_step(s), h);
                sqlite3_reset(s);
            }
        }
    }
    // The statement has to go before the connection: sqlite3_close refuses to close while one is
    // still prepared.
    sqlite3_finalize(s);
    Check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
    sqlite3_close(h);
    auto d = db::Database::Open(File());
    // Layer_Seek selects this index by its name and passes its values in this field order. With
    // the day first, the index can also serve the searches by day alone.
    d.CreateIndex("THEU", db::IndexDef{"PrimaryKey", {"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec"}, true, true});
}

// The day is held twice, as the date the layer takes and as the text the plain side binds, so the
// plain loops spend no time formatting it.
struct Key {
    db::Date day;
    std::string iso, ope, job, sec;
};

// The fixed seed gives both sides the same keys in the same order on every run. The parts stay
// within the loaded ranges and the section comes from the job, so every key names a loaded row.
// Keys may repeat among the 4,096.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = [] {
        std::vector<Key> k;
        std::mt19937 rng(7);
        for (int i = 0; i < 4096; ++i) {
            int day = static_cast<int>(rng() % kDays), o = static_cast<int>(rng() % kOps), j = static_cast<int>(rng() % kJobs);
            k.push_back({DayOf(day), DayOf(day).Iso(), Ope(o), Job(j), Sec(j)});
        }
        return k;
    }();
    return keys;
}

// The plain side: one connection with the dialect registered.
struct Plain {
    sqlite3* h = nullptr;
    Plain() {
        // As the layer opens its files: one thread at a time, so without the connection's mutex.
        h = bench::Plain_Open(File(), {SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 5000, nullptr, "NORMAL"});
    }
    // Unlike sqlite3_close, the v2 form accepts statements that are still prepared and puts off
    // the release until they are finalized.
    ~Plain() { sqlite3_close_v2(h); }
    // The caller owns the statement and finalizes it. The persistent flag tells SQLite that it
    // will be kept and reused many times.
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), h);
        return s;
    }
};

// ---- Seek "=" on the four-field key -------------------------------------------------------

void Layer_Seek(benchmark::State& state) {
    auto d = db::Database::Open(File());
    auto rs = d.OpenRecordset("THEU", db::RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    std::size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        // The position wraps round after the last key, so the number of iterations is free. It
        // starts at 0 in both functions of a pair, which keeps their work the same.
        const Key& k = Keys()[i++ % Keys().size()];
        rs.Seek("=", {k.day, k.ope, k.job, k.sec});
        if (!rs.NoMatch()) sum += rs.Get("THEU_NbrHRea").AsDouble();
    }
    // Makes the sum count as used, so that the compiler can't drop the reads that feed it.
    benchmark::DoNotOptimize(sum);
}

// The value the caller of the layer reads out, and nothing more.
void Plain_Seek(benchmark::State& state) {
    Plain p;
    auto s = p.Prepare(
        "SELECT THEU_NbrHRea FROM THEU WHERE THEU_Date = ? AND THEU_CodOpe = ? AND THEU_NumAff = ? AND THEU_CodSec = ?");
    std::size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const Key& k = Keys()[i++ % Keys().size()];
        sqlite3_bind_text(s, 1, k.iso.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, k.ope.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, k.job.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 4, k.sec.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_double(s, 0);
        // The step stopped on a row, so the statement is still active; SQLite refuses new bindings
        // until it is reset.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(sum);
}

// ---- A dynaset of one day's rows, walked, every field of every row read -----------------------

// What a loop does with a value: a text its length, a date its day and time, a number itself.
double Use(const db::Value& v) {
    // Null comes first because THEU_NbrHPlan is loaded as null. Its 0 matches the plain side,
    // where sqlite3_column_double reads a null as 0.0.
    if (v.IsNull()) return 0;
    if (const std::string* t = v.TextIf()) return static_cast<double>(t->size());
    if (const db::Date* d = v.DateIf()) return d->days + d->seconds;
    return v.AsDouble();
}

void Layer_DayDynaset(benchmark::State& state) {
    auto d = db::Database::Open(File());
    std::size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const Key& k = Keys()[i++ % Keys().size()];
        // Opened inside the loop, so the time covers the query as well as the walk: a day has 20 x
        // 50 = 1,000 rows of seven fields, or 7,000 values.
        auto rs = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_Date = ?", db::RecordsetType::Dynaset, {k.day});
        const int fields = rs.FieldCount();
        for (; !rs.EOF(); rs.MoveNext())
            for (int f = 0; f < fields; ++f) sum += Use(rs.Get(f));
    }
    benchmark::DoNotOptimize(sum);
}

// The same rows walked with a plain loop, each column's value taken in the kind the layer gives
// it: the day as a date, texts, numbers, the closing flag as a number.
void Plain_DayDynaset(benchmark::State& state) {
    Plain p;
    auto s = p.Prepare("SELECT * FROM THEU WHERE THEU_Date = ?");
    std::size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const Key& k = Keys()[i++ % Keys().size()];
        sqlite3_bind_text(s, 1, k.iso.c_str(), -1, SQLITE_STATIC);
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The text is fetched before its byte count is asked for, so that the count is that of
            // the UTF-8 form just returned.
            const auto* day = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (auto date = db::Date::ParseIso(std::string_view(day, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)))))
                sum += date->days + date->seconds;
            for (int c = 1; c <= 3; ++c) {
                sqlite3_column_text(s, c);
                sum += sqlite3_column_bytes(s, c);
            }
            for (int c = 4; c <= 6; ++c) sum += sqlite3_column_double(s, c);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(sum);
}

// ---- 10,000 AddNew/Update in one transaction (rolled back after) -----------------------------

void Layer_AddNew(benchmark::State& state) {
    auto d = db::Database::Open(File());
    auto rs = d.OpenRecordset("THEU", db::RecordsetType::Table);
    // Index 1010 lies past the loaded days, which end at 999, so the new keys can't collide with
    // existing rows. Within a transaction the number n tells them apart.
    const db::Date day = DayOf(kDays + 10);
    for (auto _ : state) {
        d.BeginTrans();
        for (int n = 0; n < 10000; ++n) {
            rs.AddNew();
            rs.Set("THEU_Date", day);
            rs.Set("THEU_CodOpe", "NEW");
            rs.Set("THEU_NumAff", std::to_string(n));
            rs.Set("THEU_CodSec", "S1");
            rs.Set("THEU_NbrHRea", 1.5);
            rs.Update();
        }
        // Undoing the inserts lets the next iteration add the same keys again, and leaves the file
        // at the row count BuildFile expects. The rollback is part of the measured time, as on the
        // plain side.
        d.Rollback();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void Plain_AddNew(benchmark::State& state) {
    Plain p;
    auto s = p.Prepare(
        "INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea) VALUES (?, ?, ?, ?, ?)");
    const std::string day = DayOf(kDays + 10).Iso();
    for (auto _ : state) {
        Check(sqlite3_exec(p.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), p.h);
        for (int n = 0; n < 10000; ++n) {
            // Named so that its text outlives the step, since the binding doesn't copy it.
            std::string job = std::to_string(n);
            sqlite3_bind_text(s, 1, day.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, "NEW", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, job.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 4, "S1", -1, SQLITE_STATIC);
            sqlite3_bind_double(s, 5, 1.5);
            Check(sqlite3_step(s), p.h);
            sqlite3_reset(s);
        }
        Check(sqlite3_exec(p.h, "ROLLBACK", nullptr, nullptr, nullptr), p.h);
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations() * 10000);
}

// ---- Execute of a dialect statement (translated once, then from the caches) ------------------

const char* kUpdateJet =
    "UPDATE THEU SET THEU.THEU_NbrHPlan = ? WHERE ((THEU.THEU_Date = ?) AND (THEU.THEU_CodOpe = ?) AND "
    "(THEU.THEU_NumAff = ?) AND (THEU.THEU_CodSec = ?))";

void Layer_Execute(benchmark::State& state) {
    auto d = db::Database::Open(File());
    std::size_t i = 0;
    long n = 0;
    for (auto _ : state) {
        const Key& k = Keys()[i++ % Keys().size()];
        // No rollback follows, so the planned hours written here stay in the kept file. The row
        // count doesn't change, so the file is still accepted at the next start.
        n += d.Execute(kUpdateJet, {1.0, k.day, k.ope, k.job, k.sec});
    }
    benchmark::DoNotOptimize(n);
}

void Plain_Execute(benchmark::State& state) {
    Plain p;
    // Translated before the loop, so the plain side's time holds none of the translation, while
    // the layer is handed the dialect text at each call.
    std::string sql = db::jet::Translate(kUpdateJet).parts[0];
    auto s = p.Prepare(sql.c_str());
    std::size_t i = 0;
    long n = 0;
    for (auto _ : state) {
        const Key& k = Keys()[i++ % Keys().size()];
        sqlite3_bind_double(s, 1, 1.0);
        sqlite3_bind_text(s, 2, k.iso.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, k.ope.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 4, k.job.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 5, k.sec.c_str(), -1, SQLITE_STATIC);
        Check(sqlite3_step(s), p.h);
        // Counts the rows of the statement just run, so it is read straight after the step.
        n += sqlite3_changes(p.h);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(n);
}

// iterations > 0 runs each case exactly that many times (for instruction counts under a profiler).
void Register(long iterations) {
    struct Case {
        const char* name;
        void (*fn)(benchmark::State&);
        bool ms;
    };
    // The two names of a pair differ in their prefix alone; main gives Print_Ratios the prefixes
    // and the shared endings, so a renamed case must be changed there too.
    for (const Case& c : {Case{"Layer_Seek", Layer_Seek, false}, Case{"Plain_Seek", Plain_Seek, false},
                          Case{"Layer_DayDynaset", Layer_DayDynaset, false},
                          Case{"Plain_DayDynaset", Plain_DayDynaset, false}, Case{"Layer_AddNew", Layer_AddNew, true},
                          Case{"Plain_AddNew", Plain_AddNew, true}, Case{"Layer_Execute", Layer_Execute, false},
                          Case{"Plain_Execute", Plain_Execute, false}}) {
        auto* b = benchmark::RegisterBenchmark(c.name, c.fn);
        if (c.ms) b->Unit(benchmark::kMillisecond);
        // With 0 the library chooses the number of iterations itself.
        if (iterations > 0) b->Iterations(iterations);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --iterations=N (ours): a fixed number of iterations per case, without the default repetitions.
    long iterations = 0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Searching backwards from position 0 can match only at the start of the argument. The
        // prefix has 13 characters, so "--iterations=500" leaves "500". The option is held back
        // from the list handed on to the benchmark library.
        if (a.rfind("--iterations=", 0) == 0) iterations = std::stol(a.substr(13));
        else args.push_back(argv[i]);
    }
    bench::Arguments arguments(static_cast<int>(args.size()), args.data(), iterations == 0);
    // The file must exist before a case opens it, and the keys are made up front so that the first
    // case doesn't pay for them.
    BuildFile();
    (void)Keys();
    Register(iterations);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio is of real time; the one of processor time beside it is less disturbed by other
    // programs taking the machine.
    reporter.Print_Ratios("Layer_", "Plain_", {{"Seek", 1.2}, {"DayDynaset", 1.3}, {"AddNew", 1.5}, {"Execute", 1.1}});
    benchmark::Shutdown();
    return 0;
}
