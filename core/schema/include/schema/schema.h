// The structure of this system's own tables in the production database, in one place, and the
// creation of a fresh production database with the rows it cannot start without.
#pragma once

#include <db/db.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace schema {

// The program's version as the database records it: "major.minor" (compared with TPAR_Ver).
std::string ProgramVersion();

// Every table of the production database that this system defines or relies on, in the order
// they are created: reference tables, hours, operations in progress, the orders table, the
// profile and macro tables, and the scratch templates (names beginning with "TMP_").
const std::vector<db::TableDef>& ProductionTables();

// One of them by name (letter case ignored); nullptr when the name is not one of ours.
const db::TableDef* FindProductionTable(std::string_view name);

// The templates copied empty into each workstation's scratch database.
std::vector<db::TableDef> TemplateTables();

// The hours table of an archive file: the fields of THEU, without index or key.
db::TableDef ArchiveHoursTable();

// What the structure upgrade adds to an older production database, in the order it checks: a
// field of a table, or a whole table (no field).
struct UpgradeItem {
    std::string_view table;
    std::string_view field;  // empty: the whole table
};
const std::vector<UpgradeItem>& UpgradeItems();

// The production tables as the version before the upgrade made them: ProductionTables() without
// the upgrade's items.
std::vector<db::TableDef> OldProductionTables();

// Creates every table of ProductionTables() (or of OldProductionTables()) with its fields and
// indexes. The database must not hold any of them yet.
void CreateProductionTables(db::Database& database, bool oldStructure = false);

// Writes the rows a fresh database needs: the single parameters row (version, 7.5 daily hours,
// activity rates Monday to Friday 1, Saturday and Sunday 0), the pseudo-operator "****" and the
// pseudo-section "*". Fields the tables do not have are left out. One transaction.
void InsertSeedRows(db::Database& database);

// Creates a new production database file with every table and the seed rows. Fails
// (db::Error FileExists) when the file is already there.
db::Database CreateProductionDatabase(const std::filesystem::path& file, const db::CreateOptions& options = {});
// The same with an old structure: the tables before the upgrade, the seed rows without the fields
// they lack.
db::Database CreateProductionDatabase(const std::filesystem::path& file, bool oldStructure);

// The same, for a file about to be filled with many hours: THEU is made without its key, which
// AddHoursKey() then builds once the rows are in (one sort instead of a look-up per row).
db::Database CreateProductionDatabaseForFilling(const std::filesystem::path& file, const db::CreateOptions& options,
                                                bool oldStructure = false);
void AddHoursKey(db::Database& database);

// Names of the rows the seed writes, for callers that must keep them.
inline constexpr std::string_view kUnassignedOperator = "****";
inline constexpr std::string_view kEventSection = "*";

// Size of TZPR2.TZPR_MDP, which holds a password's salted hash.
inline constexpr int kPasswordHashSize = 128;

}  // namespace schema
