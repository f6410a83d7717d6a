// The seam between the database layer and the engine that stores the data. Everything above this
// file speaks of statements, rows and column values; only engine_sqlite.cpp knows SQLite. A
// client-server engine would implement these two classes and nothing else would change, apart
// from the SQL text the dialect produces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "db/db.h"

namespace db::detail::engine {

// Storage class of a column value as the engine gives it back.
enum class Storage { Null, Integer, Real, Text, Blob };

struct ColumnMeta {
    std::string name;          // result column name (alias if any)
    std::string declaredType;  // declared type of the source column, "" for expressions
    std::string originSchema;  // schema the source column lives in, "" for expressions
    std::string originTable;
    std::string originColumn;
};

// A column value of the current row as the engine holds it. The text stays valid until the
// statement steps again or is reset.
struct RawColumn {
    Storage storage = Storage::Null;
    std::int64_t integer = 0;   // Integer
    double real = 0;            // Real
    std::string_view text;      // Text, Blob
};

class Stmt {
public:
    virtual ~Stmt() = default;

    virtual int ParamCount() const = 0;
    virtual void BindNull(int i) = 0;  // 1-based
    virtual void BindInt(int i, std::int64_t v) = 0;
    virtual void BindDouble(int i, double v) = 0;
    virtual void BindText(int i, std::string_view v) = 0;  // copied
    // Text the caller keeps alive and unchanged until Reset(): bound without a copy. Reset()
    // forgets such bindings, so none outlives the run.
    virtual void BindTextRef(int i, const std::string& v) = 0;
    // A date in its stored form, "YYYY-MM-DD HH:MM:SS", formatted into the statement's own room.
    virtual void BindDate(int i, const Date& d) = 0;
    // A column value as another statement read it (ReadColumns), stored as it was; text copied.
    virtual void BindRaw(int i, const RawColumn& v) = 0;
    void Bind(int i, const Value& v);     // Boolean -1/0, Date as ISO text; text copied
    void BindRef(int i, const Value& v);  // the same, text by reference: v must outlive the run

    // Runs to the next row: true when there is one, false when done. Throws db::Error. While
    // nothing has been read yet and no explicit transaction is open, a busy engine is waited for.
    virtual bool Step() = 0;
    // Ends the run: the statement holds no lock afterwards. Cheap; always call it when done.
    virtual void Reset() noexcept = 0;

    virtual int ColumnCount() const = 0;
    virtual ColumnMeta Meta(int i) const = 0;
    virtual Storage ColumnStorage(int i) const = 0;
    virtual std::int64_t ColumnInt(int i) const = 0;
    virtual double ColumnDouble(int i) const = 0;
    virtual std::string_view ColumnText(int i) const = 0;
    // Columns first .. first+count-1 of the current row in one call.
    virtual void ReadColumns(int first, int count, RawColumn* out) const = 0;
    virtual bool IsReadOnly() const = 0;  // the statement does not write
    virtual const std::string& Sql() const = 0;
};

// Resets a statement at the end of a scope, whatever happens.
class StmtRun {
public:
    explicit StmtRun(Stmt& s) : s_(s) {}
    ~StmtRun() { s_.Reset(); }
    StmtRun(const StmtRun&) = delete;
    StmtRun& operator=(const StmtRun&) = delete;

private:
    Stmt& s_;
};

struct OpenFlags {
    bool readOnly = false;
    bool create = false;
    bool scratch = false;  // journal in memory, no waiting for the disk
    bool bulk = false;     // as scratch, with a page cache for a large file filled in one go
    // The file's header shows it sound and in write-ahead mode: the settings of the journal wait for
    // the first statement, so that a file nothing uses is never read.
    bool wal = false;
};

class Conn {
public:
    virtual ~Conn() = default;
    // A statement kept for reuse: made without the engine's small-block memory, left to the others.
    virtual std::unique_ptr<Stmt> Prepare(std::string_view sql) = 0;
    // A statement run once and dropped (reading the structure, a digest): made with it, faster.
    virtual std::unique_ptr<Stmt> PrepareOnce(std::string_view sql) = 0;
    // Runs statements without parameters or results (DDL, transaction control).
    virtual void Exec(std::string_view sql) = 0;
    // Runs the statement that makes an index on a table's rows.
    virtual void ExecIndexing(std::string_view sql) = 0;
    virtual std::int64_t Changes() const = 0;
    virtual std::int64_t LastInsertId() const = 0;
    virtual bool InTransaction() const = 0;
    // A statement that failed inside a transaction may have made the engine roll the whole
    // transaction back. The engine then opens a transaction again at once, so that what the caller
    // runs before it ends its own stays undone with the rest, and keeps the failure's description
    // until a COMMIT or ROLLBACK ends that transaction. Empty while nothing was lost.
    virtual const std::string& LostTransaction() const = 0;
    // A limit on the pages of the main file, as when its disk has no more room (tests).
    virtual void LimitPages(std::int64_t pages) = 0;
    // Attaches a file under a schema name; the path goes to the engine as a value.
    virtual void Attach(const std::filesystem::path& file, std::string_view schema) = 0;
    virtual void Detach(std::string_view schema) = 0;
    // The main file's bytes as the engine reads them now.
    virtual std::string Image() = 0;
    // Reads the first bytes of the main file through the engine's own handle (no lock taken, no
    // other handle opened and closed, which would drop the locks the process holds on the file):
    // the count read, or -1 when it cannot be read.
    virtual int ReadHead(unsigned char* buf, int size) = 0;
};

// Called once the file is open, before anything of it is read as a database or written: may look
// at its first bytes (Conn::ReadHead), settle flags.wal, or refuse the file by throwing.
using OnOpen = std::function<void(Conn&, OpenFlags&)>;

// Opens a file with the dialect (collation, functions) registered, a busy wait of a few seconds,
// write-ahead logging (unless read-only). Throws FileNotFound / NotADatabase / General; with
// flags.wal, a file that is no database is refused by its first statement instead.
std::unique_ptr<Conn> OpenSqlite(const std::filesystem::path& file, OpenFlags flags, const OnOpen& onOpen = {});

// A name that is absolute and plain: no "." or ".." part, no doubled or closing separator.
bool PlainAbsolute(std::string_view path);

// Quotes an identifier for SQL text: "name" with inner quotes doubled.
std::string QuoteId(std::string_view name);
// Quotes a text literal: 'text' with inner apostrophes doubled.
std::string QuoteText(std::string_view text);

}  // namespace db::detail::engine
