// Two programs on one file: writers and readers side by side, a program killed mid-transaction,
// exclusive opens.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "support/support.h"

extern char** environ;

using namespace support;

namespace {

TEST(DbProcesses, WritersAndReadersShareATableWithoutLossOrLockErrors) {
    TempDir dir;
    auto file = (dir / "PROD.MDB").string();
    {
        auto d = db::Database::Create(file);
        CreateHours(d);
    }
    Peer writer({"write", file, "W1", "5000"});
    Peer readWriter({"readwrite", file, "RW", "3000"});
    // This process reads and writes meanwhile too, with a long-lived dynaset open.
    auto d = db::Database::Open(file);
    auto list = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'W1'");
    for (int i = 0; i < 300; ++i) {
        d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, 'ME', ?, 'S1')",
                  {db::Date::FromYmd(2024, 6, 1), "M" + std::to_string(i)});
        auto rs = d.OpenRecordset("SELECT THEU_NumAff FROM THEU WHERE THEU_CodOpe = 'W1'", db::RecordsetType::Snapshot);
        (void)rs.RecordCount();
    }
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(readWriter.Finish(), 0);
    auto count = [&](const std::string& sql) {
        auto rs = d.OpenRecordset(sql, db::RecordsetType::Snapshot);
        return rs.Get(0).AsDouble();
    };
    EXPECT_EQ(count("SELECT count(*) FROM THEU WHERE THEU_CodOpe = 'W1'"), 5000);
    EXPECT_EQ(count("SELECT count(*) FROM THEU WHERE THEU_CodOpe = 'ME'"), 300);
    // Every look-up-then-add of the other program was counted once: 3000 in all.
    EXPECT_EQ(count("SELECT Sum(THEU_NbrHRea) FROM THEU WHERE THEU_CodOpe = 'RW'"), 3000);
    // The long-lived dynaset did not hold anyone off; a requery shows the other's rows.
    list.Requery();
    EXPECT_EQ(list.RecordCount(), 5000);
}

TEST(DbProcesses, AProgramKilledMidTransactionLeavesNoHalfChange) {
    TempDir dir;
    auto file = (dir / "PROD.MDB").string();
    {
        auto d = db::Database::Create(file);
        CreateHours(d);
        for (int i = 0; i < 20; ++i) AddHour(d, db::Date::FromYmd(2024, 3, 1), "OP", "A" + std::to_string(i), "S1", 1);
    }
    Peer half({"halftrans", file});
    ASSERT_TRUE(half.Ready());
    half.Kill();
    auto d = db::Database::Open(file);
    auto rs = d.OpenRecordset("SELECT count(*) AS n FROM THEU", db::RecordsetType::Snapshot);
    EXPECT_EQ(rs.Get("n").AsInt(), 20);
    auto half2 = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'HALF'", db::RecordsetType::Snapshot);
    EXPECT_EQ(half2.RecordCount(), 0);
    // And the file takes writes again.
    AddHour(d, db::Date::FromYmd(2024, 3, 2), "OP", "B", "S1", 1);
}

// PROD.MDB with its hours table and one row in it; the file's path.
std::string HoursFileWithOneRow(const TempDir& dir) {
    auto file = (dir / "PROD.MDB").string();
    auto d = db::Database::Create(file);
    CreateHours(d);
    AddHour(d, db::Date::FromYmd(2024, 3, 1), "OP", "A", "S1", 1);
    return file;
}

// A second handle on a file this program has open (read-only, or attached to another file) leaves
// the engine's locks on it in place: another program that ends meanwhile does not take itself for
// the last one and remove the log of changes under this one's feet, and what this one writes next
// is seen by every program.
TEST(DbProcesses, ASecondHandleOnAFileKeepsItsLocksForTheOtherPrograms) {
    TempDir dir;
    const std::string file = HoursFileWithOneRow(dir);
    auto d = db::Database::Open(file);
    auto other = db::Database::Create(dir / "OTHER.MDB");
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "read-only handle" : "attached");
        db::Database second;
        std::string alias;
        if (way == 0) second = db::Database::Open(file, {.readOnly = true});
        else alias = other.Attach(file);
        {
            Peer reader({"hold", file, "shared"});  // another program comes and goes
            ASSERT_TRUE(reader.Ready());
            EXPECT_EQ(reader.Finish(), 0);
        }
        AddHour(d, db::Date::FromYmd(2024, 3, 2 + way), "OP", "B", "S1", 1);
        Peer count({"count", file});
        EXPECT_TRUE(count.Ready(std::to_string(2 + way)));
        EXPECT_EQ(count.Finish(), 0);
        if (way == 1) other.Detach(alias);
    }
}

// The calls of the lock-wait hook, in order; the hook is removed at the end of the scope.
class WaitSigns {
public:
    explicit WaitSigns(std::function<void()> onWait = {}) : onWait_(std::move(onWait)) {
        db::SetLockWaitHook([this](bool waiting) {
            calls_.push_back(waiting);
            if (waiting && onWait_) onWait_();
        });
    }
    ~WaitSigns() { db::SetLockWaitHook({}); }
    const std::vector<bool>& Calls() const { return calls_; }

private:
    std::function<void()> onWait_;
    std::vector<bool> calls_;
};

TEST(DbProcesses, AWaitForAnotherProgramsLockIsSignalledFromBeginToEnd) {
    TempDir dir;
    const std::string file = HoursFileWithOneRow(dir);
    auto d = db::Database::Open(file);
    EXPECT_EQ(WaitSigns().Calls(), std::vector<bool>{});  // no wait, no sign

    Peer holder({"holdwrite", file});
    ASSERT_TRUE(holder.Ready());
    // The other program ends its transaction only once this one shows it waits.
    WaitSigns signs([&] { EXPECT_EQ(holder.Finish(), 0); });
    AddHour(d, db::Date::FromYmd(2024, 3, 2), "OP", "B", "S1", 2);
    EXPECT_EQ(signs.Calls(), (std::vector<bool>{true, false}));
    auto rs = d.OpenRecordset("SELECT THEU_NumAff FROM THEU ORDER BY THEU_NumAff", db::RecordsetType::Snapshot);
    EXPECT_EQ(Column(rs, "THEU_NumAff"), (std::vector<std::string>{"A", "B"}));
}

TEST(DbProcesses, ALockHeldTooLongFailsInFrenchAndKeepsWhatWasTyped) {
    TempDir dir;
    const std::string file = HoursFileWithOneRow(dir);
    auto d = db::Database::Open(file);
    auto rs = d.OpenRecordset("SELECT * FROM THEU", db::RecordsetType::Dynaset);
    Peer holder({"holdwrite", file});
    ASSERT_TRUE(holder.Ready());
    rs.Edit();
    rs.Set("THEU_NbrHRea", 7.5);
    {
        WaitSigns signs;
        try {
            rs.Update();
            ADD_FAILURE() << "written while another program holds the lock";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::Locked);
            EXPECT_EQ(e.Description(),
                      "Mise à jour impossible ; les données sont actuellement verrouillées par un autre programme.");
        }
        EXPECT_EQ(signs.Calls(), (std::vector<bool>{true, false}));
    }
    // The edit is still there: once the other program is done, the same Update writes it.
    EXPECT_EQ(rs.GetEditMode(), db::EditMode::Editing);
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 7.5);
    EXPECT_EQ(holder.Finish(), 0);
    rs.Update();
    auto check = d.OpenRecordset("SELECT THEU_NbrHRea FROM THEU", db::RecordsetType::Snapshot);
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.Get("THEU_NbrHRea").AsDouble(), 7.5);
}

TEST(DbProcesses, ExclusiveOpenAgainstOtherPrograms) {
    TempDir dir;
    auto file = (dir / "PROD.MDB").string();
    db::Database::Create(file).Close();
    {
        Peer holder({"hold", file, "shared"});
        ASSERT_TRUE(holder.Ready());
        try {
            db::Database::Open(file, {.exclusive = true});
            ADD_FAILURE() << "exclusive open while another program holds the file";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::FileInUse);
        }
        // The scratch-file test of a second running copy.
        try {
            db::DeleteDatabaseFile(file);
            ADD_FAILURE() << "deleted a file another program holds";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::FileInUse);
        }
        EXPECT_EQ(holder.Finish(), 0);
    }
    {
        Peer holder({"hold", file, "exclusive"});
        ASSERT_TRUE(holder.Ready());
        try {
            db::Database::Open(file);
            ADD_FAILURE() << "opened a file another program holds exclusively";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::FileInUse);
        }
        EXPECT_EQ(holder.Finish(), 0);
    }
    // Everyone gone: exclusive works, then the file can be deleted.
    db::Database::Open(file, {.exclusive = true}).Close();
    db::DeleteDatabaseFile(file);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace

// The optimistic rule between two programs: a record another program changed since this one read
// it (before the Edit, or between the Edit and the Update) is refused with 3197 and its French
// description; nothing is written over, and the recordset then shows the stored values, from which
// an Edit made again goes through.
TEST(DbProcesses, ARecordAnotherProgramChangedSinceItWasReadIsRefusedNotOverwritten) {
    TempDir dir;
    const std::string file = (dir / "PROD.MDB").string();
    auto d = db::Database::Create(file);
    CreateHours(d);
    AddHour(d, db::Date::FromYmd(2024, 3, 1), "OP", "A", "S1", 1);
    auto stored = [&] {
        auto rs = d.OpenRecordset("SELECT THEU_NbrHRea, THEU_Cloture FROM THEU", db::RecordsetType::Snapshot);
        return rs.Get(0).AsText() + "|" + rs.Get(1).AsText();
    };
    auto peerSets = [&](const char* hours) { EXPECT_EQ(Peer({"sethours", file, "OP", hours}).Finish(), 0); };
    auto conflict = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::WriteConflict);
            EXPECT_NE(e.Description().find("modifié par un autre utilisateur"), std::string::npos) << e.Description();
            return true;
        }
        return false;
    };
    for (auto type : {db::RecordsetType::Table, db::RecordsetType::Dynaset}) {
        SCOPED_TRACE(type == db::RecordsetType::Table ? "table" : "dynaset");
        d.Execute("UPDATE THEU SET THEU_NbrHRea = 1, THEU_Cloture = False");
        auto rs = type == db::RecordsetType::Table ? d.OpenRecordset("THEU", type)
                                                   : d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'OP'", type);
        if (type == db::RecordsetType::Table) {
            rs.SetIndex("PrimaryKey");
            rs.MoveFirst();
        }
        const int hours = rs.FieldIndex("THEU_NbrHRea");
        const std::pair<int, db::Value> read{hours, rs.Get(hours)};
        const std::uint64_t fingerprint = rs.Fingerprint();
        // Changed before the Edit: the values read, or their fingerprint, no longer match.
        peerSets("2");
        EXPECT_TRUE(conflict([&] { rs.Edit(fingerprint); }));
        EXPECT_TRUE(conflict([&] { rs.Edit({&read, 1}); }));
        EXPECT_EQ(rs.GetEditMode(), db::EditMode::None);
        EXPECT_EQ(rs.Get(hours).AsDouble(), 2.0);
        // Changed between the Edit and the Update.
        rs.Edit();
        rs.Set("THEU_Cloture", true);
        peerSets("3");
        EXPECT_TRUE(conflict([&] { rs.Update(); }));
        EXPECT_EQ(stored(), "3|False");
        EXPECT_EQ(rs.GetEditMode(), db::EditMode::None);
        EXPECT_EQ(rs.Get(hours).AsDouble(), 3.0);
        // From the stored values, the write goes through.
        const std::pair<int, db::Value> again{hours, rs.Get(hours)};
        rs.Edit({&again, 1});
        rs.Set("THEU_Cloture", true);
        rs.Update();
        EXPECT_EQ(stored(), "3|True");
        rs.Edit(rs.Fingerprint());
        rs.Set("THEU_Cloture", false);
        rs.Update();
        EXPECT_EQ(stored(), "3|False");
    }
}

// Reads made together: one state of the file for all of them, whatever another program writes
// meanwhile; the reads after them see what it wrote.
namespace {

std::string Rows(db::Database& d) {
    return d.OpenRecordset("SELECT count(*) FROM THEU", db::RecordsetType::Snapshot).Get(0).AsText();
}

std::string CountAndHours(db::Database& d) {
    auto rs = d.OpenRecordset("SELECT count(*), Sum(THEU_NbrHRea) FROM THEU", db::RecordsetType::Snapshot);
    return rs.Get(0).AsText() + "|" + rs.Get(1).AsText();
}

// What another program reads of the file now: the rows' count.
std::string CountSeenByAnother(const std::string& file) {
    const auto lines = Peer::Output({"count", file});
    return lines.empty() ? std::string("(failed)") : lines.front();
}

}  // namespace

TEST(DbReadTogether, ReadsSeeOneStateWhileAnotherProgramWritesAndTheNextReadsSeeItsWrites) {
    TempDir dir;
    const std::string file = (dir / "PROD.MDB").string();
    {
        auto d = db::Database::Create(file);
        CreateHours(d);
        AddHour(d, db::Date::FromYmd(2024, 3, 1), "OP", "A", "S1", 1);
    }
    auto d = db::Database::Open(file);
    auto table = d.OpenRecordset("THEU", db::RecordsetType::Table);
    table.SetIndex("PrimaryKey");
    auto seekHours = [&](const char* ope, const char* job) {
        table.Seek("=", {db::Date::FromYmd(2024, 3, 1), ope, job, "S1"});
        return table.NoMatch() ? std::string("none") : table.Get("THEU_NbrHRea").AsText();
    };
    {
        db::ReadTogether together(d);
        EXPECT_EQ(CountAndHours(d), "1|1");
        EXPECT_EQ(seekHours("OP", "A"), "1");
        // Another program adds rows (the first on the day sought) and changes the one read.
        ASSERT_EQ(Peer({"write", file, "W1", "3"}).Finish(), 0);
        ASSERT_EQ(Peer({"sethours", file, "OP", "5"}).Finish(), 0);
        EXPECT_EQ(CountSeenByAnother(file), "4");
        EXPECT_EQ(CountAndHours(d), "1|1");
        EXPECT_EQ(seekHours("OP", "A"), "1");
        // A handle opened meanwhile on the same file reads the same state.
        auto other = db::Database::Open(file);
        EXPECT_EQ(CountAndHours(other), "1|1");
    }
    EXPECT_EQ(CountAndHours(d), "4|8");
    EXPECT_EQ(seekHours("OP", "A"), "5");

    // Inside a transaction already open it does nothing: the transaction is neither ended nor
    // committed by it, and is undone as a whole.
    d.BeginTrans();
    {
        db::ReadTogether together(d);
        AddHour(d, db::Date::FromYmd(2024, 3, 2), "OP", "B", "S1", 2);
        EXPECT_EQ(CountAndHours(d), "5|10");
    }
    EXPECT_EQ(CountSeenByAnother(file), "4");
    d.Rollback();
    EXPECT_EQ(CountAndHours(d), "4|8");

    // Nothing to do on a database not open, nor harm when the database is closed inside.
    {
        db::Database none;
        db::ReadTogether together(none);
    }
    {
        auto closing = db::Database::Create(dir / "SOLO.MDB");
        CreateHours(closing);
        db::ReadTogether together(closing);
        EXPECT_EQ(Rows(closing), "0");
        closing.Close();
    }
    EXPECT_EQ(CountAndHours(d), "4|8");
}

// A write made inside ends the shared reading first: it goes through even though another program
// wrote since the reading began (the state read is no longer the file's), it is committed at once
// (another program sees it before the reading's end), and the reads after it see the file as it is.
TEST(DbReadTogether, AWriteInsideEndsTheReadingAndIsCommittedAtOnce) {
    TempDir dir;
    const std::string file = (dir / "PROD.MDB").string();
    const std::string other = (dir / "OTHER.MDB").string();
    {
        auto d = db::Database::Create(file);
        CreateHours(d);
        AddHour(d, db::Date::FromYmd(2024, 3, 1), "OP", "A", "S1", 1);
        auto o = db::Database::Create(other);
        CreateHours(o);
    }
    const db::Date day = db::Date::FromYmd(2024, 3, 9);
    struct Case {
        const char* name;
        std::function<void(db::Database&, db::Recordset&)> write;
        int change;  // on the rows' count
    };
    const Case cases[] = {
        {"Execute", [&](db::Database& d, db::Recordset&) { AddHour(d, day, "ME", "X", "S1", 1); }, +1},
        {"a transaction",
         [&](db::Database& d, db::Recordset&) {
             d.BeginTrans();
             AddHour(d, day, "ME", "Y", "S1", 1);
             d.CommitTrans();
         },
         +1},
        {"AddNew and Update",
         [&](db::Database&, db::Recordset& table) {
             table.AddNew();
             table.Set("THEU_Date", day);
             table.Set("THEU_CodOpe", "ME");
             table.Set("THEU_NumAff", "Z");
             table.Set("THEU_CodSec", "S1");
             table.Update();
         },
         +1},
        {"Delete",
         [&](db::Database&, db::Recordset& table) {
             table.Seek("=", {day, "ME", "Z", "S1"});
             ASSERT_FALSE(table.NoMatch());
             table.Delete();
         },
         -1},
        {"a file attached",
         [&](db::Database& d, db::Recordset&) {
             const std::string name = d.Attach(other);
             d.Execute("INSERT INTO [" + name + "].THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) "
                       "SELECT THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec FROM THEU");
             d.Detach(name);
         },
         0},
    };
    auto d = db::Database::Open(file);
    auto table = d.OpenRecordset("THEU", db::RecordsetType::Table);
    table.SetIndex("PrimaryKey");
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::ReadTogether together(d);
        EXPECT_EQ(Rows(d), std::to_string(count));
        ASSERT_EQ(Peer({"write", file, "W", "1"}).Finish(), 0);  // W/A0 on its day, once
        ASSERT_EQ(Peer({"exec", file, "DELETE FROM THEU WHERE THEU_CodOpe = 'W'"}).Finish(), 0);
        c.write(d, table);
        count += c.change;
        EXPECT_EQ(CountSeenByAnother(file), std::to_string(count));
        // Reads after the write: the file as it is now, another program's next write included.
        ASSERT_EQ(Peer({"write", file, "W", "1"}).Finish(), 0);
        EXPECT_EQ(Rows(d), std::to_string(count + 1));
        ASSERT_EQ(Peer({"exec", file, "DELETE FROM THEU WHERE THEU_CodOpe = 'W'"}).Finish(), 0);
    }
    EXPECT_EQ(db::Database::Open(other).OpenRecordset("SELECT count(*) FROM THEU").Get(0).AsInt(), 3);

    // A transaction begun inside outlives the reading: its end is still the caller's.
    {
        db::ReadTogether together(d);
        (void)Rows(d);
        d.BeginTrans();
        AddHour(d, day, "ME", "T", "S1", 1);
    }
    EXPECT_EQ(CountSeenByAnother(file), std::to_string(count));
    d.Rollback();
    EXPECT_EQ(CountSeenByAnother(file), std::to_string(count));
}
