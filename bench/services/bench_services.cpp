// The start-up's opening of the databases on the bench site, through our code (Ouverture_Bases, as
// the start-up calls it), against the plain SQLite C API doing the same work with the same
// settings on the same files:
//   - the settings file read for the language;
//   - the component log written again (the old one removed first, as ours does);
//   - every product database opened; the files being in WAL already, none is read as it is
//     opened: WAL and normal sync are set before a file's first statement, and only the files
//     used are read (the production database, and the last one opened for its format version);
//   - the scratch database BDLOC.MDB deleted and made again with its journal in memory and no
//     sync; the templates (the production database's tables named TMP_...) read from the
//     production database and created in it in one transaction, with the catalogue rows our layer
//     keeps beside them, and their rows (read through the production database's connection);
//   - when the settings name a language, the translations copied from BDTRAD.MDB into the scratch
//     database's TMP_TRAD, indexed as they are written, then made ready for look-ups;
//   - as the start-up does when nothing it is made from changed, the scratch database taken
//     from the copy kept of the last one made instead: the key of what it is made from computed
//     (the templates' statements, catalogue rows and rows read and digested; the translation
//     database's and its write-ahead file's state and header; the program's file), the kept copy read, its key
//     compared and its bytes digested, written whole under the scratch database's name, opened
//     with its journal in memory, its structure read, the translations' index checked and made
//     ready for look-ups. Each side keeps its own copy, made once before the timing.
// Prints both medians, their spread and the ratio, for the start from the kept copy (the usual
// one) and for the start that makes the scratch database again.
#include "services/databases.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet_sql.h"
#include "plain.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// Seconds, a mean per repetition: plain and ours from the kept copy, plain and ours made again.
std::vector<double> g_means[4];

struct Stop {};

using bench::Check;
using bench::Exec;

std::string Read_File(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- The plain side ------------------------------------------------------------------------------

// What the plain side knows beforehand, as a program written for these files would know its own
// files and statements: where the files are, the catalogue tables of a new database and the rows
// that describe it, the index of the translations and its catalogue row, the component log's
// text. (Taken once from what our code made, so that both sides make the same.) The templates are
// read from the production database at every start, as ours reads them.
struct Plain_Plan {
    std::vector<std::string> files;  // production first
    std::string scratch, settings, translations, log_file, log_text;
    std::vector<std::string> catalogue;       // CREATE TABLE of the catalogue tables of a new database
    std::vector<std::string> info_rows;       // INSERT of the rows describing a new database
    std::vector<std::string> indexes;         // CREATE INDEX made before the translations go in
    std::vector<std::string> index_rows;      // INSERT of their catalogue rows
};
Plain_Plan g_plan;

std::vector<std::string> Column_Texts(sqlite3* h, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), h, sql.c_str());
    std::vector<std::string> out;
    while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

void Make_Plan(const fs::path& site, const fs::path& work) {
    core::Declare_State& d = core::Declare();
    g_plan.files = {d.Main_Db.Name(), d.Stock_Db.Name(), d.Commercial_Db.Name(), d.Purchasing_Db.Name()};
    g_plan.scratch = d.Local_Db.Name();
    g_plan.settings = (site / "MALTRESO.ini").string();
    g_plan.translations = (fs::path(core::Local_Path(d.Translation_Db_Folder)) / d.Translation_Db_Name).string();
    g_plan.log_file = (work / "DAOCHECK.LOG").string();
    g_plan.log_text = Read_File(g_plan.log_file);
    d.Translation_Table.Close();
    d.Local_Db.Close();
    sqlite3* h = nullptr;
    Check(sqlite3_open_v2(g_plan.scratch.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), h, "open scratch");
    g_plan.catalogue = Column_Texts(
        h, "SELECT sql FROM sqlite_schema WHERE type='table' AND name LIKE 'korv\\_%' ESCAPE '\\' ORDER BY rowid");
    g_plan.indexes = Column_Texts(h, "SELECT sql FROM sqlite_schema WHERE type='index' AND sql IS NOT NULL ORDER BY rowid");
    // Every column of a catalogue row as an SQL literal.
    auto rows = [&](const char* cat, const char* where) {
        const auto cols = Column_Texts(h, std::string("SELECT name FROM pragma_table_info('") + cat + "')");
        std::string list;
        for (const auto& c : cols) list += (list.empty() ? "" : " || ',' || ") + std::string("quote(\"") + c + "\")";
        std::vector<std::string> out;
        for (const std::string& values : Column_Texts(h, "SELECT " + list + " FROM " + cat + where + " ORDER BY rowid"))
            out.push_back(std::string("INSERT INTO ") + cat + " VALUES (" + values + ")");
        return out;
    };
    g_plan.info_rows = rows("korv_info", "");
    g_plan.index_rows = rows("korv_indexes", "");
    // Both sides make the same tables: ours copies the templates' structure as the production
    // database holds it.
    const auto made = Column_Texts(h, "SELECT sql FROM sqlite_schema WHERE type='table' AND name GLOB 'TMP_*' ORDER BY sql");
    sqlite3_close(h);
    Check(sqlite3_open_v2(g_plan.files[0].c_str(), &h, SQLITE_OPEN_READONLY, nullptr), h, "open production");
    db::jet::RegisterDialect(h);
    const auto templates =
        Column_Texts(h, "SELECT sql FROM sqlite_schema WHERE type='table' AND name GLOB 'TMP_*' ORDER BY sql");
    sqlite3_close(h);
    if (made != templates) {
        std::cerr << "the scratch tables our code made are not the production database's templates" << std::endl;
        std::exit(1);
    }
}

struct Plain_Dbs {
    std::vector<sqlite3*> open;
    std::vector<sqlite3_stmt*> statements;
    ~Plain_Dbs() {
        for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
        for (sqlite3* h : open) sqlite3_close_v2(h);
    }
};

// As the layer opens them: the shared files (in WAL already) without reading them, the scratch
// database with its journal in memory and no syncing.
sqlite3* Plain_Open(const std::string& file, int flags, bool scratch) {
    if (!scratch) return bench::Plain_Open(file, {flags | SQLITE_OPEN_NOMUTEX, 5000, nullptr, nullptr});
    return bench::Plain_Open(file, {flags | SQLITE_OPEN_NOMUTEX, 5000, "MEMORY", "OFF"});
}

// Before the first statement on a shared file, as the layer: WAL (kept) and normal sync.
void Plain_First_Use(sqlite3* h) { Exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"); }

int Plain_Language() {
    std::ifstream in(g_plan.settings, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;  // the settings end at the first empty line
        if (line.rfind("LANGUE=", 0) == 0) return std::atoi(line.c_str() + 7);
    }
    return 0;
}

std::string Plain_Key(sqlite3* production, int language);
void Plain_Keep(sqlite3* scratch, const std::string& key);
bool Plain_Restore(Plain_Dbs& dbs, const std::string& key);

// fromCopy: the scratch database taken from the kept copy, else made again and kept.
void Plain_Start(Plain_Dbs& dbs, bool fromCopy) {
    const int language = Plain_Language();
    {
        std::error_code ec;
        fs::remove(g_plan.log_file, ec);
        std::ofstream log(g_plan.log_file, std::ios::binary | std::ios::trunc);
        log.write(g_plan.log_text.data(), static_cast<std::streamsize>(g_plan.log_text.size()));
        if (!log.flush()) throw std::runtime_error("cannot write " + g_plan.log_file);
    }
    for (const std::string& file : g_plan.files) dbs.open.push_back(Plain_Open(file, SQLITE_OPEN_READWRITE, false));
    // The format of the last one opened.
    Plain_First_Use(dbs.open.back());
    const auto version = Column_Texts(dbs.open.back(), "SELECT value FROM korv_info WHERE key='version'");
    benchmark::DoNotOptimize(version);
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(g_plan.scratch + suffix, ec);
    sqlite3* production = dbs.open[0];
    Plain_First_Use(production);
    const std::string key = Plain_Key(production, language);
    if (fromCopy) {
        if (!Plain_Restore(dbs, key)) throw std::runtime_error("the plain side's kept copy was not taken");
        return;
    }
    sqlite3* scratch = Plain_Open(g_plan.scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true);
    dbs.open.push_back(scratch);
    Exec(scratch, "BEGIN");
    for (const std::string& sql : g_plan.catalogue) Exec(scratch, sql);
    for (const std::string& sql : g_plan.info_rows) Exec(scratch, sql);
    std::vector<std::string> templates;
    {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(production,
                                 "SELECT name, sql FROM sqlite_schema WHERE type='table' AND name GLOB 'TMP_*' ORDER BY rowid",
                                 -1, &s, nullptr),
              production, "templates");
        while (sqlite3_step(s) == SQLITE_ROW) {
            templates.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            Exec(scratch, reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        }
        sqlite3_finalize(s);
    }
    // The templates' rows, read through the production database's connection.
    for (const std::string& name : templates) {
        sqlite3_stmt *read = nullptr, *write = nullptr;
        Check(sqlite3_prepare_v2(production, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &read, nullptr), production,
              "read template");
        const int n = sqlite3_column_count(read);
        while (sqlite3_step(read) == SQLITE_ROW) {
            if (!write) {
                std::string marks;
                for (int i = 0; i < n; ++i) marks += i ? ", ?" : "?";
                Check(sqlite3_prepare_v2(scratch, ("INSERT INTO \"" + name + "\" VALUES (" + marks + ")").c_str(), -1,
                                         &write, nullptr),
                      scratch, "write template");
            }
            for (int i = 0; i < n; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            Check(sqlite3_step(write), scratch, "write template");
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    }
    {
        // The templates' catalogue rows, read from the production database and written with bound values.
        sqlite3_stmt *read = nullptr, *write = nullptr;
        Check(sqlite3_prepare_v2(production, "SELECT * FROM korv_fields WHERE tbl GLOB 'TMP_*' ORDER BY rowid", -1,
                                 &read, nullptr),
              production, "read fields");
        Check(sqlite3_prepare_v2(scratch, "INSERT INTO korv_fields VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)", -1, &write,
                                 nullptr),
              scratch, "write fields");
        const int n = sqlite3_column_count(read);
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            Check(sqlite3_step(write), scratch, "write fields");
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    }
    Exec(scratch, "COMMIT");
    if (language > 0) {
        const std::string n = std::to_string(language);
        sqlite3_stmt* attach = nullptr;
        Check(sqlite3_prepare_v2(scratch, "ATTACH DATABASE ?1 AS t", -1, &attach, nullptr), scratch, "attach");
        sqlite3_bind_text(attach, 1, g_plan.translations.c_str(), -1, SQLITE_STATIC);
        Check(sqlite3_step(attach), scratch, "attach");
        sqlite3_finalize(attach);
        Exec(scratch, "BEGIN");
        for (const std::string& sql : g_plan.indexes) Exec(scratch, sql);
        Exec(scratch, "INSERT INTO TMP_TRAD (T_ABREGE, T_VALEUR, T_TRAD) SELECT substr(T_VALEUR, 1, 20), T_VALEUR, T_TRAD" +
                          n + " FROM t.TTRAD WHERE coalesce(T_TRAD" + n + ", '') <> '' ORDER BY T_VALEUR");
        const auto count = Column_Texts(scratch, "SELECT count(*) FROM TMP_TRAD");
        benchmark::DoNotOptimize(count);
        for (const std::string& sql : g_plan.index_rows) Exec(scratch, sql);
        Exec(scratch, "COMMIT");
        Exec(scratch, "DETACH DATABASE t");
        // Ready for look-ups by the first characters of a text.
        sqlite3_stmt* lookup = nullptr;
        Check(sqlite3_prepare_v2(scratch, "SELECT T_VALEUR, T_TRAD FROM TMP_TRAD WHERE T_ABREGE = ?1", -1, &lookup,
                                 nullptr),
              scratch, "lookup");
        dbs.statements.push_back(lookup);
    }
    Plain_Keep(scratch, key);
}

// The start from the copy kept of the scratch database, as the layer's: a digest of the same kind
// (two words mixed at every 8 bytes of a value).
struct Plain_Digest {
    std::uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
    void Word(std::uint64_t w) {
        a = std::rotl((a ^ w) * 0x9E3779B97F4A7C15ull, 29);
        b = std::rotl((b + w) * 0xC2B2AE3D27D4EB4Full, 31) ^ a;
    }
    void Add(const void* data, std::size_t size) {
        Word(size);
        const char* p = static_cast<const char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            Word(w);
        }
        if (i < size) {
            std::uint64_t w = 0;
            std::memcpy(&w, p + i, size - i);
            Word(w);
        }
    }
    void Row(sqlite3_stmt* s) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const int type = sqlite3_column_type(s, i);
            Word(static_cast<std::uint64_t>(type));
            if (type == SQLITE_INTEGER) Word(static_cast<std::uint64_t>(sqlite3_column_int64(s, i)));
            else if (type == SQLITE_FLOAT) Word(std::bit_cast<std::uint64_t>(sqlite3_column_double(s, i)));
            else if (type != SQLITE_NULL) Add(sqlite3_column_text(s, i), static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
        }
    }
    std::string Hex() const {
        char out[33];
        std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b));
        return out;
    }
};

// The key of the scratch database: the templates as the production database holds them, the
// language, the translation database's state.
std::string Plain_Key(sqlite3* production, int language) {
    Plain_Digest d;
    std::vector<std::string> templates;
    {
        bench::Stmt schema(production,
                           "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE type = 'table' OR type = 'index' "
                           "AND sql IS NULL OR type = 'trigger' AND name GLOB 'korvai_*' ORDER BY rowid");
        while (schema.Step()) {
            if (std::strncmp(reinterpret_cast<const char*>(sqlite3_column_text(schema.s, 2)), "TMP_", 4) != 0) continue;
            d.Row(schema.s);
            if (std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(schema.s, 0)), "table") == 0)
                templates.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(schema.s, 1)));
        }
    }
    {
        bench::Stmt fields(production, "SELECT * FROM korv_fields ORDER BY rowid");
        while (fields.Step())
            if (std::strncmp(reinterpret_cast<const char*>(sqlite3_column_text(fields.s, 0)), "TMP_", 4) == 0)
                d.Row(fields.s);
    }
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < templates.size(); ++i)
        sql += (i ? ", " : "") + std::string("EXISTS (SELECT 1 FROM \"") + templates[i] + "\")";
    std::vector<bool> rows(templates.size());
    {
        bench::Stmt exists(production, sql);
        if (exists.Step())
            for (std::size_t i = 0; i < templates.size(); ++i) rows[i] = sqlite3_column_int(exists.s, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < templates.size(); ++i) {
        d.Add(templates[i].data(), templates[i].size());
        if (!rows[i]) continue;
        bench::Stmt read(production, "SELECT * FROM \"" + templates[i] + "\"");
        while (read.Step()) d.Row(read.s);
    }
    std::string key = d.Hex() + " " + std::to_string(language);
    // The program that made the copy (its file, size and time): another build makes it again, as
    // ours does.
    {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        struct stat st {};
        if (n > 0 && ::stat(std::string(exe, static_cast<std::size_t>(n)).c_str(), &st) == 0)
            key += "|" + std::string(exe, static_cast<std::size_t>(n)) + ":" + std::to_string(st.st_size) + ":" +
                   std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    for (const char* suffix : {"", "-wal"}) {
        const std::string file = g_plan.translations + suffix;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            key += "|none";
            continue;
        }
        struct stat st {};
        char head[100] = {};
        ::fstat(fd, &st);
        const ssize_t n = ::pread(fd, head, *suffix ? 32 : 100, 0);
        ::close(fd);
        key += "|" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
               std::to_string(st.st_mtim.tv_nsec) + ":" + std::string(head, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    return key;
}

std::string Plain_Kept() { return g_plan.scratch + ".plain"; }

// Keeps the scratch database just made under its key: mark, key, digest, bytes.
void Plain_Keep(sqlite3* scratch, const std::string& key) {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(scratch, "main", &size, 0);
    if (!bytes) throw std::runtime_error("cannot read the scratch database");
    Plain_Digest d;
    d.Add(key.data(), key.size());
    d.Add(bytes, static_cast<std::size_t>(size));
    const std::string head = "KORVCOPY" + std::to_string(key.size()) + "\n" + key + d.Hex();
    {
        std::ofstream out(Plain_Kept() + ".part", std::ios::binary | std::ios::trunc);
        out << head;
        out.write(reinterpret_cast<const char*>(bytes), size);
    }
    sqlite3_free(bytes);
    fs::rename(Plain_Kept() + ".part", Plain_Kept());
}

// The start from the kept copy; false (nothing made) when it is not there under this key.
bool Plain_Restore(Plain_Dbs& dbs, const std::string& key) {
    std::string all;
    {
        const int fd = ::open(Plain_Kept().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        ::fstat(fd, &st);
        all.resize(static_cast<std::size_t>(st.st_size));
        const ssize_t n = ::read(fd, all.data(), all.size());
        ::close(fd);
        if (n != st.st_size) return false;
    }
    const std::string head = "KORVCOPY" + std::to_string(key.size()) + "\n" + key;
    if (all.compare(0, head.size(), head) != 0 || all.size() < head.size() + 32) return false;
    const std::string_view image = std::string_view(all).substr(head.size() + 32);
    Plain_Digest d;
    d.Add(key.data(), key.size());
    d.Add(image.data(), image.size());
    if (all.compare(head.size(), 32, d.Hex()) != 0) return false;
    {
        const std::string part = g_plan.scratch + ".part";
        const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) return false;
        ::close(fd);
        if (::rename(part.c_str(), g_plan.scratch.c_str()) != 0) return false;
    }
    sqlite3* scratch = Plain_Open(g_plan.scratch, SQLITE_OPEN_READWRITE, true);
    dbs.open.push_back(scratch);
    const auto version = Column_Texts(scratch, "SELECT value FROM korv_info WHERE key='version'");
    benchmark::DoNotOptimize(version);
    if (!Column_Texts(scratch, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'TMP_TRAD'").empty()) {
        sqlite3_stmt* lookup = nullptr;
        Check(sqlite3_prepare_v2(scratch, "SELECT T_VALEUR, T_TRAD FROM TMP_TRAD WHERE T_ABREGE = ?1", -1, &lookup,
                                 nullptr),
              scratch, "lookup");
        dbs.statements.push_back(lookup);
    }
    return true;
}

// ---- Our side ------------------------------------------------------------------------------------

void Close_Ours() {
    core::Declare_State& d = core::Declare();
    d.Translation_Table.Close();
    for (db::Database* x : {&d.Main_Db, &d.Stock_Db, &d.Commercial_Db, &d.Purchasing_Db, &d.Prices_Db, &d.Code7_Db,
                            &d.Local_Db})
        x->Close();
}

void Start_Ours() {
    if (!core::Ouverture_Bases()) throw std::runtime_error("Ouverture_Bases refused to go on");
}

void Prepare_Declare() {
    core::Reset_Declare();
    core::Host().Message = [](const std::string& text, const std::string&) {
        std::cerr << "message: " << text << std::endl;
        throw Stop{};
    };
    core::Host().End = [](int) { throw Stop{}; };
    core::Declare_State& d = core::Declare();
    core::Init_Params_Locaux();
    d.App_Code = core::Code_Korvatel;
    d.Needed_Codes = {core::Code_Main, core::Code_Stock, core::Code_Commercial, core::Code_Purchasing, 0};
    core::Init_Path();
}

void Plain_Run(benchmark::State& state, bool fromCopy, std::vector<double>& means) {
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            Plain_Dbs dbs;
            Plain_Start(dbs, fromCopy);
            auto t1 = std::chrono::steady_clock::now();
            total += std::chrono::duration<double>(t1 - t0).count();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }  // closing is not timed
    }
    means.push_back(total / static_cast<double>(state.iterations()));
}

void Ours_Run(benchmark::State& state, bool fromCopy, std::vector<double>& means) {
    double total = 0;
    const std::string kept = g_plan.scratch + ".start";
    const auto identity = [&kept] {
        struct stat st {};
        return ::stat(kept.c_str(), &st) == 0 ? std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_nsec)
                                               : std::string();
    };
    const std::string before = identity();
    for (auto _ : state) {
        if (!fromCopy) {
            std::error_code ec;
            fs::remove(kept, ec);  // not timed
        }
        auto t0 = std::chrono::steady_clock::now();
        Start_Ours();
        auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        Close_Ours();  // not timed
    }
    // From the kept copy, ours takes it at every start (it is never written again).
    if (identity().empty() || (fromCopy && identity() != before))
        throw std::runtime_error("our start did not take the copy kept of the scratch database");
    means.push_back(total / static_cast<double>(state.iterations()));
}

void BM_Plain_From_Kept_Copy(benchmark::State& state) { Plain_Run(state, true, g_means[0]); }
void BM_Ouverture_Bases_From_Kept_Copy(benchmark::State& state) { Ours_Run(state, true, g_means[1]); }
void BM_Plain_Open_And_Scratch(benchmark::State& state) { Plain_Run(state, false, g_means[2]); }
void BM_Ouverture_Bases(benchmark::State& state) { Ours_Run(state, false, g_means[3]); }

// Repeated, the sides taking turns at random, so that a busy machine weighs on both alike.
BENCHMARK(BM_Plain_From_Kept_Copy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(7);
BENCHMARK(BM_Ouverture_Bases_From_Kept_Copy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(7);
BENCHMARK(BM_Plain_Open_And_Scratch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(7);
BENCHMARK(BM_Ouverture_Bases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    const fs::path site = bench::Shared_Site();
    const fs::path work = bench::Working_Folder(site, "services");
    const fs::path saved = fs::current_path();
    fs::current_path(work);
    try {
        Prepare_Declare();
        Start_Ours();  // once, for the plain side's plan
        Make_Plan(site, work);
        Close_Ours();
        Plain_Dbs dbs;
        Plain_Start(dbs, false);  // the plain side's kept copy
    } catch (const Stop&) {
        std::cerr << "the start-up stopped on the bench site" << std::endl;
        return 1;
    }
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int k = 0; k < 2; ++k) {
        const double plain = bench::Median(g_means[2 * k]), ours = bench::Median(g_means[2 * k + 1]);
        if (plain > 0 && ours > 0)
            std::printf("opening and scratch database %s, medians of %zu repetitions: ours %.2f ms (%s), plain SQLite "
                        "%.2f ms (%s); ratio %.2f (target <= 1.2)\n",
                        k == 0 ? "from the kept copy" : "made again", g_means[2 * k + 1].size(), ours * 1000,
                        bench::Spread(g_means[2 * k + 1], 1000, "ms").c_str(), plain * 1000,
                        bench::Spread(g_means[2 * k], 1000, "ms").c_str(), ours / plain);
    }
    core::Reset_Declare();
    fs::current_path(saved);
    return 0;
}
