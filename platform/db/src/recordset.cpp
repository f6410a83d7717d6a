/*
 * Runs a cursor over one table or one SELECT: opening settles the SQL, the field types and whether
 * rows can be written back, and moves, searches, reads and edits build on that. A table set holds
 * a single current row and runs a LIMIT 1 statement for a move or a Seek. A query set keeps its
 * rows in memory, with arrays of row ids, deleted marks and unread marks that share one position.
 * Changes go through a buffer: AddNew or Edit prepares it, Set fills it and marks fields dirty,
 * and Update turns the dirty marks into an INSERT or UPDATE. The connection's write sequence tells
 * a query set that its rows may be out of date, and they are then read again as they are landed
 * on. The public class at the end forwards to this once it has checked that a set is open.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>

#include "jet/jet_sql.h"
#include "messages.h"
#include "recordset_impl.h"

namespace db {

namespace detail {

using engine::QuoteId;
using engine::StmtRun;

namespace {

// Semicolons are dropped at the end only, so " Orders ;" gives "Orders" and ";Orders" stays as it
// is. The result is a view into the caller's text, not a copy.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n' ||
                          s.back() == ';'))
        s.remove_suffix(1);
    return s;
}

// A bare table name, possibly in brackets: the whole source of a table or a default dynaset.
std::optional<std::string> BareTableName(std::string_view s) {
    s = TrimView(s);
    // Brackets allow names with spaces: "[Order Details]" is one table. "[a].[b]" has brackets
    // left inside once the outer pair is cut, so it is refused and goes the way of a query.
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
        std::string_view in = s.substr(1, s.size() - 2);
        if (in.empty() || in.find_first_of("[]") != std::string_view::npos) return std::nullopt;
        return std::string(in);
    }
    if (s.empty()) return std::nullopt;
    // Bytes from 0x80 up pass, so names with accented UTF-8 letters count as bare. A space or a
    // dot does not, which is what sends "SELECT a FROM t" to the translator.
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '_' || u >= 0x80)) return std::nullopt;
    }
    return std::string(s);
}

// Words that make a query read-only, searched outside quoted texts and names.
bool HasGroupingWord(std::string_view sql) {
    static const char* kWords[] = {"GROUP", "DISTINCT", "UNION", "HAVING", "INTERSECT", "EXCEPT"};
    // Words are compared whole: "GROUPS" or "my_group" does not count as GROUP, and a field
    // written [Group] is skipped with its brackets.
    for (std::size_t i = 0; i < sql.size();) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            // A doubled quote needs no case of its own: 'it''s' is read as two quoted texts side
            // by side, and both are skipped.
            char close = c == '[' ? ']' : c;
            ++i;
            while (i < sql.size() && sql[i] != close) ++i;
            // Steps over the closing mark. With a quote left open this goes one past the end,
            // which the loop's test on the size ends.
            ++i;
            continue;
        }
        auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) || c == '_') {
            // Takes the whole identifier, digits and underscores included, so that no keyword is
            // found in the middle of a longer name.
            std::size_t j = i;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
            std::string_view w = sql.substr(i, j - i);
            for (const char* k : kWords)
                if (EqualNoCase(w, k)) return true;
            i = j;
            continue;
        }
        ++i;
    }
    return false;
}

// "SELECT x..." becomes "SELECT <table>.rowid AS korv_rid, x...".
std::optional<std::string> InjectRowid(std::string_view sql, const std::string& table) {
    // The caller has ruled out DISTINCT by now, since the row id goes right after SELECT, where
    // DISTINCT would have to stand. With the table given as "T", SELECT a FROM T becomes SELECT
    // "T".rowid AS korv_rid, a FROM T.
    std::string_view s = sql;
    std::size_t lead = 0;
    while (lead < s.size() && std::isspace(static_cast<unsigned char>(s[lead]))) ++lead;
    // The seventh character must be white space, so "SELECT*" and "SELECTED" are refused, and a
    // text that ends after the keyword is too short.
    if (s.size() < lead + 7 || !EqualNoCase(s.substr(lead, 6), "SELECT") ||
        !std::isspace(static_cast<unsigned char>(s[lead + 6])))
        return std::nullopt;
    std::string out(s.substr(0, lead + 6));
    out += " " + (table.empty() ? std::string() : table + ".") + "rowid AS korv_rid,";
    out += s.substr(lead + 6);
    return out;
}

// Decides whether a criteria result counts as a match. Null and blobs do not, and a text that
// cannot be read as a yes or no counts as no match instead of ending the search with an error.
bool Truthy(const engine::Stmt& s, int col) {
    switch (s.ColumnStorage(col)) {
        case engine::Storage::Integer: return s.ColumnInt(col) != 0;
        case engine::Storage::Real: return s.ColumnDouble(col) != 0.0;
        case engine::Storage::Text:
            try {
                return Value(s.ColumnText(col)).AsBool();
            } catch (const Error&) {
                return false;
            }
        default: return false;
    }
}

// Gives a type to a column that nothing declares, from a value read. Whole numbers become Long
// whatever their size, and Null falls to Text with the rest.
FieldType TypeOfValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Boolean: return FieldType::Boolean;
        case Value::Kind::Integer: return FieldType::Long;
        case Value::Kind::Double: return FieldType::Double;
        case Value::Kind::Date: return FieldType::Date;
        default: return FieldType::Text;
    }
}

// What opening a query learnt, kept by the connection for the next open of the same text.
struct QueryPlan {
    // The final text, with korv_rid already added where that worked, so a later open needs neither
    // translation nor a trial.
    std::string sql;
    // Compared with the values given at each open that finds the plan, as the text may be opened
    // with another number of them.
    int paramCount = 0;
    bool hasRid = false;
    // Shared, so the table description that the indexes in baseCol refer to lives as long as the
    // plan does.
    std::shared_ptr<const TableInfo> base;
    // For each result column its index in the base table's columns, or -1 where it cannot be
    // written back.
    std::vector<int> baseCol;
    // Shows Text for a column of unknown type, while types below keeps kUnknownType, so that each
    // Load can still settle it from the rows.
    std::vector<FieldInfo> fields;
    std::vector<FieldType> types;
    // Empty when the set has no row ids, and then its rows are neither read again nor read late.
    std::string rowReadSql;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------

std::unique_ptr<RecordsetImpl> RecordsetImpl::Open(const std::shared_ptr<Connection>& c, std::string_view source,
                                                   RecordsetType type, const std::vector<Value>& params,
                                                   const RecordsetOptions& options,
                                                   const std::function<void(std::span<const Value>)>* each) {
    std::unique_ptr<RecordsetImpl> r(new RecordsetImpl());
    r->c_ = c;
    // A pointer, not a copy: Load calls through it, so the function must live through this call.
    r->each_ = each;
    r->readAll_ = options.readAll;
    r->type_ = type;
    // The source's structure and its rows read in one go (once any file it names is attached).
    std::optional<Connection::ReadTogether> together;
    const bool canWrite = !c->ReadOnly() && !options.readOnly;
    auto bare = BareTableName(source);
    // The lone word "select" would pass as a table name, so it is left to the translator.
    if (bare && !EqualNoCase(*bare, "select")) {
        together.emplace(*c);
        r->base_ = c->Table(*bare);
        const auto& t = *r->base_;
        r->baseCol_.resize(t.cols.size());
        for (std::size_t i = 0; i < t.cols.size(); ++i) {
            // A table's fields match its columns one to one, so the field index is the column
            // index.
            r->baseCol_[i] = static_cast<int>(i);
            r->fields_.push_back(FieldInfo{t.cols[i].name, t.cols[i].type == kUnknownType ? FieldType::Text
                                                                                             : t.cols[i].type,
                                           t.cols[i].size});
            r->types_.push_back(t.cols[i].type);
        }
        r->selectList_ = r->SelectList();
        // A table set reads no row here. EdgeLater notes that the first one is due, and SQL is
        // kept as two orders instead of one query.
        if (type == RecordsetType::Table) {
            if (!params.empty())
                detail::Raise(detail::Msg::TableRecordsetNoParameters);
            r->updatable_ = canWrite;
            r->orderAsc_ = r->Order(false);
            r->orderDesc_ = r->Order(true);
            r->EdgeLater();
            return r;
        }
        // The type asked for decides about row ids: a dynaset carries them, while a snapshot of
        // the same table goes without and so cannot be updated.
        r->hasRid_ = type == RecordsetType::Dynaset;
        r->updatable_ = r->hasRid_ && canWrite;
        std::string order;
        // Rows come in primary key order. Without a primary key no order is asked for, and the
        // engine's own stands.
        if (const IndexInfo* pk = t.Primary()) {
            for (const auto& f : pk->fields) order += (order.empty() ? "" : ", ") + QuoteId(f);
        }
        std::string list = r->selectList_.substr(r->hasRid_ ? 0 : 7);  // without "rowid, "
        r->sql_ = "SELECT " + list + " FROM " + t.qualified + (order.empty() ? "" : " ORDER BY " + order);
        if (!params.empty()) detail::Raise(detail::Msg::TableNameNoParameters);
    } else {
        if (type == RecordsetType::Table)
            detail::Raise(detail::Msg::TableRecordsetNeedsTable);
        // The same text gives different SQL for a dynaset, which has the row id added, and for a
        // snapshot, so the kind is part of the key.
        std::string planKey = std::string(source) + (type == RecordsetType::Dynaset ? "\x1f" "D" : "\x1f" "S");
        together.emplace(*c);
        c->CheckSchemaCookie();
        if (auto it = c->Plans().find(planKey); it != c->Plans().end()) {
            // Plans are kept without their type. The cast holds as long as nothing but a QueryPlan
            // is put in there, as is done further down.
            const auto& plan = *static_cast<const QueryPlan*>(it->second.get());
            if (static_cast<std::size_t>(plan.paramCount) != params.size())
                detail::Raise(detail::Msg::WrongParameterCount, {std::to_string(plan.paramCount), std::to_string(params.size())});
            r->sql_ = plan.sql;
            r->hasRid_ = plan.hasRid;
            // Worked out anew and not taken from the plan, because the same text may be opened
            // once for reading and once for writing.
            r->updatable_ = plan.hasRid && canWrite;
            r->base_ = plan.base;
            r->baseCol_ = plan.baseCol;
            r->fields_ = plan.fields;
            r->types_ = plan.types;
            r->rowReadSql_ = plan.rowReadSql;
            r->params_ = params;
            r->Load();
            return r;
        }
        const jet::Statement& st = jet::Translate(source);
        if (st.kind != jet::Statement::Kind::Select)
            detail::Raise(detail::Msg::RecordsetNeedsSelect);
        if (static_cast<std::size_t>(st.paramCount) != params.size())
            detail::Raise(detail::Msg::WrongParameterCount, {std::to_string(st.paramCount), std::to_string(params.size())});
        std::string text;
        if (st.files.empty() && st.parts.size() == 1) {
            text = st.parts[0];
        } else {
            together.reset();  // a file is attached outside any transaction
            std::vector<std::string> schemas;
            for (const auto& f : st.files) schemas.push_back(c->SchemaForWrittenFile(f));
            text = st.Assemble(schemas);
            together.emplace(*c);
        }
        // The statement is prepared but not stepped: only its column descriptions are wanted,
        // which cost no rows.
        auto probe = c->Cached(text);
        const int n = probe->ColumnCount();
        std::vector<engine::ColumnMeta> meta;
        meta.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) meta.push_back(probe->Meta(i));
        // One base table behind every column, and nothing that groups rows: rows can be updated.
        std::string baseSchema, baseTable;
        bool oneTable = n > 0;
        for (const auto& m : meta) {
            // A computed column has no table of origin. One is enough to make the set read-only:
            // SELECT a, a + 1 FROM t cannot be updated, not even in a.
            if (m.originTable.empty()) {
                oneTable = false;
                break;
            }
            // The first column fixes the table and its schema, and the others must name the same
            // two. A join that shows fields of two tables ends here.
            if (baseTable.empty()) {
                baseSchema = m.originSchema;
                baseTable = m.originTable;
            } else if (!EqualNoCase(baseTable, m.originTable) || !EqualNoCase(baseSchema, m.originSchema)) {
                oneTable = false;
                break;
            }
        }
        // Columns may all come from one table and a result row still stand for several of its
        // rows, as with DISTINCT. Both the translator's mark and the words in the text are asked.
        if (oneTable && !st.grouped && !HasGroupingWord(text)) {
            r->base_ = c->FindTable(baseTable, baseSchema.empty() ? "main" : baseSchema);
            if (r->base_ && type == RecordsetType::Dynaset) {
                // The row id is tried with the table's name first, which a join needs to tell
                // whose it is. Under an alias, as in FROM Orders AS o, that name is unknown and
                // the bare rowid is tried next.
                for (const std::string& qual : {QuoteId(baseTable), std::string()}) {
                    auto injected = InjectRowid(text, qual);
                    if (!injected) break;
                    try {
                        // Preparing the text is the trial. If both forms fail, the set keeps its
                        // original text, has no row ids and opens read-only.
                        c->Cached(*injected);
                        text = *injected;
                        r->hasRid_ = true;
                        break;
                    } catch (const Error&) {
                    }
                }
            }
        }
        r->updatable_ = r->hasRid_ && canWrite;
        for (int i = 0; i < n; ++i) {
            // The descriptions were taken before korv_rid was added, so the index here is still
            // the field's own.
            const auto& m = meta[static_cast<std::size_t>(i)];
            FieldInfo f{m.name, FieldType::Text, 0};
            FieldType t = kUnknownType;
            int bc = -1;
            if (r->base_ && !m.originColumn.empty()) bc = r->base_->ColumnIndex(m.originColumn);
            // The base table's type wins over what the result column declares. The latter serves
            // where no base column is known.
            if (bc >= 0) {
                t = r->base_->cols[static_cast<std::size_t>(bc)].type;
                f.size = r->base_->cols[static_cast<std::size_t>(bc)].size;
            } else {
                t = TypeFromDeclared(m.declaredType, &f.size);
            }
            f.type = t == kUnknownType ? FieldType::Text : t;
            r->fields_.push_back(std::move(f));
            r->types_.push_back(t);
            // Without row ids there is no way back to a row, so each column is marked as having no
            // base and Set will refuse it.
            r->baseCol_.push_back(r->hasRid_ ? bc : -1);
        }
        r->sql_ = std::move(text);
        r->params_ = params;
        // Must come before the plan is filled and before Load: the plan copies the text made here,
        // and Load looks at it to decide whether rows can be read late.
        r->MakeRowRead();
        if (st.files.empty()) {
            // Filled before Load, which may give untyped fields the type of the first value of
            // this run. That guess stays out of the plan. A text that names files is not kept,
            // since its SQL depends on the schemas they were attached under.
            auto plan = std::make_shared<QueryPlan>();
            plan->sql = r->sql_;
            plan->paramCount = st.paramCount;
            plan->hasRid = r->hasRid_;
            plan->base = r->base_;
            plan->baseCol = r->baseCol_;
            plan->fields = r->fields_;
            plan->types = r->types_;
            plan->rowReadSql = r->rowReadSql_;
            // Kept small by emptying it whole: at 201 plans the next new one clears them and is
            // stored alone.
            if (c->Plans().size() > 200) c->Plans().clear();
            c->Plans()[planKey] = std::move(plan);
        }
        r->Load();
        return r;
    }
    r->MakeRowRead();
    r->Load();
    return r;
}

// Reduces the type of each column to one of four ways of reading it, once per Load and ahead of
// the rows. Yes/No and dates need a conversion, an undeclared column goes by what is stored, and
// the rest are taken as they come.
void RecordsetImpl::FindWays() {
    ways_.resize(types_.size());
    for (std::size_t i = 0; i < types_.size(); ++i)
        ways_[i] = types_[i] == FieldType::Boolean ? Way::YesNo
                   : types_[i] == FieldType::Date  ? Way::Day
                   : types_[i] == kUnknownType     ? Way::Other
                                                   : Way::Plain;
}

// EdgeLater gives the connection a plain pointer to this set, so a wait for a first row has to end
// before the object goes.
RecordsetImpl::~RecordsetImpl() {
    DropEdge();
    ClearRows();
}

// here_ points into the cells, so it is dropped before they are. The test of longTexts_ has to
// come before its reset: Forget is called on the chunks only while no long text was noted in them.
void RecordsetImpl::ClearRows() {
    ForgetHere();
    if (!longTexts_)
        for (auto& chunk : cells_)
            if (chunk) chunk->Forget();
    cells_.clear();
    longTexts_ = false;
    stored_ = 0;
}

// Turns a column as read into a value in a cell that may hold an older one. For plain types the
// kind of the value follows what is stored in the file.
void RecordsetImpl::Keep(Value& cell, const engine::RawColumn& raw, FieldType type) {
    if (raw.storage == engine::Storage::Text || raw.storage == engine::Storage::Blob) NoteText(raw.text.size());
    // The usual kinds at once; DecodeInto for the others.
    const bool plain = type != FieldType::Boolean && type != FieldType::Date && type != kUnknownType;
    if (plain) {
        switch (raw.storage) {
            case engine::Storage::Null: Renew(cell); return;
            case engine::Storage::Integer: Renew(cell, static_cast<long long>(raw.integer)); return;
            case engine::Storage::Real: Renew(cell, raw.real); return;
            case engine::Storage::Text:
            case engine::Storage::Blob: cell.AssignText(raw.text); return;  // a text kept keeps its room
        }
    }
    // A stored date is text. One that does not parse as an ISO date is left to DecodeInto, like
    // the other kinds a date column may hold.
    if (type == FieldType::Date && raw.storage == engine::Storage::Text)
        if (auto d = Date::ParseIso(raw.text)) {
            Renew(cell, *d);
            return;
        }
    DecodeInto(cell, raw, type);  // a Yes/No field without a value reads No
}

// Puts a value in the form it would have when read from the file and passes it through Keep, so
// that a row just added looks like a row loaded. True becomes -1, and a date becomes its ISO text.
void RecordsetImpl::KeepWritten(Value& cell, const Value& v, FieldType type) {
    engine::RawColumn raw;
    // Lives on this function's stack because raw.text only views it, and it has to last until Keep
    // has taken the date.
    char iso[kIsoRoom];
    switch (v.kind()) {
        case Value::Kind::Null: break;
        case Value::Kind::Boolean:
            raw.storage = engine::Storage::Integer;
            raw.integer = v.AsBool() ? -1 : 0;
            break;
        case Value::Kind::Integer:
            raw.storage = engine::Storage::Integer;
            raw.integer = v.AsInt();
            break;
        case Value::Kind::Double:
            raw.storage = engine::Storage::Real;
            raw.real = v.AsDouble();
            break;
        case Value::Kind::Text:
            raw.storage = engine::Storage::Text;
            raw.text = *v.TextIf();
            break;
        case Value::Kind::Date:
            raw.storage = engine::Storage::Text;
            raw.text = std::string_view(iso, IsoInto(*v.DateIf(), iso));
            break;
    }
    Keep(cell, raw, type);
}

// Makes the statement that reads one row again by its id, with its columns in field order. A field
// without a base column gets NULL in its place so that the positions agree: baseCol {2, -1} gives
// the third column and NULL. Read_Ahead takes this text apart, so its beginning and its WHERE must
// keep their form.
void RecordsetImpl::MakeRowRead() {
    if (!hasRid_ || !base_) return;
    std::string cols;
    for (std::size_t i = 0; i < baseCol_.size(); ++i) {
        int bc = baseCol_[i];
        cols += (i ? ", " : "") + (bc >= 0 ? QuoteId(base_->cols[static_cast<std::size_t>(bc)].name) : std::string("NULL"));
    }
    rowReadSql_ = "SELECT " + cols + " FROM " + base_->qualified + " WHERE rowid = ?1";
}

// Rows can be read late only if the one-row statement can give every field. A computed field would
// come back as NULL, and an undeclared one needs values from the whole set to find its type.
bool RecordsetImpl::Lazy_Eligible() const {
    if (!hasRid_ || !base_ || rowReadSql_.empty() || fields_.empty()) return false;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (baseCol_[i] < 0 || types_[i] == kUnknownType) return false;
    return true;
}

void RecordsetImpl::Read_Row(long pos) {
    // Asked before anything changes lastRead_: it tells a walk through the rows from a jump. With
    // lastRead_ at 9, reading row 10 goes on to read ahead, while reading row 40 fetches that row
    // alone.
    const bool onward = pos == lastRead_ + 1;
    unread_[static_cast<std::size_t>(pos)] = 0;
    // The set held only the id so far, so a row gone since then is noticed here. It is taken out
    // of the count and marked, and moves will pass over it.
    if (!Refresh(pos)) {
        deleted_[static_cast<std::size_t>(pos)] = 1;
        ForgetHere();
        --live_;
        detail::Raise(detail::Msg::RecordDeleted);
    }
    lastRead_ = pos;
    if (onward) Read_Ahead(pos + 1);
}

void RecordsetImpl::Read_Ahead(long from) {
    long end = from;
    // Takes an unbroken run of rows still to be read. The first one already read or deleted ends
    // it, even if unread ones follow.
    while (end < stored_ && end - from < kReadAhead && unread_[static_cast<std::size_t>(end)] &&
           !deleted_[static_cast<std::size_t>(end)])
        ++end;
    if (end == from) return;
    if (rowsReadSql_.empty()) {
        // The one-row read with the id in front and a list of ids in place of the one.
        const std::string one = " WHERE rowid = ?1";
        // If the one-row text has another form, nothing is read ahead. That costs speed but no
        // rows, since Read_Row gets them one at a time.
        if (rowReadSql_.rfind("SELECT ", 0) != 0 || rowReadSql_.size() < one.size() ||
            rowReadSql_.compare(rowReadSql_.size() - one.size(), one.size(), one) != 0)
            return;
        std::string ids;
        for (int i = 1; i <= kReadAhead; ++i) ids += (i > 1 ? ", ?" : "?") + std::to_string(i);
        // The 7 is the length of "SELECT ". The list of marks has the full length whatever the
        // run, so one text serves for all of them and its statement is found again.
        rowsReadSql_ = "SELECT rowid, " + rowReadSql_.substr(7, rowReadSql_.size() - one.size() - 7) +
                       " WHERE rowid IN (" + ids + ")";
    }
    auto s = c_->Cached(rowsReadSql_);
    StmtRun run(*s);
    // The engine returns the rows in an order of its own, so each one is led back to its position
    // by its id.
    std::unordered_map<std::int64_t, long> at;
    at.reserve(static_cast<std::size_t>(end - from));
    for (int i = 0; i < kReadAhead; ++i) {
        const long p = from + i;
        if (p < end) {
            s->BindInt(i + 1, rids_[static_cast<std::size_t>(p)]);
            at.emplace(rids_[static_cast<std::size_t>(p)], p);
        } else {
            // Places left over are bound to Null, which matches no row id.
            s->BindNull(i + 1);
        }
    }
    const int n = static_cast<int>(fields_.size());
    raw_.resize(static_cast<std::size_t>(n) + 1);
    while (s->Step()) {
        const auto it = at.find(s->ColumnInt(0));
        // A row read in the meantime is left as it is. An id that gives no row stays unread here,
        // and Read_Row finds out that it is gone.
        if (it == at.end() || !unread_[static_cast<std::size_t>(it->second)]) continue;
        s->ReadColumns(1, n, raw_.data());
        Store_Row(it->second);
        // Moving this to the last row of the batch makes the first read after it count as onward
        // again, so a walk goes from batch to batch.
        lastRead_ = std::max(lastRead_, it->second);
    }
}

void RecordsetImpl::Load() {
    // Everything indexed by position is emptied together, since the positions of the old rows mean
    // nothing for the new ones.
    ClearRows();
    rids_.clear();
    deleted_.clear();
    unread_.clear();
    lazy_ = false;
    // A set that may read its rows when they are first used reads the first ones at once; only
    // one larger than that keeps the row ids of the rest.
    const bool may_defer = !readAll_ && Lazy_Eligible();
    auto s = c_->Cached(sql_);
    StmtRun run(*s);
    // Bound by reference: the values belong to the set and outlive the run.
    for (std::size_t i = 0; i < params_.size(); ++i) s->BindRef(static_cast<int>(i) + 1, params_[i]);
    // Skips the row id in front, so that field 0 is the first of raw_ in both kinds of set.
    const int off = hasRid_ ? 1 : 0;
    const int n = static_cast<int>(fields_.size());
    raw_.resize(static_cast<std::size_t>(n) + 1);
    width_ = fields_.size();
    // Has to be done before the first row, since it settles how the columns are read.
    FindWays();
    // With a receiver given, the rows go straight to it and none are kept.
    if (each_) return HandOut(*s, off, n);
    bool more = false;
    while (s->Step()) {
        // Tested after a step that gave a row, so more means that there really is another one. A
        // set of exactly kReadAtOnce rows is read in full and needs no second query.
        if (may_defer && stored_ == kReadAtOnce) {
            more = true;
            break;
        }
        if (hasRid_) rids_.push_back(s->ColumnInt(0));
        s->ReadColumns(off, n, raw_.data());
        ReadRow(raw_.data());
    }
    if (more) Load_Row_Ids();  // while the statement above still holds the same view of the file
    // Rows count as current while the connection's sequence still has this value. See Visible.
    loadedSeq_ = c_->WriteSeq();
    // After Load_Row_Ids this is the number of ids, so the rows not read yet are counted too.
    const long count = stored_;
    deleted_.assign(static_cast<std::size_t>(count), 0);
    live_ = count;
    // Columns no declaration types take the type of their first value.
    for (int i = 0; i < n && !lazy_; ++i) {
        // Only the type shown to the caller changes, and types_ stays unknown for decoding. A
        // column with nothing but Null keeps Text. A set read late has no such column.
        if (types_[static_cast<std::size_t>(i)] != kUnknownType) continue;
        for (long r = 0; r < count; ++r) {
            const Value& v = RowAt(r)[i];
            if (!v.IsNull()) {
                fields_[static_cast<std::size_t>(i)].type = TypeOfValue(v);
                break;
            }
        }
    }
    mode_ = EditMode::None;
    noMatch_ = false;
    lost_ = false;
    pos_ = -1;
    // The state of an empty set, with both ends reached. MoveFirst changes it when there is a row.
    bof_ = eof_ = true;
    if (count > 0) MoveFirst();
}

void RecordsetImpl::HandOut(engine::Stmt& s, int off, int n) {
    // One row of values, made anew in place for each row read.
    std::vector<Value> row(static_cast<std::size_t>(n));
    // Counts the rows given out, as none stay behind to be counted.
    handed_ = 0;
    while (s.Step()) {
        s.ReadColumns(off, n, raw_.data());
        // The same values are filled again for the next row, so the receiver may use the span
        // during its call and must copy what it wants to keep.
        for (int i = 0; i < n; ++i) Keep(row[static_cast<std::size_t>(i)], raw_[static_cast<std::size_t>(i)], types_[static_cast<std::size_t>(i)]);
        (*each_)(std::span<const Value>(row));
        ++handed_;
    }
    loadedSeq_ = c_->WriteSeq();
    // The set ends up with no rows and no position, though its fields can still be asked for.
    deleted_.clear();
    live_ = 0;
    mode_ = EditMode::None;
    pos_ = -1;
    bof_ = eof_ = true;
}

void RecordsetImpl::Load_Row_Ids() {
    // The row ids in the query's order: the engine walks an index that covers them when there is
    // one, without reading the rows.
    std::string inner = sql_;
    // The text is about to stand in parentheses, where a closing semicolon would be an error.
    while (!inner.empty() && (inner.back() == ';' || std::isspace(static_cast<unsigned char>(inner.back()))))
        inner.pop_back();
    // A query names its row id korv_rid; a table's list begins with the plain rowid.
    const char* id = inner.find("korv_rid") != std::string::npos ? "korv_rid" : "rowid";
    auto k = c_->Cached(std::string("SELECT ") + id + " FROM (" + inner + ")");
    StmtRun run(*k);
    // The inner query is the set's own, so it takes the same values once more.
    for (std::size_t i = 0; i < params_.size(); ++i) k->BindRef(static_cast<int>(i) + 1, params_[i]);
    // Holds the ids of the rows already read, to compare with the start of the new list.
    const RowIds first = std::move(rids_);
    rids_.clear();
    rids_.reserve(first.size());
    while (k->Step()) rids_.push_back(k->ColumnInt(0));
    lazy_ = true;
    const long read = stored_;
    stored_ = static_cast<long>(rids_.size());
    // The rows read already are kept where this query gives them in the same order.
    const bool same = rids_.size() >= first.size() && std::equal(first.begin(), first.end(), rids_.begin());
    // Asked for ids alone, the engine may take another path and give rows that have no fixed order
    // in a different one. The rows read would then sit at the wrong positions, so they are dropped
    // and read again when used.
    if (!same) {
        // ClearRows sets the number of rows to zero, so it is saved around the call.
        const long kept = stored_;
        ClearRows();
        stored_ = kept;
    }
    // Rounds up to whole chunks: if a chunk held 100 rows, 250 rows would take (250 + 99) / 100 =
    // 3. Chunks already there stay.
    cells_.resize(static_cast<std::size_t>((stored_ + kChunkRows - 1) / kChunkRows));
    unread_.assign(static_cast<std::size_t>(stored_), 1);
    // After -2 no position counts as the next one, so the first row read is taken alone.
    lastRead_ = same ? read - 1 : -2;  // a walk on from the rows read reads ahead
    if (!same) return;
    // The first rows are there already. The rest keep their mark until they are used.
    std::fill(unread_.begin(), unread_.begin() + read, 0);
}

// ---------------------------------------------------------------------------------------------
// Positions of query recordsets
// ---------------------------------------------------------------------------------------------

void RecordsetImpl::NoCurrent() const { detail::Raise(detail::Msg::NoCurrentRecord); }

// Reads a row's present values into its cells and returns false when the row no longer exists. The
// cells are left alone then, and the callers decide whether to mark the row or raise.
bool RecordsetImpl::Refresh(long pos) {
    auto s = c_->Cached(rowReadSql_);
    StmtRun run(*s);
    s->BindInt(1, rids_[static_cast<std::size_t>(pos)]);
    if (!s->Step()) return false;
    const int n = static_cast<int>(fields_.size());
    raw_.resize(static_cast<std::size_t>(n) + 1);
    s->ReadColumns(0, n, raw_.data());
    Store_Row(pos);
    return true;
}

// Takes the columns from raw_, which the caller has just filled in field order. Fields without a
// base column keep what Load gave them, as the one-row statement has only NULL for them.
void RecordsetImpl::Store_Row(long pos) {
    Value* row = RowAt(pos);
    // The unread marks exist only in a set that reads late, and in others the array is empty.
    if (lazy_) unread_[static_cast<std::size_t>(pos)] = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (baseCol_[i] >= 0) Keep(row[i], raw_[i], types_[i]);
}

// Tells whether a move may land on a row. After a write through the connection, each row passed is
// read again first, and one that has gone is marked and left out of the count. loadedSeq_ is not
// moved on, so this holds for the rest of the set's life until the next Load. A set without row
// ids shows its rows as loaded.
bool RecordsetImpl::Visible(long pos) {
    if (deleted_[static_cast<std::size_t>(pos)]) return false;
    if (hasRid_ && loadedSeq_ != c_->WriteSeq()) {
        if (!Refresh(pos)) {
            deleted_[static_cast<std::size_t>(pos)] = 1;
        ForgetHere();
            --live_;
            return false;
        }
    }
    return true;
}

// Makes a row the current one and gives up any edit under way. A row still unread is not fetched:
// a walk that looks at no field reads no rows, and the first field asked for brings the row in.
void RecordsetImpl::Land(long pos) {
    pos_ = pos;
    lost_ = false;
    bof_ = eof_ = false;
    mode_ = EditMode::None;
    // A row read already: its fields are read at once from here on.
    if (!lazy_ || !unread_[static_cast<std::size_t>(pos)]) {
        here_ = RowAt(pos);
        hereAt_ = pos;
    }
}

void RecordsetImpl::MoveFirst() {
    // A first row still due is not read here, since this move reads an end of the table anyway.
    DropEdge();
    if (IsTable()) return TableEdge(false);
    mode_ = EditMode::None;
    for (long p = 0; p < Rows(); ++p)
        if (Visible(p)) return Land(p);
    // No row is left to show, either because the set is empty or because all its rows were
    // deleted.
    pos_ = Rows();
    bof_ = eof_ = true;
    lost_ = false;
}

void RecordsetImpl::MoveLast() {
    DropEdge();
    if (IsTable()) return TableEdge(true);
    mode_ = EditMode::None;
    // Goes down from the last position. In a set read late this needs no row in between, as the
    // ids are all known.
    for (long p = Rows() - 1; p >= 0; --p)
        if (Visible(p)) return Land(p);
    pos_ = Rows();
    bof_ = eof_ = true;
    lost_ = false;
}

void RecordsetImpl::MoveNext() {
    // A move starts from a place, so a first row still due is read before the step.
    Settle();
    if (IsTable()) return TableMove(true);
    if (eof_) NoCurrent();
    mode_ = EditMode::None;
    // pos_ stays where it was after a deletion or a failed search, so the walk goes on from there.
    for (long p = pos_ + 1; p < Rows(); ++p)
        if (Visible(p)) return Land(p);
    pos_ = Rows();
    eof_ = true;
    lost_ = false;
    // When no row is left at all, the set shows both ends, like one opened empty.
    if (live_ == 0) bof_ = true;
}

void RecordsetImpl::MovePrevious() {
    Settle();
    if (IsTable()) return TableMove(false);
    if (bof_) NoCurrent();
    mode_ = EditMode::None;
    // From the end pos_ equals Rows(), so the first row looked at is the last one of the set.
    for (long p = pos_ - 1; p >= 0; --p)
        if (Visible(p)) return Land(p);
    pos_ = -1;
    bof_ = true;
    lost_ = false;
    if (live_ == 0) eof_ = true;
}

// Gives a counter field its number just before the insert: one more than the highest in the table,
// so 42 after 41 and 1 in an empty table. A number the caller has set stays.
void RecordsetImpl::AssignCounters() {
    if (!base_) return;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        int bc = baseCol_[i];
        if (bc < 0) continue;
        const auto& col = base_->cols[static_cast<std::size_t>(bc)];
        if (!col.autoIncrement || !Pending(i).IsNull()) continue;
        auto s = c_->Cached("SELECT coalesce(max(" + QuoteId(col.name) + "), 0) + 1 FROM " + base_->qualified);
        StmtRun run(*s);
        buf_[i] = Value(s->Step() ? s->ColumnInt(0) : 1);
        // Marked dirty so that Update writes the number like any value set by the caller.
        dirty_[i] = 1;
    }
}

// A query set answers from a count it keeps up as rows come and go. A table set keeps no rows, so
// each call counts them in the file.
long RecordsetImpl::RecordCount() {
    if (!IsTable()) return live_;
    auto s = c_->Cached("SELECT count(*) FROM " + base_->qualified);
    StmtRun run(*s);
    return s->Step() ? static_cast<long>(s->ColumnInt(0)) : 0;
}

void RecordsetImpl::Requery() {
    if (IsTable()) {
        DropEdge();
        // Drops the kept statements and reads the first row at once, in the order of the index in
        // use.
        tstmts_.clear();
        return TableEdge(false);
    }
    // Runs the same SQL with the same values. Positions are given anew, so bookmarks taken before
    // no longer fit.
    Load();
}

// ---------------------------------------------------------------------------------------------
// FindFirst / FindNext
// ---------------------------------------------------------------------------------------------

void RecordsetImpl::FindFirst(std::string_view criteria, const std::vector<Value>& params) {
    if (IsTable()) detail::Raise(detail::Msg::FindOnTable);
    Find(criteria, params, 0);
}

void RecordsetImpl::FindNext(std::string_view criteria, const std::vector<Value>& params) {
    if (IsTable()) detail::Raise(detail::Msg::FindOnTable);
    // Begins after the current row, or after the place where the last search started if it failed,
    // since a failure leaves pos_ alone. At the end the start lies beyond the rows, and nothing is
    // found.
    Find(criteria, params, pos_ < 0 ? 0 : pos_ + 1);
}

void RecordsetImpl::Find(std::string_view criteria, const std::vector<Value>& params, long from) {
    const jet::Statement& st = jet::TranslateCriteria(criteria);
    if (static_cast<std::size_t>(st.paramCount) != params.size())
        detail::Raise(detail::Msg::WrongParameterCount, {std::to_string(st.paramCount), std::to_string(params.size())});
    // Criteria are tested against values the set already has, so they have no place for another
    // file.
    if (!st.files.empty()) detail::Raise(detail::Msg::CriteriaNamesFile);
    std::string crit;
    for (const auto& part : st.parts) crit += part;
    // Statements are kept by the translated text, without the parameter values, so a search
    // repeated with other values needs no new one.
    auto it = finds_.find(crit);
    if (it == finds_.end()) {
        // The criteria read the row's values through a one-row subquery named like the source.
        std::string cols;
        // The criteria's own parameters take 1 to k and the fields follow. With one parameter,
        // fields Name and Born are bound to ?2 and ?3.
        const int k = st.paramCount;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            // The first field of a name keeps it and later ones are renamed, so a name in the
            // criteria means the first and is not ambiguous.
            bool dup = false;
            for (std::size_t j = 0; j < i; ++j)
                if (EqualNoCase(fields_[j].name, fields_[i].name)) dup = true;
            std::string name = dup ? "korv_dup" + std::to_string(i) : fields_[i].name;
            // A bound value has no collation of its own, so one is given for comparing texts.
            // Dates and Yes/No fields go without.
            bool text = types_[i] != FieldType::Date && types_[i] != FieldType::Boolean;
            cols += (i ? ", ?" : "?") + std::to_string(k + 1 + static_cast<int>(i)) +
                    (text ? std::string(" COLLATE ") + jet::kTextCollation : std::string()) + " AS " + QuoteId(name);
        }
        // Criteria that write the table in front of a field, like Orders.Name, need the row to
        // carry the table's name.
        std::string alias = base_ ? base_->name : std::string("korv_row");
        std::string sql = "SELECT (" + crit + ") FROM (SELECT " + cols + ") AS " + QuoteId(alias);
        it = finds_.emplace(crit, c_->Eng().Prepare(sql)).first;
    }
    mode_ = EditMode::None;
    // The single pass needs row ids to lead back to positions, and it pays off only when many rows
    // are still ahead.
    if (hasRid_ && from < Rows() && Rows() - from >= kFindInOnePass) {
        // A long way to go: the engine tests every row of the source in one pass, and the rows
        // are walked in the set's order looking up the ids it gave.
        if (const auto* ids = FoundIds(crit, params)) {
            for (long p = from; p < Rows(); ++p) {
                // The ids have no order, so the walk over positions is what finds the first match
                // in the set's own order.
                if (deleted_[static_cast<std::size_t>(p)] || !ids->contains(rids_[static_cast<std::size_t>(p)])) continue;
                if (!Visible(p)) continue;
                noMatch_ = false;
                return Land(p);
            }
            noMatch_ = true;
            // After a failure there is no current record, though pos_ still marks where a FindNext
            // goes on.
            lost_ = true;
            ForgetHere();
            return;
        }
    }
    engine::Stmt& s = *it->second;
    StmtRun run(s);
    // Bound once for the whole search, since a reset between rows leaves them in place.
    for (std::size_t i = 0; i < params.size(); ++i) s.Bind(static_cast<int>(i) + 1, params[i]);
    const int k = st.paramCount;
    for (long p = from; p < Rows(); ++p) {
        if (!Visible(p)) continue;
        for (std::size_t i = 0; i < fields_.size(); ++i)  // copied: Reset() keeps the bound values
            s.Bind(k + 1 + static_cast<int>(i), ValueAt(p, static_cast<int>(i)));
        // The answer is read before the reset, after which the row of the result is no longer
        // there.
        bool hit = s.Step() && Truthy(s, 0);
        s.Reset();
        if (hit) {
            noMatch_ = false;
            return Land(p);
        }
    }
    noMatch_ = true;
    lost_ = true;
    ForgetHere();
}

const std::unordered_set<std::int64_t>* RecordsetImpl::FoundIds(const std::string& crit,
                                                                 const std::vector<Value>& params) {
    // The ids stay good for the same criteria and values as long as nothing was written. A loop of
    // FindNext therefore runs the query once and then only looks ids up.
    if (found_ && found_->crit == crit && found_->params == params && found_->seq == c_->WriteSeq())
        return &found_->ids;
    found_.reset();
    // The source's columns renamed to the fields' names (its row id first); a name shown twice
    // cannot be told apart there, and such a set is tested row by row.
    std::string names = "korv_rid";
    // Returning null is no failure: it sends Find on to its row by row test.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (EqualNoCase(fields_[j].name, fields_[i].name)) return nullptr;
        names += ", " + QuoteId(fields_[i].name);
    }
    std::string alias = base_ ? base_->name : std::string("korv_row");
    // The set's own query becomes a named source whose columns carry the fields' names, and the
    // criteria stand as its WHERE.
    std::string sql = "WITH korv_src(" + names + ") AS (" + sql_ + ") SELECT korv_rid FROM korv_src AS " +
                      QuoteId(alias) + " WHERE (" + crit + ")";
    auto s = c_->Cached(sql);
    StmtRun run(*s);
    int n = 0;
    // The source's values are bound first because it comes first in the text, and the criteria's
    // follow.
    for (const Value& v : params_) s->Bind(++n, v);
    for (const Value& v : params) s->Bind(++n, v);
    // Filled aside and put in place when complete, so an error on the way leaves no half list
    // behind.
    auto f = std::make_unique<FoundSet>();
    while (s->Step()) f->ids.insert(s->ColumnInt(0));
    f->crit = crit;
    f->params = params;
    f->seq = c_->WriteSeq();
    found_ = std::move(f);
    return &found_->ids;
}

// ---------------------------------------------------------------------------------------------
// Table recordsets: Seek and moves in index order
// ---------------------------------------------------------------------------------------------

std::string RecordsetImpl::SelectList() const {
    // The row id comes first because FetchOne takes it from column 0 and Open cuts it off for a
    // snapshot. The columns follow in the table's order.
    std::string s = "rowid";
    for (const auto& col : base_->cols) s += ", " + QuoteId(col.name);
    return s;
}

// The row id at the end settles the order among equal keys. Without it a move could not tell which
// of several rows with the same key comes next. With no index set, the row id is the whole order.
std::string RecordsetImpl::Order(bool desc) const {
    std::string s;
    for (int ci : keyCols_) s += QuoteId(base_->cols[static_cast<std::size_t>(ci)].name) + (desc ? " DESC, " : ", ");
    return s + (desc ? "rowid DESC" : "rowid");
}

bool RecordsetImpl::FetchOne(engine::Stmt& s, const std::vector<int>* cols) {
    // With no row nothing is changed: the old key and row id stay, and moves and SetBookmark rely
    // on that.
    if (!s.Step()) return false;
    const std::size_t n = base_->cols.size();
    const std::size_t k = cols ? cols->size() : n;
    // One more than the fields, for the row id in front.
    raw_.resize(k + 1);
    s.ReadColumns(0, static_cast<int>(k) + 1, raw_.data());
    curRid_ = raw_[0].integer;
    // The row is kept as read, its texts copied into one buffer; values are made when asked for.
    if (cols) {
        // The columns read are put at their own places. The others are left blank and marked
        // further down.
        curRaw_.assign(n, engine::RawColumn{});
        for (std::size_t j = 0; j < k; ++j) curRaw_[static_cast<std::size_t>((*cols)[j])] = raw_[j + 1];
    } else {
        curRaw_.assign(raw_.begin() + 1, raw_.end());
    }
    auto hasText = [](const engine::RawColumn& r) {
        return r.storage == engine::Storage::Text || r.storage == engine::Storage::Blob;
    };
    // The full size is added up first so that the buffer is sized once. Growing it during the copy
    // would leave the views already made pointing at old memory.
    std::size_t total = 0;
    for (const auto& r : curRaw_)
        if (hasText(r)) total += r.text.size();
    curText_.resize(total);
    std::size_t at = 0;
    for (auto& r : curRaw_) {
        // An empty text has nothing to copy, and its view may have no memory behind it.
        if (!hasText(r) || r.text.empty()) continue;
        std::memcpy(curText_.data() + at, r.text.data(), r.text.size());
        // From here on the view points into the set's own buffer and outlives the statement's run.
        r.text = std::string_view(curText_.data() + at, r.text.size());
        at += r.text.size();
    }
    cur_.resize(n);
    if (cols) {
        // 2 marks a column that was not read, 0 one that was read but not yet made into a value.
        // cur_ may still hold values of the row before, so these marks decide what is valid.
        curDone_.assign(n, 2);
        for (int c : *cols) curDone_[static_cast<std::size_t>(c)] = 0;
    } else {
        curDone_.assign(n, 0);
    }
    // hasCur_ says that there is a record to show, anchor_ that there is a key to move on from. A
    // deletion ends the first and leaves the second.
    hasCur_ = anchor_ = true;
    bof_ = eof_ = false;
    return true;
}

// A column the last Seek did not read: the row is read again whole (it may have been changed or
// deleted since, as it may between any two reads of a table's current row).
const Value& RecordsetImpl::CurUnread(std::size_t i) {
    // This reads all columns, so the Cur below finds the column present and does not come back
    // here.
    ReloadCurrent();
    if (!hasCur_) detail::Raise(detail::Msg::RecordDeleted);
    return Cur(i);
}


// Puts off reading the first row, because opening a table or choosing an index is mostly followed
// by a Seek, which has no use for it. The set is entered with the connection once, even if this is
// called again before the row is read.
void RecordsetImpl::EdgeLater() {
    mode_ = EditMode::None;
    noMatch_ = false;
    hasCur_ = anchor_ = false;
    if (!edgeLater_) {
        c_->AddUnsettled(this);
        edgeLater_ = true;
    }
}

void RecordsetImpl::TableEdge(bool last) {
    mode_ = EditMode::None;
    noMatch_ = false;
    hasCur_ = anchor_ = false;
    // Statements of a table set are kept by number: 0 for the first row, 1 for the last, and 2 for
    // reading the current one again.
    auto& s = TableStmt(last ? 1 : 0, [&] {
        return "SELECT " + selectList_ + " FROM " + base_->qualified + " ORDER BY " + (last ? orderDesc_ : orderAsc_) +
               " LIMIT 1";
    });
    StmtRun run(s);
    // Not even one row means an empty table, so both ends are reached.
    if (!FetchOne(s)) bof_ = eof_ = true;
}

namespace {

// Comparison of the leading key fields with values, Null sorting first. Parameters ?1..?m hold
// the values; a Null value has no parameter.
//   greater: rows after the values; else rows before them. tail: what decides at equal keys.
std::string Expanded(const std::vector<std::string>& cols, const std::vector<bool>& isNull, std::size_t m,
                     bool greater, const std::string& tail) {
    // Built from the last key field outwards. For fields a and b with rowid > ?3 as the tail it
    // gives (a > ?1 OR (a = ?1 AND (b > ?2 OR (b = ?2 AND rowid > ?3)))).
    std::string expr = tail;
    for (std::size_t j = m; j-- > 0;) {
        const std::string& k = cols[j];
        const std::string p = "?" + std::to_string(j + 1);
        // Null sorts first. After a Null comes whatever is not Null, before a Null comes nothing,
        // hence the "0", and before a value come the smaller ones and Null as well.
        std::string cmp = greater ? (isNull[j] ? k + " IS NOT NULL" : k + " > " + p)
                                  : (isNull[j] ? std::string("0") : "(" + k + " < " + p + " OR " + k + " IS NULL)");
        std::string eq = isNull[j] ? k + " IS NULL" : k + " = " + p;
        expr = "(" + cmp + " OR (" + eq + " AND " + expr + "))";
    }
    return expr;
}

// Compares the key as a whole, as in (a, b, rowid) > (?1, ?2, ?3). It serves for going forward
// from a key without Null. Going back it would miss rows with Null in the key, as comparing with
// Null does not give true.
std::string RowValue(const std::vector<std::string>& cols, std::size_t m, bool withRowid, const char* op) {
    std::string l = "(", r = "(";
    for (std::size_t j = 0; j < m; ++j) {
        l += (j ? ", " : "") + cols[j];
        r += (j ? ", ?" : "?") + std::to_string(j + 1);
    }
    if (withRowid) {
        l += std::string(m ? ", " : "") + "rowid";
        r += std::string(m ? ", ?" : "?") + std::to_string(m + 1);
    }
    return l + ") " + op + " " + r + ")";
}

}  // namespace

void RecordsetImpl::TableMove(bool forward) {
    mode_ = EditMode::None;
    // Without a key to move from, a step inward from one end reads the row at that end, and a step
    // further out is an error. Both ends are set in an empty table, so it raises either way.
    if (!anchor_) {
        if (forward ? eof_ : bof_) NoCurrent();
        if (forward ? bof_ : eof_) return TableEdge(!forward);
        NoCurrent();  // after a failed Seek: nowhere to move from
    }
    const std::size_t n = keyCols_.size();
    std::uint64_t mask = 0;
    // One bit for each key field that is Null. In a row of which Seek read only part, asking for a
    // key field here reads the whole row first.
    for (std::size_t j = 0; j < n; ++j)
        if (Cur(static_cast<std::size_t>(keyCols_[j])).IsNull()) mask |= 1ull << j;
    // The texts of the statements, made only when one is not kept yet.
    std::vector<bool> isNull;
    std::vector<std::string> cols;
    std::string rid, from;
    auto texts = [&] {
        isNull.resize(n);
        for (std::size_t j = 0; j < n; ++j) isNull[j] = (mask >> j) & 1;
        for (int ci : keyCols_) cols.push_back(QuoteId(base_->cols[static_cast<std::size_t>(ci)].name));
        rid = "?" + std::to_string(n + 1);
        from = "SELECT " + selectList_ + " FROM " + base_->qualified + " WHERE ";
    };
    // The key is copied into the statement: the row read replaces cur_ while it runs.
    auto bindKey = [&](engine::Stmt& s) {
        // A Null field is tested with IS NULL in the text and leaves its number unused, so the
        // other parameters keep theirs.
        for (std::size_t j = 0; j < n; ++j)
            if (!((mask >> j) & 1)) s.Bind(static_cast<int>(j) + 1, Cur(static_cast<std::size_t>(keyCols_[j])));
        s.BindInt(static_cast<int>(n) + 1, curRid_);
    };
    // Keys: bit 63 direction, bit 62 null fallback, bits 0..61 Null mask; 2 + ... for moves.
    const std::uint64_t base = (1ull << 61) | mask;
    // Cleared ahead of the read, while anchor_ and the key stay for the binding below.
    hasCur_ = false;
    if (forward) {
        // The mask is part of the key because the text differs with the Null fields: a key of (5,
        // Null) gives mask 2. Bit 61 keeps these statements apart from numbers 0 to 2.
        auto& s = TableStmt(base, [&] {
            texts();
            // The bound on the first field changes no result, as the rest implies it. It gives the
            // index a place to start from.
            std::string where = mask == 0 ? RowValue(cols, n, true, ">")
                                          : (n && !isNull[0] ? cols[0] + " >= ?1 AND " : std::string()) +
                                                Expanded(cols, isNull, n, true, "rowid > " + rid);
            return from + where + " ORDER BY " + orderAsc_ + " LIMIT 1";
        });
        StmtRun run(s);
        bindKey(s);
        if (FetchOne(s)) return;
        // Past the last row there is no key to go on from, and a step back will read the last row
        // afresh.
        anchor_ = false;
        eof_ = true;
        return;
    }
    {
        auto& s = TableStmt(base | (1ull << 63), [&] {
            texts();
            // Here the bound on the first field does leave something out, the rows where that
            // field is Null. They are asked for separately below.
            std::string where = (n && !isNull[0] ? cols[0] + " <= ?1 AND " : std::string()) +
                                Expanded(cols, isNull, n, false, "rowid < " + rid);
            return from + where + " ORDER BY " + orderDesc_ + " LIMIT 1";
        });
        StmtRun run(s);
        bindKey(s);
        if (FetchOne(s)) return;
    }
    // Needed only when the current first field has a value. If it is Null, the statement above had
    // no bound and has seen those rows already.
    if (n && !(mask & 1)) {
        // Rows whose first key field is Null come before every other.
        auto& s = TableStmt((1ull << 62) | (1ull << 63), [&] {
            // The texts may have been made for the statement above. Making them twice would add
            // the columns a second time.
            if (cols.empty()) texts();
            return from + cols[0] + " IS NULL ORDER BY " + orderDesc_ + " LIMIT 1";
        });
        StmtRun run(s);
        if (FetchOne(s)) return;
    }
    anchor_ = false;
    bof_ = true;
}

void RecordsetImpl::SetIndex(std::string_view name) {
    if (!IsTable()) detail::Raise(detail::Msg::IndexOnQuery);
    const IndexInfo* ix = base_->FindIndex(name);
    if (!ix)
        detail::Raise(detail::Msg::NotAnIndex, {name, base_->name});
    // A negative number stands for an index field that the table's columns do not have. The checks
    // come first, so a name refused leaves the old index in use.
    for (int ci : ix->cols)
        if (ci < 0) detail::Raise(detail::Msg::IndexFieldGone, {ix->name});
    // Points into the table description, which base_ keeps alive.
    ix_ = ix;
    indexName_ = ix->name;
    keyCols_ = ix->cols;
    orderAsc_ = Order(false);
    orderDesc_ = Order(true);
    // The kept statements have the old order in their text.
    tstmts_.clear();
    EdgeLater();
}

void RecordsetImpl::Seek(std::string_view op, std::span<const Value> key) {
    if (!IsTable()) detail::Raise(detail::Msg::SeekOnQuery);
    if (!ix_) detail::Raise(detail::Msg::SeekWithoutIndex);
    int opc;
    if (op == "=") opc = 0;
    else if (op == ">=") opc = 1;
    else if (op == ">") opc = 2;
    else if (op == "<=") opc = 3;
    else if (op == "<") opc = 4;
    else detail::Raise(detail::Msg::SeekOperator, {op});
    // Fewer values than the index has fields are allowed and are compared with its leading ones:
    // an index on City and Name can be sought by City alone.
    const std::size_t m = key.size();
    if (m == 0 || m > keyCols_.size())
        detail::Raise(detail::Msg::SeekKeyCount, {std::to_string(keyCols_.size())});
    mode_ = EditMode::None;
    std::uint64_t mask = 0;
    // The key values in stored form: the caller's own where they are already, else converted.
    // Both outlive every run below (their text is bound by reference).
    static const Value kNull;
    // Keys of up to 16 values need no allocation for this list.
    const Value* smallVals[16];
    std::vector<const Value*> bigVals;
    const Value** vals = smallVals;
    std::vector<Value> conv;
    if (m > 16) {
        bigVals.resize(m);
        vals = bigVals.data();
    }
    for (std::size_t j = 0; j < m; ++j) {
        const auto& col = base_->cols[static_cast<std::size_t>(keyCols_[j])];
        // Null is taken as it is, before the question of stored form. For a Yes/No field that
        // question would have sent it to be converted.
        if (key[j].IsNull()) vals[j] = &kNull;
        else if (IsStoredAs(key[j], col.type)) vals[j] = &key[j];
        else vals[j] = nullptr;
    }
    for (std::size_t j = 0; j < m; ++j) {
        if (vals[j]) continue;
        if (conv.empty()) conv.reserve(m);  // no reallocation while pointers into it are taken
        const auto& col = base_->cols[static_cast<std::size_t>(keyCols_[j])];
        // A value that does not fit the field raises here, before the current row is given up.
        conv.push_back(ToStorage(key[j], col.type, col.name));
        vals[j] = &conv.back();
    }
    for (std::size_t j = 0; j < m; ++j)
        if (vals[j]->IsNull()) mask |= 1ull << j;
    // From the second Seek on, the columns asked for so far (see asked_).
    const std::vector<int>* some = nullptr;
    // The first Seek reads whole rows. From the second on, only fields that the caller has asked
    // for are read: with 2 of 20 asked for, the list is the row id and those two.
    if (seeks_++ > 0) {
        if (askedGrew_ || seeks_ == 2) {
            askedGrew_ = false;
            seekCols_.clear();
            seekList_ = "rowid";
            for (std::size_t c = 0; c < asked_.size(); ++c)
                if (asked_[c]) {
                    seekCols_.push_back(static_cast<int>(c));
                    seekList_ += ", " + QuoteId(base_->cols[c].name);
                }
            seekSome_ = seekCols_.size() < base_->cols.size();
            // Statements for part of a row carry bit 46, and their texts have the old list of
            // columns.
            std::erase_if(tstmts_, [](const auto& e) { return (e.first >> 46 & 1) != 0; });
        }
        // When all columns have been asked for, the whole-row statements serve and no list is
        // passed on.
        if (seekSome_) some = &seekCols_;
    }
    // Packs what shapes the text into one number: the operator from bit 56, the count of values
    // from bit 48, bit 46 for part of a row, and the Null mask below. A Seek by ">=" with two
    // values gives 1 << 56 | 2 << 48.
    const std::uint64_t skey = (static_cast<std::uint64_t>(opc) << 56) | (static_cast<std::uint64_t>(m) << 48) |
                               (some ? 1ull << 46 : 0) | mask;
    auto build = [&](bool nullFallback) {
        std::vector<std::string> cols;
        std::vector<bool> isNull(m);
        for (std::size_t j = 0; j < m; ++j) {
            cols.push_back(QuoteId(base_->cols[static_cast<std::size_t>(keyCols_[j])].name));
            isNull[j] = (mask >> j) & 1;
        }
        std::string from = "SELECT " + (some ? seekList_ : selectList_) + " FROM " + base_->qualified + " WHERE ";
        if (nullFallback) return from + cols[0] + " IS NULL ORDER BY " + orderDesc_ + " LIMIT 1";
        std::string where;
        bool desc = opc >= 3;
        switch (opc) {
            // Null has to be asked for with IS NULL, since a comparison by = does not find it.
            // Among several matches the first in index order is taken.
            case 0:
                for (std::size_t j = 0; j < m; ++j)
                    where += (j ? " AND " : "") + (isNull[j] ? cols[j] + " IS NULL" : cols[j] + " = ?" + std::to_string(j + 1));
                break;
            // The tail decides for rows equal in all values given: "1" lets them in for >= and "0"
            // keeps them out for >.
            case 1:
            case 2:
                where = mask == 0 ? RowValue(cols, m, false, opc == 1 ? ">=" : ">")
                                  : (!isNull[0] ? cols[0] + " >= ?1 AND " : std::string()) +
                                        Expanded(cols, isNull, m, true, opc == 1 ? "1" : "0");
                break;
            // For <= and < the nearest row is the last one that fits, so the order is turned round
            // and the first row of it taken.
            default:
                where = (!isNull[0] ? cols[0] + " <= ?1 AND " : std::string()) +
                        Expanded(cols, isNull, m, false, opc == 3 ? "1" : "0");
                break;
        }
        return from + where + " ORDER BY " + (desc ? orderDesc_ : orderAsc_) + " LIMIT 1";
    };
    // A first row still due is no longer wanted, as this search sets the place.
    DropEdge();
    hasCur_ = anchor_ = false;
    {
        auto& s = TableStmt(skey, [&] { return build(false); });
        StmtRun run(s);
        for (std::size_t j = 0; j < m; ++j)
            if (!vals[j]->IsNull()) s.BindRef(static_cast<int>(j) + 1, *vals[j]);
        if (FetchOne(s, some)) {
            noMatch_ = false;
            return;
        }
    }
    // The bound on the first field left out rows where it is Null. They sort below any value, so
    // they come next when nothing nearer was found.
    if (opc >= 3 && !vals[0]->IsNull()) {
        auto& s = TableStmt(skey | (1ull << 47), [&] { return build(true); });
        StmtRun run(s);
        if (FetchOne(s, some)) {
            noMatch_ = false;
            return;
        }
    }
    // No end is reached and there is no key either, so MoveNext or MovePrevious after a failed
    // Seek raises.
    noMatch_ = true;
    bof_ = eof_ = false;
}

// Reads the whole current row by its id. If it has gone, only hasCur_ falls: the key stays, and a
// move can still go on from it.
void RecordsetImpl::ReloadCurrent() {
    auto& s = TableStmt(2, [&] { return "SELECT " + selectList_ + " FROM " + base_->qualified + " WHERE rowid = ?1"; });
    StmtRun run(s);
    s.BindInt(1, curRid_);
    if (!FetchOne(s)) hasCur_ = false;
}

// ---------------------------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------------------------

void RecordsetImpl::NoField(int i) { detail::Raise(detail::Msg::ItemNotFoundPosition, {std::to_string(i)}); }

const FieldInfo& RecordsetImpl::Field(int i) const {
    CheckField(i);
    return fields_[static_cast<std::size_t>(i)];
}

namespace {
// A quick sieve of names that may be equal without regard to case: length, first, middle and
// last letters.
std::uint64_t NameSieve(std::string_view s) {
    // Folds case first, so names equal without regard to case get the same number: "Name" and
    // "NAME" both give 0x046E6D65, from length 4 and the letters n, m and e. Different names may
    // share a number, so the names are compared after it.
    if (s.empty()) return 0;
    auto at = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(LowerAscii(s[i]))); };
    return (static_cast<std::uint64_t>(s.size()) << 24) ^ (at(0) << 16) ^ (at(s.size() / 2) << 8) ^ at(s.size() - 1);
}
}  // namespace

int RecordsetImpl::FieldIndex(std::string_view name) const {
    // Built at the first search by name. The mark for the first field of its name keeps the quick
    // way below from answering with a later double.
    if (names_.size() != fields_.size()) {
        names_.clear();
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            bool first = true;
            for (std::size_t j = 0; j < i && first; ++j) first = !EqualNoCase(fields_[j].name, fields_[i].name);
            names_.push_back(NameMemo{NameSieve(fields_[i].name), fields_[i].name, first});
        }
    }
    // Fields are mostly named in the same order row after row: the one after the last found first.
    if (nextName_ < names_.size()) {
        // Compared byte by byte, without folding case, against the spelling last used by the
        // caller.
        const NameMemo& m = names_[nextName_];
        if (m.first && m.spelling.size() == name.size() &&
            std::memcmp(m.spelling.data(), name.data(), name.size()) == 0)
            return static_cast<int>(nextName_++);
    }
    const std::uint64_t sieve = NameSieve(name);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        NameMemo& m = names_[i];
        if (m.sieve != sieve) continue;
        // The spelling that found this field last time, then the name without regard to case.
        if (m.spelling == name || EqualNoCase(fields_[i].name, name)) {
            // Keeps the caller's spelling, so a program that writes "NAME" for the field Name
            // takes the quick way on the next row.
            if (m.spelling != name) m.spelling.assign(name.data(), name.size());
            nextName_ = i + 1;
            return static_cast<int>(i);
        }
    }
    // "TABLE.FIELD" names the field of that table.
    if (auto dot = name.rfind('.'); dot != std::string_view::npos) {
        std::string_view t = name.substr(0, dot), f = name.substr(dot + 1);
        if (!t.empty() && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
        if (!f.empty() && f.front() == '[' && f.back() == ']') f = f.substr(1, f.size() - 2);
        (void)t;
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (EqualNoCase(fields_[i].name, f)) return static_cast<int>(i);
    }
    return -1;
}

// Finds the value of a field in the right place: the buffer while an edit is under way, the single
// current row of a table set, or the kept row of a query set. The checks also settle which error
// the caller gets when there is no record.
const Value& RecordsetImpl::GetOther(int i) {
    Settle();
    CheckField(i);
    if (mode_ != EditMode::None) return Pending(static_cast<std::size_t>(i));
    if (IsTable()) {
        if (!hasCur_) NoCurrent();
        const std::size_t c = static_cast<std::size_t>(i);
        if (asked_.size() != fields_.size()) asked_.assign(fields_.size(), 0);
        // Notes which fields the caller uses. A new one makes the next Seek build its list of
        // columns again.
        if (!asked_[c]) {
            asked_[c] = 1;
            askedGrew_ = true;
        }
        return Cur(c);
    }
    if (lost_ || pos_ < 0 || pos_ >= Rows()) NoCurrent();
    if (deleted_[static_cast<std::size_t>(pos_)]) detail::Raise(detail::Msg::RecordDeleted);
    // The first use of a row that was kept as an id alone. This raises if the row has gone.
    if (lazy_ && unread_[static_cast<std::size_t>(pos_)]) Read_Row(pos_);
    // Remembered so that the other fields of the same row need none of these checks.
    here_ = RowAt(pos_);
    hereAt_ = pos_;
    return here_[i];
}

void RecordsetImpl::Set(int i, const Value& v) {
    CheckField(i);
    if (mode_ == EditMode::None)
        detail::Raise(detail::Msg::UpdateWithoutEdit);
    int bc = BaseOf(i);
    // Computed fields, and all fields of a set without row ids, have no column to write to.
    if (bc < 0)
        detail::Raise(detail::Msg::FieldNotUpdatable, {fields_[static_cast<std::size_t>(i)].name});
    const auto& col = base_->cols[static_cast<std::size_t>(bc)];
    Value& dst = buf_[static_cast<std::size_t>(i)];
    // A whole number has the right kind for Byte, Integer and Long alike, so its range is tested
    // too: 300 for a Byte field is not taken as it is and goes to ToStorage.
    if (IsStoredAs(v, col.type) && (v.kind() != Value::Kind::Integer || FitsWhole(v.AsInt(), col.type))) dst = v;
    else dst = ToStorage(v, col.type, col.name);
    PrepareWrites();
    if (sharedBase_) {
        // Other columns that show the same field follow.
        for (std::size_t j = 0; j < buf_.size(); ++j) {
            // Fields that show the same column follow the new value but lose their mark, so the
            // column is written once, with the value set last.
            if (baseCol_[j] == bc && j != static_cast<std::size_t>(i)) {
                buf_[j] = dst;
                dirty_[j] = 0;
            }
        }
    }
    dirty_[static_cast<std::size_t>(i)] = 1;
}

// ---------------------------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------------------------

void RecordsetImpl::AddNew() {
    Settle();
    if (!updatable_) detail::Raise(detail::Msg::ReadOnly);
    // Must come first, as the defaults and sharedBase_ are worked out there. With shared columns
    // the buffer has to start from the defaults, because a field that follows another gets its
    // value there without a dirty mark.
    PrepareWrites();
    // The fields not set since show their defaults (see Pending); the buffer keeps its room.
    if (sharedBase_) buf_ = defaults_;
    else buf_.resize(fields_.size());
    dirty_.assign(fields_.size(), 0);
    mode_ = EditMode::Adding;
}

// Works out once what writing needs from the table's description: defaults, key fields, and
// whether there is a counter or a column shown twice. None of it depends on the rows.
void RecordsetImpl::PrepareWrites() {
    if (writesReady_) return;
    const std::size_t n = fields_.size();
    defaults_.assign(n, Value());
    keyFields_.clear();
    hasCounter_ = sharedBase_ = false;
    for (std::size_t i = 0; i < n; ++i) {
        int bc = baseCol_[i];
        if (bc < 0) continue;
        const auto& col = base_->cols[static_cast<std::size_t>(bc)];
        // A Yes/No field without a default starts as No, as it has no Null.
        if (col.defaultValue) defaults_[i] = *col.defaultValue;
        else if (col.type == FieldType::Boolean) defaults_[i] = Value(false);
        if (col.inPrimaryKey) keyFields_.push_back(static_cast<int>(i));
        if (col.autoIncrement) hasCounter_ = true;
        // Looks for an earlier field on the same column, as in SELECT a, a FROM t.
        for (std::size_t j = 0; j < i; ++j)
            if (baseCol_[j] == bc) sharedBase_ = true;
    }
    writesReady_ = true;
}

void RecordsetImpl::Edit() {
    Settle();
    if (!updatable_) detail::Raise(detail::Msg::ReadOnly);
    const std::size_t n = fields_.size();
    // Ended first, so an Edit that fails leaves no edit under way.
    mode_ = EditMode::None;
    if (IsTable()) {
        if (!hasCur_) NoCurrent();
        // Read afresh, so the buffer starts from the record as it is in the file now and not from
        // when the set was placed on it.
        ReloadCurrent();
        if (!hasCur_) detail::Raise(detail::Msg::RecordDeleted);
        buf_.resize(n);
        for (std::size_t i = 0; i < n; ++i) buf_[i] = Cur(i);
    } else {
        if (lost_ || pos_ < 0 || pos_ >= Rows()) NoCurrent();
        // Refresh also puts the present values in the kept row, from which the buffer is filled.
        if (deleted_[static_cast<std::size_t>(pos_)] || !Refresh(pos_))
            detail::Raise(detail::Msg::RecordDeleted);
        buf_.resize(n);
        for (std::size_t i = 0; i < n; ++i) buf_[i] = ValueAt(pos_, static_cast<int>(i));
    }
    dirty_.assign(n, 0);
    // A second copy that Set does not touch. Update compares the record with it before writing.
    editRead_ = buf_;
    mode_ = EditMode::Editing;
}

void RecordsetImpl::Edit(std::span<const std::pair<int, Value>> asRead) {
    Settle();
    // The numbers are checked before the edit begins, so a wrong one leaves the set as it was.
    for (const auto& [i, v] : asRead) CheckField(i);
    Edit();
    for (const auto& [i, v] : asRead)
        if (!(buf_[static_cast<std::size_t>(i)] == v)) {
            mode_ = EditMode::None;  // the record read again is what the set shows now
            detail::Raise(detail::Msg::WriteConflict);
        }
}

// Condenses the current record into one number, so a caller can tell later whether it changed
// without keeping the values. Texts go through std::hash, which is bound to agree only within one
// run of a program, so the number should not be stored.
std::uint64_t RecordsetImpl::Fingerprint() {
    Settle();
    const int n = FieldCount();
    std::uint64_t h = static_cast<std::uint64_t>(n);
    for (int i = 0; i < n; ++i) {
        const Value& v = Get(i);
        // The kind goes in as well, so that No, 0 and Null do not come out alike.
        h = MixFingerprints(h, static_cast<std::uint64_t>(v.kind()));
        switch (v.kind()) {
            case Value::Kind::Null: break;
            case Value::Kind::Boolean: h = MixFingerprints(h, v.AsBool() ? 1 : 0); break;
            case Value::Kind::Integer: h = MixFingerprints(h, static_cast<std::uint64_t>(v.AsInt())); break;
            // Takes the bits of the number, so 0.0 and -0.0 count as different.
            case Value::Kind::Double: h = MixFingerprints(h, std::bit_cast<std::uint64_t>(v.AsDouble())); break;
            case Value::Kind::Text: h = MixFingerprints(h, std::hash<std::string_view>{}(*v.TextIf())); break;
            case Value::Kind::Date:
                // The days fill the upper 32 bits and the seconds the lower.
                h = MixFingerprints(h, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.DateIf()->days)) << 32) |
                               static_cast<std::uint32_t>(v.DateIf()->seconds));
                break;
        }
    }
    return h;
}

void RecordsetImpl::Edit(std::uint64_t fingerprint) {
    Settle();
    Edit();
    // Taken while editing, so it reads the buffer that Edit has just filled from the file.
    if (Fingerprint() != fingerprint) {
        mode_ = EditMode::None;  // the record read again is what the set shows now
        detail::Raise(detail::Msg::WriteConflict);
    }
}

// Compares all fields with a base column, not just those about to be written: a change by someone
// else to any of them is a conflict. The record is read again into the set on the way, so after a
// conflict the set shows the new values.
void RecordsetImpl::Check_Unchanged_Since_Edit() {
    const std::size_t n = fields_.size();
    bool same = true;
    if (IsTable()) {
        ReloadCurrent();
        if (!hasCur_) detail::Raise(detail::Msg::RecordDeleted);
        for (std::size_t i = 0; i < n && same; ++i) same = Cur(i) == editRead_[i];
    } else {
        if (!Refresh(pos_)) detail::Raise(detail::Msg::RecordDeleted);
        const Value* row = RowAt(pos_);
        // Fields without a base column are not read again and so have nothing to compare.
        for (std::size_t i = 0; i < n && same; ++i) same = baseCol_[i] < 0 || row[i] == editRead_[i];
    }
    if (!same) detail::Raise(detail::Msg::WriteConflict);
}

void RecordsetImpl::Update() {
    Settle();
    if (mode_ == EditMode::None)
        detail::Raise(detail::Msg::UpdateWithoutEdit);
    c_->BeforeWrite();
    PrepareWrites();
    // Counters are given before the key is checked, as a key is often a counter the caller has
    // left empty.
    if (mode_ == EditMode::Adding && hasCounter_) AssignCounters();
    for (int i : keyFields_) {
        const auto& col = base_->cols[static_cast<std::size_t>(BaseOf(i))];
        // On adding, a key field must be set or have a default. The test for Null alone would let
        // a Yes/No key through, which shows No without having been set.
        if ((mode_ == EditMode::Adding && !dirty_[static_cast<std::size_t>(i)] && !col.defaultValue) ||
            Pending(static_cast<std::size_t>(i)).IsNull())
            detail::Raise(detail::Msg::NullInKey, {col.name});
    }
    const std::size_t n = fields_.size();
    // Statements are kept by the set of fields they write (and whether they add).
    std::uint64_t wkey = 0;
    // The fields to write make up the key: fields 0 and 2 give 5, and bit 63 is added for an
    // insert. With 63 fields or more the key stays 0 and the statement is made for each write.
    if (n < 63) {
        for (std::size_t i = 0; i < n; ++i)
            if (dirty_[i]) wkey |= 1ull << i;
        if (mode_ == EditMode::Adding) wkey |= 1ull << 63;
    }
    engine::Stmt* s = nullptr;
    if (wkey) {
        // Rows are often written with the same fields one after another, and this saves the search
        // in the map.
        if (wkey == lastWkey_ && lastWrite_) {
            s = lastWrite_;
        } else if (auto it = writes_.find(wkey); it != writes_.end()) {
            s = it->second.get();
            lastWkey_ = wkey;
            lastWrite_ = s;
        }
    }
    if (!s) {
        std::vector<int> cols;  // result columns to write
        for (std::size_t i = 0; i < n; ++i)
            if (dirty_[i]) cols.push_back(static_cast<int>(i));
        std::string sql;
        if (mode_ == EditMode::Adding) {
            // SQL has no INSERT with an empty list of columns, so a record added with nothing set
            // takes this form.
            if (cols.empty()) {
                sql = "INSERT INTO " + base_->qualified + " DEFAULT VALUES";
            } else {
                std::string names, marks;
                for (std::size_t j = 0; j < cols.size(); ++j) {
                    names += (j ? ", " : "") + QuoteId(base_->cols[static_cast<std::size_t>(BaseOf(cols[j]))].name);
                    marks += (j ? ", ?" : "?") + std::to_string(j + 1);
                }
                sql = "INSERT INTO " + base_->qualified + " (" + names + ") VALUES (" + marks + ")";
            }
        } else {
            // An edit that changed nothing ends here without writing and without a check for
            // conflicts.
            if (cols.empty()) {
                mode_ = EditMode::None;
                return;
            }
            std::string sets;
            for (std::size_t j = 0; j < cols.size(); ++j)
                sets += (j ? ", " : "") + QuoteId(base_->cols[static_cast<std::size_t>(BaseOf(cols[j]))].name) +
                        " = ?" + std::to_string(j + 1);
            // The row id takes the number after the last value, as the binding below counts on.
            sql = "UPDATE " + base_->qualified + " SET " + sets + " WHERE rowid = ?" + std::to_string(cols.size() + 1);
        }
        auto made = c_->Cached(sql);
        s = made.get();
        if (wkey) {
            // The map owns the statement, and lastWrite_ is a plain pointer to it.
            writes_.emplace(wkey, made);
            lastWkey_ = wkey;
            lastWrite_ = s;
        } else {
            writeOnce_ = std::move(made);  // kept while it runs
        }
    }
    std::int64_t rid = 0;
    auto write = [&] {
        StmtRun run(*s);
        // buf_ stays as it is until the run ends: its text is bound by reference.
        int p = 0;
        // Goes through the fields in the same rising order in which the statement was written, so
        // value and column agree.
        for (std::size_t i = 0; i < n; ++i)
            if (dirty_[i]) s->BindRef(++p, buf_[i]);
        if (mode_ == EditMode::Editing) {
            rid = IsTable() ? curRid_ : rids_[static_cast<std::size_t>(pos_)];
            s->BindInt(p + 1, rid);
        }
        while (s->Step()) {
        }
        if (mode_ == EditMode::Adding) {
            rid = c_->Eng().LastInsertId();
        } else if (c_->Eng().Changes() == 0) {
            detail::Raise(detail::Msg::RecordDeleted);
        }
        return 0;
    };
    if (mode_ == EditMode::Editing) {
        // The record is read again and written under one write lock: what another program wrote
        // since the Edit is never written over.
        try {
            c_->Atomic([&] {
                Check_Unchanged_Since_Edit();
                return write();
            });
        } catch (const Error& e) {
            // After a conflict the edit is over, since its values rest on an old record. After
            // other errors it stays open, so the caller can correct a value and call Update again.
            if (e.Number() == err::WriteConflict) mode_ = EditMode::None;
            throw;
        }
    } else {
        write();
    }
    c_->Wrote();
    const EditMode was = mode_;
    mode_ = EditMode::None;
    if (IsTable()) {
        // A table set notes the row id, a query set the position, in line with what their
        // bookmarks hold.
        lastModified_ = rid;
        // The current record shows what was written. After an insert it stays where it was.
        if (was == EditMode::Editing) ReloadCurrent();
        return;
    }
    // A new record goes to the end of the set, whatever the query's order.
    const long pos = was == EditMode::Adding ? Rows() : pos_;
    if (was == EditMode::Adding) {
        rids_.push_back(rid);
        Value* row = AppendRow();
        // The values written are kept first, for all fields. Reading the row again then brings in
        // what the file made of it.
        for (std::size_t i = 0; i < buf_.size(); ++i) KeepWritten(row[i], Pending(i), types_[i]);
        deleted_.push_back(0);
        ++live_;
        if (bof_ && eof_) pos_ = Rows();  // an empty set: still nowhere
    }
    // A record just added may fail to be read back and stays with the values written, while an
    // edited one that is gone is an error.
    if (!Refresh(pos) && was == EditMode::Editing) detail::Raise(detail::Msg::RecordDeleted);
    lastModified_ = pos;
}

void RecordsetImpl::Delete() {
    Settle();
    if (!updatable_) detail::Raise(detail::Msg::ReadOnly);
    mode_ = EditMode::None;
    std::int64_t rid;
    if (IsTable()) {
        if (!hasCur_) NoCurrent();
        rid = curRid_;
    } else {
        if (lost_ || pos_ < 0 || pos_ >= Rows() || deleted_[static_cast<std::size_t>(pos_)]) NoCurrent();
        rid = rids_[static_cast<std::size_t>(pos_)];
    }
    c_->BeforeWrite();
    auto s = c_->Cached("DELETE FROM " + base_->qualified + " WHERE rowid = ?1");
    {
        StmtRun run(*s);
        s->BindInt(1, rid);
        while (s->Step()) {
        }
    }
    c_->Wrote();
    if (IsTable()) {
        hasCur_ = false;  // the key stays as the place to move on from
        return;
    }
    // The position stays in use with a mark on it, so the positions after it and the bookmarks
    // that hold them do not shift.
    deleted_[static_cast<std::size_t>(pos_)] = 1;
    ForgetHere();
    --live_;
}

Bookmark RecordsetImpl::GetBookmark() {
    Settle();
    if (IsTable()) {
        if (!hasCur_) NoCurrent();
        // A row id keeps its meaning across moves and a change of index. The position given for a
        // query set holds until its rows are loaded again.
        return Bookmark{curRid_};
    }
    if (lost_ || pos_ < 0 || pos_ >= Rows() || deleted_[static_cast<std::size_t>(pos_)]) NoCurrent();
    return Bookmark{pos_};
}

void RecordsetImpl::EachBookmark(const std::function<bool(const Bookmark&)>& each) {
    Settle();
    // The rows kept are as read: a walk would land on every one not deleted, without reading any.
    // Otherwise (a table, or rows to check again after a write) the walk itself.
    if (!IsTable() && !(hasRid_ && loadedSeq_ != c_->WriteSeq())) {
        // Gives out positions without moving the set, and stops when the function returns false.
        for (long p = 0; p < Rows(); ++p)
            if (!deleted_[static_cast<std::size_t>(p)] && !each(Bookmark{p})) break;
        if (live_ > 0) MoveFirst();
        return;
    }
    // Here the set really moves from record to record while the function is called.
    MoveFirst();
    while (!EOF() && each(GetBookmark())) MoveNext();
    if (RecordCount() > 0) MoveFirst();
}

void RecordsetImpl::SetBookmark(const Bookmark& b) {
    Settle();
    mode_ = EditMode::None;
    if (IsTable()) {
        // If the row is not found the old id is put back beside the old key, so a move still goes
        // on from the former place.
        std::int64_t keep = curRid_;
        curRid_ = b.id;
        ReloadCurrent();
        if (!hasCur_) {
            curRid_ = keep;
            detail::Raise(detail::Msg::InvalidBookmarkOrDeleted);
        }
        noMatch_ = false;
        return;
    }
    // A position taken before a Requery may lie beyond the rows there are now.
    if (b.id < 0 || b.id >= Rows()) detail::Raise(detail::Msg::InvalidBookmark);
    // Checks the row again if there were writes, and so catches one deleted since the bookmark was
    // taken.
    if (!Visible(static_cast<long>(b.id))) detail::Raise(detail::Msg::RecordDeleted);
    Land(static_cast<long>(b.id));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// The public recordset
// ---------------------------------------------------------------------------------------------

namespace {
// Turns the use of a closed or moved-from recordset into an error of the layer instead of a null
// pointer access.
detail::RecordsetImpl& Need(const std::unique_ptr<detail::RecordsetImpl>& r) {
    if (!r) detail::Raise(detail::Msg::RecordsetNotOpen);
    return *r;
}
}  // namespace

// These are defined here and not in the class because destroying the unique_ptr needs the full
// type of the implementation.
Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<detail::RecordsetImpl> impl) : impl_(std::move(impl)) {}

bool Recordset::IsOpen() const { return impl_ != nullptr; }
// Releases the rows and statements along with the implementation. A second call finds nothing and
// does nothing.
void Recordset::Close() { impl_.reset(); }
RecordsetType Recordset::Type() const { return Need(impl_).Type(); }
bool Recordset::Updatable() const { return Need(impl_).Updatable(); }
bool Recordset::BOF() const { return Need(impl_).BOF(); }
bool Recordset::EOF() const { return Need(impl_).EOF(); }
bool Recordset::NoMatch() const { return Need(impl_).NoMatch(); }
void Recordset::MoveFirst() { Need(impl_).MoveFirst(); }
void Recordset::MoveLast() { Need(impl_).MoveLast(); }
void Recordset::MoveNext() { Need(impl_).MoveNext(); }
void Recordset::MovePrevious() { Need(impl_).MovePrevious(); }
long Recordset::RecordCount() const { return Need(impl_).RecordCount(); }
void Recordset::Requery() { Need(impl_).Requery(); }
void Recordset::SetIndex(std::string_view n) { Need(impl_).SetIndex(n); }
const std::string& Recordset::Index() const { return Need(impl_).Index(); }
void Recordset::Seek(std::string_view op, const std::vector<Value>& key) { Need(impl_).Seek(op, key); }
void Recordset::Seek(std::string_view op, std::initializer_list<Value> key) {
    // The list's values live until the end of the caller's expression, which covers the whole
    // search.
    Need(impl_).Seek(op, std::span<const Value>(key.begin(), key.size()));
}
void Recordset::FindFirst(std::string_view c, const std::vector<Value>& p) { Need(impl_).FindFirst(c, p); }
void Recordset::FindNext(std::string_view c, const std::vector<Value>& p) { Need(impl_).FindNext(c, p); }
int Recordset::FieldCount() const { return Need(impl_).FieldCount(); }
const FieldInfo& Recordset::Field(int i) const { return Need(impl_).Field(i); }
int Recordset::FieldIndex(std::string_view n) const { return Need(impl_).FieldIndex(n); }
const Value& Recordset::Get(std::string_view name) const {
    auto& r = Need(impl_);
    int i = r.FieldIndex(name);
    if (i < 0) detail::Raise(detail::Msg::ItemNotFoundField, {name});
    // The reference leads into the set's own storage, so it should be copied if it is needed after
    // a move, a change or Close.
    return r.Get(i);
}
const Value& Recordset::Get(int i) const { return Need(impl_).Get(i); }
void Recordset::Set(std::string_view name, const Value& v) {
    auto& r = Need(impl_);
    int i = r.FieldIndex(name);
    // The name is checked before the edit state, so a wrong name is reported as such even when no
    // edit is under way.
    if (i < 0) detail::Raise(detail::Msg::ItemNotFoundField, {name});
    r.Set(i, v);
}
void Recordset::Set(int i, const Value& v) { Need(impl_).Set(i, v); }
void Recordset::AddNew() { Need(impl_).AddNew(); }
void Recordset::Edit() { Need(impl_).Edit(); }
void Recordset::Edit(std::span<const std::pair<int, Value>> asRead) { Need(impl_).Edit(asRead); }
std::uint64_t Recordset::Fingerprint() const { return Need(impl_).Fingerprint(); }
void Recordset::Edit(std::uint64_t fingerprint) { Need(impl_).Edit(fingerprint); }
void Recordset::Update() { Need(impl_).Update(); }
void Recordset::CancelUpdate() { Need(impl_).CancelUpdate(); }
void Recordset::Delete() { Need(impl_).Delete(); }
EditMode Recordset::GetEditMode() const { return Need(impl_).GetEditMode(); }
Bookmark Recordset::GetBookmark() const { return Need(impl_).GetBookmark(); }
void Recordset::SetBookmark(const Bookmark& b) { Need(impl_).SetBookmark(b); }
Bookmark Recordset::LastModified() const { return Need(impl_).LastModified(); }
void Recordset::EachBookmark(const std::function<bool(const Bookmark&)>& each) { Need(impl_).EachBookmark(each); }

}  // namespace db
