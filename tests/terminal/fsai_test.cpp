// The terminal window driven as an operator would, on a copy of the demo site: start and end of an
// operation, accumulation, refusals of the number box, the terminal without a commercial database,
// the close-all in its two modes, and the start-up's refusals.
#include "terminal/fsai.h"
#include "terminal/terminal_state.h"

#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "support/program.h"
#include "support/support.h"
#include "ui/testing/driver.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <filesystem>

namespace fs = std::filesystem;
using terminal::FSAI;

namespace {

// The one day all the tests live in. The demo site is built for it and the fixed clock is set to
// 12 March 2024 throughout, so the date of booked hours can be compared with it. Change it
// together with the `clock.Set` calls.
const db::Date kToday = db::Date::FromYmd(2024, 3, 12);

// The demo site, with jobs, an order, an operator and a section of the tests' own.
support::DemoSiteTemplate& Template() {
    // Built on the first call and kept for the whole run; each test works on its own copy, so what
    // a test writes does not reach the next one. Rows added here are seen by all of them.
    static support::DemoSiteTemplate site(kToday, false, [](const fs::path& d) {
        auto com = db::Database::Open(d / "DATA" / make_site::kCommercialFile);
        const char* add = "INSERT INTO TAFF (TAFF_NumAff, TAFF_Etat, TAFF_NomClient, TAFF_QTE, TAFF_SITE) VALUES (?, ?, ?, ?, ?)";
        // T0001 is the plain job. T0002 differs in its state, B, which makes the terminal refuse
        // it. T0003 has a quantity of 3, which is what lets "T0003-02" through while "T0001-01" is
        // refused.
        com.Execute(add, {"T0001", "E", "Garage Essai", 1, "Nord"});
        com.Execute(add, {"T0002", "B", "Client Bloqué", 1, "Sud"});
        com.Execute(add, {"T0003", "E", "Flotte Essai", 3, "Est"});
        com.Close();
        auto prod = db::Database::Open(d / "DATA" / make_site::kProductionFile);
        // The window shows this operator as "Essai Zoé", family name first. The tests look for
        // rows of ZZ01 to tell their own operations from those the demo site already has.
        prod.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) VALUES ('ZZ01', 'Essai', 'Zoé', True)");
        prod.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec) VALUES ('TST', 'Section essai')");
        // A works order lives in the production database, so it stays usable when the commercial
        // one is absent; its TOFA_IMPUT is what the client box shows.
        prod.Execute("INSERT INTO TOFA (TOFA_NumOF, TOFA_IMPUT) VALUES ('900001', 'STD01')");
        prod.Close();
    });
    return site;
}

// Gives each test a fresh site, a clock that moves only when told, and a terminal not yet started.
// A test first alters the databases if it needs to, then calls Start, then drives the window
// through d() and checks the result in the database rather than in the program's memory. Boxes are
// announced with ExpectMsgBox before the key or click that raises them, as that action runs the
// box to its answer.
class Terminal : public ::testing::Test, protected support::Program {
protected:
    // The copy comes first because the working folder lies inside it. The two resets clear what an
    // earlier test in the same process left in the core and terminal state.
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        Template().CopyTo(root);
        folder = std::make_unique<support::CurrentFolder>(root / "work");
        // The program keeps a pointer to this clock, so later `clock.Set` calls in a test take
        // effect at once: that is how hours pass between the start and the end of an operation.
        sys::SetCurrentClock(&clock);
        clock.Set({2024, 3, 12, 8, 0, 0});
        Reset_Core();
        terminal::Reset_Terminal();
    }
    // The model ends while its clock and folder still exist. The clock pointer is withdrawn before
    // the member it points to is destroyed, and the working folder is released before the
    // temporary directory goes.
    void TearDown() override {
        End_Model();
        terminal::Reset_Terminal();
        sys::SetCurrentClock(nullptr);
        folder.reset();
    }

    // Starts the terminal; false when its start-up ended the program.
    bool Start() {
        // The start-up checks run inside Show, not in Start_Model. Tests that expect a refusal
        // therefore write these two steps out themselves and announce the box in between, once the
        // driver exists.
        Start_Model("PALUSK");
        app->Dispatch([&] { app->Get<FSAI>().Show(); });
        return !app->Ended();
    }
    ui::testing::Driver& d() { return *driver; }
    // Opens the file anew at each call, so a check reads what the terminal has written to the
    // database. Callers also keep recordsets taken from this temporary, which must remain readable
    // after it is gone.
    db::Database Prod() { return db::Database::Open(root / "DATA" / make_site::kProductionFile); }
    long Count(const std::string& sql) { return Prod().OpenRecordset(sql).RecordCount(); }

    // The order of these members matters: `root` is initialised from `dir`, and `dir`, declared
    // first, is destroyed last.
    support::TempDir dir{"fsai"};
    fs::path root = dir.path();
    std::unique_ptr<support::CurrentFolder> folder;
    sys::FixedClock clock;
};

// The codes a grid's first column shows.
std::vector<std::string> Codes(ui::testing::Driver& d, const char* grid) {
    // Grid rows and columns count from 1, so an empty grid gives an empty list.
    std::vector<std::string> codes;
    for (int r = 1; r <= d.Get<ui::Grid>(grid).MaxRows(); ++r) codes.push_back(d.Cell(grid, 1, r));
    return codes;
}

// Follows one operation through both tables: starting it puts a row in TPALUSK, ending it removes
// that row and books the time in THEU. Typing the operator's code alone decides which of the two
// happens: with an operation open, Enter asks for its end.
TEST_F(Terminal, StartAndEndBookTheHours) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(d().FocusName(), "CTX_CODOPE");
    EXPECT_NE(app->Get<FSAI>().Caption().find("Pointage des heures   V9.5."), std::string::npos);

    d().Type("CTX_CODOPE", "zz01").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_OPE"), "Essai Zoé");
    EXPECT_TRUE(d().Visible("CTX_TotHeu"));
    EXPECT_EQ(d().Text("CTX_TotHeu"), "0,00");  // the separator of the C locale, as the platform's French one
    EXPECT_EQ(d().FocusName(), "CTX_AFFOF");
    // The leading space and the small letter are deliberate: the number is stored as T0001, as the
    // count below shows. The operator and section codes are typed in small letters for the same
    // reason.
    d().Type("CTX_AFFOF", " t0001").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_CLIENT"), "Garage Essai");
    EXPECT_EQ(d().FocusName(), "CTX_CODSEC");
    d().Type("CTX_CODSEC", "tst");
    d().ExpectMsgBox("Confirmez le début d'opération", ui::vbOK).Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "CTX_CODOPE");
    EXPECT_EQ(d().Text("CTX_CODOPE"), "");
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01' AND AFFOF = 'T0001' AND CODSEC = 'TST'"), 1);

    // The odd 40 seconds show what is kept of them. From 08:00:00 to 10:29:40 is 2.494 hours,
    // booked as 2.49, whereas whole minutes (2 h 29) would be only 2.483. The note shows hours and
    // minutes without the seconds.
    clock.Set({2024, 3, 12, 10, 29, 40});
    d().Type("CTX_CODOPE", "ZZ01");
    d().ExpectMsgBox("Confirmez la fin de l'opération", ui::vbOK).Press(ui::key::Return);
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01'"), 0);
    auto h = Prod().OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'ZZ01'");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.Get("THEU_NumAff").AsText(), "T0001");
    EXPECT_EQ(h.Get("THEU_CodSec").AsText(), "TST");
    EXPECT_EQ(h.Get("THEU_Date").AsDate(), kToday);
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 2.49);
    EXPECT_EQ(h.Get("THEU_Notes").AsText(), "08:00-10:29");
    EXPECT_EQ(d().Text("CTX_CODOPE"), "");

    // A second operation on the same key adds to the row; the day total shows the hours so far.
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    // The total comes from the hours already booked today, and is shown before any number is
    // entered.
    EXPECT_EQ(d().Text("CTX_TotHeu"), "2,49");
    d().Type("CTX_AFFOF", "T0001").Press(ui::key::Return);
    d().Type("CTX_CODSEC", "TST");
    d().ExpectMsgBox("Confirmez le début", ui::vbOK).Press(ui::key::Return);
    clock.Set({2024, 3, 12, 12, 0, 0});
    d().Type("CTX_CODOPE", "ZZ01");
    d().ExpectMsgBox("Confirmez la fin", ui::vbOK).Press(ui::key::Return);
    h = Prod().OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'ZZ01'");
    // Still one row: operator, job, section and day are the same, so the hours are added to it.
    ASSERT_EQ(h.RecordCount(), 1);
    // The second operation runs from 10:29:40 to 12:00:00, or 1.5056 hours. The sum 2.49 + 1.50 =
    // 3.99 shows the hundredths are cut, not rounded: rounding would add 1.51 and give 4.00.
    EXPECT_DOUBLE_EQ(h.Get("THEU_NbrHRea").AsDouble(), 3.99);
    EXPECT_EQ(h.Get("THEU_Notes").AsText(), "08:00-10:29  10:29-12:00");
    d().Verify();
}

// An event needs no section, so Enter in the number box leads straight to the confirmation. Cancel
// empties the entry and the operator has to be typed again.
TEST_F(Terminal, EventStartsWithoutSectionAndCancelWritesNothing) {
    ASSERT_TRUE(Start());
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    d().Type("CTX_AFFOF", "cp");
    d().ExpectMsgBox("Confirmez le début", ui::vbCancel).Press(ui::key::Return);
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01'"), 0);
    EXPECT_EQ(d().Text("CTX_AFFOF"), "");
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    d().Type("CTX_AFFOF", "cp");
    d().ExpectMsgBox("Confirmez le début", ui::vbOK).Press(ui::key::Return);
    // The operator types "cp" but the row holds "*CP", with "*" as its section: the star is put on
    // by the terminal, which is why typing "*cp" is refused in NumberBoxRefusals.
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01' AND AFFOF = '*CP' AND CODSEC = '*'"), 1);
    d().Verify();
}

// The length of what is typed picks the check, as the cases show: two to four characters are an
// event, five a job, six a works order, eight a job with its vehicle suffix, and seven nothing at
// all. So "T00011" is looked up as a works order although it begins like a job.
TEST_F(Terminal, NumberBoxRefusals) {
    ASSERT_TRUE(Start());
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    struct Case {
        const char* typed;
        const char* message;
        // Two of the refusals, the blocked job and the seven-character entry, keep the text for
        // correction; the others empty the box.
        const char* left;  // what the box holds afterwards
    } cases[] = {
        {"T0002", "Pointage des temps non autorisé sur cette affaire", "T0002"},
        {"ZZZZ", "Evènement inconnu", ""},
        {"12345", "Saisir un n° d'affaire", ""},
        {"A9999", "Affaire inconnue", ""},
        {"999999", "OF inconnu", ""},
        {"T0001-01", "Cette affaire n'est pas multi-véhicules", ""},
        {"T00011", "OF inconnu", ""},
        {"T000112", "Saisie incorrecte", "T000112"},
        // A typed "*" is a character like any other: the length decides.
        {"*cp", "Evènement inconnu", ""},
        {"*A123", "Saisir un n° d'affaire", ""},
        {"*12345", "OF inconnu", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d().Focus("CTX_AFFOF");
        // Clears the text directly, without keys, because a refusal that keeps its text would
        // otherwise leave it in front of the next case's.
        app->Get<FSAI>().Ctl<ui::TextBox>("CTX_AFFOF").SetText("");
        // With no box named, the keys go to the one that has the focus.
        d().Type(c.typed);
        d().ExpectMsgBox(c.message).Press(ui::key::Return);
        EXPECT_EQ(d().Text("CTX_AFFOF"), c.left);
        EXPECT_EQ(d().FocusName(), "CTX_AFFOF");
        // The number is not accepted: the focus cannot leave the box.
        d().Focus("CTX_CODSEC");
        EXPECT_EQ(d().FocusName(), "CTX_AFFOF");
    }
    app->Get<FSAI>().Ctl<ui::TextBox>("CTX_AFFOF").SetText("");
    // Eight characters with a dash: T0003 is looked up and its quantity of 3 allows a vehicle. The
    // number is stored whole, suffix included.
    d().Type("t0003-02").Press(ui::key::Return);  // a multi-vehicle job takes a vehicle suffix
    EXPECT_EQ(d().Text("CTX_CLIENT"), "Flotte Essai");
    EXPECT_EQ(d().FocusName(), "CTX_CODSEC");
    d().Type("CTX_CODSEC", "TST");
    d().ExpectMsgBox("Confirmez le début", ui::vbOK).Press(ui::key::Return);
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01' AND AFFOF = 'T0003-02'"), 1);
    d().Verify();
}

TEST_F(Terminal, WithoutCommercialDatabaseJobsAreRefusedAndTheRestWorks) {
    {
        // Row 2 of TPATH leads to the commercial database, row 3 to the production one. The block
        // closes the paths database before the terminal starts and reads it.
        auto paths = db::Database::Open(root / "DBPATH.MDB");
        paths.Execute("DELETE FROM TPATH WHERE TPATH_CODE = 2");
    }
    ASSERT_TRUE(Start());
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    d().Type("CTX_AFFOF", "T0001");
    // T0001 does exist in the site's commercial file; it is refused because the terminal has no
    // path to that file.
    d().ExpectMsgBox("Aucune affaire enregistrée").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_AFFOF"), "");
    d().Type("900001").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_CLIENT"), "STD01");
    d().Type("CTX_CODSEC", "TST");
    d().ExpectMsgBox("Confirmez le début", ui::vbOK).Press(ui::key::Return);
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01' AND AFFOF = '900001'"), 1);
    d().Verify();
}

// Rows with an end date, and those numbered /E/ or /S/, belong to the other source and must
// survive the close-all.
TEST_F(Terminal, CloseAllEveryOperatorLeavesTheOtherSourceAlone) {
    ASSERT_TRUE(Start());
    const long before = Count("SELECT * FROM TPALUSK");
    const long foreign = Count("SELECT * FROM TPALUSK WHERE DATFIN IS NOT NULL OR (AFFOF = '/E/' OR AFFOF = '/S/')");
    // Makes sure there is something to close; otherwise the counts below would hold even if the
    // button did nothing.
    ASSERT_GT(before, foreign);
    clock.Set({2024, 3, 12, 17, 0, 0});
    d().ExpectMsgBox("Toutes les opérations en cours vont être clôturées", ui::vbOK)
        .ExpectMsgBox("Cloturer tous les opérateurs", ui::vbYes)
        .Click("Cmd_Cloturer");
    // The two counts work together: the first says as many rows remain as there were foreign ones,
    // the second that those remaining are the foreign ones.
    EXPECT_EQ(Count("SELECT * FROM TPALUSK"), foreign);
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE DATFIN IS NOT NULL OR (AFFOF = '/E/' OR AFFOF = '/S/')"), foreign);
    EXPECT_EQ(Count("SELECT * FROM THEU WHERE THEU_NumAff = '/E/'"), 0);
    d().Verify();
}

TEST_F(Terminal, CloseAllOperatorByOperatorAsksForEach) {
    ASSERT_TRUE(Start());
    // Read in order of start, the order in which the terminal puts its questions; the boxes are
    // announced in this same order.
    auto open = Prod().OpenRecordset(
        "SELECT CODOPE FROM TPALUSK WHERE DATFIN IS NULL AND AFFOF <> '/E/' AND AFFOF <> '/S/' ORDER BY DATDEB, HEUDEB");
    std::vector<std::string> codes;
    for (; !open.EOF(); open.MoveNext()) codes.push_back(open.Get("CODOPE").AsText());
    ASSERT_GE(codes.size(), 2u);
    clock.Set({2024, 3, 12, 17, 0, 0});
    d().ExpectMsgBox("Toutes les opérations", ui::vbOK).ExpectMsgBox("Cloturer tous les opérateurs", ui::vbNo);
    // No for the first operator and Yes for the rest, so that exactly one operation must remain
    // and its owner is known. With two operators or more, both answers are exercised.
    for (std::size_t i = 0; i < codes.size(); ++i)
        d().ExpectMsgBox("Cloturer l'opérateur " + codes[i], i == 0 ? ui::vbNo : ui::vbYes);
    d().Click("Cmd_Cloturer");
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE DATFIN IS NULL AND AFFOF <> '/E/' AND AFFOF <> '/S/'"), 1);
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE DATFIN IS NULL AND CODOPE = '" + codes[0] + "'"), 1);
    d().Verify();
}

TEST_F(Terminal, SecondCopyInTheSameFolderIsRefused) {
    // The second copy is another process, started from the same folder while the first runs.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The fork comes before Start, so the child does not inherit a running terminal. It waits on
    // the pipe until the parent's copy is up. It leaves by _exit so that the fixture's destructors
    // do not run in it and remove the folder the parent is using.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[1]);
        char c;
        // The child has closed its own write end, so if the parent goes away the read returns 0
        // instead of blocking, and the child leaves with 9.
        if (::read(ready[0], &c, 1) != 1) ::_exit(9);
        int code = 1;
        try {
            ui::App second("PALUSK");
            ui::testing::Driver d2(second);
            // A failure recorded by the test framework here would stay in the child. The exit
            // status carries it to the parent: 0 for the expected refusal, 1 for a terminal that
            // did not end as failed, 2 for a driver failure, 3 for an exception.
            d2.SetFailureHandler([](const std::string&) { ::_exit(2); });
            core::Connect_Host_To_App();
            d2.ExpectMsgBox("Cette application est déjà ouverte !");
            second.Dispatch([&] { second.Get<FSAI>().Show(); });
            d2.Verify();  // the box was shown
            code = second.Ended() && second.ExitStatus() == core::Exit_Failed ? 0 : 1;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    ::close(ready[0]);
    ASSERT_TRUE(Start());
    // Sent only once the first terminal has started, so the second surely finds it running.
    ASSERT_EQ(::write(ready[1], "g", 1), 1);
    ::close(ready[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only for a process that left by itself, hence the check first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The first copy goes on working.
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "CTX_AFFOF");
}

TEST_F(Terminal, StartUpRefusals) {
    {
        auto prod = Prod();
        // Changed before the start, since the version is compared while the window is being shown;
        // the program's own is 9.5.
        prod.Execute("UPDATE TPAR SET TPAR_Ver = '9.4'");
    }
    Start_Model("PALUSK");
    d().ExpectMsgBox("Ce programme est en version 9.5 et la base de données en version 9.4");
    app->Dispatch([&] { app->Get<FSAI>().Show(); });
    EXPECT_TRUE(app->Ended());
    EXPECT_EQ(app->ExitStatus(), core::Exit_Failed);
    d().Verify();
}

TEST_F(Terminal, MissingProductionRowIsNamed) {
    {
        auto paths = db::Database::Open(root / "DBPATH.MDB");
        paths.Execute("DELETE FROM TPATH WHERE TPATH_CODE = 3");
    }
    Start_Model("PALUSK");
    d().ExpectMsgBox("La base de production n'est pas définie dans");
    app->Dispatch([&] { app->Get<FSAI>().Show(); });
    EXPECT_TRUE(app->Ended());
    EXPECT_EQ(app->ExitStatus(), core::Exit_Failed);
    d().Verify();
}

TEST_F(Terminal, UnknownEmptyOrPseudoCodesStartNothing) {
    // The site has the pseudo-operator of unassigned planned hours and the events' section.
    ASSERT_EQ(Count("SELECT * FROM TOPE WHERE TOPE_CodOpe = '****' AND TOPE_Actif = True"), 1);
    ASSERT_EQ(Count("SELECT * FROM TSEC WHERE TSEC_CodSec = '*'"), 1);
    ASSERT_TRUE(Start());
    const long before = Count("SELECT * FROM TPALUSK");
    // Each road ends at the confirmation of the start, answered OK.
    struct Road {
        const char* name;
        // Leaves the entry just after the start was confirmed with OK; the checks common to the
        // roads follow in the loop.
        std::function<void()> steps;
        const char* focus;  // where the refusal leaves the focus
        bool operatorList;  // FRM1_OPE shown
    };
    // Shared by the three roads that lack a valid operator. The number and section are good, so
    // the operator alone can cause the refusal.
    const auto number_and_section = [this] {
        d().Focus("CTX_AFFOF").Type("T0001").Press(ui::key::Return);
        d().Type("CTX_CODSEC", "TST");
        d().ExpectMsgBox("Confirmez le début d'opération", ui::vbOK).Press(ui::key::Return);
    };
    const Road roads[] = {
        // An unknown code left with a click stays in the box while the operators list opens.
        {"unknown operator, no Enter",
         [&] {
             d().Type("CTX_CODOPE", "qq99").Focus("CTX_AFFOF");
             EXPECT_TRUE(d().Visible("FRM1_OPE"));
             EXPECT_EQ(d().FocusName(), "DBG_OPE");
             number_and_section();
         },
         "DBG_OPE", true},
        {"no operator", number_and_section, "DBG_OPE", true},
        {"pseudo-operator, no Enter",
         [&] {
             d().Type("CTX_CODOPE", "****").Focus("CTX_AFFOF");
             EXPECT_EQ(d().FocusName(), "DBG_OPE");
             number_and_section();
         },
         "DBG_OPE", true},
        {"no number",
         [&] {
             d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
             // An empty number box can be left, unlike one holding a number not accepted, so the
             // missing number is noticed only after the confirmation.
             d().Focus("CTX_CODSEC").Type("TST");
             d().ExpectMsgBox("Confirmez le début d'opération", ui::vbOK).Press(ui::key::Return);
         },
         "CTX_AFFOF", false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.steps();
        EXPECT_EQ(Count("SELECT * FROM TPALUSK"), before);
        EXPECT_EQ(d().FocusName(), road.focus);
        EXPECT_EQ(d().Visible("FRM1_OPE"), road.operatorList);
        EXPECT_EQ(d().Text("CTX_AFFOF"), road.operatorList ? "T0001" : "");  // the rest kept for correction
        // Escape from the operator box empties the entry and closes the list, so the next road
        // starts from a clean window.
        d().Focus("CTX_CODOPE").Press(ui::key::Escape);
    }
    // The pseudo-operator typed with Enter is an unknown code; neither list offers it nor "*".
    d().Type("CTX_CODOPE", "****").Press(ui::key::Return);
    EXPECT_TRUE(d().Visible("FRM1_OPE"));
    EXPECT_EQ(d().Text("CTX_CODOPE"), "");
    // A known code is looked for in each list before the absent one: in an empty grid the
    // pseudo-codes would be missing too, and prove nothing.
    const auto ops = Codes(d(), "DBG_OPE");
    EXPECT_NE(std::find(ops.begin(), ops.end(), "ZZ01"), ops.end());
    EXPECT_EQ(std::find(ops.begin(), ops.end(), "****"), ops.end());
    const auto sections = Codes(d(), "DBG_SEC");
    EXPECT_NE(std::find(sections.begin(), sections.end(), "TST"), sections.end());
    EXPECT_EQ(std::find(sections.begin(), sections.end(), "*"), sections.end());
    d().Verify();
}

TEST_F(Terminal, EventSectionIsRefusedForAJob) {
    ASSERT_TRUE(Start());
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    d().Type("CTX_AFFOF", "T0001").Press(ui::key::Return);
    // Enter: the list opens beside the emptied box.
    d().Type("CTX_CODSEC", "*").Press(ui::key::Return);
    EXPECT_TRUE(d().Visible("FRM1_SEC"));
    EXPECT_EQ(d().Text("CTX_CODSEC"), "");
    EXPECT_EQ(d().FocusName(), "CTX_CODSEC");
    // Leaving the box: the unknown section's message.
    d().Type("*");
    d().ExpectMsgBox("Section main d'oeuvre inconnue !!!").Focus("CTX_AFFOF");
    EXPECT_EQ(d().Text("CTX_CODSEC"), "");
    EXPECT_EQ(d().FocusName(), "CTX_CODSEC");
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01'"), 0);
    d().Verify();
}

TEST_F(Terminal, BarAndListButtonsGiveTheFocusBackToTheEntry) {
    ASSERT_TRUE(Start());
    const long before = Count("SELECT * FROM TPALUSK");
    struct Case {
        const char* button;
        const char* from;  // the entry box that has the focus before the press
    } cases[] = {
        {"CMD_REFRESH", "CTX_CODOPE"},  {"CMD_REFRESH", "CTX_AFFOF"},   {"CMD_REFRESH", "CTX_CODSEC"},
        {"Cmd_Cloturer", "CTX_CODOPE"}, {"Cmd_Cloturer", "CTX_AFFOF"},  {"Cmd_Cloturer", "CTX_CODSEC"},
        {"Cmd_Fermer_OPE", "CTX_CODOPE"}, {"Cmd_Fermer_SEC", "CTX_CODSEC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + c.from);
        d().Focus("CTX_CODOPE").Press(ui::key::Escape);
        const std::string from = c.from;
        if (from != "CTX_CODOPE") {
            d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
            // The number has to be accepted with Enter before the focus can reach the section box.
            if (from == "CTX_CODSEC") d().Type("CTX_AFFOF", "T0001").Press(ui::key::Return);
        }
        ASSERT_EQ(d().FocusName(), from);
        const std::string button = c.button;
        // The closing buttons belong to the lists, so the list is opened first; opening it is also
        // what takes the focus away from the entry.
        if (button == "Cmd_Fermer_OPE") d().Click("CMD_ListeOPE");
        if (button == "Cmd_Fermer_SEC") d().Click("CMD_ListeSEC");
        // Cancelled so that the operations stay open for the following cases and for the final
        // count.
        if (button == "Cmd_Cloturer") d().ExpectMsgBox("Toutes les opérations en cours", ui::vbCancel);
        d().Click(c.button);
        EXPECT_EQ(d().FocusName(), from);
        EXPECT_FALSE(d().Visible("FRM1_OPE"));
        EXPECT_FALSE(d().Visible("FRM1_SEC"));
    }
    // A number not yet accepted keeps the focus through a refresh.
    d().Focus("CTX_CODOPE").Press(ui::key::Escape);
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    // Three characters and no Enter. As the number is not accepted, Escape is afterwards pressed
    // in this box rather than after moving to the operator's.
    d().Type("CTX_AFFOF", "T00").Click("CMD_REFRESH");
    EXPECT_EQ(d().FocusName(), "CTX_AFFOF");
    EXPECT_EQ(d().Text("CTX_AFFOF"), "T00");

    // The next operator after a close-all given up: the code goes to the entry, and Enter after
    // Enter cannot press the bar's button again.
    d().Press(ui::key::Escape);
    d().ExpectMsgBox("Toutes les opérations en cours", ui::vbCancel).Click("Cmd_Cloturer");
    // The code goes to whichever box has the focus, which must be the operator's again. The first
    // Enter accepts it, and the next two fall on the empty number box and change nothing.
    d().Type("zz01").Press(ui::key::Return).Press(ui::key::Return).Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_OPE"), "Essai Zoé");
    EXPECT_EQ(d().FocusName(), "CTX_AFFOF");
    EXPECT_EQ(Count("SELECT * FROM TPALUSK"), before);
    d().Verify();
}

TEST_F(Terminal, CloseAllPassesOverRowsClosedElsewhere) {
    ASSERT_TRUE(Start());
    const std::string open = "SELECT * FROM TPALUSK WHERE DATFIN IS NULL AND AFFOF <> '/E/' AND AFFOF <> '/S/'";
    std::string gone;
    {
        auto rows = Prod().OpenRecordset(open + " ORDER BY DATDEB, HEUDEB");
        ASSERT_GE(rows.RecordCount(), 2);
        gone = rows.Get("CODOPE").AsText();
    }
    // Gathers the operator's notes for the day with a bar after each row. A row without notes
    // still adds its bar, so a new row shows as well as a changed one.
    const auto booked = [&] {
        std::string notes;
        auto h = Prod().OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = ? AND THEU_Date = ?",
                                      db::RecordsetType::Snapshot, {db::Value(gone), db::Value(kToday)});
        for (; !h.EOF(); h.MoveNext()) notes += h.Get("THEU_Notes").IsNull() ? "|" : h.Get("THEU_Notes").AsText() + "|";
        return notes;
    };
    const std::string before = booked();
    // Another terminal ends the first operation after the list was read.
    Prod().Execute("DELETE FROM TPALUSK WHERE CODOPE = ?", {gone});
    clock.Set({2024, 3, 12, 17, 0, 0});
    d().ExpectMsgBox("Toutes les opérations en cours", ui::vbOK).ExpectMsgBox("Cloturer tous les opérateurs", ui::vbYes);
    d().Click("Cmd_Cloturer");
    EXPECT_EQ(Count(open), 0);
    // No hours may be booked for the vanished operation, since whoever ended it has already dealt
    // with them.
    EXPECT_EQ(booked(), before);
    EXPECT_EQ(d().Boxes().size(), 2u);  // the two questions, nothing about the row closed elsewhere
    d().Verify();
}

TEST_F(Terminal, CloseAllWithOnlyTheOtherSourcesRowsHasNothingToClose) {
    // Deleted before the start, so the terminal's list never held an operation to close. The
    // foreign rows remain and must not count as operations in progress.
    Prod().Execute("DELETE FROM TPALUSK WHERE DATFIN IS NULL AND AFFOF <> '/E/' AND AFFOF <> '/S/'");
    const long foreign = Count("SELECT * FROM TPALUSK");
    ASSERT_GT(foreign, 0);
    ASSERT_TRUE(Start());
    d().ExpectMsgBox("Aucune opération en cours ...").Click("Cmd_Cloturer");
    EXPECT_EQ(d().Boxes().size(), 1u);  // no confirmation asked
    EXPECT_EQ(d().FocusName(), "CTX_CODOPE");
    EXPECT_EQ(Count("SELECT * FROM TPALUSK"), foreign);
    d().Verify();
}

TEST_F(Terminal, FoldersOnADriveLetterWithoutClosingSeparator) {
    // The paths database written the Windows way, its folders without their closing "\"; the
    // settings file says where drive X lies on this machine.
    {
        auto paths = db::Database::Open(root / "DBPATH.MDB");
        // The SQL text holds a single backslash. The folder is written "data" while it is named
        // "DATA" on disk, so the path has to be matched without regard to case as well.
        paths.Execute("UPDATE TPATH SET TPATH_path = 'X:\\data'");
    }
    std::string settings;
    {
        // Read whole before the file is opened for writing, which empties it; binary mode keeps
        // its line ends as they are.
        std::ifstream in(root / "MALTRESO.ini", std::ios::binary);
        settings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Nothing of the site lies where the drive would be without that line.
    fs::create_directories(root / "lecteur");
    fs::rename(root / "DATA", root / "lecteur" / "DATA");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the terminal starts and reads it.
    std::ofstream(root / "MALTRESO.ini", std::ios::binary)
        << "LECTEUR_X=" << (root / "lecteur").string() << "\r\n" << settings;
    ASSERT_TRUE(Start());
    EXPECT_NE(app->Get<FSAI>().Caption().find((root / "lecteur" / "DATA" / make_site::kProductionFile).string()),
              std::string::npos)
        << app->Get<FSAI>().Caption();
    // The commercial database is found too: jobs are known.
    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    d().Type("CTX_AFFOF", "T0001").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_CLIENT"), "Garage Essai");
    d().Verify();
}

TEST_F(Terminal, WaitingForAnotherProgramsLockShowsTheHourglassAndLosesNothing) {
    // Another program that takes the production database's write lock when told to, says so, and
    // lets it go when told to.
    int order[2], said[2];
    // One pipe for each direction. The test sends "t" for take the lock and "r" for release it;
    // the other program answers "h" once it holds it.
    ASSERT_EQ(::pipe(order), 0);
    ASSERT_EQ(::pipe(said), 0);
    const fs::path production = root / "DATA" / make_site::kProductionFile;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(order[1]);
        ::close(said[0]);
        char c;
        if (::read(order[0], &c, 1) != 1) ::_exit(9);
        try {
            db::Database other = db::Database::Open(production);
            // The transaction is what holds the write lock. It changes nothing and is rolled back,
            // so the database is the same afterwards.
            other.BeginTrans();
            if (::write(said[1], "h", 1) != 1) ::_exit(9);
            if (::read(order[0], &c, 1) != 1) ::_exit(9);
            other.Rollback();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(order[0]);
    ::close(said[1]);
    // However the test ends, the other program is told to go and is waited for.
    struct Other {
        pid_t pid;
        int order, said;
        // Closing the pipes ends any read the child is blocked in, so the wait that follows cannot
        // hang. A second call, as from the destructor, finds the values at -1 and does nothing.
        int Finish() {
            if (order >= 0) ::close(order);
            if (said >= 0) ::close(said);
            order = said = -1;
            int status = -1;
            if (pid > 0 && ::waitpid(pid, &status, 0) == pid) pid = -1;
            return status;
        }
        ~Other() { Finish(); }
    } other{pid, order[1], said[0]};

    // Started before the lock is asked for, so that the wait falls on the booking and not on the
    // start-up.
    ASSERT_TRUE(Start());
    // What the operator sees of the pointer; the other program lets go once the hourglass shows,
    // and the operator types the next code meanwhile.
    struct Pointer : ui::AppObserver {
        ui::App* app = nullptr;
        int release = -1;
        std::vector<int> shown;
        // Called while the terminal is waiting. Sending the keys before the release puts them in
        // the middle of the wait, and releasing from here means the lock cannot go before the
        // hourglass has been shown.
        void MousePointerChanged(int v) override {
            shown.push_back(v);
            if (v != ui::vbHourglass) return;
            app->SendKeys("dupo");
            if (::write(release, "r", 1) != 1) ADD_FAILURE() << "the other program is gone";
        }
    } pointer;
    pointer.app = app.get();
    pointer.release = order[1];
    // Set after the start, so that only the pointer changes of this operation are recorded.
    app->SetObserver(&pointer);

    d().Type("CTX_CODOPE", "ZZ01").Press(ui::key::Return);
    d().Type("CTX_AFFOF", "T0001").Press(ui::key::Return);
    d().Type("CTX_CODSEC", "TST");
    char c;
    ASSERT_EQ(::write(order[1], "t", 1), 1);
    // Blocks until the child has the lock; without it the confirmation could write first and no
    // hourglass would appear.
    ASSERT_EQ(::read(said[0], &c, 1), 1);  // the lock is held
    d().ExpectMsgBox("Confirmez le début d'opération", ui::vbOK).Press(ui::key::Return);
    // Taken off before `pointer` goes out of scope, as the application holds its address.
    app->SetObserver(nullptr);
    const int status = other.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // Exactly one change to the hourglass and one back, with no flicker between attempts.
    EXPECT_EQ(pointer.shown, (std::vector<int>{ui::vbHourglass, ui::vbDefault}));
    EXPECT_EQ(Count("SELECT * FROM TPALUSK WHERE CODOPE = 'ZZ01' AND AFFOF = 'T0001' AND CODSEC = 'TST'"), 1);
    // The code typed while waiting went to the operator box of the emptied entry.
    EXPECT_EQ(d().FocusName(), "CTX_CODOPE");
    // Neither lost nor sent to the section box, which had the focus when the wait began. No Enter
    // followed, so the code stands as typed, in small letters.
    EXPECT_EQ(d().Text("CTX_CODOPE"), "dupo");
    d().Verify();
}

}  // namespace
