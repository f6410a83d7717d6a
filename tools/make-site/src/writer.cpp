#include "writer.h"

#include <stdexcept>

namespace make_site {

namespace {

constexpr std::size_t kBatchRows = 4096;
constexpr std::size_t kBatchesWaiting = 4;  // then the caller waits for the writer

}  // namespace

Inserter::Inserter(db::Database& database, std::string table, std::vector<std::string> fields, Writing writing)
    : database_(database), width_(fields.size()) {
    const db::TableDef def = database.GetTableDef(table);
    std::vector<std::size_t> present;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (def.FindField(fields[i])) present.push_back(i);
    if (present.size() != fields.size()) kept_ = present;
    sql_ = "INSERT INTO " + table + " (";
    std::string marks;
    for (std::size_t n = 0; n < present.size(); ++n) {
        sql_ += (n ? ", " : "") + fields[present[n]];
        marks += n ? ", ?" : "?";
    }
    sql_ += ") VALUES (" + marks + ")";
    database_.BeginTrans();
    open_ = true;
    background_ = writing == Writing::Background;
    if (background_) gathering_.reserve(kBatchRows);
}

Inserter::~Inserter() {
    try {
        Finish(false);
    } catch (...) {
    }
    if (!open_) return;
    try {
        database_.Rollback();
    } catch (...) {
    }
}

void Inserter::Add(std::vector<db::Value> row) {
    if (row.size() != width_) throw std::logic_error("Inserter: row of the wrong width for " + sql_);
    if (!kept_.empty()) {  // an older structure: only the fields the table has
        std::vector<db::Value> kept;
        kept.reserve(kept_.size());
        for (std::size_t i : kept_) kept.push_back(std::move(row[i]));
        row = std::move(kept);
    }
    ++count_;
    if (!background_) {
        database_.Execute(sql_, row);
        return;
    }
    gathering_.push_back(std::move(row));
    if (gathering_.size() == kBatchRows) Hand_Over();
}

void Inserter::Commit() {
    if (!open_) return;
    Finish(true);
    open_ = false;
    database_.CommitTrans();
}

void Inserter::Write(const std::vector<std::vector<db::Value>>& rows) {
    for (const auto& row : rows) database_.Execute(sql_, row);
}

void Inserter::Hand_Over() {
    if (!writer_.joinable()) writer_ = std::thread([this] { Writer(); });  // with the first rows
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kBatchesWaiting || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    queue_.push_back(std::move(gathering_));
    gathering_ = {};
    if (!written_.empty()) {
        // A batch written already: its rows let go here, its room used again.
        gathering_ = std::move(written_.back());
        written_.pop_back();
    }
    changed_.notify_all();
    lock.unlock();
    gathering_.clear();
    gathering_.reserve(kBatchRows);
}

void Inserter::Finish(bool writeRest) {
    if (!writer_.joinable()) {
        // Fewer rows than a batch: written here.
        if (writeRest && background_) Write(gathering_);
        gathering_.clear();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!writeRest) queue_.clear();
        else if (!gathering_.empty() && !failure_) queue_.push_back(std::move(gathering_));
        gathering_.clear();
        closing_ = true;
    }
    changed_.notify_all();
    writer_.join();
    if (failure_) std::rethrow_exception(failure_);  // the writer has ended: no one else reads it
}

void Inserter::Writer() {
    for (;;) {
        std::vector<std::vector<db::Value>> rows;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            rows = std::move(queue_.front());
            queue_.pop_front();
        }
        changed_.notify_all();
        try {
            Write(rows);
            // The rows are let go by the thread that made them (freeing memory that another
            // thread took is slower), while it gathers the next batch.
            std::lock_guard lock(mutex_);
            if (written_.size() < kBatchesWaiting) written_.push_back(std::move(rows));
        } catch (...) {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
            queue_.clear();
            changed_.notify_all();
            return;
        }
    }
}

}  // namespace make_site
