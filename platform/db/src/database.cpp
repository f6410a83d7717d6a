// Databases: files, structure, Execute, cross-file statements, transactions.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <set>

#include "connection.h"
#include "jet/jet_sql.h"
#include "messages.h"
#include "recordset_impl.h"

namespace fs = std::filesystem;

namespace db {

using detail::Connection;
using detail::EqualNoCase;
using detail::engine::QuoteId;
using detail::engine::StmtRun;

namespace {

// The structure's entries a table copy is made from (and a digest of what a copy would make reads):
// the tables' statements, the keys that make a table be copied from its definition, the counters'
// triggers, in the order they were made.
constexpr const char* kCopiedEntries =
    "SELECT type, name, tbl_name, sql FROM main.sqlite_schema WHERE type = 'table' OR type = 'index' AND sql "
    "IS NULL OR type = 'trigger' AND name GLOB 'korvai_*' ORDER BY rowid";

Connection& Need(const std::shared_ptr<Connection>& c) {
    if (!c) detail::Raise(detail::Msg::DatabaseNotOpen);
    return *c;
}

void NeedWritable(Connection& c) {
    if (c.ReadOnly()) detail::Raise(detail::Msg::ReadOnly);
}

bool IsTextType(FieldType t) { return t == FieldType::Text || t == FieldType::Memo; }

// A field's column definition, with the checks that make the engine enforce its properties.
std::string ColumnSql(const FieldDef& f) {
    const std::string q = QuoteId(f.name);
    std::string s = q + " " + detail::DeclaredType(f.type, f.size, f.autoIncrement);
    if (IsTextType(f.type)) s += std::string(" COLLATE ") + jet::kTextCollation;
    if (f.defaultValue && !f.defaultValue->IsNull()) {
        Value d = *f.defaultValue;
        if (IsTextType(f.type) && d.kind() == Value::Kind::Text) {
            std::string t = d.AsText();
            if (t.size() >= 2 && t.front() == '"' && t.back() == '"') d = Value(t.substr(1, t.size() - 2));
        }
        s += " DEFAULT " + detail::Literal(detail::ToStorage(d, f.type, f.name));
    }
    if (f.type == FieldType::Text) {
        int size = f.size > 0 ? f.size : 255;
        s += " CONSTRAINT " + QuoteId("korvsz_" + f.name) + " CHECK(length(" + q + ") <= " +
             std::to_string(size) + ")";
    }
    if (IsTextType(f.type) && !f.allowZeroLength)
        s += " CONSTRAINT " + QuoteId("korvzl_" + f.name) + " CHECK(length(" + q + ") > 0)";
    if (f.required) s += " CONSTRAINT " + QuoteId("korvrq_" + f.name) + " CHECK(" + q + " IS NOT NULL)";
    return s;
}

// Default values are kept in the catalogue with their kind: "B1", "I12", "D2.5", "T...", "A<iso>".
std::string EncodeDefault(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return {};
        case Value::Kind::Boolean: return v.AsBool() ? "B1" : "B0";
        case Value::Kind::Integer: return "I" + v.AsText();
        case Value::Kind::Double: return "D" + v.AsText();
        case Value::Kind::Text: return "T" + v.AsText();
        case Value::Kind::Date: return "A" + v.AsDate().Iso();
    }
    return {};
}

// Writes a catalogue row of a field, its columns in their order.
std::string FieldCatalogInsert(std::string_view schema) {
    return "INSERT OR REPLACE INTO " + QuoteId(schema) + "." + detail::kCatFields +
           "(tbl, pos, name, type, size, zerolen, required, autoinc, defval) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
}

// The catalogue rows of a table's fields, from position first on.
void WriteFieldCatalog(Connection& c, std::string_view schema, const std::string& table, int first,
                       std::span<const FieldDef> fields) {
    auto& s = *c.Cached(FieldCatalogInsert(schema));
    int pos = first;
    for (const FieldDef& f : fields) {
        StmtRun run(s);
        s.BindText(1, table);
        s.BindInt(2, pos++);
        s.BindText(3, f.name);
        s.BindInt(4, static_cast<int>(f.type));
        s.BindInt(5, f.type == FieldType::Text ? (f.size > 0 ? f.size : 255) : f.size);
        s.BindInt(6, f.allowZeroLength ? 1 : 0);
        s.BindInt(7, f.required ? 1 : 0);
        s.BindInt(8, f.autoIncrement ? 1 : 0);
        if (f.defaultValue && !f.defaultValue->IsNull())
            s.BindText(9, EncodeDefault(*f.defaultValue));
        else
            s.BindNull(9);
        s.Step();
    }
}

void CheckName(detail::Msg what, std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos)
        detail::Raise(detail::Msg::InvalidName, {detail::Describe(what)});
}

// Makes the index and gives it back as the layer knows it.
detail::IndexInfo CreateIndexIn(Connection& c, const detail::TableInfo& t, const IndexDef& def) {
    CheckName(detail::Msg::NameOfIndex, def.name);
    if (def.fields.empty()) detail::Raise(detail::Msg::IndexWithoutFields);
    if (t.FindIndex(def.name))
        detail::Raise(detail::Msg::IndexExists, {def.name, t.name});
    if (def.primary && t.Primary())
        detail::Raise(detail::Msg::PrimaryKeyExists, {t.name});
    detail::IndexInfo made;
    std::string cols, stored;
    for (const auto& f : def.fields) {
        int ci = t.ColumnIndex(f);
        if (ci < 0)
            detail::Raise(detail::Msg::FieldNotInTable, {f, t.name});
        const std::string& n = t.cols[static_cast<std::size_t>(ci)].name;
        if (!cols.empty()) {
            cols += ", ";
            stored += '\x1f';
        }
        cols += QuoteId(n);
        stored += n;
        made.fields.push_back(n);
        made.cols.push_back(ci);
    }
    std::string sqlName = "korvix_" + t.name + "_" + def.name;
    const bool unique = def.unique || def.primary;
    c.Eng().ExecIndexing(std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + QuoteId(t.schema) + "." +
                         QuoteId(sqlName) + " ON " + QuoteId(t.name) + "(" + cols + ")");
    c.EnsureCatalog(t.schema);
    auto& s = *c.Cached("INSERT OR REPLACE INTO " + QuoteId(t.schema) + "." + detail::kCatIndexes +
                        "(tbl, name, sqlname, fields, isprimary, isunique) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    StmtRun run(s);
    s.BindText(1, t.name);
    s.BindText(2, def.name);
    s.BindText(3, sqlName);
    s.BindText(4, stored);
    s.BindInt(5, def.primary ? 1 : 0);
    s.BindInt(6, unique ? 1 : 0);
    s.Step();
    made.name = def.name;
    made.sqlName = std::move(sqlName);
    made.primary = def.primary;
    made.unique = unique;
    return made;
}

// The SQL text of a translated statement, each file it names attached and replaced by its schema.
const std::string& AssembleFor(Connection& c, const jet::Statement& st, std::string& buffer) {
    if (st.files.empty() && st.parts.size() == 1) return st.parts[0];
    std::vector<std::string> schemas;
    schemas.reserve(st.files.size());
    for (const auto& f : st.files) schemas.push_back(c.SchemaForWrittenFile(f));
    buffer = st.Assemble(schemas);
    return buffer;
}

// The values outlive every run they are bound for (each is inside a StmtRun): text by reference.
void BindAll(detail::engine::Stmt& s, std::span<const Value> params) {
    for (std::size_t i = 0; i < params.size(); ++i) s.BindRef(static_cast<int>(i) + 1, params[i]);
}

void CheckParamCount(const jet::Statement& st, std::span<const Value> params) {
    if (static_cast<std::size_t>(st.paramCount) != params.size())
        detail::Raise(detail::Msg::WrongParameterCount,
                      {std::to_string(st.paramCount), std::to_string(params.size())});
}

// Field definitions as the catalogue keeps them, or as the column declares them.
void SourceField(Connection& c, const std::string& schema, const std::string& table,
                                 const std::string& column, FieldDef& out) {
    auto t = c.FindTable(table, schema.empty() ? "main" : schema);
    if (!t) return;
    int ci = t->ColumnIndex(column);
    if (ci < 0) return;
    const auto& col = t->cols[static_cast<std::size_t>(ci)];
    out.type = col.type;
    out.size = col.size;
    if (col.catalog) {
        out.type = col.catalog->type;
        out.size = col.catalog->size;
        if (col.catalog->defaultValue) out.defaultValue = col.catalog->defaultValue;
    }
}

// SELECT ... INTO: a new table with the source's field definitions, the rows copied, no index.
long SelectInto(Connection& c, const jet::Statement& st, std::span<const Value> params) {
    std::string intoSchema = st.intoFile < 0 ? std::string("main")
                                             : c.SchemaForWrittenFile(st.files[static_cast<std::size_t>(st.intoFile)]);
    std::string buffer;
    const std::string select = AssembleFor(c, st, buffer);
    CheckName(detail::Msg::NameOfTable, st.intoTable);
    if (c.FindTable(st.intoTable, intoSchema))
        detail::Raise(detail::Msg::TableExists, {st.intoTable});

    std::vector<FieldDef> fields;
    {
        auto s = c.Eng().Prepare(select);
        StmtRun run(*s);
        BindAll(*s, params);
        const int n = s->ColumnCount();
        bool stepped = false, hasRow = false;
        std::set<std::string> seen;
        for (int i = 0; i < n; ++i) {
            auto m = s->Meta(i);
            FieldDef f;
            f.name = m.name;
            if (!seen.insert(detail::Lower(f.name)).second)
                detail::Raise(detail::Msg::DuplicateOutput, {f.name});
            bool known = false;
            if (!m.originTable.empty()) {
                SourceField(c, m.originSchema, m.originTable, m.originColumn, f);
                known = f.type != detail::kUnknownType;
            }
            if (!known) {
                int size = 0;
                f.type = detail::TypeFromDeclared(m.declaredType, &size);
                f.size = size;
            }
            if (f.type == detail::kUnknownType) {
                if (!stepped) {
                    hasRow = s->Step();
                    stepped = true;
                }
                f.type = FieldType::Text;
                f.size = 255;
                if (hasRow) {
                    switch (s->ColumnStorage(i)) {
                        case detail::engine::Storage::Integer: f.type = FieldType::Long; f.size = 0; break;
                        case detail::engine::Storage::Real: f.type = FieldType::Double; f.size = 0; break;
                        case detail::engine::Storage::Text:
                            if (detail::ReadValue(*s, i, detail::kUnknownType).kind() == Value::Kind::Date) {
                                f.type = FieldType::Date;
                                f.size = 0;
                            } else {
                                f.type = FieldType::Memo;
                                f.size = 0;
                            }
                            break;
                        default: break;
                    }
                }
            }
            f.allowZeroLength = true;
            f.required = false;
            fields.push_back(std::move(f));
        }
    }
    if (fields.empty()) detail::Raise(detail::Msg::IntoWithoutFields);

    return c.Atomic([&] {
        std::string cols, names;
        for (const auto& f : fields) {
            if (!cols.empty()) {
                cols += ", ";
                names += ", ";
            }
            cols += ColumnSql(f);
            names += QuoteId(f.name);
        }
        c.Exec("CREATE TABLE " + QuoteId(intoSchema) + "." + QuoteId(st.intoTable) + " (" + cols + ")");
        c.SchemaChanged();
        c.TableAdded(intoSchema, st.intoTable);
        auto ins = c.Eng().Prepare("INSERT INTO " + QuoteId(intoSchema) + "." + QuoteId(st.intoTable) + " (" +
                                   names + ") " + select);
        StmtRun run(*ins);
        BindAll(*ins, params);
        while (ins->Step()) {
        }
        long n = static_cast<long>(c.Eng().Changes());
        c.EnsureCatalog(intoSchema);
        WriteFieldCatalog(c, intoSchema, st.intoTable, 0, fields);
        c.Wrote();
        return n;
    });
}

// A table as the layer describes it: its fields as the catalogue keeps them (else as the columns
// declare them), its indexes.
TableDef DefOf(const detail::TableInfo& t) {
    TableDef def;
    def.name = t.name;
    for (const auto& col : t.cols) {
        if (col.catalog) {
            def.fields.push_back(*col.catalog);
            continue;
        }
        FieldDef f;
        f.name = col.name;
        f.type = col.type == detail::kUnknownType ? FieldType::Text : col.type;
        f.size = col.size;
        f.allowZeroLength = true;
        def.fields.push_back(std::move(f));
    }
    for (const auto& ix : t.indexes) {
        IndexDef d;
        d.name = ix.name;
        d.fields = ix.fields;
        d.primary = ix.primary;
        d.unique = ix.unique;
        def.indexes.push_back(std::move(d));
    }
    return def;
}

std::string ColumnsSql(const TableDef& def) {
    std::string cols;
    for (const auto& f : def.fields) {
        if (!cols.empty()) cols += ", ";
        cols += ColumnSql(f);
    }
    return cols;
}

// The table and its counters: a row inserted without its number gets the next one.
void MakeTable(Connection& c, const TableDef& def, const std::string& cols) {
    c.Exec("CREATE TABLE " + QuoteId(def.name) + " (" + cols + ")");
    for (const auto& f : def.fields) {
        if (!f.autoIncrement) continue;
        const std::string t = QuoteId(def.name), q = QuoteId(f.name);
        c.Exec("CREATE TRIGGER " + QuoteId("korvai_" + def.name + "_" + f.name) + " AFTER INSERT ON " + t +
               " WHEN NEW." + q + " IS NULL BEGIN UPDATE " + t + " SET " + q + " = (SELECT coalesce(max(" + q +
               "), 0) + 1 FROM " + t + ") WHERE rowid = NEW.rowid; END");
    }
}

// The rows of one statement's result from the current one on, written through another, each
// column's value as stored.
void CopyRows(detail::engine::Stmt& from, detail::engine::Stmt& to) {
    const int n = from.ColumnCount();
    std::vector<detail::engine::RawColumn> row(static_cast<std::size_t>(n));
    do {
        from.ReadColumns(0, n, row.data());
        StmtRun run(to);
        for (int i = 0; i < n; ++i) to.BindRaw(i + 1, row[static_cast<std::size_t>(i)]);
        to.Step();
    } while (from.Step());
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Database::Database() = default;
Database::~Database() = default;
Database::Database(const Database&) = default;
Database& Database::operator=(const Database&) = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::Database(std::shared_ptr<detail::Connection> c) : c_(std::move(c)) {}

Database Database::Open(const fs::path& file, const OpenOptions& options) {
    return Database(Connection::Acquire(file, options, nullptr));
}

Database Database::Create(const fs::path& file, const CreateOptions& options) {
    return Database(Connection::Acquire(file, OpenOptions{}, &options));
}

bool Database::IsOpen() const { return c_ != nullptr; }
void Database::Close() { c_.reset(); }
std::string Database::Name() const { return Need(c_).File().string(); }
std::string Database::Version() const { return Need(c_).Version(); }

std::vector<std::string> Database::TableNames() const {
    auto& c = Need(c_);
    auto& s = *c.Cached(std::string("SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE "
                                    "'sqlite\\_%' ESCAPE '\\' AND name NOT IN ('") +
                        detail::kCatFields + "','" + detail::kCatIndexes + "','" + detail::kCatInfo +
                        "') ORDER BY rowid");
    StmtRun run(s);
    std::vector<std::string> out;
    while (s.Step()) out.emplace_back(s.ColumnText(0));
    return out;
}

bool Database::HasTable(std::string_view name) const { return Need(c_).FindTable(name) != nullptr; }

TableDef Database::GetTableDef(std::string_view name) const {
    auto& c = Need(c_);
    auto t = c.FindTable(name);
    if (!t) detail::Raise(detail::Msg::ItemNotFoundTable, {name});
    return DefOf(*t);
}

std::vector<std::string> Database::FieldNames(std::string_view table) const {
    auto& c = Need(c_);
    // The engine's own list, in one statement: nothing else of the table is read.
    auto& s = *c.Cached("SELECT name FROM pragma_table_info(?1)");  // in the order of the columns
    std::vector<std::string> names;
    {
        StmtRun run(s);
        s.BindText(1, table);
        while (s.Step()) names.emplace_back(s.ColumnText(0));
    }
    if (names.empty()) detail::Raise(detail::Msg::ItemNotFoundTable, {table});
    return names;
}

void Database::CreateTable(const TableDef& def) { CreateTables(std::span<const TableDef>(&def, 1)); }

void Database::CreateTables(std::span<const TableDef> defs) {
    auto& c = Need(c_);
    NeedWritable(c);
    std::vector<std::string> cols(defs.size());
    std::set<std::string> tables;
    for (std::size_t k = 0; k < defs.size(); ++k) {
        const TableDef& def = defs[k];
        CheckName(detail::Msg::NameOfTable, def.name);
        if (def.fields.empty()) detail::Raise(detail::Msg::TableWithoutFields, {def.name});
        if (c.FindTable(def.name) || !tables.insert(detail::Lower(def.name)).second)
            detail::Raise(detail::Msg::TableExists, {def.name});
        std::set<std::string> seen;
        for (const auto& f : def.fields) {
            CheckName(detail::Msg::NameOfField, f.name);
            if (!seen.insert(detail::Lower(f.name)).second)
                detail::Raise(detail::Msg::FieldExists, {f.name, def.name});
        }
        cols[k] = ColumnsSql(def);
    }
    c.Atomic([&] {
        // Every table first, then their catalogue rows: a statement prepared before a change of
        // structure is prepared again, so the rows are written by one after the last change.
        for (std::size_t k = 0; k < defs.size(); ++k) MakeTable(c, defs[k], cols[k]);
        c.EnsureCatalog("main");
        for (const TableDef& def : defs) WriteFieldCatalog(c, "main", def.name, 0, def.fields);
        c.SchemaChanged();
        for (const TableDef& def : defs) c.TableAdded("main", def.name);
        for (const TableDef& def : defs) {
            for (const auto& ix : def.indexes) {
                auto t = c.Table(def.name);
                detail::IndexInfo made = CreateIndexIn(c, *t, ix);
                c.SchemaChanged();
                c.IndexAdded(*t, std::move(made));
            }
        }
        return 0;
    });
    c.Wrote();
}

void Database::CopyTables(const Database& source, std::span<const std::string> names) {
    auto& c = Need(c_);
    NeedWritable(c);
    auto& from = Need(source.c_);
    if (names.empty()) return;
    // Each table is made by the statement the source keeps for it, with the triggers of its
    // counters; a table whose statement declares keys of its own (another program's) would bring
    // their index along, and is made from its field definitions instead.
    struct Copy {
        std::string name;              // as the source keeps it
        std::vector<std::string> sql;  // the table's statement, then its counters' triggers
        std::optional<TableDef> def;   // in place of the statements
    };
    std::vector<Copy> copies;
    std::set<std::string> seen;
    // What is copied is read in one read transaction of the source: one state of it.
    detail::Connection::ReadTogether together(from);
    {
        // The source's structure read once, for every table asked for.
        std::map<std::string, Copy> found;  // by name in lower case
        std::map<std::string, std::vector<std::string>> triggers;
        std::set<std::string> keyed;
        std::set<std::string> wanted;
        for (const std::string& name : names) {
            CheckName(detail::Msg::NameOfTable, name);
            wanted.insert(detail::Lower(name));
        }
        auto& stored = *from.Cached(kCopiedEntries);
        {
            StmtRun run(stored);
            while (stored.Step()) {
                const std::string table = detail::Lower(stored.ColumnText(2));
                if (!wanted.contains(table)) continue;
                const std::string_view type = stored.ColumnText(0);
                if (type == "table")
                    found[table] = Copy{std::string(stored.ColumnText(1)), {std::string(stored.ColumnText(3))}, {}};
                else if (type == "index")
                    keyed.insert(table);
                else
                    triggers[table].emplace_back(stored.ColumnText(3));
            }
        }
        for (const std::string& name : names) {
            const std::string key = detail::Lower(name);
            auto it = found.find(key);
            if (it == found.end() || EqualNoCase(name, detail::kCatFields) || EqualNoCase(name, detail::kCatIndexes) ||
                EqualNoCase(name, detail::kCatInfo))
                detail::Raise(detail::Msg::ItemNotFoundTable, {name});
            Copy copy = it->second;
            if (!seen.insert(key).second) detail::Raise(detail::Msg::TableExists, {copy.name});
            if (keyed.contains(key)) {
                copy.def = DefOf(*from.Table(copy.name));
                copy.def->indexes.clear();
                copy.sql.clear();
            } else {
                for (std::string& sql : triggers[key]) copy.sql.push_back(std::move(sql));
            }
            copies.push_back(std::move(copy));
        }
    }
    // Which tables have rows, asked in one statement: most templates are empty, and an empty
    // table needs no reading of its rows.
    std::vector<bool> hasRows(copies.size(), false);
    {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < copies.size(); ++i)
            sql += (i ? ", " : "") + std::string("EXISTS (SELECT 1 FROM main.") + QuoteId(copies[i].name) + ")";
        auto exists = from.Eng().PrepareOnce(sql);
        StmtRun run(*exists);
        if (exists->Step())
            for (std::size_t i = 0; i < copies.size(); ++i) hasRows[i] = exists->ColumnInt(static_cast<int>(i)) != 0;
    }
    // The source's catalogue rows of the fields, where it keeps a catalogue.
    std::shared_ptr<detail::engine::Stmt> fields;
    try {
        fields = from.Cached(std::string("SELECT tbl, pos, name, type, size, zerolen, required, autoinc, defval FROM "
                                         "main.") +
                             detail::kCatFields + " WHERE tbl = ?1 ORDER BY rowid");
    } catch (const Error& e) {
        if (e.Number() != err::TableNotFound) throw;
    }
    c.Atomic([&] {
        for (const Copy& copy : copies)
            if (c.FindTable(copy.name)) detail::Raise(detail::Msg::TableExists, {copy.name});
        c.EnsureCatalog("main");
        for (const Copy& copy : copies) {
            if (copy.def) MakeTable(c, *copy.def, ColumnsSql(*copy.def));
            for (const std::string& sql : copy.sql) c.Exec(sql);
        }
        // After the last change of structure (see CreateTables): the catalogue rows, then the rows.
        for (const Copy& copy : copies) {
            if (copy.def) {
                WriteFieldCatalog(c, "main", copy.name, 0, copy.def->fields);
            } else if (fields) {
                auto& read = *fields;
                StmtRun run(read);
                read.BindText(1, copy.name);
                if (read.Step()) CopyRows(read, *c.Cached(FieldCatalogInsert("main")));
            }
        }
        for (std::size_t i = 0; i < copies.size(); ++i) {
            if (!hasRows[i]) continue;
            const Copy& copy = copies[i];
            auto read = from.Eng().PrepareOnce("SELECT * FROM main." + QuoteId(copy.name));
            StmtRun run(*read);
            if (!read->Step()) continue;
            std::string marks;
            for (int i = 0; i < read->ColumnCount(); ++i) marks += i ? ", ?" : "?";
            auto write = c.Eng().PrepareOnce("INSERT INTO main." + QuoteId(copy.name) + " VALUES (" + marks + ")");
            CopyRows(*read, *write);
        }
        c.SchemaChanged();
        for (const Copy& copy : copies) c.TableAdded("main", copy.name);
        return 0;
    });
    c.Wrote();
}

std::string Database::TablesDigest(std::span<const std::string> names) const {
    return DigestTables(names, nullptr, nullptr);
}

std::string Database::TablesDigest(std::string_view prefix, std::vector<std::string>& names) const {
    names.clear();
    return DigestTables({}, &prefix, &names);
}

// The tables named, or (prefix given) those whose name begins with it, letter case counting: their
// names then given back in `listed`, in the catalogue's order.
std::string Database::DigestTables(std::span<const std::string> asked, const std::string_view* prefix,
                                    std::vector<std::string>* listed) const {
    auto& c = Need(c_);
    std::set<std::string> wanted;
    for (const std::string& name : asked) {
        CheckName(detail::Msg::NameOfTable, name);
        if (EqualNoCase(name, detail::kCatFields) || EqualNoCase(name, detail::kCatIndexes) ||
            EqualNoCase(name, detail::kCatInfo))
            detail::Raise(detail::Msg::ItemNotFoundTable, {name});
        wanted.insert(detail::Lower(name));
    }
    // A digest per table, of its entries in the order they are kept: where a table's entries stand
    // among those of other tables (a counter or a field added later) does not count, as the copy
    // makes each table with its own entries.
    std::map<std::string, detail::Digest> of;  // by name in lower case
    const auto add = [](detail::Digest& digest, detail::engine::Stmt& s) {
        for (int i = 0; i < s.ColumnCount(); ++i) {
            const detail::engine::Storage kind = s.ColumnStorage(i);
            digest.Add(static_cast<std::int64_t>(kind));
            if (kind == detail::engine::Storage::Integer) digest.Add(s.ColumnInt(i));
            else if (kind == detail::engine::Storage::Real) digest.Add(std::bit_cast<std::int64_t>(s.ColumnDouble(i)));
            else if (kind != detail::engine::Storage::Null) digest.Add(s.ColumnText(i));
        }
    };
    detail::Connection::ReadTogether together(c);
    // The entries of the structure CopyTables reads, those of the tables asked for, in the order
    // kept: the tables' and their counters' statements, and the keys that make it copy a table
    // from its definition. With a prefix, the entries of every table whose name begins with it in
    // any letter case are digested, and the tables whose name begins with it as written are kept.
    std::vector<std::string> found;
    {
        auto& stored = *c.Cached(kCopiedEntries);
        StmtRun run(stored);
        while (stored.Step()) {
            // Another table's entry is passed by without its name being copied.
            const std::string_view raw = stored.ColumnText(2);
            if (prefix && !(raw.size() >= prefix->size() && detail::EqualNoCase(raw.substr(0, prefix->size()), *prefix)))
                continue;
            const std::string table = detail::Lower(raw);
            if (!prefix && !wanted.contains(table)) continue;
            add(of[table], stored);
            if (stored.ColumnText(0) != "table") continue;
            const std::string_view name = stored.ColumnText(1);
            if (prefix && (!name.starts_with(*prefix) || table.starts_with("sqlite_") || table == detail::kCatFields ||
                           table == detail::kCatIndexes || table == detail::kCatInfo))
                continue;
            found.emplace_back(name);
            if (prefix) wanted.insert(table);
        }
    }
    if (!prefix && found.size() != wanted.size()) {
        for (const std::string& name : asked)
            if (std::none_of(found.begin(), found.end(), [&](const std::string& f) { return EqualNoCase(f, name); }))
                detail::Raise(detail::Msg::ItemNotFoundTable, {name});
    }
    // The catalogue rows of their fields, where the file keeps a catalogue.
    std::shared_ptr<detail::engine::Stmt> fields;
    try {
        fields = c.Cached(std::string("SELECT * FROM main.") + detail::kCatFields + " ORDER BY rowid");
    } catch (const Error& e) {
        if (e.Number() != err::TableNotFound) throw;
    }
    if (fields) {
        StmtRun run(*fields);
        while (fields->Step()) {
            const std::string_view raw = fields->ColumnText(0);
            if (prefix && !(raw.size() >= prefix->size() && detail::EqualNoCase(raw.substr(0, prefix->size()), *prefix)))
                continue;  // no table of another name was found
            const std::string table = detail::Lower(raw);
            if (wanted.contains(table)) add(of[table], *fields);
        }
    }
    // Their rows, in the order the copy reads them; which tables have rows asked in one statement,
    // as the copy does (most templates are empty).
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < found.size(); ++i)
        sql += (i ? ", " : "") + std::string("EXISTS (SELECT 1 FROM main.") + QuoteId(found[i]) + ")";
    std::vector<bool> hasRows(found.size(), false);
    if (!found.empty()) {
        auto exists = c.Eng().PrepareOnce(sql);
        StmtRun run(*exists);
        if (exists->Step())
            for (std::size_t i = 0; i < found.size(); ++i) hasRows[i] = exists->ColumnInt(static_cast<int>(i)) != 0;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        detail::Digest& digest = of[detail::Lower(found[i])];
        digest.Add(std::string_view(found[i]));
        if (!hasRows[i]) continue;
        auto read = c.Eng().PrepareOnce("SELECT * FROM main." + QuoteId(found[i]));
        StmtRun run(*read);
        while (read->Step()) add(digest, *read);
    }
    // The tables in the order asked for, as the copy makes them.
    detail::Digest digest;
    if (prefix) {
        for (const std::string& name : found) digest.Add(std::string_view(of[detail::Lower(name)].Hex()));
        *listed = std::move(found);
    } else {
        for (const std::string& name : asked) digest.Add(std::string_view(of[detail::Lower(name)].Hex()));
    }
    return digest.Hex();
}

bool Database::KeepCopy(const fs::path& copy, std::string_view key) const {
    auto& c = Need(c_);
    std::string image, structure;
    try {
        image = c.Eng().Image();
    } catch (const Error&) {
        return false;
    }
    try {
        structure = c.KeptStructure(image);
    } catch (const Error&) {
        // None kept: the tables are learnt from the file when the copy is taken.
    }
    return detail::WriteKeptCopy(copy, key, image, structure);
}

void Database::AppendField(std::string_view table, const FieldDef& def) {
    auto& c = Need(c_);
    NeedWritable(c);
    CheckName(detail::Msg::NameOfField, def.name);
    auto t = c.FindTable(table);
    if (!t) detail::Raise(detail::Msg::ItemNotFoundTable, {table});
    if (t->ColumnIndex(def.name) >= 0)
        detail::Raise(detail::Msg::FieldExists, {def.name, t->name});
    c.Atomic([&] {
        c.Exec("ALTER TABLE " + t->qualified + " ADD COLUMN " + ColumnSql(def));
        c.EnsureCatalog("main");
        WriteFieldCatalog(c, "main", t->name, static_cast<int>(t->cols.size()), std::span<const FieldDef>(&def, 1));
        c.SchemaChanged();
        return 0;
    });
    c.Wrote();
}

void Database::CreateIndex(std::string_view table, const IndexDef& def) {
    auto& c = Need(c_);
    NeedWritable(c);
    auto t = c.FindTable(table);
    if (!t) detail::Raise(detail::Msg::ItemNotFoundTable, {table});
    c.Atomic([&] {
        detail::IndexInfo made = CreateIndexIn(c, *t, def);
        c.SchemaChanged();
        c.IndexAdded(*t, std::move(made));
        return 0;
    });
}

void Database::DropTable(std::string_view name) {
    auto& c = Need(c_);
    NeedWritable(c);
    auto t = c.FindTable(name);
    if (!t) detail::Raise(detail::Msg::ItemNotFoundTable, {name});
    c.Atomic([&] {
        c.Exec("DROP TABLE " + t->qualified);
        c.EnsureCatalog("main");
        for (const char* cat : {detail::kCatFields, detail::kCatIndexes}) {
            auto& s = *c.Cached(std::string("DELETE FROM ") + cat + " WHERE tbl = ?1");
            StmtRun run(s);
            s.BindText(1, t->name);
            s.Step();
        }
        c.SchemaChanged();
        c.TableDropped(t->schema, t->name);
        return 0;
    });
    c.Wrote();
}

void Database::KeepConditionIndex(std::string_view table, std::string_view condition) {
    auto& c = Need(c_);
    if (c.ReadOnly()) return;
    auto t = c.FindTable(table);
    if (!t) detail::Raise(detail::Msg::ItemNotFoundTable, {table});
    const jet::Statement& st = jet::TranslateCriteria(condition);
    if (st.paramCount != 0)
        detail::Raise(detail::Msg::WrongParameterCount, {"0", std::to_string(st.paramCount)});
    const std::string where = st.parts[0];
    // Named after the condition as the engine reads it, so that one condition gives one index
    // whichever program made it.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char ch : where) hash = (hash ^ ch) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const std::string name = "korvcx_" + t->name + "_" + hex;
    {
        auto& s = *c.Cached("SELECT 1 FROM " + QuoteId(t->schema) + ".sqlite_schema WHERE type = 'index' AND name = ?1");
        StmtRun run(s);
        s.BindText(1, name);
        if (s.Step()) return;
    }
    c.Atomic([&] {
        c.Eng().ExecIndexing("CREATE INDEX IF NOT EXISTS " + QuoteId(t->schema) + "." + QuoteId(name) + " ON " +
                             QuoteId(t->name) + "(" + QuoteId(t->cols.front().name) + ") WHERE " + where);
        c.SchemaChanged();
        return 0;
    });
}

long Database::Execute(std::string_view sql, const std::vector<Value>& params, const ExecuteOptions&) {
    return Run(sql, params);
}

long Database::Execute(std::string_view sql, std::initializer_list<Value> params, const ExecuteOptions&) {
    return Run(sql, std::span<const Value>(params.begin(), params.size()));
}

long Database::Run(std::string_view sql, std::span<const Value> params) {
    auto& c = Need(c_);
    using K = jet::Statement::Kind;
    if (auto* e = c.FindExec(sql)) {
        // A statement run before: no translation, no preparation.
        const auto& st = *static_cast<const jet::Statement*>(e->statement);
        CheckParamCount(st, params);
        c.BeforeWrite();
        long n = 0;
        {
            StmtRun run(*e->stmt);
            BindAll(*e->stmt, params);
            while (e->stmt->Step()) {
            }
            if (st.kind != K::Other) n = static_cast<long>(c.Eng().Changes());
        }
        if (st.kind == K::Other) c.ForgetStructure();
        c.Wrote();
        return n;
    }
    const jet::Statement& st = jet::Translate(sql);
    CheckParamCount(st, params);
    if (st.kind == K::Select)
        detail::Raise(detail::Msg::CannotExecuteSelect);
    if (st.kind == K::SelectInto) return SelectInto(c, st, params);
    c.BeforeWrite();
    std::string buffer;
    const std::string& text = AssembleFor(c, st, buffer);
    auto s = c.Cached(text);
    if (st.files.empty()) c.KeepExec(sql, Connection::ExecEntry{&st, s});
    long n = 0;
    {
        StmtRun run(*s);
        BindAll(*s, params);
        while (s->Step()) {
        }
        if (st.kind == K::Insert || st.kind == K::Update || st.kind == K::Delete)
            n = static_cast<long>(c.Eng().Changes());
    }
    if (st.kind == K::Other) c.ForgetStructure();
    c.Wrote();
    return n;
}

Recordset Database::OpenRecordset(std::string_view source, RecordsetType type, const std::vector<Value>& params,
                                  const RecordsetOptions& options) {
    auto& c = Need(c_);
    (void)c;
    return Recordset(detail::RecordsetImpl::Open(c_, source, type, params, options));
}

long Database::ReadRows(std::string_view select, const std::vector<Value>& params,
                        const std::function<void(std::span<const Value> row)>& row) {
    auto& c = Need(c_);
    (void)c;
    auto r = detail::RecordsetImpl::Open(c_, select, RecordsetType::Snapshot, params, RecordsetOptions{.readOnly = true}, &row);
    return r->Handed();
}

int CompareText(std::string_view a, std::string_view b) { return jet::CompareText(a, b); }

std::string Database::Attach(const fs::path& file) { return Need(c_).AttachFile(file); }
void Database::Detach(std::string_view name) { Need(c_).DetachName(name); }

namespace testing {
void LimitPages(Database& database, std::int64_t pages) { Need(database.c_).LimitPages(pages); }
}  // namespace testing

void Database::BeginTrans() { Need(c_).Begin(); }
void Database::CommitTrans() { Need(c_).Commit(); }
void Database::Rollback() { Need(c_).Rollback(); }
ReadTogether::ReadTogether(Database& database) : c_(database.c_) {
    if (c_) id_ = c_->StartTogether(false);
}

ReadTogether::~ReadTogether() {
    if (c_) c_->EndTogether(id_);
}

void Database::ReleaseLocks() {
    // Statements are reset after every call, so no read transaction is ever left open: nothing to do.
    Need(c_);
}

}  // namespace db
