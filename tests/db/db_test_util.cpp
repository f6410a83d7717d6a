/*
 * Builds and fills the small databases that the tests work on. A TempDir gives a test a folder of
 * its own and deletes it when it goes out of scope, so databases inside should be closed by then.
 * The field helpers return plain definitions, which CreateHours assembles into the THEU table;
 * AddHour needs that table to exist, and Column reads rows back as text for comparison.
 */
#include "db_test_util.h"

#include <unistd.h>

#include <atomic>

namespace dbtest {

TempDir::TempDir() {
    // The process id separates test programs running at once, the counter separates folders within
    // one; atomic, so threads cannot draw the same number.
    static std::atomic<int> n{0};
    path_ = std::filesystem::temp_directory_path() /
            ("korv_db_test_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    // Process ids get reused, so a killed run may have left a folder of this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form does not throw; an exception leaving a destructor would end the program.
    std::filesystem::remove_all(path_, ec);
}

db::FieldDef Text(const std::string& name, int size, bool zeroLength) {
    db::FieldDef f;
    f.name = name;
    f.type = db::FieldType::Text;
    f.size = size;
    f.allowZeroLength = zeroLength;
    return f;
}

db::FieldDef Num(const std::string& name, db::FieldType type) {
    db::FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

db::FieldDef DateField(const std::string& name) { return Num(name, db::FieldType::Date); }

void CreateHours(db::Database& d) {
    db::TableDef t;
    t.name = "THEU";
    t.fields = {DateField("THEU_Date"), Text("THEU_CodOpe", 6), Text("THEU_NumAff", 8), Text("THEU_CodSec", 4),
                Num("THEU_NbrHRea", db::FieldType::Double), Num("THEU_Cloture", db::FieldType::Boolean)};
    t.indexes = {db::IndexDef{"PrimaryKey", {"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec"}, true, true}};
    d.CreateTable(t);
}

void AddHour(db::Database& d, const db::Date& day, const std::string& ope, const std::string& aff,
             const std::string& sec, double hours) {
    d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea) VALUES (?, ?, ?, ?, ?)",
              {day, ope, aff, sec, hours});
}

// Moves the caller's recordset to its end, so a second call returns an empty list unless the
// caller moves back first.
std::vector<std::string> Column(db::Recordset& rs, const std::string& field) {
    std::vector<std::string> out;
    for (; !rs.EOF(); rs.MoveNext()) out.push_back(rs.Get(field).AsText());
    return out;
}

}  // namespace dbtest
