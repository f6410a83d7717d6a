// Hooks of the database layer for tests only: conditions a test cannot bring about otherwise.
#pragma once

#include <chrono>
#include <cstdint>

#include "db/db.h"

namespace db::testing {

// The main file of the database's connection (shared by every handle of this process on that
// file) may grow to `pages` pages and no further: the engine then fails as on a full disk. A limit
// below the file's present size holds it at that size.
void LimitPages(Database& database, std::int64_t pages);

// How long a statement waits for a lock another program holds before it fails with err::Locked,
// for every connection of the process (half a minute unless set).
void SetLockWait(std::chrono::milliseconds wait);

}  // namespace db::testing
