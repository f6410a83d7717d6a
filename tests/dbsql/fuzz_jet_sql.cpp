// Fuzz target: any text given to the dialect either translates or is refused with db::Error;
// a translation accepted is SQL that SQLite can read (names aside: the database is empty).
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/db.h"
#include "jet_sql.h"

namespace {

sqlite3* EmptyDb() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK) std::abort();
        db::jet::RegisterDialect(d);
        return d;
    }();
    return db;
}

void CheckReadable(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(EmptyDb(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        // Told by how the message begins: a name in the statement may hold any of these words.
        const std::string_view msg = sqlite3_errmsg(EmptyDb());
        const bool unreadable = (msg.starts_with("near \"") && msg.ends_with(": syntax error")) ||
                                msg.starts_with("unrecognized token:") || msg == "incomplete input";
        if (unreadable) {
            std::fprintf(stderr, "unreadable translation: %.*s\n  %s\n", static_cast<int>(msg.size()), msg.data(), sql.c_str());
            std::abort();
        }
    }
    sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const db::jet::Statement& s = db::jet::Translate(text);
        const std::vector<std::string> schemas(s.files.size(), "main");
        CheckReadable(s.Assemble(schemas));
    } catch (const db::Error&) {
    }
    try {
        const db::jet::Statement& c = db::jet::TranslateCriteria(text);
        CheckReadable("SELECT 1 WHERE " + c.parts.at(0));
    } catch (const db::Error&) {
    }
    return 0;
}
