// The close of an operation in progress into THEU, on a production database of the demo: the row
// added or accumulated, events, rows of the planning board, rows closed elsewhere, refusals, and
// two processes closing the same operation at once.
#include "record/operation_close.h"
#include "record/booking_number.h"
#include "terminal/operations.h"

#include "make_site/make_site.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const db::Date kToday = db::Date::FromYmd(2024, 3, 12);

db::Date At(int h, int m, int s = 0, int dayOffset = 0) { return db::Date{kToday.days + dayOffset, h * 3600 + m * 60 + s}; }

class Close : public ::testing::Test {
protected:
    void SetUp() override {
        make_site::MakeDemoProductionDatabase(file, kToday, false);
        main = db::Database::Open(file);
        main.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) VALUES ('ZZ01', 'Essai', 'Zoé', True)");
        main.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) VALUES ('ZZ02', 'Essai', 'Léo', True)");
    }
    void TearDown() override {
        main.Close();
    }

    record::Operation_Key Start(const char* number, const char* section, db::Date at) {
        auto r = terminal::Add_Operation(main, {"zz01", number, record::Normal_Code(number), section}, at);
        EXPECT_EQ(r.status, terminal::Start_Result::Status::Started) << r.message;
        auto open = terminal::Open_Operation_Of(main, "ZZ01");
        EXPECT_TRUE(open.has_value());
        return open ? open->key : record::Operation_Key{};
    }
    long Operations() { return main.OpenRecordset("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01'").RecordCount(); }
    db::Recordset Hours(const char* number, const char* section, db::Date day = kToday) {
        return main.OpenRecordset(
            "SELECT * FROM THEU WHERE THEU_Date = ? AND THEU_CodOpe = 'ZZ01' AND THEU_NumAff = ? AND THEU_CodSec = ?",
            db::RecordsetType::Dynaset, {db::Value(day), db::Value(number), db::Value(section)});
    }

    support::TempDir dir{"close"};
    fs::path file = dir / "DURVINAS.mdb";
    db::Database main;
};

TEST_F(Close, AddsTheHoursRowThenAccumulatesOnTheSameKey) {
    const auto first = record::Close_Operation(main, Start(" a1234 ", "tol", At(8, 15, 30)), At(10, 45, 10));
    ASSERT_EQ(first.status, record::Close_Result::Status::Booked) << first.message;
    EXPECT_DOUBLE_EQ(first.hours, 2.49);
    EXPECT_EQ(Operations(), 0);
    {
        auto h = Hours("A1234", "TOL");
        ASSERT_EQ(h.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 2.49);
        EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHPlan").AsDouble(), 0.0);
        EXPECT_EQ(h.Get("THEU_Notes").AsText(), "08:15-10:45");
        EXPECT_TRUE(h.Get("THEU_EvenPaye").IsNull()) << "a job books no payroll event";
        EXPECT_FALSE(h.Get("THEU_Cloture").AsBool());
    }
    const auto second = record::Close_Operation(main, Start("A1234", "TOL", At(13, 0)), At(15, 30));
    ASSERT_EQ(second.status, record::Close_Result::Status::Booked) << second.message;
    auto h = Hours("A1234", "TOL");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 4.99);
    EXPECT_EQ(h.Get("THEU_Notes").AsText(), "08:15-10:45  13:00-15:30");
}

TEST_F(Close, OverMidnightIsBookedOnTheStartDay) {
    const auto r = record::Close_Operation(main, Start("A1234", "TOL", At(22, 0)), At(6, 0, 0, 1));
    ASSERT_EQ(r.status, record::Close_Result::Status::Booked) << r.message;
    auto h = Hours("A1234", "TOL");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 8.0);
    EXPECT_EQ(h.Get("THEU_Notes").AsText(), "22:00-06:00");
}

TEST_F(Close, PayrollEventKeepsItsCodeAndSectionStar) {
    ASSERT_EQ(record::Close_Operation(main, Start("*CP", "*", At(8, 0)), At(12, 0)).status,
              record::Close_Result::Status::Booked);
    ASSERT_EQ(record::Close_Operation(main, Start("*CP", "*", At(13, 0)), At(14, 0)).status,
              record::Close_Result::Status::Booked);
    auto h = Hours("*CP", "*");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.Get("THEU_EvenPaye").AsText(), "CP");
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 5.0);
}

TEST_F(Close, PlannedRowReceivesDoneHoursAndKeepsItsPlan) {
    main.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHPlan) "
                 "VALUES (?, 'ZZ01', 'A1234', 'TOL', 6)", {db::Value(kToday)});
    ASSERT_EQ(record::Close_Operation(main, Start("A1234", "TOL", At(8, 0)), At(9, 30)).status,
              record::Close_Result::Status::Booked);
    auto h = Hours("A1234", "TOL");
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHPlan").AsDouble(), 6.0);
    EXPECT_EQ(h.Get("THEU_Notes").AsText(), "  08:00-09:30");  // empty notes, two blanks, the segment
}

TEST_F(Close, RowClosedElsewhereBooksNothing) {
    const record::Operation_Key id = Start("A1234", "TOL", At(8, 0));
    main.Execute("DELETE FROM TPALUSK WHERE CODOPE = 'ZZ01'");
    const auto r = record::Close_Operation(main, id, At(10, 0));
    EXPECT_EQ(r.status, record::Close_Result::Status::Gone);
    EXPECT_EQ(Hours("A1234", "TOL").RecordCount(), 0);
}

TEST_F(Close, RefusedRowLeavesBothTablesAsTheyWere) {
    // A job row without a section: THEU's key refuses it, and the operation stays in progress.
    main.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES ('ZZ01', 'A1234', '', ?, ?)",
                 {db::Value(kToday), db::Value(db::Date::FromTime(8, 0, 0))});
    const auto open = terminal::Open_Operation_Of(main, "ZZ01");
    ASSERT_TRUE(open);
    const auto r = record::Close_Operation(main, open->key, At(10, 0));
    EXPECT_EQ(r.status, record::Close_Result::Status::Refused);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(Operations(), 1);
    EXPECT_EQ(main.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'ZZ01'").RecordCount(), 0);
    // The connection is usable afterwards: no transaction left open.
    EXPECT_EQ(terminal::Add_Operation(main, {"ZZ02", "A1234", "A1234", "TOL"}, At(11, 0)).status,
              terminal::Start_Result::Status::Started);
}

TEST_F(Close, OneOpenOperationPerOperator) {
    Start("A1234", "TOL", At(8, 0));
    EXPECT_EQ(terminal::Add_Operation(main, {"ZZ01", "*CP", "*CP", "*"}, At(9, 0)).status,
              terminal::Start_Result::Status::Already_Open);
    EXPECT_EQ(Operations(), 1);
    // Rows of the other clocking source are not the operator's operations in progress.
    main.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB, DATFIN, HEUFIN) "
                 "VALUES ('ZZ02', '/E/', '', ?, ?, ?, ?)",
                 {db::Value(kToday), db::Value(db::Date::FromTime(7, 0, 0)), db::Value(kToday),
                  db::Value(db::Date::FromTime(7, 0, 0))});
    EXPECT_FALSE(terminal::Open_Operation_Of(main, "zz02").has_value());
}

TEST_F(Close, StartChecksEachCodeAgainAndWritesNothingOnARefusal) {
    using Status = terminal::Start_Result::Status;
    struct Case {
        terminal::Operation_Entry entry;
        Status status;
    } cases[] = {
        {{"", "A1234", "A1234", "TOL"}, Status::Unknown_Operator},
        {{"QQ99", "A1234", "A1234", "TOL"}, Status::Unknown_Operator},
        {{"****", "A1234", "A1234", "TOL"}, Status::Unknown_Operator},  // planned hours only
        {{"zz01", "", "", "TOL"}, Status::Wrong_Number},
        {{"zz01", "A1234", "", "TOL"}, Status::Wrong_Number},       // never accepted
        {{"zz01", "A1234", "A1235", "TOL"}, Status::Wrong_Number},  // changed since
        {{"zz01", "A1234", "A1234", ""}, Status::Unknown_Section},
        {{"zz01", "A1234", "A1234", "QQQ"}, Status::Unknown_Section},
        {{"zz01", "A1234", "A1234", "*"}, Status::Unknown_Section},  // would read as an event row
        {{"zz01", "*CP", "*CP", "TOL"}, Status::Unknown_Section},    // an event takes "*" only
        {{" zz01 ", " a1234 ", "A1234", "tol"}, Status::Started},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.entry.operator_code + "' '" + c.entry.number + "' '" + c.entry.validated_number + "' '" +
                     c.entry.section + "'");
        const long before = main.OpenRecordset("SELECT * FROM TPALUSK").RecordCount();
        const auto r = terminal::Add_Operation(main, c.entry, At(8, 0));
        EXPECT_EQ(r.status, c.status) << r.message;
        EXPECT_EQ(main.OpenRecordset("SELECT * FROM TPALUSK").RecordCount(), before + (c.status == Status::Started));
    }
    auto row = main.OpenRecordset("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01'");
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.Get("AFFOF").AsText(), "A1234");
    EXPECT_EQ(row.Get("CODSEC").AsText(), "TOL");
    EXPECT_EQ(terminal::Add_Operation(main, {"ZZ01", "*CP", "*CP", "*"}, At(9, 0)).status, Status::Already_Open);
}

TEST(Unknown_Number, RefusalByLength) {
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", ""},
        {"cp", "Evènement inconnu"},
        {"*cp", "Evènement inconnu"},
        {"12345", "Saisir un n° d'affaire"},
        {"A1234", "Affaire inconnue"},
        {"A1234-01", "Affaire inconnue"},
        {"123456", "OF inconnu"},
        {"A123456", "Saisie incorrecte"},
    };
    for (const Case& c : cases) EXPECT_EQ(terminal::Unknown_Number_Message(c.typed), c.message) << c.typed;
}

// Two other processes close an operation each, at the clock reading `now`, while this one holds
// the database's write lock; the lock is let go only once each of them has waited for it (or
// ended without waiting), so that both have read what they read before either writes. Returns
// their statuses: 0 booked, 1 gone, 2 refused, 3 failed.
std::vector<int> Race(const fs::path& file, const std::vector<record::Operation_Key>& operations, db::Date now) {
    int go[2];
    if (::pipe(go) != 0) throw std::runtime_error("pipe");
    std::vector<int> heard;
    std::vector<pid_t> children;
    for (const record::Operation_Key& operation : operations) {
        int sign[2];
        if (::pipe(sign) != 0) throw std::runtime_error("pipe");
        const pid_t pid = ::fork();
        if (pid < 0) throw std::runtime_error("fork");
        if (pid == 0) {
            ::close(go[1]);
            ::close(sign[0]);
            const int out = sign[1];
            db::SetLockWaitHook([out](bool waiting) {
                if (waiting && ::write(out, "w", 1) != 1) ::_exit(8);
            });
            int code = 3;
            try {
                db::Database d = db::Database::Open(file);
                db::Recordset hours = d.OpenRecordset("THEU", db::RecordsetType::Table);
                hours.SetIndex("PrimaryKey");
                char c;
                if (::read(go[0], &c, 1) != 1) ::_exit(9);
                const auto r = record::Close_Operation(d, hours, operation, now);
                code = r.status == record::Close_Result::Status::Booked ? 0
                       : r.status == record::Close_Result::Status::Gone ? 1 : 2;
                hours.Close();
                d.Close();
            } catch (...) {
            }
            if (::write(out, "d", 1) != 1) ::_exit(8);
            ::_exit(code);
        }
        ::close(sign[1]);
        heard.push_back(sign[0]);
        children.push_back(pid);
    }
    ::close(go[0]);
    {
        db::Database holder = db::Database::Open(file);
        holder.BeginTrans();  // takes the write lock
        if (::write(go[1], std::string(children.size(), 'g').data(), children.size()) !=
            static_cast<ssize_t>(children.size()))
            throw std::runtime_error("write");
        for (int fd : heard) {
            char c;
            if (::read(fd, &c, 1) != 1) throw std::runtime_error("a closing process ended without a sign");
        }
        holder.Rollback();
        holder.Close();
    }
    ::close(go[1]);
    std::vector<int> statuses;
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ::waitpid(children[i], &status, 0);
        ::close(heard[i]);
        statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
    }
    return statuses;
}

TEST_F(Close, TwoProcessesClosingOneOperationBookItOnce) {
    const record::Operation_Key id = Start("A1234", "TOL", At(8, 0));
    main.Close();  // nothing open across the fork
    std::vector<int> statuses = Race(file, {id, id}, At(10, 0));
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 1}));  // one booked it, the other found it gone
    main = db::Database::Open(file);
    auto h = Hours("A1234", "TOL");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 2.0);
    EXPECT_EQ(h.Get("THEU_Notes").AsText(), "08:00-10:00");
    EXPECT_EQ(Operations(), 0);
}

TEST_F(Close, TwoProcessesAddingToOneHoursRowLoseNoHours) {
    // Two operations of one operator on one job and section, booked to the same row of the day,
    // which holds an hour already.
    main.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_Notes) "
                 "VALUES (?, 'ZZ01', 'A1234', 'TOL', 1, '07:00-08:00')", {db::Value(kToday)});
    const record::Operation_Key first = Start("A1234", "TOL", At(8, 0));
    record::Operation_Key second = first;
    second.start_time = db::Date::FromTime(9, 0, 0);
    main.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES ('ZZ01', 'A1234', 'TOL', ?, ?)",
                 {db::Value(kToday), db::Value(second.start_time)});
    main.Close();
    EXPECT_EQ(Race(file, {first, second}, At(10, 0)), (std::vector<int>{0, 0}));
    main = db::Database::Open(file);
    auto h = Hours("A1234", "TOL");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 4.0);  // 1 + 2 + 1
    const std::string notes = h.Get("THEU_Notes").AsText();
    EXPECT_TRUE(notes == "07:00-08:00  08:00-10:00  09:00-10:00" || notes == "07:00-08:00  09:00-10:00  08:00-10:00")
        << notes;
    EXPECT_EQ(Operations(), 0);
}

// The page size of a database file, from its header.
long Page_Size(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[18] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const long size = header[16] << 8 | header[17];
    return size == 1 ? 65536 : size;
}

// The descriptor of this process's open file whose name ends with `suffix`; -1 when none.
int Open_File_Ending(const std::string& suffix) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(entry.path(), ec).string();
        if (!ec && target.size() >= suffix.size() && target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// From now on the process is killed by the system as soon as it writes at or after `offset` in
// the file of descriptor `fd` (a write of the commit to the write-ahead log).
bool Kill_At_Write(int fd, unsigned offset) {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fd), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[3])),  // the offset's low word
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, offset, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(Close, KilledWhileCommittingLeavesTheOperationOpenOrClosedOnce) {
    // A row with done hours already, so that a close booked twice or half would show.
    main.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_Notes) "
                 "VALUES (?, 'ZZ01', 'A1234', 'TOL', 1, '07:00-08:00')", {db::Value(kToday)});
    const record::Operation_Key id = Start("A1234", "TOL", At(8, 0));
    main.Close();  // the last connection gone: the log is folded into the file and removed
    const long frame = 24 + Page_Size(file);
    // A run per write of the commit: the header of the log, then each frame's header and page,
    // until a run writes past them all and the close ends.
    int killed = 0;
    for (int step = 0;; ++step) {
        ASSERT_LT(step, 200) << "the close never ended";
        SCOPED_TRACE("run " + std::to_string(step));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            int code = 9;
            try {
                db::Database d = db::Database::Open(file);
                db::Recordset hours = d.OpenRecordset("THEU", db::RecordsetType::Table);
                hours.SetIndex("PrimaryKey");
                const int log = Open_File_Ending("-wal");
                if (log < 0) ::_exit(7);
                struct stat st {};
                ::fstat(log, &st);
                const long start = st.st_size == 0 ? 32 : st.st_size;  // a new log begins with its header
                const long at = step == 0 && st.st_size == 0 ? 0 : start + (step - 1) / 2 * frame + (step - 1) % 2 * 24;
                if (!Kill_At_Write(log, static_cast<unsigned>(std::max(at, 0L)))) ::_exit(8);
                if (::write(ready[1], "k", 1) != 1) ::_exit(9);
                const auto r = record::Close_Operation(d, hours, id, At(10, 0));
                code = r.status == record::Close_Result::Status::Booked ? 0 : 2;
                hours.Close();
                d.Close();
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }
        ::close(ready[1]);
        char c = 0;
        const bool armed = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(armed) << "the run could not watch its writes, status " << status;
        main = db::Database::Open(file);
        auto h = Hours("A1234", "TOL");
        ASSERT_EQ(h.RecordCount(), 1);
        const double done = h.Get("THEU_NbrHRea").AsDouble();
        const std::string notes = h.Get("THEU_Notes").AsText();
        const long open = Operations();
        h.Close();
        main.Close();
        if (WIFSIGNALED(status)) {
            // Killed inside the commit: nothing of the close is left.
            ++killed;
            EXPECT_EQ(open, 1);
            EXPECT_DOUBLE_EQ(done, 1.0);
            EXPECT_EQ(notes, "07:00-08:00");
            if (open != 1 || done != 1.0) break;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(open, 0);
        EXPECT_DOUBLE_EQ(done, 3.0);
        EXPECT_EQ(notes, "07:00-08:00  08:00-10:00");
        break;
    }
    // The runs did stop the commit at each of its writes, the log's header and at least two frames.
    EXPECT_GE(killed, 5);
    main = db::Database::Open(file);
}

}  // namespace
