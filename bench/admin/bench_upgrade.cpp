// The structure upgrade on the bench site, against the plain SQLite C API doing the same work with
// the same settings (journal in WAL, normal sync, the text collation registered):
//   - check: the upgrade of an up-to-date production database (nothing to add), against reading
//     the same table and column lists: the columns of TMP_HTMPS, TOPE, TSEC, TEVP and TPAR and the
//     list of tables, the names compared without regard to letter case; each run opens the
//     database and checks it, as at a start (the layer sets the journal and reads the structure
//     at the file's first statement, the plain side as it opens: both are inside the time);
//   - upgrade: the whole upgrade of an old bench-size production database (made once with
//     make-site's --old-structure), against the same lists read and the same statements run: each
//     field added with its column definition and its catalogue row in a transaction of its own,
//     the table THEU_DETAIL with its catalogue rows and its index in one. The statements are taken
//     once from what our code made, so that both sides make the same. Each run starts from a fresh
//     copy of the old database, copied before the clock starts, and opens it inside the time.
// Prints the medians of the repetitions of both sides and their ratios.
#include "admin/upgrade.h"
#include "make_site/make_site.h"
#include "schema/schema.h"
#include "services/host.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "plain.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

using bench::Check;
using bench::Exec;

// As the layer opens the site's files.
sqlite3* Open(const fs::path& file) { return bench::Plain_Open(file, bench::kPlainShared); }

std::vector<std::string> Texts(sqlite3* h, const std::string& sql, const std::string& bound = {}) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), h, sql);
    if (!bound.empty()) sqlite3_bind_text(s, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> out;
    while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

// ---- The plain side ------------------------------------------------------------------------------

// The checks, with their statements prepared once as a program written for this would keep them.
struct Plain_Checks {
    sqlite3* h;
    sqlite3_stmt* columns = nullptr;
    sqlite3_stmt* tables = nullptr;
    explicit Plain_Checks(sqlite3* db) : h(db) {
        Check(sqlite3_prepare_v2(h, "SELECT name FROM pragma_table_info(?1)", -1, &columns, nullptr), h, "columns");
        Check(sqlite3_prepare_v2(h, "SELECT name FROM sqlite_schema WHERE type='table'", -1, &tables, nullptr), h,
              "tables");
    }
    ~Plain_Checks() {
        sqlite3_finalize(columns);
        sqlite3_finalize(tables);
    }
    // Whether the table has the field (false for a missing table: ours fails there, not here).
    bool Has_Field(const std::string& table, const std::string& field) {
        sqlite3_bind_text(columns, 1, table.c_str(), -1, SQLITE_STATIC);
        bool found = false;
        while (!found && sqlite3_step(columns) == SQLITE_ROW)
            found = sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)), field.c_str()) == 0;
        sqlite3_reset(columns);
        return found;
    }
    bool Has_Table(const std::string& table) {
        bool found = false;
        while (!found && sqlite3_step(tables) == SQLITE_ROW)
            found = sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)), table.c_str()) == 0;
        sqlite3_reset(tables);
        return found;
    }
};

// What the upgrade runs, taken from what ours made: per item, the statements of its transaction.
struct Plain_Step {
    std::string table, field;               // field empty: the whole table
    std::vector<std::string> statements;    // DDL, then catalogue rows as literals
};
std::vector<Plain_Step> g_steps;

// The catalogue rows of a table (and field) as INSERT statements with every value a literal.
std::vector<std::string> Catalogue_Rows(sqlite3* h, const char* catalogue, const std::string& table,
                                        const std::string& field = {}) {
    const auto cols = Texts(h, std::string("SELECT name FROM pragma_table_info('") + catalogue + "')");
    std::string list;
    for (const auto& c : cols) list += (list.empty() ? "" : " || ',' || ") + std::string("quote(\"") + c + "\")";
    std::string where = " WHERE tbl = ?1";
    if (!field.empty()) where += " AND name = '" + field + "'";
    std::vector<std::string> out;
    for (const auto& values : Texts(h, "SELECT " + list + " FROM " + catalogue + where + " ORDER BY rowid", table))
        out.push_back(std::string("INSERT OR REPLACE INTO ") + catalogue + " VALUES (" + values + ")");
    return out;
}

// From an old database before and after our upgrade: the column definitions added, the new table's
// and index's statements, and their catalogue rows.
void Make_Plan(const fs::path& before, const fs::path& after) {
    sqlite3* b = Open(before);
    sqlite3* a = Open(after);
    auto table_sql = [](sqlite3* h, const std::string& table) {
        const auto v = Texts(h, "SELECT sql FROM sqlite_schema WHERE type='table' AND name = ?1", table);
        return v.empty() ? std::string() : v[0];
    };
    for (const schema::UpgradeItem& item : schema::UpgradeItems()) {
        Plain_Step step{std::string(item.table), std::string(item.field), {}};
        if (item.field.empty()) {
            step.statements.push_back(table_sql(a, step.table));
            for (const auto& sql : Texts(a, "SELECT sql FROM sqlite_schema WHERE type='index' AND tbl_name = ?1", step.table))
                step.statements.push_back(sql);
            for (const auto& row : Catalogue_Rows(a, "korv_fields", step.table)) step.statements.push_back(row);
            for (const auto& row : Catalogue_Rows(a, "korv_indexes", step.table)) step.statements.push_back(row);
        } else {
            // The column's definition: from its quoted name to the next added column or the end.
            const std::string old_sql = table_sql(b, step.table), new_sql = table_sql(a, step.table);
            const std::string added = new_sql.substr(old_sql.size() - 1, new_sql.size() - old_sql.size());
            std::size_t at = added.find("\"" + step.field + "\"");
            std::size_t end = added.size();
            for (const schema::UpgradeItem& other : schema::UpgradeItems())
                if (other.table == item.table && !other.field.empty() && other.field != item.field) {
                    const std::size_t o = added.find(", \"" + std::string(other.field) + "\"");
                    if (o != std::string::npos && o > at) end = std::min(end, o);
                }
            if (at == std::string::npos) {
                std::cerr << "no column " << step.field << " in " << new_sql << std::endl;
                std::exit(1);
            }
            step.statements.push_back("ALTER TABLE \"" + step.table + "\" ADD COLUMN " + added.substr(at, end - at));
            for (const auto& row : Catalogue_Rows(a, "korv_fields", step.table, step.field)) step.statements.push_back(row);
        }
        g_steps.push_back(std::move(step));
    }
    sqlite3_close(b);
    sqlite3_close(a);
}

bool Plain_Upgrade(sqlite3* h) {
    Plain_Checks checks(h);
    bool changed = false;
    for (const Plain_Step& step : g_steps) {
        if (step.field.empty() ? checks.Has_Table(step.table) : checks.Has_Field(step.table, step.field)) continue;
        Exec(h, "BEGIN IMMEDIATE");
        for (const std::string& sql : step.statements) Exec(h, sql);
        Exec(h, "COMMIT");
        changed = true;
    }
    return changed;
}

// ---- The runs ------------------------------------------------------------------------------------

fs::path g_current;    // the up-to-date production database of the shared bench site
fs::path g_old;        // the old bench-size production database, kept as it was made
fs::path g_work;       // the copy each upgrade run works on

// The copy is written out to the disk before the clock starts, so that its writing does not weigh
// on the timed run.
void Fresh_Copy() {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(g_work.string() + suffix, ec);
    fs::copy_file(g_old, g_work, fs::copy_options::overwrite_existing);
    const int fd = ::open(g_work.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void Timed(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& run) {
    for (auto _ : state) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// The check as at a start: the database opened and checked, so that neither side reads the lists
// from what an earlier run kept. The opening is timed: the layer sets the journal and reads the
// structure at the file's first statement, the plain side as it opens.
void BM_Ours_Check(benchmark::State& state) {
    db::Database database;
    Timed(state, [&] { database.Close(); }, [&] {
        database = db::Database::Open(g_current);
        if (core::Update_Data_Structure(database)) std::exit(1);
    });
}

void BM_Plain_Check(benchmark::State& state) {
    sqlite3* h = nullptr;
    Timed(state, [&] {
        if (h) sqlite3_close(h);
        h = nullptr;
    }, [&] {
        h = Open(g_current);
        if (Plain_Upgrade(h)) std::exit(1);
    });
    sqlite3_close(h);
}

void BM_Ours_Upgrade(benchmark::State& state) {
    db::Database database;
    Timed(state, [&] {
        database.Close();
        Fresh_Copy();
    }, [&] {
        database = db::Database::Open(g_work);
        if (!core::Update_Data_Structure(database)) std::exit(1);
    });
    database.Close();
}

void BM_Plain_Upgrade(benchmark::State& state) {
    sqlite3* h = nullptr;
    Timed(state, [&] {
        if (h) sqlite3_close(h);
        h = nullptr;
        Fresh_Copy();
    }, [&] {
        h = Open(g_work);
        if (!Plain_Upgrade(h)) std::exit(1);
    });
    sqlite3_close(h);
}

BENCHMARK(BM_Ours_Check)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_Plain_Check)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_Ours_Upgrade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Plain_Upgrade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The upgrade says what it added: nobody reads it here.
    core::Host().Message = [](const std::string&, const std::string&) {};
    const fs::path site = bench::Shared_Site();
    g_current = site / "DATA" / make_site::kProductionFile;
    const fs::path old_site = fs::path(site.string() + "-old-structure");
    if (!fs::exists(old_site / "DATA" / make_site::kProductionFile)) {
        make_site::Options o;
        o.dir = old_site;
        o.size = make_site::Size::Bench;
        o.oldStructure = true;
        o.force = true;
        o.today = db::Date::ParseIso(bench::kBenchSiteDay);
        make_site::MakeSite(o);
    }
    g_old = old_site / "DATA" / make_site::kProductionFile;
    g_work = old_site / "work" / "DURVINAS-upgraded.mdb";
    {
        // Our upgrade once, for the plain side's statements.
        Fresh_Copy();
        db::Database database = db::Database::Open(g_work);
        if (!core::Update_Data_Structure(database)) {
            std::cerr << "the old database had nothing to upgrade" << std::endl;
            return 1;
        }
        database.Close();
        Make_Plan(g_old, g_work);
    }
    bench::Arguments args(argc, argv);
    benchmark::Initialize(&args.argc(), args.argv());
    bench::Medians_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.Print_Ratios("BM_Ours_", "BM_Plain_", {{"Check", 1.5}, {"Upgrade", 1.5}});
    return 0;
}
