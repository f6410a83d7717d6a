// A scratch folder per test, and small helpers to build tables.
#pragma once

#include <filesystem>
#include <string>

#include "db/db.h"

namespace dbtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

db::FieldDef Text(const std::string& name, int size, bool zeroLength = true);
db::FieldDef Num(const std::string& name, db::FieldType type = db::FieldType::Long);
db::FieldDef DateField(const std::string& name);

// An hours-like table: THEU(THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea,
// THEU_Cloture) with PrimaryKey on the first four.
void CreateHours(db::Database& d);
void AddHour(db::Database& d, const db::Date& day, const std::string& ope, const std::string& aff,
             const std::string& sec, double hours);

// Collects one column of a recordset from the current row to the end.
std::vector<std::string> Column(db::Recordset& rs, const std::string& field);

}  // namespace dbtest
