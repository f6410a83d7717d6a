// One open database file: its engine connection, the advisory lock beside it, prepared
// statements kept for reuse, what the layer knows of its tables, the files attached to it.
// Connections of one process to one file are shared through a registry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/db.h"
#include "engine.h"
#include "names.h"

namespace db::detail {

// The catalogue the layer keeps inside every file, hidden from TableNames().
inline constexpr const char* kCatFields = "korv_fields";
inline constexpr const char* kCatIndexes = "korv_indexes";
inline constexpr const char* kCatInfo = "korv_info";

struct ColumnInfo {
    std::string name;  // as stored
    FieldType type = kUnknownType;
    int size = 0;
    std::optional<Value> defaultValue;  // as AddNew shows it
    bool inPrimaryKey = false;
    bool autoIncrement = false;  // a counter: the layer gives each new row the next number
    std::optional<FieldDef> catalog;  // the field as the catalogue keeps it, when it has a row for it
};

struct IndexInfo {
    std::string name;     // the layer's name, per table ("PrimaryKey")
    std::string sqlName;  // the engine's index name
    std::vector<std::string> fields;
    std::vector<int> cols;  // positions of the fields in the table
    bool primary = false;
    bool unique = false;
    bool native = false;  // made by plain SQL: not in the catalogue
};

struct TableInfo {
    std::string schema;     // "main" or the schema name of an attached file
    std::string name;       // as stored
    std::string qualified;  // "schema"."name", ready for SQL text
    std::vector<ColumnInfo> cols;
    std::vector<IndexInfo> indexes;

    int ColumnIndex(std::string_view n) const;  // -1 if none
    const IndexInfo* FindIndex(std::string_view n) const;
    const IndexInfo* Primary() const;
};

// An advisory lock on a file beside the database: shared by every connection, exclusive for an
// exclusive open. Works across processes; released when the holder ends, however it ends.
class FileLock {
public:
    enum class Result { Taken, Refused, Unavailable };
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    FileLock& operator=(FileLock&& o) noexcept;
    Result Take(const std::string& lockFile, bool exclusive);
    // An exclusive lock held made shared; false (nothing held) when another took it meanwhile.
    bool Share();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The name of a database's lock file (a name, not parsed into a path: it is only opened).
std::string LockPathOf(const std::filesystem::path& dbFile);

// Removes a database file whose lock the caller holds exclusively, then its side files (-wal, -shm,
// -journal): DeleteRefused or DeleteFailed when the system refuses the file. The lock file stays.
void RemoveUnderLock(const std::filesystem::path& path);

// A digest of a sequence of values, 128 bits given as 32 hexadecimal digits. Not a protection
// against a forger: a check that what was read is what was kept or made before.
class Digest {
public:
    void Add(std::string_view bytes);  // its length, then its bytes
    void Add(std::int64_t value);
    std::string Hex() const;

private:
    void Word(std::uint64_t w);
    std::uint64_t a_ = 0x243F6A8885A308D3ull, b_ = 0x13198A2E03707344ull, words_ = 0;
};

// Writes a copy of a database file's image under a key (see Database::KeepCopy), with the structure
// the layer knows of it (Connection::KeptStructure); false when it could not be written whole
// (nothing is left then).
bool WriteKeptCopy(const std::filesystem::path& copy, std::string_view key, std::string_view image,
                   std::string_view structure);

class Connection {
public:
    // A recordset whose position is read only when it is first looked at (a table recordset just
    // opened, or set to an index): positioned before anything is written through the connection,
    // so that it shows the row it would have shown when it was opened.
    class Unsettled {
    public:
        virtual void Settle() = 0;

    protected:
        ~Unsettled() = default;
    };
    void AddUnsettled(Unsettled* r) { unsettled_.push_back(r); }
    void RemoveUnsettled(Unsettled* r) { std::erase(unsettled_, r); }

    // Opens (or shares) a connection to a file. create: the file must not exist.
    static std::shared_ptr<Connection> Acquire(const std::filesystem::path& file,
                                               const OpenOptions& options,
                                               const CreateOptions* create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    engine::Conn& Eng() { return *eng_; }
    const std::filesystem::path& File() const { return file_; }
    bool ReadOnly() const { return readOnly_; }
    bool Exclusive() const { return exclusive_; }
    // The version the file's catalogue gives, read when first asked for. Throws NotADatabase.
    const std::string& Version();

    // A prepared statement kept for reuse, ready to bind (reset).
    std::shared_ptr<engine::Stmt> Cached(const std::string& sql);

    // Statements of Execute, by their text as written, once translated and prepared.
    struct ExecEntry {
        const void* statement = nullptr;  // the dialect's translation (valid for the process)
        std::shared_ptr<engine::Stmt> stmt;
    };
    ExecEntry* FindExec(std::string_view jetSql) {
        // The statement run last is found again without hashing its text.
        if (lastExec_ && lastExec_->first == jetSql) return &lastExec_->second;
        auto it = exec_.find(jetSql);
        if (it == exec_.end()) return nullptr;
        lastExec_ = &*it;
        return &it->second;
    }
    void KeepExec(std::string_view jetSql, ExecEntry e) {
        if (exec_.size() > 500) {
            exec_.clear();
            lastExec_ = nullptr;
        }
        exec_.emplace(std::string(jetSql), std::move(e));
    }

    // What a query recordset learnt of its source, kept while the structure stays.
    std::unordered_map<std::string, std::shared_ptr<const void>>& Plans() { return plans_; }

    // Table lookups (name without regard to case). Throws TableNotFound.
    std::shared_ptr<const TableInfo> Table(std::string_view name, std::string_view schema = "main");
    std::shared_ptr<const TableInfo> FindTable(std::string_view name, std::string_view schema = "main");
    // After a change of the structure made through the layer, inside the transaction that makes
    // it: what was known of tables and queries goes, and the structure's version is taken as it
    // now is, so that a later change by another program is still told apart.
    void SchemaChanged();
    void TableAdded(std::string_view schema, const std::string& name);  // made through the layer
    void TableDropped(std::string_view schema, std::string_view name);  // dropped through the layer
    // An index made through the layer on a table as it was known, after SchemaChanged(): the
    // table is known with it at once, as it would be read again.
    void IndexAdded(const TableInfo& table, IndexInfo index);
    // After a change that may have undone anything (a rollback, SQL that changes the structure):
    // everything known of the structure is looked for again.
    void ForgetStructure();
    void CheckSchemaCookie();  // forgets what it knows when another program changed the structure
    // What is known of the main file's tables (its list of tables, the tables learnt), written
    // compactly to be kept beside `image`, the file's image taken just before; empty when what is
    // known is not sure to be the image's structure.
    std::string KeptStructure(std::string_view image);

    // Which of the catalogue tables a schema holds, looked for once.
    struct CatalogTables {
        bool fields = false, indexes = false, info = false;
    };
    const CatalogTables& Catalog(std::string_view schema) { return Schema(schema).catalog; }
    // Makes sure the catalogue tables exist in a schema.
    void EnsureCatalog(std::string_view schema);
    // Makes those that are missing, without looking first (a new file has none).
    void MakeCatalog(std::string_view schema);

    // Files named in statements.
    std::string SchemaForWrittenFile(const std::string& written);  // attaches when needed
    std::string AttachFile(const std::filesystem::path& file);
    void DetachName(std::string_view name);

    // Transactions (nested levels become savepoints).
    void Begin();
    void Commit();
    void Rollback();
    int TransDepth() const { return transDepth_; }
    // A page limit on the main file, as when its disk is full (tests).
    void LimitPages(std::int64_t pages) { eng_->LimitPages(pages); }

    // Counts the changes made through this connection; recordsets re-read rows when it moves.
    std::uint64_t WriteSeq() const { return writeSeq_; }
    void Wrote() { ++writeSeq_; }

    // Runs a write with statement-level atomicity even outside BeginTrans.
    template <class F>
    auto Atomic(F&& f) {
        const bool outer = transDepth_ == 0;
        if (outer) BeforeWrite();
        else SettleAll();
        Exec(outer ? "BEGIN IMMEDIATE" : "SAVEPOINT korv_stmt");
        try {
            auto r = f();
            Exec(outer ? "COMMIT" : "RELEASE korv_stmt");
            return r;
        } catch (...) {
            try {
                Exec(outer ? "ROLLBACK" : "ROLLBACK TO korv_stmt; RELEASE korv_stmt");
            } catch (...) {
            }
            ForgetStructure();
            throw;
        }
    }
    void Exec(const std::string& sql) { eng_->Exec(sql); }

    // Statements that only read, made in one read transaction of the engine's when none is open:
    // the file's locks are taken once for all of them, and they all see the same state.
    class ReadTogether {
    public:
        // cookieChecked: the structure's version was read just before, and is not read again.
        explicit ReadTogether(Connection& c, bool cookieChecked = false);
        ~ReadTogether();
        ReadTogether(const ReadTogether&) = delete;
        ReadTogether& operator=(const ReadTogether&) = delete;

    private:
        Connection* c_ = nullptr;
        std::uint64_t id_ = 0;
    };
    // The read transaction of statements read together, opened when none is open: its number,
    // else 0 (there is nothing to end then).
    std::uint64_t StartTogether(bool cookieChecked);
    // Ends the read transaction numbered so, if it is still the one open.
    void EndTogether(std::uint64_t id) noexcept;
    // A write is about to begin outside any transaction of the layer's: the read transaction of
    // statements read together, when one is open, is ended first, so that the write is made and
    // committed on its own as anywhere else (never held, nor refused, by a read begun earlier).
    // Recordsets not positioned yet are positioned first.
    void BeforeWrite() {
        SettleAll();
        if (together_ != 0) EndTogether(together_);
    }
    void SettleAll() {
        while (!unsettled_.empty()) {
            Unsettled* r = unsettled_.back();
            unsettled_.pop_back();
            r->Settle();
        }
    }

private:
    Connection() = default;
    void LoadInfo();
    // Takes as known the structure kept beside the image the file was made of (KeptStructure),
    // under the image's schema version; nothing when it is not read whole.
    void SeedStructure(std::string_view structure, std::string_view image);
    // Ends the current transaction level after a failure, the engine left as the depth says.
    void EndLevel(bool undo) noexcept;
    // name: as stored when known (found in the list of the main schema's tables), else as given.
    std::shared_ptr<TableInfo> LoadTable(std::string_view name, std::string_view schema, bool stored);
    std::int64_t ReadCookie();
    void ForgetStatementsNaming(std::string_view schema);  // an attached file's, as it is detached
    void ForgetTables() {
        tables_.clear();
        plans_.clear();
    }
    // As a file is attached or detached: its schema's tables, and what queries learnt; the other
    // schemas' tables stay as they are.
    void ForgetTablesOf(std::string_view schema);

    // What is known of a schema's structure. The main schema lists every table and view (by name
    // in lower case: the name as stored), so that a table that is not there is known at once.
    struct SchemaInfo {
        CatalogTables catalog;
        bool listed = false;
        std::unordered_map<std::string, std::string> tables;
    };
    SchemaInfo& Schema(std::string_view schema);

    std::unique_ptr<engine::Conn> eng_;
    std::filesystem::path file_;
    std::string registryKey_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    std::string version_ = "4.0";
    bool versionRead_ = false;
    FileLock lock_;

    std::unordered_map<std::string, std::shared_ptr<engine::Stmt>> stmts_;
    std::unordered_map<std::string, std::shared_ptr<TableInfo>> tables_;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, ExecEntry, TextHash, std::equal_to<>> exec_;
    std::pair<const std::string, ExecEntry>* lastExec_ = nullptr;  // an entry of exec_
    std::unordered_map<std::string, std::shared_ptr<const void>> plans_;
    std::unordered_map<std::string, SchemaInfo> schemas_;  // by schema name in lower case
    std::int64_t schemaCookie_ = -1;  // -1: not known
    // Inside a transaction (of the layer's, or the read transaction of a ReadTogether) the
    // structure does not change but through this connection: once checked there, the cookie is
    // not read again until the transaction ends.
    bool cookieFresh_ = false;
    std::uint64_t together_ = 0;      // the number of the open read transaction of ReadTogether, or 0
    std::uint64_t lastTogether_ = 0;  // the last number given

    struct Attached {
        std::string schema;
        std::filesystem::path file;
        FileLock lock;
    };
    std::vector<Attached> attached_;
    int nextAttach_ = 1;

    int transDepth_ = 0;
    // The last level ended after a failure (a commit that failed, a lost transaction): one
    // Rollback that finds no transaction then is the caller's clean-up, and quiet.
    bool failedEnd_ = false;
    std::uint64_t writeSeq_ = 0;
    std::vector<Unsettled*> unsettled_;
};

// ResolveFileNoCase, telling also whether what it found is a folder: known from the same look-up
// when the name is there as written.
std::optional<std::filesystem::path> LocateFileNoCase(const std::filesystem::path& file, bool& folder);

}  // namespace db::detail
