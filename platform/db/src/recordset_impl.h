// Recordsets. A table-type recordset walks a table in the order of an index with one keyed query
// per move, so it always shows the table as it is. Dynasets and snapshots read their rows when they
// open; an updatable dynaset keeps each row's id, so a row whose key fields it edits keeps its
// place, and re-reads a row it lands on when something was written through the connection since.
// No statement is left running between calls: long-lived recordsets never hold a read lock.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "connection.h"

namespace db::detail {

// The ids of a set's rows, in order. Grown where the memory lies when the allocator can (a large
// block is remapped, not copied): the ids of a million rows are read without being copied and
// written again at each doubling.
class RowIds {
public:
    RowIds() = default;
    RowIds(RowIds&& o) noexcept
        : ids_(std::exchange(o.ids_, nullptr)), size_(std::exchange(o.size_, 0)), room_(std::exchange(o.room_, 0)) {}
    RowIds& operator=(RowIds&& o) noexcept {
        if (this != &o) {
            std::free(ids_);
            ids_ = std::exchange(o.ids_, nullptr);
            size_ = std::exchange(o.size_, 0);
            room_ = std::exchange(o.room_, 0);
        }
        return *this;
    }
    RowIds(const RowIds&) = delete;
    RowIds& operator=(const RowIds&) = delete;
    ~RowIds() { std::free(ids_); }

    void push_back(std::int64_t id) {
        if (size_ == room_) Resize(room_ ? room_ * 2 : 1024);
        ids_[size_++] = id;
    }
    void reserve(std::size_t n) {
        if (n > room_) Resize(n);
    }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    std::int64_t operator[](std::size_t i) const { return ids_[i]; }
    const std::int64_t* begin() const { return ids_; }
    const std::int64_t* end() const { return ids_ + size_; }

private:
    void Resize(std::size_t room) {
        void* grown = std::realloc(ids_, room * sizeof(std::int64_t));
        if (!grown) throw std::bad_alloc();
        ids_ = static_cast<std::int64_t*>(grown);
        room_ = room;
    }
    std::int64_t* ids_ = nullptr;
    std::size_t size_ = 0, room_ = 0;
};

class RecordsetImpl final : public Connection::Unsettled {
public:
    static std::unique_ptr<RecordsetImpl> Open(const std::shared_ptr<Connection>& c, std::string_view source,
                                               RecordsetType type, const std::vector<Value>& params,
                                               const RecordsetOptions& options,
                                               const std::function<void(std::span<const Value>)>* each = nullptr);
    ~RecordsetImpl();

    RecordsetType Type() const { return type_; }
    bool Updatable() const { return updatable_; }

    bool BOF() {
        Settle();
        return bof_;
    }
    bool EOF() {
        Settle();
        return eof_;
    }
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
    // The value kept for the field: valid until the recordset moves, changes a row or closes.
    const Value& Get(int i) {
        // The usual case at once: a field of the current row of a query recordset, not being
        // edited, once the row is known to be read (see here_).
        if (hereAt_ == pos_ && mode_ == EditMode::None && static_cast<std::size_t>(i) < width_) return here_[i];
        return GetOther(i);
    }
    void Set(int i, const Value& v);

    void AddNew();
    void Edit();
    void Edit(std::span<const std::pair<int, Value>> asRead);
    std::uint64_t Fingerprint();
    void Edit(std::uint64_t fingerprint);
    void Update();
    void AssignCounters();  // counters left Null on a new row get the next number
    void CancelUpdate() { mode_ = EditMode::None; }
    void Delete();
    EditMode GetEditMode() const { return mode_; }

    Bookmark GetBookmark();
    void SetBookmark(const Bookmark& b);
    void EachBookmark(const std::function<bool(const Bookmark&)>& each);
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
    // Rows are kept in chunks, one value a field, each already the value its field reads as (a
    // date parsed, a Yes/No a boolean): reading a field hands out the value kept, without a copy.
    // Chunks never move as a set grows, so a value read stays where it is until its row changes.
    // A chunk's values are made as its rows are read in order, or all at once when a row of it is
    // first used out of order.
    static constexpr long kChunkRows = 256;
    class Chunk {
    public:
        explicit Chunk(std::size_t width)
            : width_(width), values_(static_cast<Value*>(::operator new(sizeof(Value) * width * kChunkRows))) {}
        ~Chunk() {
            for (std::size_t i = 0; i < made_; ++i)
                if (values_[i].kind() == Value::Kind::Text) std::destroy_at(&values_[i]);  // the others own nothing
            ::operator delete(values_);
        }
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        // Its values let go without undoing each: only when none of them owns memory.
        void Forget() { made_ = 0; }
        // Row r of the chunk, its values made (Null where none was yet).
        Value* Row(long r) {
            Value* row = values_ + static_cast<std::size_t>(r) * width_;
            if (row + width_ > values_ + made_) [[unlikely]]
                MakeAll();
            return row;
        }
        // The room of the row after the last one made, when the rows were read in order: the
        // caller makes its width values there, then calls Made().
        Value* Room() { return values_ + made_; }
        void Made() { made_ += width_; }

    private:
        [[gnu::noinline]] void MakeAll() {
            for (; made_ < width_ * kChunkRows; ++made_) std::construct_at(values_ + made_);
        }
        std::size_t width_;
        Value* values_;
        std::size_t made_ = 0;  // values made, from the first
    };
    std::size_t RowWidth() const { return std::max<std::size_t>(fields_.size(), 1); }
    // A text no longer than this is kept inside its value, which then owns no memory; rows whose
    // texts were all that short are let go at once (ClearRows).
    static inline const std::size_t kShortText = std::string().capacity();
    bool longTexts_ = false;  // a text longer than that was kept since the rows were cleared
    void NoteText(std::size_t length) {
        if (length > kShortText) longTexts_ = true;
    }
    Value* RowAt(long pos) {  // pos >= 0
        const auto at = static_cast<std::size_t>(pos);
        auto& chunk = cells_[at / kChunkRows];
        if (!chunk) [[unlikely]]
            return NewChunkRowAt(pos);
        return chunk->Row(static_cast<long>(at % kChunkRows));
    }
    [[gnu::noinline]] Value* NewChunkRowAt(long pos) {  // in a chunk of rows not read yet
        cells_[static_cast<std::size_t>(pos / kChunkRows)] = std::make_unique<Chunk>(RowWidth());
        return RowAt(pos);
    }
    // A field of a row, the row read first when it was not yet.
    const Value& ValueAt(long pos, int i) {
        if (lazy_ && unread_[static_cast<std::size_t>(pos)]) Read_Row(pos);
        return RowAt(pos)[i];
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
    // A row added after the last (its values Null).
    Value* AppendRow() {
        if (stored_ % kChunkRows == 0) cells_.push_back(std::make_unique<Chunk>(RowWidth()));
        Value* row = RowAt(stored_);  // the last chunk may be one of rows never read
        ++stored_;
        if (lazy_) unread_.push_back(0);
        return row;
    }
    // A row read in order when the set opens, made from the engine's columns.
    void ReadRow(const engine::RawColumn* raw) {
        if (static_cast<unsigned long>(stored_) % kChunkRows == 0) cells_.push_back(std::make_unique<Chunk>(RowWidth()));
        Chunk& chunk = *cells_.back();
        KeepRow(chunk.Room(), raw);
        chunk.Made();
        ++stored_;
        if (lazy_) unread_.push_back(0);
    }
    long Rows() const { return static_cast<long>(deleted_.size()); }
    // A column as the engine gave it, made into the value of a field of this type.
    void Keep(Value& cell, const engine::RawColumn& raw, FieldType type);
    // A kept value made anew where it is: cheaper than assigning one made elsewhere.
    template <class... Args>
    static void Renew(Value& cell, Args&&... args) {
        std::destroy_at(&cell);
        Make(cell, std::forward<Args>(args)...);
    }
    // A value made where none is (a Null one is as good as none): one that cannot be made
    // leaves a Null one there.
    template <class... Args>
    static void Make(Value& place, Args&&... args) {
        try {
            std::construct_at(&place, std::forward<Args>(args)...);
        } catch (...) {
            std::construct_at(&place);
            throw;
        }
    }
    // How a field's columns become its values on the usual paths: as they are stored (numbers,
    // texts), a Yes/No made a boolean, a date parsed; others through Keep.
    enum class Way : char { Plain, YesNo, Day, Other };
    std::vector<Way> ways_;  // per field
    void FindWays();         // ways_ from types_
    // A row as the engine gave it (its fields' columns, in order), made in room where no value is.
    void KeepRow(Value* row, const engine::RawColumn* raw) {
        const std::size_t n = fields_.size(), width = RowWidth();
        const Way* ways = ways_.data();
        std::size_t longest = 0;  // of the texts
        std::size_t i = 0;
        try {
            for (; i < n; ++i) {
                const engine::RawColumn& r = raw[i];
                switch (ways[i]) {
                    case Way::Plain:
                        switch (r.storage) {
                            case engine::Storage::Null: std::construct_at(&row[i]); continue;
                            case engine::Storage::Integer: Make(row[i], static_cast<long long>(r.integer)); continue;
                            case engine::Storage::Real: Make(row[i], r.real); continue;
                            case engine::Storage::Text:
                            case engine::Storage::Blob:
                                longest = std::max(longest, r.text.size());
                                Make(row[i], r.text);
                                continue;
                        }
                        break;
                    case Way::YesNo:
                        // A Yes/No field without a value reads No.
                        if (r.storage == engine::Storage::Integer || r.storage == engine::Storage::Null) {
                            Make(row[i], r.storage == engine::Storage::Integer && r.integer != 0);
                            continue;
                        }
                        break;
                    case Way::Day:
                        if (r.storage == engine::Storage::Text)
                            if (auto d = Date::ParseIso(r.text)) {
                                Make(row[i], *d);
                                continue;
                            }
                        break;
                    case Way::Other: break;
                }
                std::construct_at(&row[i]);
                Keep(row[i], r, types_[i]);
            }
        } catch (...) {
            // Every value of the row made all the same (the one that failed is Null).
            NoteText(longest);
            for (++i; i < width; ++i) std::construct_at(&row[i]);
            throw;
        }
        NoteText(longest);
        for (; i < width; ++i) std::construct_at(&row[i]);  // a set without fields
    }
    // A value written through the recordset, as the engine would give it back.
    void KeepWritten(Value& cell, const Value& v, FieldType type);
    [[gnu::noinline]] const Value& GetOther(int i);
    void ClearRows();

    // Table recordsets
    std::string SelectList() const;
    std::string Order(bool desc) const;
    // Reads the row into cur_; false if none. With cols, the statement reads those columns alone
    // (after the rowid) and the others are read when first asked for.
    bool FetchOne(engine::Stmt& s, const std::vector<int>* cols = nullptr);
    [[gnu::noinline]] const Value& CurUnread(std::size_t i);
    void TableMove(bool forward);
    void TableEdge(bool last);
    // A table recordset opened or set to an index is on the first row in the index's order, read
    // when the recordset is first looked at: a Seek, a move to an end or another index set before
    // then reads no row for nothing. NoMatch is false meanwhile, as after the read.
    bool edgeLater_ = false;
    void EdgeLater();
    void DropEdge() {
        if (edgeLater_) {
            edgeLater_ = false;
            c_->RemoveUnsettled(this);
        }
    }

public:
    void Settle() override {
        if (edgeLater_) {
            DropEdge();
            TableEdge(false);
        }
    }

private:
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
    std::shared_ptr<const TableInfo> base_;
    std::vector<int> baseCol_;
    bool hasRid_ = false;

    bool bof_ = true, eof_ = true, noMatch_ = false;
    EditMode mode_ = EditMode::None;
    std::vector<Value> buf_;
    std::vector<char> dirty_;
    std::vector<Value> editRead_;  // the record as Edit read it: Update writes only over that
    // The record stored now is the one Edit read (the row kept is read again); else WriteConflict.
    void Check_Unchanged_Since_Edit();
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

    // Rows handed out one by one as they are read, none kept (Database::ReadRows).
    const std::function<void(std::span<const Value>)>* each_ = nullptr;
    long handed_ = 0;
    void HandOut(engine::Stmt& s, int off, int n);

public:
    long Handed() const { return handed_; }

private:

    // Query recordsets
    std::string sql_;
    std::vector<Value> params_;
    std::vector<std::unique_ptr<Chunk>> cells_;
    long stored_ = 0;
    std::vector<engine::RawColumn> raw_;       // a row as read
    RowIds rids_;
    // The values of the row at hereAt_, whose fields Get reads at once: set when the set lands on
    // a row read already or a field of the current row is read, forgotten when rows are read
    // anew, deleted or the position is lost.
    Value* here_ = nullptr;
    long hereAt_ = -2;
    std::size_t width_ = 0;  // the fields of a row, as the rows kept were read
    void ForgetHere() { hereAt_ = -2; }
    bool lazy_ = false;
    bool readAll_ = false;  // never lazy: the caller reads every row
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
    std::vector<char> curDone_;  // 0 read, 1 value made, 2 not read (a Seek of some columns)
    const Value& Cur(std::size_t i) {
        if (curDone_[i] != 1) {
            if (curDone_[i] == 2) return CurUnread(i);
            DecodeInto(cur_[i], curRaw_[i], types_[i]);
            curDone_[i] = 1;
        }
        return cur_[i];
    }
    // A Seek reads the columns the caller has asked for since the first Seek, not the whole row:
    // a look-up that reads one name of a wide table then costs what that name costs. A column
    // asked for later reads the row again whole, and is read by the Seeks that follow.
    std::vector<char> asked_;      // by column: asked for through Get
    bool askedGrew_ = false;
    long seeks_ = 0;
    bool seekSome_ = false;        // a Seek reads seekCols_ alone
    std::vector<int> seekCols_;
    std::string seekList_;         // their select list, rowid first
    std::string selectList_, orderAsc_, orderDesc_;
    std::unordered_map<std::uint64_t, std::shared_ptr<engine::Stmt>> tstmts_;
    std::unordered_map<std::uint64_t, std::shared_ptr<engine::Stmt>> writes_;  // by changed fields
    std::shared_ptr<engine::Stmt> writeOnce_;  // a write of a set too wide to be kept by its fields
};

}  // namespace db::detail
