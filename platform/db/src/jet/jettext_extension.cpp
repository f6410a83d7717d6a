// The JETTEXT collation as a loadable SQLite extension: the database files declare it on every
// text column and index, and SQLite tools other than the programs need it to read or check them.
// The entry point is the one SQLite looks for in libjettext.so.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "jet_internal.h"
#include "jet_sql.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_jettext_init(sqlite3* db, char** /*error*/,
                                                                           const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation_v2(db, db::jet::kTextCollation, SQLITE_UTF8, nullptr, db::jet::detail::Collate,
                                       nullptr);
}
