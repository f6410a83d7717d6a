// Databases in the manner the system expects: database files, table/field/index definitions,
// table recordsets with Seek on an index, dynasets and snapshots with FindFirst/FindNext,
// AddNew/Edit/Update/Delete, Execute of the Jet SQL dialect, values that can be Null.
// Everything runs on SQLite behind one narrow seam (see src/engine.h); nothing here names it.
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The C library's EOF macro would turn Recordset::EOF() into "(-1)()" wherever <cstdio> is seen
// (the standard <string> includes it). It is set aside here for good; code that needs the
// end-of-file marker of streams uses std::char_traits<char>::eof().
#ifdef EOF
#undef EOF
#endif

namespace db {

// ---------------------------------------------------------------------------------------------
// Errors. Every failure of the layer is a db::Error carrying the engine's number and its French
// description, which the windows show in their "Procédure X Erreur : n description" messages.
// ---------------------------------------------------------------------------------------------
namespace err {
inline constexpr int NoCurrentRecord = 3021;     // no current record (after a failed Seek/Find, at BOF/EOF)
inline constexpr int DuplicateKey = 3022;        // a unique index refuses the row
inline constexpr int FileNotFound = 3024;        // could not find file
inline constexpr int TooFewParameters = 3061;    // wrong number of bound values
inline constexpr int SyntaxError = 3075;         // the dialect refuses the statement (names the construct)
inline constexpr int TableNotFound = 3078;       // input table or query not found
inline constexpr int NotUpdatable = 3027;        // read-only recordset or database
inline constexpr int RelatedRecordRequired = 3201;  // a related record is required (restore rule)
inline constexpr int ItemNotFound = 3265;        // field, index or table name not found
inline constexpr int AlreadyExists = 3010;       // table or field already exists
inline constexpr int IndexExists = 3284;         // index already exists
inline constexpr int FieldTooSmall = 3163;       // text longer than the field's size
inline constexpr int ZeroLengthNotAllowed = 3315;  // "" in a field that does not allow it
inline constexpr int Required = 3314;            // Null in a required field
inline constexpr int FileInUse = 3045;           // file in use (exclusive open refused, or held exclusively)
inline constexpr int NotADatabase = 3343;        // unrecognized database format
inline constexpr int FileExists = 3204;          // database already exists (Create)
inline constexpr int TypeMismatch = 3464;        // data type mismatch
inline constexpr int Locked = 3260;              // locked by another user, after the busy wait
inline constexpr int NoTransaction = 3034;       // CommitTrans/Rollback without BeginTrans
inline constexpr int UpdateWithoutEdit = 3020;   // Update/Set without AddNew or Edit
inline constexpr int RecordDeleted = 3167;       // the row was deleted (by this or another user)
inline constexpr int WriteConflict = 3197;       // the row was changed by another program since it was read
inline constexpr int NullInKey = 3058;           // Null in a field of the primary key
inline constexpr int CannotExecuteSelect = 3065; // Execute given a SELECT
inline constexpr int NotSupported = 3251;        // operation not supported for this recordset type
inline constexpr int NotOpen = 3420;             // object invalid or no longer set (closed database)
inline constexpr int General = 3000;             // anything else the engine reports
inline constexpr int PermissionDenied = 70;      // the system refuses to delete a file (rights, read-only medium)
inline constexpr int PathFileAccess = 75;        // the name is a folder, or the file cannot be deleted otherwise
}  // namespace err

class Error : public std::runtime_error {
public:
    Error(int number, std::string description);
    int Number() const noexcept { return number_; }
    const std::string& Description() const noexcept { return description_; }

private:
    int number_;
    std::string description_;
};

// The refusal of a write whose rows another program changed since the caller read them, for a
// caller that compares what it read itself: WriteConflict with the layer's own description.
Error WriteConflictError();

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

// A date and time as the engine keeps it: whole days since 30/12/1899 and seconds in the day.
// Day-only values have seconds == 0; time-only values have days == 0 (30/12/1899).
// Stored in the files as ISO text "YYYY-MM-DD HH:MM:SS".
struct Date {
    std::int32_t days = 0;
    std::int32_t seconds = 0;  // 0 .. 86399

    static Date FromYmd(int year, int month, int day);  // throws db::Error(TypeMismatch) if impossible
    static Date FromYmdHms(int year, int month, int day, int hour, int minute, int second);
    static Date FromTime(int hour, int minute, int second);  // on 30/12/1899
    static std::optional<Date> ParseIso(std::string_view text);  // "YYYY-MM-DD[ HH:MM[:SS]]"
    static bool IsValidYmd(int year, int month, int day);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return seconds / 3600; }
    int Minute() const { return seconds / 60 % 60; }
    int Second() const { return seconds % 60; }
    int Weekday() const;  // 1 = Sunday .. 7 = Saturday
    Date DayOnly() const { return Date{days, 0}; }
    Date TimeOnly() const { return Date{0, seconds}; }
    Date AddDays(int n) const { return Date{days + n, seconds}; }
    double Serial() const { return days + seconds / 86400.0; }  // the engine's double form
    std::string Iso() const;                                      // "YYYY-MM-DD HH:MM:SS"

    friend auto operator<=>(const Date&, const Date&) = default;
    friend bool operator==(const Date&, const Date&) = default;
};

// A value of a field or a bound parameter: Null, Boolean, whole number, double, text or date.
// Booleans are stored -1/0 (True = -1); a Null Boolean reads False.
class Value {
public:
    enum class Kind { Null, Boolean, Integer, Double, Text, Date };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::in_place_type<std::string>, s.data(), s.size()) {}
    Value(const char* s) : v_(std::in_place_type<std::string>, s) {}
    Value(Date d) : v_(d) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return v_.index() == 0; }
    // The text or date held, without a copy; nullptr when the value is of another kind.
    const std::string* TextIf() const noexcept { return std::get_if<std::string>(&v_); }
    const Date* DateIf() const noexcept { return std::get_if<Date>(&v_); }
    // Makes the value this text, reusing the room it already has.
    void AssignText(std::string_view s) {
        if (auto* t = std::get_if<std::string>(&v_)) t->assign(s.data(), s.size());
        else v_.emplace<std::string>(s);
    }

    // Conversions in the manner of the original platform. Null reads as false / 0 / "" here;
    // callers that must tell Null apart test IsNull() first.
    bool AsBool() const;            // nonzero number, True, "True"/"-1" → true
    std::int64_t AsInt() const;     // True → -1; double rounded half to even; numeric text parsed
    double AsDouble() const {       // dates give their serial
        if (const double* d = std::get_if<double>(&v_)) return *d;
        return OtherAsDouble();
    }
    std::string AsText() const;     // Boolean "True"/"False"; double with "." and no trailing zeros;
                                    // date "dd/mm/yyyy" (and " hh:mm:ss" when it has a time)
    Date AsDate() const;            // from a date, a serial number or ISO text; else TypeMismatch

    friend bool operator==(const Value&, const Value&) = default;

private:
    double OtherAsDouble() const;
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Date> v_;
};

// ---------------------------------------------------------------------------------------------
// Schema
// ---------------------------------------------------------------------------------------------

// Field types, numbered as the original data-access interface numbers them.
enum class FieldType {
    Boolean = 1,  // Yes/No
    Byte = 2,
    Integer = 3,  // 16-bit
    Long = 4,     // 32-bit
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,    // Size = maximum length in characters
    Memo = 12,
    Decimal = 20, // kept as a double
};

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;                      // Text: maximum length (0 = 255)
    bool allowZeroLength = false;      // Text/Memo: "" accepted
    bool required = false;             // Null refused
    bool autoIncrement = false;        // Long counter (AutoNumber)
    std::optional<Value> defaultValue; // applied on AddNew and on INSERTs that leave the field out
};

struct IndexDef {
    std::string name;                 // per table: several tables may have "PrimaryKey"
    std::vector<std::string> fields;  // in key order
    bool primary = false;
    bool unique = false;              // primary implies unique
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    const FieldDef* FindField(std::string_view name) const;  // letter case ignored
    const IndexDef* FindIndex(std::string_view name) const;  // letter case ignored
};

// ---------------------------------------------------------------------------------------------
// Databases and recordsets
// ---------------------------------------------------------------------------------------------

struct OpenOptions {
    bool exclusive = false;  // fails while any other connection holds the file; then holds others off
    bool readOnly = false;
};

struct CreateOptions {
    std::string locale = ";LANGID=0x0409;CP=1252;COUNTRY=0";  // accepted and kept; general sort order
    bool oldFormat = false;                                    // Version() then answers "3.0"
    // A program's private scratch file, made again at every start: its writes do not wait for the
    // disk (a crash loses nothing that the next start would not make again).
    bool scratch = false;
    // A new file filled in one go by a tool (a sample site): as for a scratch file its writes do
    // not wait for the disk, and its page cache holds the whole of a large file while it is filled.
    bool bulk = false;
    // The new file made as a copy of a database kept by Database::KeepCopy in `copyOf` under
    // `copyKey`, in place of an empty one: written whole under its name (a copy cut short never
    // has it), then opened with the options above (its version as the copy holds it). When the
    // kept copy is missing, unreadable, damaged or kept under another key, Create fails with
    // NotADatabase and leaves no file.
    std::filesystem::path copyOf{};
    std::string copyKey{};
    // A file already there under that name (letter case aside) is replaced by the new one rather
    // than refused: taken as DeleteDatabaseFile takes it (FileInUse while this program or another
    // has it open, DeleteNotAFile for a folder), its lock held from that check until the new file
    // is there. A copy that is refused (above) leaves it as it was.
    bool replace = false;
};

struct ExecuteOptions {
    bool failOnError = false;  // kept for the callers that ask for it; every failure fails whole
};

enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4 };

struct RecordsetOptions {
    bool readOnly = false;
    // Every row read as the set opens, as it comes (a caller that reads them all): a large
    // updatable dynaset otherwise keeps its rows' ids and reads a row when it is first used.
    bool readAll = false;
};

enum class EditMode { None = 0, Editing = 1, Adding = 2 };

// A position a recordset can come back to. Valid for the recordset (or its requery) that gave it.
struct Bookmark {
    std::int64_t id = -1;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;
};

namespace detail {
class Connection;
class RecordsetImpl;
}  // namespace detail

// Two fingerprints made one, in order: a fingerprint of several records (Recordset::Fingerprint)
// read one after the other.
constexpr std::uint64_t MixFingerprints(std::uint64_t h, std::uint64_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool IsOpen() const;
    void Close();
    RecordsetType Type() const;
    bool Updatable() const;

    // Position
    bool BOF() const;
    bool EOF() const;
    bool NoMatch() const;  // result of the last Seek or Find
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    long RecordCount() const;  // exact
    void Requery();            // re-run the source; others' changes appear

    // Table-type recordsets: rows in the order of the current index.
    void SetIndex(std::string_view indexName);  // letter case ignored; ItemNotFound if none
    const std::string& Index() const;
    // op is one of "=", ">=", ">", "<=", "<". key holds 1..n leading values of the index.
    // On no match: NoMatch() is true and there is no current record.
    void Seek(std::string_view op, const std::vector<Value>& key);
    void Seek(std::string_view op, std::initializer_list<Value> key);  // no vector made

    // Dynasets and snapshots: criteria in the Jet dialect, "?" for bound values.
    void FindFirst(std::string_view criteria, const std::vector<Value>& params = {});
    void FindNext(std::string_view criteria, const std::vector<Value>& params = {});

    // Fields, by name (letter case ignored) or by position. No current record → Error(NoCurrentRecord).
    // The value handed out is the one the recordset keeps, not a copy: it stays valid until the
    // recordset moves, writes, re-reads its rows or closes (keep a copy to use it past that).
    int FieldCount() const;
    const FieldInfo& Field(int index) const;
    int FieldIndex(std::string_view name) const;  // -1 if none
    const Value& Get(std::string_view name) const;
    const Value& Get(int index) const;
    const Value& operator[](std::string_view name) const { return Get(name); }
    void Set(std::string_view name, const Value& v);  // only between Edit/AddNew and Update
    void Set(int index, const Value& v);

    // Changes. The rule of optimistic writers: a record another program changed since it was read
    // is refused (WriteConflict), never overwritten; the recordset then holds its stored values, and
    // an Edit made again starts from them.
    void AddNew();
    // Edits the current record as it is stored now.
    void Edit();
    // Edits the current record as the caller read it: pairs of a field's position and the value it
    // was read with. When one of them no longer holds that value, WriteConflict.
    void Edit(std::span<const std::pair<int, Value>> asRead);
    // A fingerprint of the current record's fields as they read now, which a caller may keep in place
    // of the values themselves, and the edit of the current record as the caller read it, given by
    // its fingerprint then: when the record no longer reads the same, WriteConflict.
    std::uint64_t Fingerprint() const;
    void Edit(std::uint64_t fingerprint);
    // Writes the row; a refused row (duplicate key, size...) throws and is not written. A record
    // that another program changed since the Edit is refused with WriteConflict.
    void Update();
    void CancelUpdate();
    void Delete();  // the current row; there is then no current record until a move
    EditMode GetEditMode() const;

    Bookmark GetBookmark() const;
    void SetBookmark(const Bookmark& b);
    Bookmark LastModified() const;  // the row added or changed last through this recordset
    // The records from the first on, as MoveFirst then MoveNext land on them: each one's bookmark
    // handed to `each` until it returns false. Ends on the first record (none when there is none).
    // One call for the walk of a list that reads its rows' values later, by bookmark.
    void EachBookmark(const std::function<bool(const Bookmark&)>& each);

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<detail::RecordsetImpl> impl);
    std::unique_ptr<detail::RecordsetImpl> impl_;
};

// A database handle. Copies share one connection; connections of one process to one file are
// shared, so that closing a database releases the file for an exclusive open.
class Database;
namespace testing {
void LimitPages(Database& database, std::int64_t pages);
}

class Database {
public:
    Database();
    ~Database();
    Database(const Database&);
    Database& operator=(const Database&);
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    // Opens an existing file (names resolve without regard to letter case).
    static Database Open(const std::filesystem::path& file, const OpenOptions& options = {});
    // Creates a new file; fails with FileExists when it is there.
    static Database Create(const std::filesystem::path& file, const CreateOptions& options = {});

    bool IsOpen() const;
    void Close();
    std::string Name() const;     // full path of the file
    std::string Version() const;  // "4.0", or "3.0" for a file created in the old format

    // Schema: names are found without regard to letter case and given back as stored.
    std::vector<std::string> TableNames() const;  // catalogue order
    bool HasTable(std::string_view name) const;
    TableDef GetTableDef(std::string_view name) const;  // ItemNotFound if none
    // The names of a table's fields, as stored, in order; ItemNotFound if no such table. Cheaper
    // than GetTableDef: the field properties are not read.
    std::vector<std::string> FieldNames(std::string_view table) const;
    void CreateTable(const TableDef& def);               // AlreadyExists if there
    // Several tables made in one go (in one transaction: all or none); AlreadyExists as above.
    void CreateTables(std::span<const TableDef> defs);
    // Copies of tables of another database, made here under the same names: each with its fields
    // as the source defines them (types, sizes, defaults, checks, counters) and its rows, without
    // its indexes. In one transaction: every table or none. ItemNotFound when the source has no
    // such table, AlreadyExists when this database has one of that name (or it is named twice).
    void CopyTables(const Database& source, std::span<const std::string> names);
    // A digest of what CopyTables copies of these tables (their statements and triggers, the
    // catalogue rows of their fields, their rows), read in one state of this database: equal
    // digests of the same names give equal copies. Errors as CopyTables.
    std::string TablesDigest(std::span<const std::string> names) const;
    // The same of the tables whose name begins with `prefix` (letter case counting), read in one
    // go with their names: those go to `names`, in the catalogue's order (as TableNames gives them).
    std::string TablesDigest(std::string_view prefix, std::vector<std::string>& names) const;
    // Keeps a copy of this database's file, as the engine reads it now, in `copy` under a key (see
    // CreateOptions::copyOf), written whole: a copy cut short never has the name. For a file whose
    // writes have all ended. False when it could not be written (nothing is left then); the
    // database is left as it was.
    bool KeepCopy(const std::filesystem::path& copy, std::string_view key) const;
    void AppendField(std::string_view table, const FieldDef& def);  // on a table that has rows
    void CreateIndex(std::string_view table, const IndexDef& def);  // IndexExists if there
    void DropTable(std::string_view name);
    // An index of the engine's own over the rows of a table that meet a condition (the dialect's,
    // as a WHERE clause writes it, without parameters or functions): a statement whose WHERE is
    // that same condition, such as a purge run at every opening, then reads those rows alone
    // instead of the whole table. Made once, by the first program that asks (on a table of many
    // rows, about as long as one pass over them); the engine keeps it as rows change. It is not one
    // of the table's indexes (no Seek on it, absent from its definition). Nothing is done on a
    // file opened read-only.
    void KeepConditionIndex(std::string_view table, std::string_view condition);

    // SQL in the Jet dialect; "?" marks a bound value. Returns the number of rows affected.
    long Execute(std::string_view sql, const std::vector<Value>& params = {},
                 const ExecuteOptions& options = {});
    long Execute(std::string_view sql, std::initializer_list<Value> params,  // no vector made
                 const ExecuteOptions& options = {});
    // Reads the rows of a SELECT in its order, each handed to `row` as it is read (the values are
    // valid for that call only) and none kept: for a caller that keeps many rows its own way. The
    // statement runs to its end inside the call. Returns the number of rows.
    long ReadRows(std::string_view select, const std::vector<Value>& params,
                  const std::function<void(std::span<const Value> row)>& row);
    // A bare table name or a SELECT. Table type needs a bare table name.
    Recordset OpenRecordset(std::string_view source, RecordsetType type = RecordsetType::Dynaset,
                            const std::vector<Value>& params = {},
                            const RecordsetOptions& options = {});

    // Cross-file statements: attaches another file under a name of the layer's making, which
    // statements then use as `[name].TABLE` or `IN 'name'`. The path is a value, never SQL text.
    std::string Attach(const std::filesystem::path& file);
    void Detach(std::string_view name);

    void BeginTrans();
    void CommitTrans();
    void Rollback();
    void ReleaseLocks();  // after a look-up; cheap

private:
    friend void testing::LimitPages(Database&, std::int64_t);
    friend class ReadTogether;
    explicit Database(std::shared_ptr<detail::Connection> c);
    long Run(std::string_view sql, std::span<const Value> params);
    std::string DigestTables(std::span<const std::string> asked, const std::string_view* prefix,
                              std::vector<std::string>* listed) const;
    std::shared_ptr<detail::Connection> c_;
};

// Reads made together: while one lives, what is read through a database (statements, recordsets
// opened, Seek and Find on them, through any handle of this program to that file) is read in one
// read transaction of the engine's. All of it sees one state of the file, and the file's locks are
// taken once for the whole rather than once for each read. What another program writes meanwhile
// is seen by the reads made after it ends. For a burst of reads, such as a window filling its
// rows, never kept while a user is asked something. Nothing is done when a transaction is open
// already (its reads share it), nor on a database that is not open.
// A write through the database while it lives (Execute, an Update or Delete, a file attached, a
// transaction begun) ends it first: what was read stays as read, the write is made and committed
// as anywhere else, and the reads after it each see the file as it is then.
class ReadTogether {
public:
    explicit ReadTogether(Database& database);
    ~ReadTogether();
    ReadTogether(const ReadTogether&) = delete;
    ReadTogether& operator=(const ReadTogether&) = delete;

private:
    std::shared_ptr<detail::Connection> c_;  // kept alive even when the database is closed meanwhile
    std::uint64_t id_ = 0;
};

// Deletes a database file and what the layer keeps beside it. Fails with FileInUse only while a
// program holds it open: how a second running copy is detected through its scratch file. A name
// that is a folder fails with PathFileAccess, a deletion the system refuses (rights, read-only
// medium) with PermissionDenied, each with its cause.
void DeleteDatabaseFile(const std::filesystem::path& file);

// Renames a database file that no program holds open, with what the layer keeps beside it, to a
// new name; a file of that name is replaced. FileInUse while a program holds either file open.
void RenameDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The state of a database file as the system shows it, for a caller that keeps what it made from
// the file: its identity, size and times (to the nanosecond) and its header, and the same of its
// write-ahead file, or its absence. Equal states say that nothing was written to the file in
// between. Empty when there is no such file, when it cannot be read, or when this process has it
// open (it is then not touched: closing a handle would drop the locks the engine holds on it).
std::string DatabaseFileState(const std::filesystem::path& file);

// True when the two names lead to one and the same file (letter case, links and relative parts
// followed, compared by the file's identity); false when either names no file.
bool SameDatabaseFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Waiting for a lock another program holds. A statement that finds the data locked waits for it
// (about half a minute) before it fails with err::Locked. The hook hears when such a wait begins
// (true) and when it ends (false), however it ends, on the thread that waits: a program shows that
// it is busy meanwhile. One hook for the process; an empty function removes it.
void SetLockWaitHook(std::function<void(bool waiting)> hook);

// Finds a file without regard to the letter case of each path component; nullopt if none.
std::optional<std::filesystem::path> ResolveFileNoCase(const std::filesystem::path& file);

// The text order of the database files (letter case set aside, accents kept), as every text column
// compares, sorts and groups: negative, 0 or positive. For code that orders or groups texts
// itself, so that it agrees with the files' keys and the statements' ORDER BY and GROUP BY.
int CompareText(std::string_view a, std::string_view b);
// A strict order by CompareText, for maps and sorts.
struct TextLess {
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
    using is_transparent = void;
};

}  // namespace db
