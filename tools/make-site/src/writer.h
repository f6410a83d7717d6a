// Rows into one table, in one transaction: committed whole by Commit(), rolled back otherwise.
// Fields the table does not have (an older structure) are left out of the rows.
#pragma once

#include <db/db.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace make_site {

class Inserter {
public:
    // Background: the rows are written by a thread of their own while the caller makes the next
    // ones. The caller then makes no other use of the database layer until Commit() (or the end of
    // the inserter), which waits for the last row to be written.
    enum class Writing { InPlace, Background };

    Inserter(db::Database& database, std::string table, std::vector<std::string> fields,
             Writing writing = Writing::InPlace);
    ~Inserter();
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    void Add(std::vector<db::Value> row);
    void Commit();
    long Count() const { return count_; }

private:
    void Write(const std::vector<std::vector<db::Value>>& rows);
    void Hand_Over();  // the rows gathered so far, to the writing thread
    // Waits for the writing thread to end, after the rows not written yet (or without them);
    // throws what it threw.
    void Finish(bool writeRest);
    void Writer();

    db::Database& database_;
    std::string sql_;
    std::size_t width_;
    std::vector<std::size_t> kept_;  // the row's values the table has fields for; empty: all
    long count_ = 0;
    bool open_ = false;

    // Background writing: the thread starts with the first batch of rows.
    bool background_ = false;
    std::vector<std::vector<db::Value>> gathering_;
    std::deque<std::vector<std::vector<db::Value>>> queue_;
    std::vector<std::vector<std::vector<db::Value>>> written_;  // batches the writer is done with
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closing_ = false;
    std::exception_ptr failure_;
    std::thread writer_;
};

}  // namespace make_site
