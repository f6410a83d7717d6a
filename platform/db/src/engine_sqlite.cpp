// The SQLite engine behind the seam of engine.h.
#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string_view>
#include <mutex>
#include <thread>
#include <vector>

#include "db/testing.h"
#include "engine.h"
#include "jet/jet_sql.h"
#include "messages.h"
#include "names.h"

namespace db::detail::engine {

namespace {

using Clock = std::chrono::steady_clock;
// How long a statement keeps trying while another program holds the data it needs, counted from
// the first refusal; the engine's busy handler and the retry of Step share it.
constexpr auto kLockWaitFor = std::chrono::seconds(30);
std::atomic<std::int64_t>& LockWaitMs() {  // kLockWaitFor unless a test shortens it
    static std::atomic<std::int64_t> ms{std::chrono::duration_cast<std::chrono::milliseconds>(kLockWaitFor).count()};
    return ms;
}

// The page cache of a file filled in bulk: up to 512 MiB, taken only as pages are read or written;
// 4 MiB while an index is made (the size of the sorted runs).
constexpr const char* kBulkCache = "PRAGMA cache_size=-524288";
constexpr const char* kSortingCache = "PRAGMA cache_size=-4096";

// Whether a statement's text groups its rows (GROUP BY, letter case ignored).
bool Groups(std::string_view sql) {
    for (std::size_t i = 0; i + 8 <= sql.size(); ++i) {
        auto at = [&](std::size_t k) { return static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i + k]))); };
        if (at(0) == 'G' && at(1) == 'R' && at(2) == 'O' && at(3) == 'U' && at(4) == 'P' && at(5) == ' ' &&
            at(6) == 'B' && at(7) == 'Y')
            return true;
    }
    return false;
}

// ---- waiting for a lock ----------------------------------------------------------------------

std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}
std::function<void(bool)>& Hook() {
    static std::function<void(bool)> h;
    return h;
}

void TellHook(bool waiting) noexcept {
    std::function<void(bool)> h;
    {
        std::lock_guard guard(HookMutex());
        h = Hook();
    }
    if (!h) return;
    try {
        h(waiting);
    } catch (...) {
        // A sign of waiting that fails is no reason to fail the statement.
    }
}

// The wait of a connection for a lock: the first refusal starts it and tells the hook; the end of
// the call that met it (a prepare, a step, a run of statements) ends it.
struct Waiting {
    bool started = false;
    Clock::time_point deadline{};

    // At each refusal: true while the call may wait again.
    bool Again() {
        const auto now = Clock::now();
        if (!started) {
            started = true;
            deadline = now + std::chrono::milliseconds(LockWaitMs().load());
            TellHook(true);
        }
        return now < deadline;
    }
};

// A transaction of the caller's that the engine rolled back after a failed statement: the
// failure's description, kept until the caller ends its transaction.
struct Lost {
    std::string reason;
};

// Runs before a call that may fail: whether a transaction was open, so that the failure can tell
// the engine's own rollback of it.
class TransactionWatch {
public:
    TransactionWatch(sqlite3* db, Lost& lost) : db_(db), lost_(lost), open_(!sqlite3_get_autocommit(db)) {}
    // In the failure's handler: the engine rolled the transaction back. A transaction is opened
    // again (the statements until the caller's COMMIT or ROLLBACK stay undone with it) and the
    // description kept.
    void Failed(const Error& e) {
        if (!open_ || !sqlite3_get_autocommit(db_)) return;
        if (lost_.reason.empty()) lost_.reason = e.Description();
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_;
    Lost& lost_;
    bool open_;
};

// Ends a connection's wait, when one started, at the end of a call into the engine.
class WaitEnd {
public:
    explicit WaitEnd(Waiting& w) : w_(w) {}
    ~WaitEnd() {
        if (w_.started) {
            w_.started = false;
            TellHook(false);
        }
    }
    WaitEnd(const WaitEnd&) = delete;
    WaitEnd& operator=(const WaitEnd&) = delete;

private:
    Waiting& w_;
};

// The engine's busy handler: waits a little longer each time, within the connection's wait.
int BusyWait(void* waiting, int count) {
    if (!static_cast<Waiting*>(waiting)->Again()) return 0;
    static constexpr int kPauseMs[] = {1, 2, 5, 10, 15, 20};
    const int ms = count < 6 ? kPauseMs[count] : 25;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 1;
}

// ---- the engine's failures as the layer's errors ---------------------------------------------

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string After(std::string_view msg, std::string_view prefix) {
    auto at = msg.find(prefix);
    if (at == std::string_view::npos) return {};
    return std::string(msg.substr(at + prefix.size()));
}

// What one of the engine's primary codes means, for a failure the layer has no number of its own for.
std::string CodeMeaning(int primary) {
    switch (primary) {
        case SQLITE_INTERNAL: return Describe(Msg::EngineInternal);
        case SQLITE_PERM: return Describe(Msg::EnginePermission);
        case SQLITE_ABORT: return Describe(Msg::EngineAborted);
        case SQLITE_NOMEM: return Describe(Msg::EngineNoMemory);
        case SQLITE_INTERRUPT: return Describe(Msg::EngineInterrupted);
        case SQLITE_IOERR: return Describe(Msg::EngineDisk);
        case SQLITE_FULL: return Describe(Msg::EngineFull);
        case SQLITE_PROTOCOL: return Describe(Msg::EngineProtocol);
        case SQLITE_SCHEMA: return Describe(Msg::EngineStructureChanged);
        case SQLITE_TOOBIG: return Describe(Msg::EngineTooBig);
        case SQLITE_MISUSE: return Describe(Msg::EngineMisuse);
        case SQLITE_NOLFS: return Describe(Msg::EngineLargeFile);
        case SQLITE_AUTH: return Describe(Msg::EngineAuthorization);
        default: return Describe(Msg::EngineOther, {std::to_string(primary)});
    }
}

// Turns the engine's failure into the layer's error numbers and descriptions.
[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view sql = {}) {
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int primary = ext & 0xff;
    if (primary == SQLITE_CONSTRAINT) {
        const std::string failed = After(msg, "failed: ");
        switch (ext) {
            case SQLITE_CONSTRAINT_UNIQUE:
            case SQLITE_CONSTRAINT_PRIMARYKEY: Raise(Msg::Duplicate, {failed});
            case SQLITE_CONSTRAINT_NOTNULL: Raise(Msg::NullRequired, {failed});
            case SQLITE_CONSTRAINT_FOREIGNKEY: Raise(Msg::RelatedRecordRequired);
            case SQLITE_CONSTRAINT_CHECK: {
                const std::string_view field = std::string_view(failed).substr(std::min<std::size_t>(7, failed.size()));
                if (StartsWith(failed, "korvsz_")) Raise(Msg::FieldTooSmall, {field});
                if (StartsWith(failed, "korvzl_")) Raise(Msg::ZeroLength, {field});
                if (StartsWith(failed, "korvrq_")) Raise(Msg::NullRequired, {field});
                Raise(Msg::EngineRefused, {msg});
            }
            default: Raise(Msg::EngineRefused, {msg});
        }
    }
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: Raise(Msg::Locked);
        case SQLITE_READONLY: Raise(Msg::EngineReadOnly);
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: Raise(Msg::Corrupt);
        case SQLITE_CANTOPEN: Raise(Msg::CannotOpen);
        case SQLITE_RANGE:
        case SQLITE_MISMATCH: Raise(Msg::TypeMismatch);
        case SQLITE_ERROR: break;
        default: Raise(Msg::EngineFailure, {CodeMeaning(primary)});
    }
    if (StartsWith(msg, "no such table:")) Raise(Msg::TableNotFound, {After(msg, "no such table: ")});
    if (StartsWith(msg, "no such column:")) Raise(Msg::UnknownName, {After(msg, "no such column: ")});
    if (const auto at = msg.find(" already exists"); at != std::string::npos) {
        // "table \"X\" already exists", "index X already exists"
        std::string name = msg.substr(0, at);
        if (const auto blank = name.find(' '); blank != std::string::npos) name.erase(0, blank + 1);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        Raise(Msg::ObjectExists, {name});
    }
    // A statement nested deeper than the engine reads: refused as the dialect refuses one.
    if (msg == "parser stack overflow") Raise(Msg::EngineSyntax, {Describe(Msg::NestedTooDeeply), sql});
    if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos) {
        std::string where = Describe(Msg::AtTheEnd);
        if (StartsWith(msg, "near \"")) {
            const std::string token = After(msg, "near \"");
            where = Describe(Msg::NearToken, {token.substr(0, token.rfind("\":"))});
        }
        Raise(Msg::EngineSyntax, {where, sql});
    }
    Raise(Msg::EngineRefused, {msg});
}

class SqliteStmt final : public Stmt {
public:
    SqliteStmt(sqlite3* db, sqlite3_stmt* s, std::string sql, std::shared_ptr<Waiting> waiting,
               std::shared_ptr<Lost> lost)
        : db_(db), s_(s), sql_(std::move(sql)), waiting_(std::move(waiting)), lost_(std::move(lost)) {}
    ~SqliteStmt() override { sqlite3_finalize(s_); }

    int ParamCount() const override { return sqlite3_bind_parameter_count(s_); }
    void BindNull(int i) override { Check(sqlite3_bind_null(s_, i)); }
    void BindInt(int i, std::int64_t v) override { Check(sqlite3_bind_int64(s_, i, v)); }
    void BindDouble(int i, double v) override { Check(sqlite3_bind_double(s_, i, v)); }
    void BindText(int i, std::string_view v) override {
        Check(sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void BindTextRef(int i, const std::string& v) override {
        // Text the engine knows to end with a zero is never copied to add one (functions and
        // checks that read it as a C string would copy it): length -1 says so. Text holding a
        // zero of its own keeps its length.
        if (v.size() < 0x7fffffff && std::memchr(v.data(), 0, v.size()) == nullptr)
            Check(sqlite3_bind_text(s_, i, v.c_str(), -1, SQLITE_STATIC));
        else
            Check(sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8));
        refs_ = true;
    }
    void BindRaw(int i, const RawColumn& v) override {
        const char* bytes = v.text.data() ? v.text.data() : "";  // empty, never taken for Null
        switch (v.storage) {
            case Storage::Null: Check(sqlite3_bind_null(s_, i)); break;
            case Storage::Integer: Check(sqlite3_bind_int64(s_, i, v.integer)); break;
            case Storage::Real: Check(sqlite3_bind_double(s_, i, v.real)); break;
            case Storage::Text:
                Check(sqlite3_bind_text64(s_, i, bytes, v.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
                break;
            case Storage::Blob: Check(sqlite3_bind_blob64(s_, i, bytes, v.text.size(), SQLITE_TRANSIENT)); break;
        }
    }
    void BindDate(int i, const Date& d) override {
        if (i < 1 || i > ParamCount()) Check(SQLITE_RANGE);
        // The parameter count never changes: the room is made once and never moves.
        if (room_.empty()) {
            room_.assign(static_cast<std::size_t>(ParamCount()) * kIsoRoom, '\0');
            roomDates_.assign(static_cast<std::size_t>(ParamCount()), RoomDate{});
        }
        const auto slot = static_cast<std::size_t>(i - 1);
        char* at = room_.data() + slot * kIsoRoom;
        RoomDate& rd = roomDates_[slot];
        if (!rd.length || rd.date != d) {  // rows often share a date: its text is kept
            rd.length = IsoInto(d, at);
            at[rd.length] = '\0';
            rd.date = d;
        }
        Check(sqlite3_bind_text(s_, i, at, -1, SQLITE_STATIC));  // ends with a zero (see BindTextRef)
    }

    bool Step() override {
        WaitEnd end(*waiting_);
        TransactionWatch watch(db_, *lost_);
        const bool sorting = sortInRuns_ && !sqlite3_stmt_busy(s_);
        if (sorting) sqlite3_exec(db_, kSortingCache, nullptr, nullptr, nullptr);
        struct Restore {
            sqlite3* db;
            bool on;
            ~Restore() {
                if (on) sqlite3_exec(db, kBulkCache, nullptr, nullptr, nullptr);
            }
        } restore{db_, sorting};
        for (;;) {
            int rc = sqlite3_step(s_);
            if (rc == SQLITE_ROW) {
                rows_ = true;
                return true;
            }
            if (rc == SQLITE_DONE) return false;
            int primary = rc & 0xff;
            // Nothing happened yet: wait and run the statement again (the engine gives up at once
            // on a stale read snapshot, which must be taken again).
            if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && !rows_ && sqlite3_get_autocommit(db_) &&
                waiting_->Again()) {
                sqlite3_reset(s_);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // The statement is rolled back by the engine; leave it reusable.
            try {
                Fail(db_, rc, sql_);
            } catch (const Error& e) {
                sqlite3_reset(s_);
                rows_ = false;
                watch.Failed(e);
                throw;
            }
        }
    }
    void Reset() noexcept override {
        sqlite3_reset(s_);
        if (refs_) {
            sqlite3_clear_bindings(s_);
            refs_ = false;
        }
        rows_ = false;
    }

    int ColumnCount() const override { return sqlite3_column_count(s_); }
    ColumnMeta Meta(int i) const override {
        auto str = [](const char* p) { return p ? std::string(p) : std::string(); };
        ColumnMeta m;
        m.name = str(sqlite3_column_name(s_, i));
        m.declaredType = str(sqlite3_column_decltype(s_, i));
        m.originSchema = str(sqlite3_column_database_name(s_, i));
        m.originTable = str(sqlite3_column_table_name(s_, i));
        m.originColumn = str(sqlite3_column_origin_name(s_, i));
        return m;
    }
    Storage ColumnStorage(int i) const override {
        switch (sqlite3_column_type(s_, i)) {
            case SQLITE_INTEGER: return Storage::Integer;
            case SQLITE_FLOAT: return Storage::Real;
            case SQLITE_TEXT: return Storage::Text;
            case SQLITE_BLOB: return Storage::Blob;
            default: return Storage::Null;
        }
    }
    std::int64_t ColumnInt(int i) const override { return sqlite3_column_int64(s_, i); }
    double ColumnDouble(int i) const override { return sqlite3_column_double(s_, i); }
    std::string_view ColumnText(int i) const override {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        if (!p) return {};
        return {p, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))};
    }
    void ReadColumns(int first, int count, RawColumn* out) const override {
        // Through the column's value object: one call into the statement per column. The
        // connection is used by one thread at a time (it is opened without a mutex).
        for (int i = 0; i < count; ++i) {
            sqlite3_value* v = sqlite3_column_value(s_, first + i);
            RawColumn& r = out[i];
            const int type = sqlite3_value_type(v);
            switch (type) {
                case SQLITE_INTEGER:
                    r.storage = Storage::Integer;
                    r.integer = sqlite3_value_int64(v);
                    break;
                case SQLITE_FLOAT:
                    r.storage = Storage::Real;
                    r.real = sqlite3_value_double(v);
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    r.storage = type == SQLITE_TEXT ? Storage::Text : Storage::Blob;
                    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                    r.text = p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))
                               : std::string_view();
                    break;
                }
                default:
                    r.storage = Storage::Null;
                    break;
            }
        }
    }
    bool IsReadOnly() const override { return sqlite3_stmt_readonly(s_) != 0; }
    // A query that groups the rows of a file being filled: its sort runs in runs that the other
    // threads sort, as an index made on the rows already in (see ExecIndexing); with the bulk
    // cache the whole table is one run sorted by one thread. The engine sizes the runs when the
    // sort begins, at the first step.
    void SortInRuns() { sortInRuns_ = true; }
    const std::string& Sql() const override { return sql_; }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail(db_, rc, sql_);
    }
    sqlite3* db_;
    sqlite3_stmt* s_;
    std::string sql_;
    std::shared_ptr<Waiting> waiting_;  // the connection's, kept while the statement lives
    std::shared_ptr<Lost> lost_;        // the same
    bool rows_ = false;
    bool sortInRuns_ = false;
    bool refs_ = false;       // text bound by reference since the last Reset()
    std::vector<char> room_;  // the bound dates' text, kIsoRoom bytes per parameter
    struct RoomDate {
        Date date;
        std::size_t length = 0;  // 0: nothing written yet
    };
    std::vector<RoomDate> roomDates_;
};

class SqliteConn final : public Conn {
public:
    SqliteConn(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}
    Waiting* Wait() { return waiting_.get(); }
    ~SqliteConn() override {
        // A file filled in bulk is left in the write-ahead mode every other program's file has.
        if (walAtClose_) sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    void LeaveInWalModeAtClose() { walAtClose_ = true; }
    void SortInRuns() { sortInRuns_ = true; }
    // Settings run before the first statement (they read the file's structure).
    void SetUpBeforeFirstStatement(std::string sql) { setUp_ = std::move(sql); }

    std::unique_ptr<Stmt> Prepare(std::string_view sql) override { return Make(sql, SQLITE_PREPARE_PERSISTENT); }
    std::unique_ptr<Stmt> PrepareOnce(std::string_view sql) override { return Make(sql, 0); }

    void ExecIndexing(std::string_view sql) override {
        if (!sortInRuns_) return Exec(sql);
        // The engine sorts the keys in memory runs no larger than the page cache, and only runs
        // beyond the first are sorted by the other threads: with the bulk cache the whole table is
        // one run sorted by one thread. Smaller runs while the index is made.
        Exec(kSortingCache);
        try {
            Exec(sql);
        } catch (...) {
            sqlite3_exec(db_, kBulkCache, nullptr, nullptr, nullptr);
            throw;
        }
        Exec(kBulkCache);
    }
    void Exec(std::string_view sql) override {
        if (!setUp_.empty()) SetUp();
        std::string text(sql);
        WaitEnd end(*waiting_);
        TransactionWatch watch(db_, *lost_);
        for (;;) {
            int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) {
                if (sqlite3_get_autocommit(db_)) lost_->reason.clear();  // the lost transaction ended
                return;
            }
            int primary = rc & 0xff;
            if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && sqlite3_get_autocommit(db_) &&
                waiting_->Again()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            try {
                Fail(db_, rc, text);
            } catch (const Error& e) {
                watch.Failed(e);
                throw;
            }
        }
    }
    std::int64_t Changes() const override { return sqlite3_changes64(db_); }
    std::int64_t LastInsertId() const override { return sqlite3_last_insert_rowid(db_); }
    bool InTransaction() const override { return !sqlite3_get_autocommit(db_); }
    const std::string& LostTransaction() const override { return lost_->reason; }
    void LimitPages(std::int64_t pages) override { Exec("PRAGMA max_page_count=" + std::to_string(pages)); }

    void Attach(const std::filesystem::path& file, std::string_view schema) override {
        auto s = Prepare("ATTACH DATABASE ? AS " + QuoteId(schema));
        StmtRun run(*s);
        s->BindText(1, file.string());
        s->Step();
    }
    void Detach(std::string_view schema) override { Exec("DETACH DATABASE " + QuoteId(schema)); }

    int ReadHead(unsigned char* buf, int size) override {
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
            return -1;
        const int rc = f->pMethods->xRead(f, buf, size, 0);
        if (rc == SQLITE_OK) return size;
        if (rc != SQLITE_IOERR_SHORT_READ) return -1;
        // A file shorter than asked: the engine fills the rest with zeros, its size says what was read.
        sqlite3_int64 n = 0;
        if (f->pMethods->xFileSize(f, &n) != SQLITE_OK) return -1;
        return static_cast<int>(std::min<sqlite3_int64>(n, size));
    }

    std::string Image() override {
        if (!setUp_.empty()) SetUp();
        WaitEnd end(*waiting_);
        sqlite3_int64 size = 0;
        unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
        if (!bytes) Raise(Msg::CannotOpen);
        std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
        sqlite3_free(bytes);
        return image;
    }

private:
    std::unique_ptr<Stmt> Make(std::string_view sql, unsigned prepareFlags) {
        if (!setUp_.empty()) SetUp();
        sqlite3_stmt* s = nullptr;
        WaitEnd end(*waiting_);  // reading the structure may wait for a lock
        int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    prepareFlags, &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            Fail(db_, rc, sql);
        }
        if (!s) Raise(Msg::EmptyStatement);
        auto made = std::make_unique<SqliteStmt>(db_, s, std::string(sql), waiting_, lost_);
        if (sortInRuns_ && sqlite3_stmt_readonly(s) && Groups(sql)) made->SortInRuns();
        return made;
    }

    // Runs the settings left for the first statement; kept for the next one when they fail. A file
    // that is no database is refused here as it would have been at its opening.
    void SetUp() {
        const std::string sql = std::move(setUp_);
        setUp_.clear();
        try {
            Exec(sql);
        } catch (const Error& e) {
            setUp_ = sql;
            if (e.Number() == err::NotADatabase) Raise(Msg::NotADatabase, {file_});
            throw;
        }
    }

    sqlite3* db_;
    std::string file_;  // for the messages
    std::string setUp_;
    std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
    std::shared_ptr<Lost> lost_ = std::make_shared<Lost>();
    bool walAtClose_ = false;
    bool sortInRuns_ = false;
};

}  // namespace

void Stmt::Bind(int i, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: BindNull(i); break;
        case Value::Kind::Boolean: BindInt(i, v.AsBool() ? -1 : 0); break;
        case Value::Kind::Integer: BindInt(i, v.AsInt()); break;
        case Value::Kind::Double: BindDouble(i, v.AsDouble()); break;
        case Value::Kind::Text: BindText(i, *v.TextIf()); break;
        case Value::Kind::Date: BindDate(i, *v.DateIf()); break;
    }
}

void Stmt::BindRef(int i, const Value& v) {
    if (const std::string* t = v.TextIf()) return BindTextRef(i, *t);
    Bind(i, v);
}

namespace {

// The engine's own file layer, which finds a file's full name by asking the system about each
// folder of its path in turn (whether it is a link), so that the journal goes beside the file itself.
sqlite3_vfs* g_system_files = nullptr;

// The layer opens files by the names it resolved itself (links followed): such a name is taken as it
// is, after one question about the file, which must not be a link (a link to a folder on the way
// leads to the same folder, where the journal goes as well). Any other name is resolved by the
// engine as usual.
int FullName(sqlite3_vfs*, const char* name, int size, char* out) {
    const std::string_view path(name);
    struct stat st {};
    if (PlainAbsolute(path) && path.size() < static_cast<std::size_t>(size) &&
        (::lstat(name, &st) == 0 ? !S_ISLNK(st.st_mode) : errno == ENOENT)) {
        std::memcpy(out, name, path.size() + 1);
        return SQLITE_OK;
    }
    return g_system_files->xFullPathname(g_system_files, name, size, out);
}

// The engine keeps no count of the memory it takes: nothing reads the count, and keeping it takes a
// lock at every allocation. Set once, before the engine's first use in the process (the engine
// refuses the setting once in use, and keeps counting: nothing else changes). Then the layer's
// file layer: the engine's own, but for full names.
constexpr const char* kFiles = "korv-files";
void SetUpEngine() {
    static const int once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        static sqlite3_vfs files = [] {
            g_system_files = sqlite3_vfs_find(nullptr);
            sqlite3_vfs copy = *g_system_files;
            copy.pNext = nullptr;
            copy.zName = kFiles;
            copy.xFullPathname = FullName;
            return copy;
        }();
        return sqlite3_vfs_register(&files, 0);
    }();
    (void)once;
}

}  // namespace

bool PlainAbsolute(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
    for (std::size_t at = 0; at != std::string_view::npos; at = path.find('/', at + 1)) {
        const std::string_view part = path.substr(at + 1, path.find('/', at + 1) - at - 1);
        if (part.empty() || part == "." || part == "..") return false;
    }
    return true;
}

std::unique_ptr<Conn> OpenSqlite(const std::filesystem::path& file, OpenFlags flags, const OnOpen& onOpen) {
    SetUpEngine();
    // A reader is opened as a writer that may change nothing (query_only below): a connection
    // opened read-only cannot remove the -wal and -shm files when it closes, and they would stay
    // beside the database. A file the system protects is still opened, read-only.
    int mode = SQLITE_OPEN_READWRITE | (flags.create ? SQLITE_OPEN_CREATE : 0);
    mode |= SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, mode, kFiles);
    auto conn = std::make_unique<SqliteConn>(raw, file.native());  // closes raw whatever happens next
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_CANTOPEN) Raise(Msg::FileNotFound, {file.string()});
        Fail(raw, rc);
    }
    if (onOpen) onOpen(*conn, flags);
    sqlite3_extended_result_codes(raw, 1);
    // Names are written in double quotes and texts in apostrophes: a quoted name that matches no
    // column is an unknown name, never read as a text in its place.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_handler(raw, BusyWait, conn->Wait());
    if (flags.readOnly) conn->Exec("PRAGMA query_only=1");
    db::jet::RegisterDialect(raw);
    // Setting the journal reads the file's header: a file that is no database fails there (the
    // caller's first reading of the structure proves the rest).
    try {
        if (flags.scratch || flags.bulk) {
            conn->Exec("PRAGMA journal_mode=MEMORY");
            conn->Exec("PRAGMA synchronous=OFF");
            if (flags.bulk) {
                conn->Exec(kBulkCache);
                // Indexes made on the rows already in are sorted by several threads.
                conn->Exec("PRAGMA threads=4");
                conn->LeaveInWalModeAtClose();
                conn->SortInRuns();
            }
        } else if (flags.wal && !flags.readOnly) {
            // Already in write-ahead mode: the engine opens it so by itself. Setting it again (it
            // could have been changed meanwhile) and the sync waits for the file's first use.
            conn->SetUpBeforeFirstStatement("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        } else if (!flags.readOnly) {
            conn->Exec("PRAGMA journal_mode=WAL");
            conn->Exec("PRAGMA synchronous=NORMAL");
        }
    } catch (const Error& e) {
        if (e.Number() == err::NotADatabase) Raise(Msg::NotADatabase, {file.string()});
        throw;
    }
    return conn;
}

std::string QuoteId(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string QuoteText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace db::detail::engine

namespace db {

namespace testing {
void SetLockWait(std::chrono::milliseconds wait) { detail::engine::LockWaitMs() = wait.count(); }
}  // namespace testing

void SetLockWaitHook(std::function<void(bool waiting)> hook) {
    std::lock_guard guard(detail::engine::HookMutex());
    detail::engine::Hook() = std::move(hook);
}

}  // namespace db
