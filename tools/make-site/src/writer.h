// Rows into one table, in one transaction: committed whole by Commit(), rolled back otherwise.
#pragma once

#include <db/db.h>

#include <string>
#include <vector>

namespace make_site {

class Inserter {
public:
    Inserter(db::Database& database, std::string table, std::vector<std::string> fields);
    ~Inserter();
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    void Add(const std::vector<db::Value>& row);
    void Commit();
    long Count() const { return count_; }

private:
    db::Database& database_;
    std::string sql_;
    std::size_t width_;
    long count_ = 0;
    bool open_ = false;
};

}  // namespace make_site
