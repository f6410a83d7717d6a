// The plain SQLite side of the benchmarks: a baseline opens its files and runs its statements
// through these, with the settings it states where it opens a file, so that each baseline keeps
// the same settings as the code it is measured against.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace bench {

// Prints what failed with SQLite's message (of the connection, else of the code) and ends the program.
[[noreturn]] void Plain_Fail(int rc, sqlite3* h, std::string_view what);

// Ends the program unless rc is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
inline void Check(int rc, sqlite3* h, std::string_view what = "sqlite") {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) [[unlikely]]
        Plain_Fail(rc, h, what);
}

inline void Exec(sqlite3* h, const char* sql) { Check(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), h, sql); }
inline void Exec(sqlite3* h, const std::string& sql) { Exec(h, sql.c_str()); }

// How a baseline opens a file. A setting left empty is not set: the file's own journal, SQLite's
// default synchronous level, no busy timeout.
struct Plain_Settings {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    int busy_ms = 0;
    const char* journal = nullptr;      // "WAL", "MEMORY", ...
    const char* synchronous = nullptr;  // "NORMAL", "OFF", ...
};

// As the database layer opens a shared file: one thread at a time, WAL, synchronous NORMAL.
inline constexpr Plain_Settings kPlainShared{SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 5000, "WAL", "NORMAL"};

// Opens a file with the settings given and the SQL dialect registered (the files' text columns
// and indexes use its collation). Ends the program when it cannot be opened.
sqlite3* Plain_Open(const std::filesystem::path& file, const Plain_Settings& settings = {});

// A prepared statement, finalized when it goes.
struct Stmt {
    sqlite3* h;
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const std::string& sql) : h(db) { Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, sql); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // True while there is a row.
    bool Step() {
        const int rc = sqlite3_step(s);
        Check(rc, h);
        return rc == SQLITE_ROW;
    }
    void Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    Stmt& Text(int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Real(int i, double v) {
        sqlite3_bind_double(s, i, v);
        return *this;
    }
};

}  // namespace bench
