/*
 * Opens a baseline's database file with the settings its caller states, and ends the program with
 * SQLite's message when a call fails.
 */
#include "plain.h"

#include <cstdlib>
#include <iostream>

#include "jet_sql.h"

namespace bench {

void Plain_Fail(int rc, sqlite3* h, std::string_view what) {
    std::cerr << what << ": " << (h ? sqlite3_errmsg(h) : sqlite3_errstr(rc)) << std::endl;
    std::exit(1);
}

sqlite3* Plain_Open(const std::filesystem::path& file, const Plain_Settings& settings) {
    sqlite3* h = nullptr;
    Check(sqlite3_open_v2(file.c_str(), &h, settings.flags, nullptr), h, file.string());
    if (settings.busy_ms > 0) sqlite3_busy_timeout(h, settings.busy_ms);
    db::jet::RegisterDialect(h);
    if (settings.journal) Exec(h, std::string("PRAGMA journal_mode=") + settings.journal);
    if (settings.synchronous) Exec(h, std::string("PRAGMA synchronous=") + settings.synchronous);
    return h;
}

}  // namespace bench
