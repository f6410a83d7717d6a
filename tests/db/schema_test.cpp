// Values, files and structure: what a file keeps and refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include "support/support.h"

using namespace support;
using db::Date;
using db::FieldType;
using db::Value;
namespace fs = std::filesystem;

namespace {

TEST(DbValue, DatesKeepDayAndTimeApartAndRoundTripIso) {
    Date d = Date::FromYmdHms(2024, 3, 15, 7, 30, 5);
    EXPECT_EQ(d.Iso(), "2024-03-15 07:30:05");
    EXPECT_EQ(Date::FromYmd(2024, 3, 15).Iso(), "2024-03-15 00:00:00");
    EXPECT_EQ(Date::FromTime(8, 0, 0).Iso(), "1899-12-30 08:00:00");
    EXPECT_EQ(Date::FromYmdHms(100, 1, 1, 0, 0, 0).Iso(), "0100-01-01 00:00:00");
    EXPECT_EQ(Date::FromYmdHms(9999, 12, 31, 23, 59, 59).Iso(), "9999-12-31 23:59:59");
    EXPECT_EQ(Date::FromYmdHms(2000, 2, 29, 10, 9, 1).Iso(), "2000-02-29 10:09:01");
    EXPECT_EQ(Date::FromYmd(1899, 12, 30).days, 0);
    EXPECT_EQ(Date::FromYmd(1900, 1, 1).days, 2);
    EXPECT_EQ(Date::ParseIso("2024-02-29 23:59:59"), Date::FromYmdHms(2024, 2, 29, 23, 59, 59));
    EXPECT_FALSE(Date::ParseIso("2023-02-29"));
    EXPECT_FALSE(Date::ParseIso("2024-13-01"));
    EXPECT_EQ(Date::FromYmd(2024, 3, 17).Weekday(), 1);  // a Sunday
    EXPECT_EQ(Date::FromYmd(2024, 3, 16).Weekday(), 7);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 3);
    EXPECT_EQ(d.Day(), 15);
    EXPECT_THROW(Date::FromYmd(2024, 2, 30), db::Error);
}

TEST(DbValue, ConversionsInTheManner) {
    EXPECT_EQ(Value(true).AsInt(), -1);
    EXPECT_EQ(Value(2.5).AsInt(), 2);  // half to even
    EXPECT_EQ(Value(3.5).AsInt(), 4);
    EXPECT_EQ(Value(12.5).AsText(), "12.5");
    EXPECT_EQ(Value(3.0).AsText(), "3");
    EXPECT_EQ(Value(Date::FromYmd(2024, 3, 5)).AsText(), "05/03/2024");
    EXPECT_EQ(Value(Date::FromYmdHms(2024, 3, 5, 8, 1, 2)).AsText(), "05/03/2024 08:01:02");
    EXPECT_EQ(Value(Date::FromTime(8, 1, 2)).AsText(), "08:01:02");
    EXPECT_EQ(Value("05/03/2024").AsDate(), Date::FromYmd(2024, 3, 5));
    EXPECT_EQ(Value(Date::FromYmdHms(2024, 3, 5, 12, 0, 0)).AsDouble(), Date::FromYmd(2024, 3, 5).days + 0.5);
    EXPECT_EQ(Value(45000.5).AsDate(), (Date{45000, 43200}));
    EXPECT_FALSE(Value().AsBool());
    EXPECT_EQ(Value().AsText(), "");
    EXPECT_THROW(Value("abc").AsInt(), db::Error);
    EXPECT_THROW(Value("abc").AsDate(), db::Error);
}

// A number as text is the shortest that reads back as the same number, whatever its size: hours and
// amounts with two decimals, and the others.
TEST(DbValue, NumbersAsTextAreTheShortestThatReadBack) {
    auto shortest = [](double v) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, end);
    };
    std::vector<double> values = {0.0, -0.0, 0.1 + 0.2, 2.675, 9999.995, 9999.99, 10000.0, 10000.01, 0.001,
                                  1e-7, 123456.5, 1e20, -1e20, 2.76, -7.5, 0.05, 1000.0, 5e-324};
    for (long long k = -1'100'000; k <= 1'100'000; k += (k > -20'000 && k < 20'000) ? 1 : 97) {
        values.push_back(static_cast<double>(k) / 100.0);
        values.push_back(static_cast<double>(k) * 0.01);  // not always the same number
    }
    for (double v : values) ASSERT_EQ(Value(v).AsText(), shortest(v)) << v;
    EXPECT_EQ(Value(-0.0).AsText(), "-0");
    EXPECT_EQ(Value(2.76).AsText(), "2.76");
    EXPECT_EQ(Value(-1200.5).AsText(), "-1200.5");
    EXPECT_EQ(Value(0.07).AsText(), "0.07");
}

TEST(DbFile, CreateOpenNameVersionAndNoCaseLookup) {
    TempDir dir;
    {
        auto d = db::Database::Create(dir / "BDLOC.MDB");
        EXPECT_EQ(d.Version(), "4.0");
        EXPECT_EQ(d.Name(), (std::filesystem::canonical(dir.path()) / "BDLOC.MDB").string());
        EXPECT_TRUE(d.TableNames().empty());  // the catalogue stays hidden
    }
    EXPECT_EQ(ErrorOf([&] { db::Database::Create(dir / "bdloc.mdb"); }), db::err::FileExists);
    auto d = db::Database::Open(dir / "bdloc.mdb");
    EXPECT_EQ(d.Name(), (std::filesystem::canonical(dir.path()) / "BDLOC.MDB").string());
    auto old = db::Database::Create(dir / "OLD.MDB", db::CreateOptions{";LANGID=0x0409;CP=1252;COUNTRY=0", true});
    EXPECT_EQ(old.Version(), "3.0");
    old.Close();
    EXPECT_FALSE(old.IsOpen());
    EXPECT_EQ(db::Database::Open(dir / "old.mdb").Version(), "3.0");
    EXPECT_EQ(db::ResolveFileNoCase(dir / "Old.Mdb"), std::filesystem::canonical(dir.path()) / "OLD.MDB");
    EXPECT_FALSE(db::ResolveFileNoCase(dir / "none.mdb"));
}

// A scratch table of one text field.
db::TableDef Scratch_Table() {
    db::TableDef t;
    t.name = "TMP_X";
    db::FieldDef f;
    f.name = "X_Code";
    f.size = 4;
    t.fields = {f};
    return t;
}

// A scratch file keeps its rows with no journal on disk, and is read while the program holds it
// through the read-only handle a print opens on it.
TEST(DbFile, ScratchFileKeepsItsRowsWithoutAJournalOnDisk) {
    TempDir dir;
    db::CreateOptions scratch;
    scratch.scratch = true;
    auto d = db::Database::Create(dir / "BDLOC.MDB", scratch);
    const db::TableDef t = Scratch_Table();
    d.BeginTrans();
    d.CreateTable(t);
    d.Execute("INSERT INTO TMP_X (X_Code) VALUES (?)", {"ab"});
    d.CommitTrans();
    EXPECT_FALSE(std::filesystem::exists(dir / "BDLOC.MDB-wal"));
    {
        auto reader = db::Database::Open(dir / "BDLOC.MDB", {.readOnly = true});
        EXPECT_EQ(reader.OpenRecordset("SELECT * FROM TMP_X").RecordCount(), 1);
    }
    d.Execute("INSERT INTO TMP_X (X_Code) VALUES (?)", {"cd"});
    d.Close();
    auto again = db::Database::Open(dir / "BDLOC.MDB");
    EXPECT_EQ(again.OpenRecordset("SELECT * FROM TMP_X WHERE X_Code = 'AB'").RecordCount(), 1);
    EXPECT_EQ(again.OpenRecordset("SELECT * FROM TMP_X").RecordCount(), 2);
}

// A copy kept of a scratch file makes a new file with its rows, opened as a scratch file (no
// journal on disk); a kept copy that is missing, kept under another key, damaged or cut short is
// refused, and no file is left.
TEST(DbFile, FileMadeFromAKeptCopyOrRefusedWithoutLeavingAFile) {
    TempDir dir;
    db::CreateOptions scratch;
    scratch.scratch = true;
    scratch.oldFormat = true;
    {
        auto d = db::Database::Create(dir / "BDLOC.MDB", scratch);
        const db::TableDef t = Scratch_Table();
        d.CreateTable(t);
        d.Execute("INSERT INTO TMP_X (X_Code) VALUES (?)", {"ab"});
        ASSERT_TRUE(d.KeepCopy(dir / "BDLOC.MDB.start", "clé 1"));
        d.Execute("INSERT INTO TMP_X (X_Code) VALUES (?)", {"cd"});  // after the copy: not in it
    }
    db::DeleteDatabaseFile(dir / "BDLOC.MDB");
    const fs::path kept = dir / "BDLOC.MDB.start";
    std::string bytes;
    {
        std::ifstream in(kept, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto write = [&](const std::string& content) { std::ofstream(kept, std::ios::binary | std::ios::trunc) << content; };
    std::string damaged = bytes;
    damaged[damaged.rfind("ab")] = 'x';
    // What the copy says of the tables, kept just before the image.
    std::string structure = bytes;
    structure[structure.find("SQLite format 3") - 1] ^= 1;
    const struct {
        const char* what;
        std::string content;  // of the kept copy; empty: none
        const char* key;
    } refused[] = {{"missing", "", "clé 1"},
                   {"another key", bytes, "clé 2"},
                   {"damaged", damaged, "clé 1"},
                   {"its tables' structure damaged", structure, "clé 1"},
                   {"cut short", bytes.substr(0, bytes.size() - 4096), "clé 1"},
                   {"not a copy", "SQLite format 3", "clé 1"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        fs::remove(kept);
        if (!c.content.empty()) write(c.content);
        db::CreateOptions options = scratch;
        options.copyOf = kept;
        options.copyKey = c.key;
        try {
            db::Database::Create(dir / "BDLOC.MDB", options);
            ADD_FAILURE() << "made";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::NotADatabase);
            EXPECT_EQ(e.Description(), "Format de base de données '" + kept.string() + "' non reconnu.");
        }
        EXPECT_FALSE(fs::exists(dir / "BDLOC.MDB"));
        EXPECT_FALSE(fs::exists(dir / "BDLOC.MDB.part"));
    }
    write(bytes);
    db::CreateOptions options = scratch;
    options.copyOf = kept;
    options.copyKey = "clé 1";
    auto d = db::Database::Create(dir / "BDLOC.MDB", options);
    EXPECT_EQ(d.Version(), "3.0");
    EXPECT_EQ(d.OpenRecordset("SELECT X_Code FROM TMP_X", db::RecordsetType::Snapshot).RecordCount(), 1);
    d.Execute("INSERT INTO TMP_X (X_Code) VALUES (?)", {"ef"});
    EXPECT_FALSE(fs::exists(dir / "BDLOC.MDB-wal"));
    EXPECT_TRUE(fs::exists(kept));  // kept for the next time
}

// A file made in place of the one there, from a kept copy or empty: the one there is taken as a
// delete takes it (refused while this program or another holds it, refused for a folder, left as
// it was when the copy is refused), and the new file's lock is then shared, as any new file's.
TEST(DbFile, FileMadeInPlaceOfTheOneThere) {
    TempDir dir;
    db::CreateOptions scratch;
    scratch.scratch = true;
    const fs::path file = dir / "BDLOC.MDB", kept = dir / "BDLOC.MDB.start";
    const std::string lockFile = file.string() + "-lock";
    {
        auto d = db::Database::Create(file, scratch);
        d.CreateTable(Scratch_Table());
        d.Execute("INSERT INTO TMP_X (X_Code) VALUES (?)", {"ab"});
        ASSERT_TRUE(d.KeepCopy(kept, "clé"));
        d.Execute("INSERT INTO TMP_X (X_Code) VALUES (?)", {"cd"});  // the file's own row
    }
    const auto rows = [](db::Database d) {
        return d.OpenRecordset("SELECT X_Code FROM TMP_X", db::RecordsetType::Snapshot).RecordCount();
    };
    // Another program holding a file holds its lock, shared.
    const auto heldElsewhere = [&](int how) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, how | LOCK_NB) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    };
    db::CreateOptions fromCopy = scratch;
    fromCopy.copyOf = kept;
    fromCopy.copyKey = "clé";
    fromCopy.replace = true;
    {
        auto held = db::Database::Open(file);
        EXPECT_EQ(ErrorOf([&] { db::Database::Create(dir / "bdloc.mdb", fromCopy); }), db::err::FileInUse);
    }
    {
        const int fd = heldElsewhere(LOCK_SH);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(ErrorOf([&] { db::Database::Create(file, fromCopy); }), db::err::FileInUse);
        ::close(fd);
    }
    db::CreateOptions otherKey = fromCopy;
    otherKey.copyKey = "autre";
    EXPECT_EQ(ErrorOf([&] { db::Database::Create(file, otherKey); }), db::err::NotADatabase);
    EXPECT_EQ(rows(db::Database::Open(file)), 2);  // as it was

    {
        auto d = db::Database::Create(dir / "bdloc.mdb", fromCopy);  // found whatever its letter case
        EXPECT_EQ(d.Name(), (fs::canonical(dir.path()) / "BDLOC.MDB").string());
        EXPECT_EQ(rows(d), 1);
        EXPECT_FALSE(fs::exists(dir / "BDLOC.MDB.part"));
        const int reader = heldElsewhere(LOCK_SH);
        EXPECT_GE(reader, 0) << "a new file's lock is shared";
        if (reader >= 0) ::close(reader);
        EXPECT_LT(heldElsewhere(LOCK_EX), 0);
    }
    db::CreateOptions empty = scratch;
    empty.replace = true;
    EXPECT_FALSE(db::Database::Create(file, empty).HasTable("TMP_X"));
    db::DeleteDatabaseFile(file);
    EXPECT_EQ(rows(db::Database::Create(file, fromCopy)), 1);  // nothing there: made as usual

    fs::create_directory(dir / "F.MDB");
    EXPECT_EQ(ErrorOf([&] { db::Database::Create(dir / "F.MDB", empty); }), db::err::PathFileAccess);
    EXPECT_TRUE(fs::is_directory(dir / "F.MDB"));
}

// A file reached through a link to it is worked on where it is: the engine's files beside it, not
// beside the link.
TEST(DbFile, FileReachedThroughALinkIsWorkedOnWhereItIs) {
    TempDir dir;
    fs::create_directory(dir / "DATA");
    const fs::path real = dir / "DATA" / "X.MDB";
    db::Database::Create(real).CreateTable(db::TableDef{"T", {Num("n")}, {}});
    fs::create_symlink(real, dir / "LINK.MDB");
    auto d = db::Database::Open(dir / "LINK.MDB");
    EXPECT_EQ(d.Name(), fs::canonical(real).string());
    d.Execute("INSERT INTO T (n) VALUES (1)");
    EXPECT_TRUE(fs::exists(dir / "DATA" / "X.MDB-wal"));
    EXPECT_FALSE(fs::exists(dir / "LINK.MDB-wal"));
}

// A file filled in bulk sorts the keys of an index made on many rows in several runs: the index
// still refuses a key the rows hold twice (letter case aside), and once made it orders and guards
// the rows as any index does.
TEST(DbFile, IndexMadeOnABulkFilledTableOfManyRows) {
    TempDir dir;
    db::CreateOptions bulk;
    bulk.bulk = true;
    auto d = db::Database::Create(dir / "BULK.MDB", bulk);
    db::TableDef t;
    t.name = "TBIG";
    t.fields = {Text("BIG_Code", 20), Num("BIG_N")};
    d.CreateTable(t);
    constexpr int kRows = 200000;  // keys well beyond one run of the sort
    auto code = [](int n, bool lower) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%s%012d", lower ? "code-" : "CODE-", n);
        return std::string(buf);
    };
    d.BeginTrans();
    for (int i = 0; i < kRows; ++i) {
        const int n = static_cast<int>((static_cast<long long>(i) * 7919) % kRows);  // out of order
        d.Execute("INSERT INTO TBIG (BIG_Code, BIG_N) VALUES (?, ?)", {code(n, i % 2 == 0), n});
    }
    d.Execute("INSERT INTO TBIG (BIG_Code, BIG_N) VALUES (?, ?)", {code(4242, true), -1});
    d.CommitTrans();
    {
        // Grouped, the rows are sorted in runs by several threads: the groups come whole, in the
        // text order (letter case set aside).
        auto g = d.OpenRecordset("SELECT BIG_Code, Count(*) AS n FROM TBIG GROUP BY BIG_Code", db::RecordsetType::Snapshot);
        long groups = 0, doubled = 0;
        long previous = -1;
        bool ordered = true;
        for (; !g.EOF(); g.MoveNext(), ++groups) {
            const std::string c = g.Get(0).AsText();
            const long n = std::stol(c.substr(5));  // "code-"/"CODE-" and the number
            ordered = ordered && n > previous;
            previous = n;
            if (g.Get(1).AsInt() == 2) {
                ++doubled;
                EXPECT_EQ(n, 4242);
            }
        }
        EXPECT_EQ(groups, kRows);
        EXPECT_EQ(doubled, 1);
        EXPECT_TRUE(ordered);
    }
    const db::IndexDef key{"PrimaryKey", {"BIG_Code"}, true, true};
    EXPECT_EQ(ErrorOf([&] { d.CreateIndex("TBIG", key); }), db::err::DuplicateKey);

    d.Execute("DELETE FROM TBIG WHERE BIG_N = -1");
    d.CreateIndex("TBIG", key);
    EXPECT_EQ(ErrorOf([&] { d.Execute("INSERT INTO TBIG (BIG_Code, BIG_N) VALUES (?, 0)", {code(77, false)}); }),
              db::err::DuplicateKey);
    auto rs = d.OpenRecordset("TBIG", db::RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    int expected = 0;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext(), ++expected)
        if (rs.Get("BIG_N").AsInt() != expected) break;
    EXPECT_EQ(expected, kRows);
}

// The plan the engine makes for a statement, read with the engine's own tool.
std::string PlanOf(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(h, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    else plan = sqlite3_errmsg(h);
    sqlite3_finalize(s);
    sqlite3_close(h);
    return plan;
}

TEST(DbFile, ConditionIndexServesThePurgeOfTheRowsThatMeetIt) {
    TempDir dir;
    const std::string empty = "(H_Plan IS NULL OR H_Plan = 0) AND (H_Done IS NULL OR H_Done = 0)";
    const std::string purge = "DELETE FROM THOURS WHERE " + empty;
    {
        auto d = db::Database::Create(dir / "H.MDB");
        db::TableDef t;
        t.name = "THOURS";
        t.fields = {Num("H_Id"), Num("H_Plan", FieldType::Double), Num("H_Done", FieldType::Double)};
        t.indexes = {db::IndexDef{"PrimaryKey", {"H_Id"}, true, true}};
        d.CreateTable(t);
        d.BeginTrans();
        for (int i = 0; i < 1000; ++i)
            d.Execute("INSERT INTO THOURS (H_Id, H_Plan, H_Done) VALUES (?, ?, ?)", {i, i % 3 ? Value(1.5) : Value(),
                                                                                    i % 5 ? Value(2.0) : Value(0.0)});
        d.CommitTrans();
        EXPECT_NE(PlanOf(dir / "H.MDB", purge).find("SCAN THOURS"), std::string::npos);
        d.KeepConditionIndex("thours", empty);
        d.KeepConditionIndex("THOURS", empty);  // there already: nothing more
        EXPECT_EQ(d.GetTableDef("THOURS").indexes.size(), 1u);  // not one of the table's indexes
        // Rows written after it are kept in it by the engine.
        d.Execute("INSERT INTO THOURS (H_Id, H_Plan, H_Done) VALUES (5000, 0, NULL)");
        EXPECT_EQ(d.Execute(purge), 67 + 1);  // i multiple of 15: no plan, done 0
        EXPECT_EQ(d.Execute(purge), 0);
        auto rs = d.OpenRecordset("SELECT count(*) FROM THOURS", db::RecordsetType::Snapshot);
        EXPECT_EQ(rs.Get(0).AsInt(), 1000 - 67);
        EXPECT_EQ(ErrorOf([&] { d.KeepConditionIndex("TNONE", empty); }), db::err::ItemNotFound);
    }
    const std::string plan = PlanOf(dir / "H.MDB", purge);
    EXPECT_NE(plan.find("USING INDEX korvcx_THOURS_"), std::string::npos) << plan;
    int indexes = 0;
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "H.MDB").c_str(), &h), SQLITE_OK);
        sqlite3_exec(
            h, "SELECT name FROM sqlite_schema WHERE type = 'index' AND name GLOB 'korvcx_*'",
            [](void* n, int, char**, char**) { return ++*static_cast<int*>(n), 0; }, &indexes, nullptr);
        sqlite3_close(h);
    }
    EXPECT_EQ(indexes, 1);
    // A file only read is left as it is.
    auto ro = db::Database::Open(dir / "H.MDB", {.readOnly = true});
    EXPECT_NO_THROW(ro.KeepConditionIndex("THOURS", "H_Done = 1"));
}

TEST(DbFile, OneConnectionPerFileAndDeleteRefusedWhileHeld) {
    TempDir dir;
    auto a = db::Database::Create(dir / "X.MDB");
    auto b = db::Database::Open(dir / "x.mdb");
    a.CreateTable(db::TableDef{"T", {Num("n")}, {}});
    EXPECT_TRUE(b.HasTable("t"));
    EXPECT_EQ(ErrorOf([&] { db::DeleteDatabaseFile(dir / "X.MDB"); }), db::err::FileInUse);
    // The same file reached through a link to its folder: the same file, named by its real path.
    std::filesystem::create_directory_symlink(dir.path(), dir / "LINK");
    {
        auto c = db::Database::Open(dir / "LINK" / "X.MDB");
        EXPECT_EQ(c.Name(), a.Name());
        EXPECT_TRUE(c.HasTable("T"));
        EXPECT_EQ(ErrorOf([&] { db::Database::Open(dir / "LINK" / "X.MDB", {.exclusive = true}); }), db::err::FileInUse);
        EXPECT_EQ(ErrorOf([&] { db::DeleteDatabaseFile(dir / "LINK" / "X.MDB"); }), db::err::FileInUse);
    }
    // Closing every handle releases the file.
    a.Close();
    b.Close();
    db::DeleteDatabaseFile(dir / "x.mdb");
    EXPECT_FALSE(std::filesystem::exists(dir / "X.MDB"));
    EXPECT_FALSE(std::filesystem::exists(dir / "X.MDB-wal"));
}

TEST(DbFile, DeleteOfAFolderIsRefusedWithItsCauseAndLeavesIt) {
    // Only a program holding the file means "in use"; a folder of that name is another failure.
    TempDir dir;
    for (const bool empty : {true, false}) {
        const auto folder = dir / (empty ? "EMPTY.MDB" : "FULL.MDB");
        std::filesystem::create_directories(folder);
        if (!empty) std::ofstream(folder / "inside.txt") << "x";
        try {
            db::DeleteDatabaseFile(folder);
            ADD_FAILURE() << "deleted " << folder;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::PathFileAccess);
            EXPECT_EQ(e.Description(), "Erreur d'accès au chemin/fichier : '" + std::filesystem::canonical(folder).string() +
                                           "' est un dossier, pas une base de données.");
        }
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_FALSE(std::filesystem::exists(folder.string() + "-lock"));
    }
}

TEST(DbFile, ExclusiveOpenWithinOneProcess) {
    TempDir dir;
    auto a = db::Database::Create(dir / "P.MDB");
    EXPECT_EQ(ErrorOf([&] { db::Database::Open(dir / "P.MDB", {.exclusive = true}); }), db::err::FileInUse);
    a.Close();
    auto x = db::Database::Open(dir / "P.MDB", {.exclusive = true});
    EXPECT_TRUE(x.IsOpen());
}

TEST(DbSchema, TablesFieldsIndexesAndTheirProperties) {
    TempDir dir;
    auto d = db::Database::Create(dir / "S.MDB");
    db::TableDef t;
    t.name = "TEVP";
    db::FieldDef code = Text("TEVP_Code", 3, false);
    code.required = true;
    db::FieldDef lib = Text("TEVP_Lib", 20);
    lib.defaultValue = Value("");
    db::FieldDef actif = Num("TEVP_Actif", FieldType::Boolean);
    actif.defaultValue = Value(false);
    t.fields = {code, lib, actif, Num("TEVP_Taux", FieldType::Double), DateField("TEVP_Date"),
                Num("TEVP_N", FieldType::Integer)};
    t.indexes = {db::IndexDef{"PrimaryKey", {"tevp_code"}, true, true}};
    d.CreateTable(t);
    EXPECT_EQ(ErrorOf([&] { d.CreateTable(t); }), db::err::AlreadyExists);

    auto def = d.GetTableDef("tevp");
    EXPECT_EQ(def.name, "TEVP");
    ASSERT_EQ(def.fields.size(), 6u);
    EXPECT_EQ(def.fields[0].name, "TEVP_Code");
    EXPECT_EQ(def.fields[0].size, 3);
    EXPECT_FALSE(def.fields[0].allowZeroLength);
    EXPECT_TRUE(def.fields[0].required);
    EXPECT_EQ(def.fields[1].defaultValue, Value(""));
    EXPECT_EQ(def.fields[2].type, FieldType::Boolean);
    EXPECT_EQ(def.fields[5].type, FieldType::Integer);
    ASSERT_NE(def.FindIndex("primarykey"), nullptr);
    EXPECT_EQ(def.FindIndex("PRIMARYKEY")->fields, std::vector<std::string>{"TEVP_Code"});
    EXPECT_TRUE(def.FindIndex("PrimaryKey")->primary);

    // Indexes are named per table: another table may have its own PrimaryKey.
    db::TableDef t2;
    t2.name = "TSEC";
    t2.fields = {Text("TSEC_Code", 4)};
    t2.indexes = {db::IndexDef{"PrimaryKey", {"TSEC_Code"}, true, true}};
    d.CreateTable(t2);
    EXPECT_EQ(ErrorOf([&] { d.CreateIndex("TSEC", db::IndexDef{"primarykey", {"TSEC_Code"}, false, false}); }),
              db::err::IndexExists);

    // A field appended to a table that has rows takes its default.
    d.Execute("INSERT INTO TEVP (TEVP_Code) VALUES ('ab')");
    db::FieldDef imput = Num("TEVP_Imput", FieldType::Boolean);
    imput.defaultValue = Value(false);
    d.AppendField("TEVP", imput);
    EXPECT_EQ(ErrorOf([&] { d.AppendField("TEVP", imput); }), db::err::AlreadyExists);
    auto rs = d.OpenRecordset("TEVP");
    EXPECT_EQ(rs.Get("tevp_imput"), Value(false));
    EXPECT_EQ(rs.Get("TEVP_Actif"), Value(false));
    EXPECT_EQ(rs.Get("TEVP_Lib"), Value(""));
    // The field names alone, as stored and in order, the appended one last.
    const std::vector<std::string> names{"TEVP_Code", "TEVP_Lib", "TEVP_Actif", "TEVP_Taux", "TEVP_Date", "TEVP_N",
                                         "TEVP_Imput"};
    EXPECT_EQ(d.FieldNames("tevp"), names);
    EXPECT_EQ(ErrorOf([&] { d.FieldNames("nothing"); }), db::err::ItemNotFound);

    EXPECT_EQ(d.TableNames(), (std::vector<std::string>{"TEVP", "TSEC"}));
    d.DropTable("tsec");
    EXPECT_FALSE(d.HasTable("TSEC"));
    EXPECT_EQ(ErrorOf([&] { d.DropTable("TSEC"); }), db::err::ItemNotFound);
    EXPECT_EQ(ErrorOf([&] { d.GetTableDef("nothing"); }), db::err::ItemNotFound);
}

// A table's definition as a line, to compare two files' tables.
std::string Described(const db::TableDef& t) {
    std::string out = t.name + ":";
    for (const auto& f : t.fields)
        out += " " + f.name + "/" + std::to_string(static_cast<int>(f.type)) + "/" + std::to_string(f.size) + "/" +
               (f.allowZeroLength ? "z" : "") + (f.required ? "r" : "") + (f.autoIncrement ? "a" : "") + "/" +
               (f.defaultValue ? f.defaultValue->AsText() : "-");
    for (const auto& ix : t.indexes) {
        out += " [" + ix.name + (ix.primary ? " primary" : "") + (ix.unique ? " unique" : "");
        for (const auto& f : ix.fields) out += " " + f;
        out += "]";
    }
    return out;
}

// Tables made together are the same as made one by one (fields, defaults, counters, indexes); a
// name already there or given twice makes none of them.
TEST(DbSchema, TablesMadeTogetherAreTheSameAsOneByOneAndAllOrNone) {
    TempDir dir;
    db::FieldDef lib = Text("Lib", 20);
    lib.defaultValue = Value("x");
    lib.allowZeroLength = true;
    db::FieldDef n = Num("N", FieldType::Long);
    n.autoIncrement = true;
    db::FieldDef code = Text("Code", 3, false);
    code.required = true;
    const std::vector<db::TableDef> defs{
        {"TMP_A", {code, lib, Num("Taux", FieldType::Double), DateField("Jour")}, {db::IndexDef{"PrimaryKey", {"code"}, true, true}}},
        {"TMP_B", {n, Text("Nom", 10)}, {db::IndexDef{"ParNom", {"Nom", "N"}, false, false}}},
    };
    auto together = db::Database::Create(dir / "T.MDB");
    together.CreateTables(defs);
    auto one_by_one = db::Database::Create(dir / "O.MDB");
    for (const auto& def : defs) one_by_one.CreateTable(def);
    for (const auto& def : defs)
        EXPECT_EQ(Described(together.GetTableDef(def.name)), Described(one_by_one.GetTableDef(def.name)));
    EXPECT_EQ(Described(together.GetTableDef("tmp_a")),
              "TMP_A: Code/10/3/r/- Lib/10/20/z/x Taux/7/0//- Jour/8/0//- [PrimaryKey primary unique Code]");
    together.Execute("INSERT INTO TMP_B (Nom) VALUES ('a')");
    together.Execute("INSERT INTO TMP_B (Nom) VALUES ('b')");
    auto rs = together.OpenRecordset("SELECT N, Nom FROM TMP_B ORDER BY Nom");
    EXPECT_EQ(rs.Get(0), Value(1));
    rs.MoveNext();
    EXPECT_EQ(rs.Get(0), Value(2));
    rs.Close();

    const db::TableDef c{"TMP_C", {Num("X")}, {}};
    for (const auto& tables : {std::vector<db::TableDef>{c, {"tmp_b", {Num("Y")}, {}}}, std::vector<db::TableDef>{c, c}}) {
        EXPECT_EQ(ErrorOf([&] { together.CreateTables(tables); }), db::err::AlreadyExists);
        EXPECT_FALSE(together.HasTable("TMP_C"));
    }
    EXPECT_EQ(together.TableNames(), (std::vector<std::string>{"TMP_A", "TMP_B"}));
}

// Tables copied from another file: the same fields (sizes, defaults, checks, counters) and rows as
// the source's, values stored as they were (an empty text stays empty, Null stays Null), and no
// index, not even one that another program's table declares with its columns. A table missing from
// the source, or already in the file, or named twice, makes none of them.
TEST(DbSchema, TablesCopiedFromAnotherFileHaveItsFieldsAndRowsWithoutIndexes) {
    TempDir dir;
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "S.MDB").c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE TMP_CLE (K TEXT PRIMARY KEY, V INTEGER); INSERT INTO TMP_CLE VALUES ('k', 1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    auto source = db::Database::Open(dir / "S.MDB");
    db::FieldDef code = Text("Code", 3, false);
    code.required = true;
    db::FieldDef lib = Text("Lib", 20);
    lib.defaultValue = Value("x");
    db::FieldDef n = Num("N", FieldType::Long);
    n.autoIncrement = true;
    source.CreateTables(std::vector<db::TableDef>{
        {"TMP_A", {code, lib, Num("Taux", FieldType::Double), DateField("Jour"), n},
         {db::IndexDef{"PrimaryKey", {"Code"}, true, true}, db::IndexDef{"ParLib", {"Lib"}, false, false}}},
        {"TMP_VIDE", {Num("X")}, {}},
    });
    source.Execute("INSERT INTO TMP_A (Code, Lib, Taux, Jour) VALUES ('A1', 'un', 2.5, #3/15/2024 08:30:00#)");
    source.Execute("INSERT INTO TMP_A (Code, Lib, Taux, Jour) VALUES ('B2', '', Null, Null)");

    auto copy = db::Database::Create(dir / "T.MDB", {.scratch = true});
    copy.CopyTables(source, std::vector<std::string>{"tmp_a", "TMP_VIDE", "TMP_CLE"});
    EXPECT_EQ(copy.TableNames(), (std::vector<std::string>{"TMP_A", "TMP_VIDE", "TMP_CLE"}));
    for (const char* name : {"TMP_A", "TMP_VIDE", "TMP_CLE"}) {
        db::TableDef expected = source.GetTableDef(name);
        expected.indexes.clear();
        EXPECT_EQ(Described(copy.GetTableDef(name)), Described(expected));
    }
    EXPECT_EQ(Described(copy.GetTableDef("TMP_A")), "TMP_A: Code/10/3/r/- Lib/10/20/z/x Taux/7/0//- Jour/8/0//- N/4/0/a/-");
    auto rows = copy.OpenRecordset("SELECT Code, Lib, Taux, Jour, N FROM TMP_A ORDER BY Code", db::RecordsetType::Snapshot);
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.Get(1), Value("un"));
    EXPECT_EQ(rows.Get(2), Value(2.5));
    EXPECT_EQ(rows.Get(3), Value(db::Date::FromYmdHms(2024, 3, 15, 8, 30, 0)));
    EXPECT_EQ(rows.Get(4), Value(1));
    rows.MoveNext();
    EXPECT_EQ(rows.Get(0), Value("B2"));
    EXPECT_EQ(rows.Get(1), Value(""));
    EXPECT_TRUE(rows.Get(2).IsNull());
    EXPECT_TRUE(rows.Get(3).IsNull());
    EXPECT_EQ(rows.Get(4), Value(2));
    rows.Close();
    // The counter goes on, the fields' checks hold, and no key refuses a second row of the same code.
    copy.Execute("INSERT INTO TMP_A (Code) VALUES ('A1')");
    EXPECT_EQ(copy.OpenRecordset("SELECT N FROM TMP_A WHERE Lib = 'x'", db::RecordsetType::Snapshot).Get(0), Value(3));
    EXPECT_EQ(ErrorOf([&] { copy.Execute("INSERT INTO TMP_A (Code) VALUES ('A123')"); }), db::err::FieldTooSmall);
    EXPECT_EQ(ErrorOf([&] { copy.Execute("INSERT INTO TMP_A (Lib) VALUES ('y')"); }), db::err::Required);
    copy.Execute("INSERT INTO TMP_CLE (K, V) VALUES ('k', 2)");
    EXPECT_EQ(copy.OpenRecordset("SELECT V FROM TMP_CLE WHERE K = 'k'", db::RecordsetType::Snapshot).RecordCount(), 2);

    const struct {
        std::vector<std::string> names;
        int error;
    } refused[] = {
        {{"TMP_B", "TMP_NONE"}, db::err::ItemNotFound},
        {{"TMP_B", "korv_fields"}, db::err::ItemNotFound},
        {{"TMP_B", "tmp_a"}, db::err::AlreadyExists},
        {{"TMP_B", "tmp_b"}, db::err::AlreadyExists},
    };
    source.CreateTable(db::TableDef{"TMP_B", {Num("Y")}, {}});
    auto other = db::Database::Create(dir / "O.MDB");
    other.CreateTable(db::TableDef{"TMP_A", {Num("Z")}, {}});
    for (const auto& r : refused) {
        EXPECT_EQ(ErrorOf([&] { other.CopyTables(source, r.names); }), r.error) << r.names[1];
        EXPECT_FALSE(other.HasTable("TMP_B")) << r.names[1];
    }
    EXPECT_EQ(other.GetTableDef("TMP_A").fields.at(0).name, "Z");
}

// The tables whose name begins with a prefix (letter case counting) are found and digested in one
// reading, as when they are named: same names in the catalogue's order, same digest.
TEST(DbSchema, TablesFoundByTheirPrefixAreDigestedAsWhenNamed) {
    TempDir dir;
    {
        // A template made by plain SQL first, with a key of the engine's own.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "S.MDB").c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE TMP_CLE (K TEXT PRIMARY KEY, V INTEGER)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    auto source = db::Database::Open(dir / "S.MDB");
    db::FieldDef n = Num("N", FieldType::Long);
    n.autoIncrement = true;
    source.CreateTables(std::vector<db::TableDef>{
        {"TMP_A", {Text("Code", 3), n}, {db::IndexDef{"PrimaryKey", {"Code"}, true, true}}},
        {"tmp_bas", {Num("X")}, {}},
        {"AUTRE", {Num("Y")}, {}},
        {"TMP_VIDE", {Num("Z")}, {}},
    });
    source.Execute("INSERT INTO TMP_A (Code) VALUES ('A1')");
    source.Execute("INSERT INTO tmp_bas (X) VALUES (1)");
    const auto digest = [&] {
        std::vector<std::string> names{"stale"};
        const std::string byPrefix = source.TablesDigest("TMP_", names);
        EXPECT_EQ(names, (std::vector<std::string>{"TMP_CLE", "TMP_A", "TMP_VIDE"}));
        EXPECT_EQ(byPrefix, source.TablesDigest(names));
        return byPrefix;
    };
    const std::string before = digest();
    // What is not a template leaves the digest as it is; a template's row changes it.
    source.Execute("INSERT INTO tmp_bas (X) VALUES (2)");
    source.Execute("INSERT INTO AUTRE (Y) VALUES (3)");
    EXPECT_EQ(digest(), before);
    source.Execute("UPDATE TMP_A SET Code = 'A2'");
    EXPECT_NE(digest(), before);
    std::vector<std::string> none{"stale"};
    source.TablesDigest("NUL_", none);
    EXPECT_TRUE(none.empty());
}

// What the layer knows of a file's tables follows every change: its own, undone by a rollback,
// made by a statement, made through another connection; on a file that another program made without the
// layer's catalogue too.
TEST(DbSchema, TablesAreSeenAsTheyAreAfterEveryKindOfChange) {
    TempDir dir;
    const auto file = dir / "PLAIN.MDB";
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((file).c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE OLD (a INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    auto d = db::Database::Open(file);
    auto other = db::Database::Open(file, {.readOnly = true});  // a connection of its own
    EXPECT_TRUE(d.HasTable("old"));
    EXPECT_EQ(d.GetTableDef("OLD").fields.size(), 1u);

    // A table made in a transaction that is rolled back, with the catalogue it brought.
    d.BeginTrans();
    d.CreateTable(db::TableDef{"T1", {Text("T1_Code", 5)}, {}});
    EXPECT_TRUE(d.HasTable("t1"));
    d.Rollback();
    EXPECT_FALSE(d.HasTable("t1"));
    EXPECT_EQ(d.TableNames(), std::vector<std::string>{"OLD"});
    d.CreateTable(db::TableDef{"T1", {Text("T1_Code", 5)}, {}});
    EXPECT_EQ(d.GetTableDef("T1").fields.at(0).size, 5);

    // Seen by the other connection as they come and go.
    EXPECT_FALSE(other.HasTable("T2"));
    d.CreateTable(db::TableDef{"T2", {Num("T2_N")}, {}});
    EXPECT_TRUE(other.HasTable("t2"));
    d.DropTable("T2");
    EXPECT_FALSE(other.HasTable("T2"));
    EXPECT_FALSE(d.HasTable("T2"));
    EXPECT_EQ(ErrorOf([&] { d.GetTableDef("T2"); }), db::err::ItemNotFound);

    // Made by a statement.
    d.Execute("SELECT * INTO T3 FROM T1");
    EXPECT_TRUE(d.HasTable("t3"));
    EXPECT_TRUE(other.HasTable("T3"));
    EXPECT_EQ(d.GetTableDef("T3").fields.at(0).size, 5);
    EXPECT_EQ(ErrorOf([&] { d.CreateTable(db::TableDef{"t1", {Num("X")}, {}}); }), db::err::AlreadyExists);
}

TEST(DbSchema, WritesAreCheckedAgainstTheFieldProperties) {
    TempDir dir;
    auto d = db::Database::Create(dir / "S.MDB");
    db::TableDef t;
    t.name = "TEVP";
    db::FieldDef code = Text("TEVP_Code", 3, false);
    code.required = true;
    t.fields = {code, Text("TEVP_Lib", 5, false), Num("TEVP_Actif", FieldType::Boolean)};
    t.indexes = {db::IndexDef{"PrimaryKey", {"TEVP_Code"}, true, true}};
    d.CreateTable(t);

    struct Case {
        const char* sql;
        std::vector<Value> params;
        int error;
    };
    const Case cases[] = {
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"abcd"}, db::err::FieldTooSmall},
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"é€é"}, 0},  // characters, not bytes
        {"INSERT INTO TEVP (TEVP_Code, TEVP_Lib) VALUES (?, ?)", {"x", ""}, db::err::ZeroLengthNotAllowed},
        {"INSERT INTO TEVP (TEVP_Lib) VALUES (?)", {"x"}, db::err::Required},
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"ab"}, 0},
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"AB"}, db::err::DuplicateKey},  // case ignored
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"ÉC"}, 0},
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"éc"}, db::err::DuplicateKey},  // accented too
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"ec"}, 0},                      // accents count
        {"INSERT INTO TEVP (TEVP_Code) VALUES (?)", {"ab "}, 0},                     // trailing blanks count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql + std::string(" ") + c.params[0].AsText());
        EXPECT_EQ(ErrorOf([&] { d.Execute(c.sql, c.params); }), c.error);
    }
    auto rs = d.OpenRecordset("SELECT count(*) AS n FROM TEVP", db::RecordsetType::Snapshot);
    EXPECT_EQ(rs.Get("n").AsInt(), 5);

    // Booleans are stored -1 / 0.
    d.Execute("UPDATE TEVP SET TEVP_Actif = ? WHERE TEVP_Code = 'ab'", {true});
    auto raw = d.OpenRecordset("SELECT TEVP_Actif + 0 AS v FROM TEVP WHERE TEVP_Code = 'ab'", db::RecordsetType::Snapshot);
    EXPECT_EQ(raw.Get("v").AsInt(), -1);

    auto tooLong = d.OpenRecordset("TEVP");
    tooLong.AddNew();
    tooLong.Set("TEVP_Code", "long");
    EXPECT_EQ(ErrorOf([&] { tooLong.Update(); }), db::err::FieldTooSmall);
    EXPECT_EQ(tooLong.GetEditMode(), db::EditMode::Adding);  // still editing: it can be mended
    tooLong.CancelUpdate();
    EXPECT_EQ(tooLong.RecordCount(), 5);
}

TEST(DbFile, MissingFileAndFileThatIsNotADatabase) {
    TempDir dir;
    EXPECT_EQ(ErrorOf([&] { db::Database::Open(dir / "none.mdb"); }), db::err::FileNotFound);
    std::ofstream(dir / "text.mdb") << "this is not a database, just some text that is long enough to have a header";
    EXPECT_EQ(ErrorOf([&] { db::Database::Open(dir / "TEXT.MDB"); }), db::err::NotADatabase);
    std::ofstream(dir / "empty.mdb").close();
    EXPECT_EQ(ErrorOf([&] { db::Database::Open(dir / "empty.mdb"); }), db::err::NotADatabase);
    // Refused before anything was written: the files as they were, nothing beside them.
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.mdb"), 0u);
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"empty.mdb", "text.mdb"}));
    EXPECT_EQ(ErrorOf([&] { db::Database::Create(dir / "nofolder" / "x.mdb"); }), db::err::FileNotFound);
    db::Database closed;
    EXPECT_EQ(ErrorOf([&] { closed.Execute("DELETE FROM T"); }), db::err::NotOpen);
}

// Bytes 18 and 19 of a file's header: 2 and 2 in write-ahead mode, 1 and 1 with a rollback journal.
std::pair<int, int> JournalBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[20] = {};
    in.read(head, sizeof head);
    return {head[18], head[19]};
}

void RawExec(const std::filesystem::path& file, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// Every file opened for writing is in write-ahead mode. One in that mode already is not read at
// its opening (a database nothing uses costs nothing): its settings are made by its first
// statement, which puts it back in that mode should another program have changed it meanwhile.
// Any other file is put in that mode as it is opened.
TEST(DbFile, WriteAheadModeSetAtOpeningOrAtFirstUseWhenTheFileIsInItAlready) {
    TempDir dir;
    RawExec(dir / "JOURNAL.MDB", "PRAGMA journal_mode=DELETE; CREATE TABLE T (n INTEGER); INSERT INTO T VALUES (1)");
    ASSERT_EQ(JournalBytes(dir / "JOURNAL.MDB"), std::make_pair(1, 1));
    {
        auto d = db::Database::Open(dir / "JOURNAL.MDB");
        EXPECT_EQ(JournalBytes(dir / "JOURNAL.MDB"), std::make_pair(2, 2));  // before any statement
        EXPECT_TRUE(d.HasTable("T"));
    }
    EXPECT_EQ(JournalBytes(dir / "JOURNAL.MDB"), std::make_pair(2, 2));

    db::Database::Create(dir / "WAL.MDB").CreateTable(db::TableDef{"T", {Num("n")}, {}});
    ASSERT_EQ(JournalBytes(dir / "WAL.MDB"), std::make_pair(2, 2));
    auto d = db::Database::Open(dir / "WAL.MDB");
    EXPECT_FALSE(std::filesystem::exists(dir / "WAL.MDB-shm"));  // not read
    RawExec(dir / "WAL.MDB", "PRAGMA journal_mode=DELETE");
    ASSERT_EQ(JournalBytes(dir / "WAL.MDB"), std::make_pair(1, 1));
    d.Execute("INSERT INTO T (n) VALUES (1)");
    EXPECT_EQ(JournalBytes(dir / "WAL.MDB"), std::make_pair(2, 2));
    EXPECT_EQ(d.Version(), "4.0");
}

// A file that is no database is refused with its name: at its opening, or, when its header is that
// of a sound file in write-ahead mode, by its first statement (and by every one after it).
TEST(DbFile, FileThatIsNoDatabaseBehindItsHeaderIsRefusedWithItsName) {
    TempDir dir;
    db::Database::Create(dir / "SOUND.MDB").CreateTable(db::TableDef{"T", {Num("n")}, {}});
    std::string sound;
    {
        std::ifstream in(dir / "SOUND.MDB", std::ios::binary);
        sound.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(sound.size(), 4096u);
    const struct {
        const char* name;
        std::string bytes;
        bool refusedAtOpening;
    } files[] = {
        // A header that begins well and goes wrong (a page size of 1000): read at once.
        {"BADHEAD.MDB", sound.substr(0, 16) + "\x03\xe8" + sound.substr(18), true},
        // A sound header, then nothing that the engine can read.
        {"GARBAGE.MDB", sound.substr(0, 100) + std::string(sound.size() - 100, '\x5a'), false},
    };
    for (const auto& f : files) {
        std::ofstream(dir / f.name, std::ios::binary) << f.bytes;
        const std::string expected = "Format de base de données '" + (dir / f.name).string() + "' non reconnu.";
        std::optional<db::Database> d;
        try {
            d = db::Database::Open(dir / f.name);
        } catch (const db::Error& e) {
            EXPECT_TRUE(f.refusedAtOpening) << f.name;
            EXPECT_EQ(e.Number(), db::err::NotADatabase) << f.name;
            EXPECT_EQ(e.Description(), expected);
            continue;
        }
        EXPECT_FALSE(f.refusedAtOpening) << f.name;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                d->HasTable("T");
                ADD_FAILURE() << f.name << " read";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.Number(), db::err::NotADatabase) << f.name;
                EXPECT_EQ(e.Description(), expected);
            }
        }
    }
}

}  // namespace

namespace {

// The layer's own readings of a table's columns in a file named PRIS.MDB, counted on every engine
// connection of this process opened once `Counting` is made.
std::atomic<int> columnReads{0};

int CountColumnReads(unsigned, void*, void* stmt, void*) {
    auto* s = static_cast<sqlite3_stmt*>(stmt);
    const char* sql = sqlite3_sql(s);
    const char* file = sqlite3_db_filename(sqlite3_db_handle(s), "main");
    if (sql && std::strstr(sql, "PRAGMA") && std::strstr(sql, ".table_info(") && file && std::strstr(file, "PRIS.MDB")) ++columnReads;
    return 0;
}

void TraceOnOpen(sqlite3* h) { sqlite3_trace_v2(h, SQLITE_TRACE_STMT, CountColumnReads, nullptr); }

int InstallTrace(sqlite3* h, char**, const void*) {
    TraceOnOpen(h);
    return SQLITE_OK;
}

struct Counting {
    Counting() {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(InstallTrace));
        columnReads = 0;
    }
    ~Counting() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(InstallTrace)); }
};

// Everything a table's definition and field list say, one line.
std::string Described(const db::Database& d, const std::string& table) {
    const db::TableDef t = d.GetTableDef(table);
    std::string out = t.name + ":";
    const auto value = [](const std::optional<Value>& v) {
        return v ? std::to_string(static_cast<int>(v->kind())) + "=" + v->AsText() : std::string("-");
    };
    for (const db::FieldDef& f : t.fields)
        out += " " + f.name + "/" + std::to_string(static_cast<int>(f.type)) + "/" + std::to_string(f.size) + "/" +
               (f.allowZeroLength ? "z" : "") + (f.required ? "r" : "") + (f.autoIncrement ? "a" : "") + "/" +
               value(f.defaultValue);
    out += " |";
    for (const db::IndexDef& ix : t.indexes) {
        out += " " + ix.name + (ix.primary ? "!" : "") + (ix.unique ? "u" : "") + "(";
        for (const std::string& f : ix.fields) out += f + ",";
        out += ")";
    }
    out += " | names:";
    for (const std::string& n : d.FieldNames(table)) out += " " + n;
    return out;
}

}  // namespace

// A scratch file taken from its kept copy knows the copied tables at once, without reading their
// structure again, and exactly as the file would tell it: every kind of field, defaults, required
// fields, counters, indexes primary, unique and on several fields, a table made by plain SQL. A
// change of the structure made afterwards is known as it is made.
TEST(DbFile, FileTakenFromAKeptCopyKnowsItsTablesAsTheFileTellsThem) {
    TempDir dir;
    db::CreateOptions scratch;
    scratch.scratch = true;
    const fs::path origin = dir / "ORIG.MDB", kept = dir / "ORIG.MDB.start";
    {
        auto d = db::Database::Create(origin, scratch);
        db::TableDef t;
        t.name = "TMP_Tout";
        const struct {
            const char* name;
            FieldType type;
            int size;
            bool required, zero, counter;
            std::optional<Value> def;
        } fields[] = {{"N_Id", FieldType::Long, 0, false, false, true, std::nullopt},
                      {"Oui", FieldType::Boolean, 0, false, false, false, Value(true)},
                      {"Octet", FieldType::Byte, 0, false, false, false, Value(7)},
                      {"Entier", FieldType::Integer, 0, true, false, false, Value(-3)},
                      {"Monnaie", FieldType::Currency, 0, false, false, false, Value(2.5)},
                      {"Simple", FieldType::Single, 0, false, false, false, std::nullopt},
                      {"Double", FieldType::Double, 0, false, false, false, Value(0.125)},
                      {"Le_Jour", FieldType::Date, 0, false, false, false, Value(Date::FromYmdHms(2026, 12, 18, 7, 5, 0))},
                      {"Code", FieldType::Text, 6, true, false, false, Value("l'AB")},
                      {"Libellé", FieldType::Text, 0, false, true, false, std::nullopt},
                      {"Note", FieldType::Memo, 0, false, true, false, Value("")},
                      {"Taux", FieldType::Decimal, 0, false, false, false, Value(1.5)}};
        for (const auto& f : fields) {
            db::FieldDef def;
            def.name = f.name;
            def.type = f.type;
            def.size = f.size;
            def.required = f.required;
            def.allowZeroLength = f.zero;
            def.autoIncrement = f.counter;
            def.defaultValue = f.def;
            t.fields.push_back(def);
        }
        t.indexes = {{"PrimaryKey", {"N_Id"}, true, true}, {"Code", {"Code"}, false, true}, {"Jour_Code", {"Le_Jour", "Code"}, false, false}};
        db::TableDef two;
        two.name = "TMP_Deux";
        db::FieldDef a, b;
        a.name = "A_Cle";
        a.size = 4;
        b.name = "B_Rang";
        b.type = FieldType::Long;
        two.fields = {a, b};
        two.indexes = {{"PrimaryKey", {"B_Rang", "A_Cle"}, true, true}};
        d.CreateTable(t);
        d.CreateTable(two);
        d.Execute("INSERT INTO TMP_Tout (Entier, Code) VALUES (1, 'x1')");
        d.Execute("INSERT INTO TMP_Deux (A_Cle, B_Rang) VALUES ('k', 2)");
    }
    RawExec(origin,
            "CREATE TABLE Brut (k TEXT NOT NULL DEFAULT 'a''b', n INTEGER DEFAULT 12, x REAL DEFAULT 0.5, "
            "PRIMARY KEY(n, k)); CREATE UNIQUE INDEX Brut_x ON Brut(x, k); "
            "CREATE INDEX Brut_part ON Brut(x) WHERE x > 0; INSERT INTO Brut VALUES ('q', 1, 1.0)");
    {
        // Read only: the file stays out of write-ahead mode, as a copy is kept of a scratch file.
        db::OpenOptions readOnly;
        readOnly.readOnly = true;
        auto d = db::Database::Open(origin, readOnly);
        for (const auto& t : {"TMP_Tout", "TMP_Deux", "Brut"}) d.GetTableDef(t);
        ASSERT_TRUE(d.KeepCopy(kept, "clé"));
    }
    const std::vector<std::string> tables = {"TMP_Tout", "TMP_Deux", "Brut"};
    const auto taken = [&](const char* name) {
        db::CreateOptions options = scratch;
        options.copyOf = kept;
        options.copyKey = "clé";
        return db::Database::Create(dir / name, options);
    };
    auto usual = db::Database::Open(origin);
    std::optional<Counting> counting;
    counting.emplace();
    auto seeded = taken("PRIS.MDB");
    for (const auto& t : tables) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Described(seeded, t), Described(usual, t));
    }
    EXPECT_EQ(seeded.TableNames(), usual.TableNames());
    EXPECT_EQ(columnReads, 0);  // known without being read
    // The seeded indexes find their rows.
    auto rs = seeded.OpenRecordset("TMP_Deux", db::RecordsetType::Table);
    rs.SetIndex("PrimaryKey");
    rs.Seek("=", {2, "K"});
    EXPECT_FALSE(rs.NoMatch());
    rs.Close();
    auto brut = seeded.OpenRecordset("Brut", db::RecordsetType::Table);
    brut.SetIndex("Brut_x");
    brut.Seek("=", {1.0, "q"});
    ASSERT_FALSE(brut.NoMatch());
    EXPECT_EQ(brut["n"], Value(1));
    brut.Close();

    // The same changes made on both: each answers as the file now is.
    for (db::Database* d : {&usual, &seeded}) {
        db::FieldDef f;
        f.name = "Ajout";
        f.type = FieldType::Long;
        f.defaultValue = Value(4);
        d->AppendField("TMP_Tout", f);
        d->CreateIndex("TMP_Deux", {"Rang", {"B_Rang"}, false, false});
        db::TableDef added;
        added.name = "TMP_Neuf";
        added.fields = {f};
        d->CreateTable(added);
    }
    columnReads = 0;
    for (const auto& t : {"TMP_Tout", "TMP_Deux", "Brut", "TMP_Neuf"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Described(seeded, t), Described(usual, t));
    }
    EXPECT_EQ(seeded.TableNames(), usual.TableNames());
    EXPECT_GT(columnReads, 0);  // the counting itself sees what is read
}
