// Recordsets. A table-type recordset walks a table in the order of an index with one keyed query
// per move, so it always shows the table as it is. Dynasets and snapshots read their rows when they
// open; an updatable dynaset keeps each row's id, so a row whose key fields it edits keeps its
// place, and re-reads a row it lands on when something was written through the connection since.
// No statement is left running between calls: long-lived recordsets never hold a read lock.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "connection.h"

namespace db::detail {

class RecordsetImpl {
public:
    static std::unique_ptr<RecordsetImpl> Open(const std::shared_ptr<Connection>& c, std::string_view source,
                                               RecordsetType type, const std::vector<Value>& params,
                                               const RecordsetOptions& options);

    RecordsetType Type() const { return type_; }
    bool Updatable() const { return updatable_; }

    bool BOF() const { return bof_; }
    bool EOF() const { return eof_; }
    bool NoMatch() const { return noMatch_; }
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    long RecordCount();
    void Requery();

    void SetIndex(std::string_view name);
    const std::string& Index() const { return indexName_; }
    void Seek(std::string_view op, std::span<const Value> key);

    void FindFirst(std::string_view criteria, const std::vector<Value>& params);
    void FindNext(std::string_view criteria, const std::vector<Value>& params);

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldInfo& Field(int i) const;
    int FieldIndex(std::string_view name) const;
    Value Get(int i) {
        // The usual case at once: a field of the current row of a query recordset, not being
        // edited, when the row has been read through GetOther already.
        if (hereAt_ == pos_ && mode_ == EditMode::None && static_cast<std::size_t>(i) < fields_.size())
            return ValueOf(here_[i]);
        return GetOther(i);
    }
    void Set(int i, const Value& v);

    void AddNew();
    void Edit();
    void Update();
    void AssignCounters();  // counters left Null on a new row get the next number
    void CancelUpdate() { mode_ = EditMode::None; }
    void Delete();
    EditMode GetEditMode() const { return mode_; }

    Bookmark GetBookmark();
    void SetBookmark(const Bookmark& b);
    Bookmark LastModified() const { return Bookmark{lastModified_}; }

private:
    RecordsetImpl() = default;
    bool IsTable() const { return type_ == RecordsetType::Table; }
    [[noreturn]] void NoCurrent() const;
    void CheckField(int i) const {
        if (i < 0 || i >= FieldCount()) NoField(i);
    }
    [[noreturn]] static void NoField(int i);

    // Query recordsets
    void Load();
    void MakeRowRead();
    bool Visible(long pos);  // not deleted; refreshed when stale (false if gone meanwhile)
    bool Refresh(long pos);
    void Land(long pos);     // make pos current
    void Find(std::string_view criteria, const std::vector<Value>& params, long from);
    // The ids of the source's rows that meet the criteria now, as the engine finds them in one
    // pass; kept until something is written. nullptr when the set cannot be asked that way.
    const std::unordered_set<std::int64_t>* FoundIds(const std::string& crit, const std::vector<Value>& params);
    // Below this many rows to walk, the rows kept are tested one by one.
    static constexpr long kFindInOnePass = 512;
    struct FoundSet {
        std::string crit;
        std::vector<Value> params;
        std::uint64_t seq = 0;
        std::unordered_set<std::int64_t> ids;
    };
    std::unique_ptr<FoundSet> found_;
    // Rows are kept compactly, one cell a column, each already made into the value its field
    // reads as (a date parsed, a Yes/No a boolean), so that reading a field only copies it out.
    // Cells are kept in chunks and their texts in blocks: nothing moves as a set grows, so a
    // cell's text stays where it is.
    struct Cell {
        struct DayTime {
            std::int32_t days, seconds;
        };
        union {
            std::int64_t integer;  // Integer, and Boolean (0 or 1)
            double real;
            const char* text;
            DayTime date;
        };
        std::uint32_t length;  // of the text
        Value::Kind kind;
    };
    static constexpr long kChunkRows = 256;
    static constexpr std::size_t kTextBlock = 16384;
    Cell* RowAt(long pos) {
        auto& chunk = cells_[static_cast<std::size_t>(pos / kChunkRows)];
        const std::size_t n = std::max<std::size_t>(fields_.size(), 1);
        if (!chunk) chunk.reset(new Cell[kChunkRows * n]());  // a chunk of rows not read yet
        return chunk.get() + static_cast<std::size_t>(pos % kChunkRows) * n;
    }
    // Rows read when first used: an updatable dynaset whose every field is a column of its table
    // keeps only the row ids in order when it opens, and reads a row by its id when it is used.
    bool Lazy_Eligible() const;
    void Read_Row(long pos);  // a row not read yet, read now; RecordDeleted when it is gone
    // Rows used one after the other (a grid filled, a walk to the end) are read a batch at a time:
    // the rows not read yet from `from` on, up to kReadAhead, in one statement. A row gone
    // meanwhile is left unread, and says so when it is used.
    void Read_Ahead(long from);
    static constexpr int kReadAhead = 64;
    void Store_Row(long pos);  // raw_ kept as the row's cells
    void Load_Row_Ids();      // the ids of every row, the rows read so far kept
    static constexpr long kReadAtOnce = 4096;  // rows read when the set opens
    Cell* AppendRow() {
        if (stored_ % kChunkRows == 0) cells_.emplace_back(new Cell[kChunkRows * std::max<std::size_t>(fields_.size(), 1)]);
        Cell* row = RowAt(stored_);  // the last chunk may be one of rows never read
        ++stored_;
        if (lazy_) unread_.push_back(0);
        return row;
    }
    long Rows() const { return static_cast<long>(deleted_.size()); }
    // A column as the engine gave it, made into the value of a field of this type.
    void Keep(Cell& cell, const engine::RawColumn& raw, FieldType type);
    // A row as the engine gave it (its fields' columns, in order). Fields whose type reads a
    // number or a text as it is stored (plain_) are kept here at once.
    void KeepRow(Cell* row, const engine::RawColumn* raw) {
        const std::size_t n = fields_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const engine::RawColumn& r = raw[i];
            Cell& c = row[i];
            if (plain_[i]) {
                switch (r.storage) {
                    case engine::Storage::Null: c.kind = Value::Kind::Null; continue;
                    case engine::Storage::Integer:
                        c.kind = Value::Kind::Integer;
                        c.integer = r.integer;
                        continue;
                    case engine::Storage::Real:
                        c.kind = Value::Kind::Double;
                        c.real = r.real;
                        continue;
                    case engine::Storage::Text:
                    case engine::Storage::Blob:
                        if (r.text.size() > 0xffffffffu) break;
                        c.kind = Value::Kind::Text;
                        c.text = KeepText(r.text);
                        c.length = static_cast<std::uint32_t>(r.text.size());
                        continue;
                }
            }
            Keep(c, r, types_[i]);
        }
    }
    void FindPlainFields();  // plain_ from types_
    // A value written through the recordset, as the engine would give it back.
    void KeepWritten(Cell& cell, const Value& v, FieldType type);
    void Store(Cell& cell, const Value& v);  // the value as it is (texts copied into the blocks)
    [[gnu::always_inline]] static Value ValueOf(const Cell& cell) {
        switch (cell.kind) {
            case Value::Kind::Null: break;
            case Value::Kind::Boolean: return Value(cell.integer != 0);
            case Value::Kind::Integer: return Value(static_cast<long long>(cell.integer));
            case Value::Kind::Double: return Value(cell.real);
            case Value::Kind::Text: return Value(std::string_view(cell.text, cell.length));
            case Value::Kind::Date: return Value(Date{cell.date.days, cell.date.seconds});
        }
        return Value();
    }
    Value GetOther(int i);
    void Decode(Value& out, long pos, int i);  // a text value keeps its room
    const char* KeepText(std::string_view t) {
        if (t.empty()) return "";
        if (t.size() > textRoom_ - textUsed_) return KeepTextInNewBlock(t);
        char* at = texts_.back().get() + textUsed_;
        std::memcpy(at, t.data(), t.size());
        textUsed_ += t.size();
        textKept_ += t.size();
        return at;
    }
    const char* KeepTextInNewBlock(std::string_view t);
    void ClearRows();
    void CompactTexts();  // when rows read again have left too much text behind

    // Table recordsets
    std::string SelectList() const;
    std::string Order(bool desc) const;
    bool FetchOne(engine::Stmt& s);  // reads the row into cur_; false if none
    void TableMove(bool forward);
    void TableEdge(bool last);
    // The statement kept under key, made from make()'s text the first time.
    template <class Make>
    engine::Stmt& TableStmt(std::uint64_t key, Make&& make) {
        auto it = tstmts_.find(key);
        if (it == tstmts_.end()) it = tstmts_.emplace(key, c_->Cached(make())).first;
        return *it->second;
    }
    void ReloadCurrent();

    // Writing
    int BaseOf(int i) const { return baseCol_[static_cast<std::size_t>(i)]; }
    void PrepareWrites();  // what AddNew/Set/Update need of the fields, worked out once
    // The value a field will be written with: on a new row, a field not set shows its default.
    const Value& Pending(std::size_t i) const {
        return mode_ == EditMode::Adding && !dirty_[i] && !sharedBase_ ? defaults_[i] : buf_[i];
    }

    std::shared_ptr<Connection> c_;
    RecordsetType type_ = RecordsetType::Dynaset;
    bool updatable_ = false;
    std::vector<FieldInfo> fields_;
    std::vector<FieldType> types_;
    std::vector<char> plain_;  // per field: its values read as they are stored
    std::shared_ptr<const TableInfo> base_;
    std::vector<int> baseCol_;
    bool hasRid_ = false;

    bool bof_ = true, eof_ = true, noMatch_ = false;
    EditMode mode_ = EditMode::None;
    std::vector<Value> buf_;
    std::vector<char> dirty_;
    std::int64_t lastModified_ = -1;
    // Per field: a sieve of its name and the spelling last used to find it.
    struct NameMemo {
        std::uint64_t sieve;
        std::string spelling;
        bool first;  // no field before has this name
    };
    mutable std::vector<NameMemo> names_;
    mutable std::size_t nextName_ = 0;  // the field after the one found last

    // Worked out at the first write
    bool writesReady_ = false;
    std::vector<Value> defaults_;  // a new row as AddNew shows it
    std::vector<int> keyFields_;   // fields of the primary key
    bool hasCounter_ = false;
    bool sharedBase_ = false;      // two fields show the same column
    std::uint64_t lastWkey_ = 0;   // the write statement used last, by its changed fields
    engine::Stmt* lastWrite_ = nullptr;

    // Query recordsets
    std::string sql_;
    std::vector<Value> params_;
    std::vector<std::unique_ptr<Cell[]>> cells_;
    long stored_ = 0;
    std::vector<std::unique_ptr<char[]>> texts_;
    std::size_t textUsed_ = 0, textRoom_ = 0;  // in the last block
    std::size_t textKept_ = 0, textWaste_ = 0; // bytes kept in all blocks; of them, texts replaced since
    std::vector<engine::RawColumn> raw_;       // a row as read
    std::vector<Value> findRow_;               // a row's values for the criteria
    std::vector<std::int64_t> rids_;
    // The cells of the row at hereAt_, whose fields Get reads at once: set when a field of the
    // current row is read, forgotten when rows are read anew, deleted or the position is lost.
    Cell* here_ = nullptr;
    long hereAt_ = -2;
    void ForgetHere() { hereAt_ = -2; }
    bool lazy_ = false;
    std::vector<char> unread_;  // lazy: rows not read yet
    std::vector<char> deleted_;
    long live_ = 0;   // rows not deleted
    long pos_ = -1;   // -1 before the first, Rows() after the last
    bool lost_ = false;  // no current record (after a failed Find or a Delete)
    std::uint64_t loadedSeq_ = 0;
    std::string rowReadSql_;
    std::string rowsReadSql_;  // lazy: kReadAhead rows by their ids, each with its id first
    long lastRead_ = -2;       // lazy: the row read last
    std::unordered_map<std::string, std::shared_ptr<engine::Stmt>> finds_;

    // Table recordsets
    std::string indexName_;
    const IndexInfo* ix_ = nullptr;
    std::vector<int> keyCols_;
    bool hasCur_ = false;
    bool anchor_ = false;  // cur_/curRid_ still tell where we are (after a Delete)
    std::int64_t curRid_ = 0;
    std::vector<Value> cur_;                  // values made from curRaw_ (where curDone_)
    std::vector<engine::RawColumn> curRaw_;   // the current row as read; texts in curText_
    std::string curText_;
    std::vector<char> curDone_;
    const Value& Cur(std::size_t i) {
        if (!curDone_[i]) {
            DecodeInto(cur_[i], curRaw_[i], types_[i]);
            curDone_[i] = 1;
        }
        return cur_[i];
    }
    std::string selectList_, orderAsc_, orderDesc_;
    std::unordered_map<std::uint64_t, std::shared_ptr<engine::Stmt>> tstmts_;
    std::unordered_map<std::uint64_t, std::shared_ptr<engine::Stmt>> writes_;  // by changed fields
    std::shared_ptr<engine::Stmt> writeOnce_;  // a write of a set too wide to be kept by its fields
};

}  // namespace db::detail
