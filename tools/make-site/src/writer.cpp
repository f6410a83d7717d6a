#include "writer.h"

#include <stdexcept>

namespace make_site {

Inserter::Inserter(db::Database& database, std::string table, std::vector<std::string> fields)
    : database_(database), width_(fields.size()) {
    sql_ = "INSERT INTO " + table + " (";
    std::string marks;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        sql_ += (i ? ", " : "") + fields[i];
        marks += i ? ", ?" : "?";
    }
    sql_ += ") VALUES (" + marks + ")";
    database_.BeginTrans();
    open_ = true;
}

Inserter::~Inserter() {
    if (!open_) return;
    try {
        database_.Rollback();
    } catch (...) {
    }
}

void Inserter::Add(const std::vector<db::Value>& row) {
    if (row.size() != width_) throw std::logic_error("Inserter: row of the wrong width for " + sql_);
    database_.Execute(sql_, row);
    ++count_;
}

void Inserter::Commit() {
    if (!open_) return;
    open_ = false;
    database_.CommitTrans();
}

}  // namespace make_site
