// A small set of database files made with plain SQLite, in the layer's stored forms (text
// columns in the dialect's collation, Booleans -1/0, dates as ISO text), and a runner that
// translates a statement, attaches the files it names and gives back its rows as texts.
#pragma once

#include <sqlite3.h>

#include "support/support.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dbsql_test {

using Param = std::variant<std::nullptr_t, long long, double, std::string>;

class JetFixture {
public:
    JetFixture();
    ~JetFixture();
    JetFixture(const JetFixture&) = delete;
    JetFixture& operator=(const JetFixture&) = delete;

    // Runs one statement of the dialect on main.db; rows as "v1|v2|...", Null as "Null".
    // SELECT ... INTO makes the target table with the rows, as the layer does.
    std::vector<std::string> Run(std::string_view jet, const std::vector<Param>& params = {});
    // Rows of main.db's `sqlSelect` kept by a criteria of the dialect (wrapped around it).
    std::vector<std::string> Find(std::string_view sqlSelect, std::string_view criteria,
                                  const std::vector<Param>& params = {});
    // Plain SQLite on main.db (no translation).
    std::vector<std::string> Raw(std::string_view sql);
    int RawResult(std::string_view sql);  // SQLite result code of one statement

    sqlite3* Db() const { return db_; }
    const std::filesystem::path& Dir() const { return dir_.path(); }

private:
    std::vector<std::string> Exec(const std::string& sql, const std::vector<Param>& params,
                                  int expectedParams);
    std::string SchemaFor(const std::string& file);

    support::TempDir dir_{"dbsql"};
    sqlite3* db_ = nullptr;
    std::vector<std::pair<std::string, std::string>> attached_;  // file key, schema
};

}  // namespace dbsql_test
