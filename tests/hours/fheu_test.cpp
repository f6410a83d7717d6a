// The hours entry used as a supervisor would, on a copy of the demo site started as the program
// starts (login, main menu): a day loaded with its names and details, rows added with the lists,
// the keys, the merge, the payroll events for a day and a period, the detail windows, and the
// read-only profile that can change nothing.
#include "hours/bookings.h"
#include "hours/fheu.h"

#include "admin/admin.h"
#include "db/testing.h"
#include "app/app_state.h"
#include "app/menu.h"
#include "make_site/make_site.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "support/program.h"
#include "support/support.h"
#include "ui/testing/driver.h"
#include "terminal_peer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using ui::testing::Driver;

namespace {

const db::Date kToday = db::Date::FromYmd(2024, 3, 12);
const char* const kDay = "10/01/2023";  // a Tuesday before the demo's hours: the tests' own rows
const db::Date kDayDate = db::Date::FromYmd(2023, 1, 10);

// The demo site, with the tests' own rows on a day before the demo's hours.
support::DemoSiteTemplate& Template() {
    static support::DemoSiteTemplate site(kToday, true, [](const fs::path& d) {
        auto prod = db::Database::Open(d / "DATA" / make_site::kProductionFile);
        const char* add =
            "INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, "
            "THEU_EvenPaye, THEU_Notes, THEU_Cloture) VALUES (?, ?, ?, ?, ?, ?, ?, ?, False)";
        const db::Value none;
        prod.Execute(add, {kDayDate, "DUPO", "A1000", "TOL", 3.0, 1.0, none, "Reprise"});
        prod.Execute(add, {kDayDate, "MART", "D1000-02", "PEI", 2.0, 0.0, none, none});
        prod.Execute(add, {kDayDate, "MART", "*CP", "*", 7.5, 0.0, "CP", none});
        prod.Execute(add, {kDayDate, "laur", "240001", "MEC", 4.0, 0.0, none, "Câble d'\"essai\" [x] 50% *"});
        prod.Execute(add, {kDayDate, "BERN", "E1000", "TOL", 0.0, 5.0, none, none});  // planned only
        // Empty rows on other days: the opening removes them.
        prod.Execute(add, {db::Date::FromYmd(2023, 1, 3), "DUPO", "A1000", "TOL", none, 0.0, none, none});
        prod.Execute(add, {db::Date::FromYmd(2023, 1, 4), "DUPO", "A1000", "TOL", 0.0, none, none, none});
    });
    return site;
}

class Hours : public ::testing::Test, protected support::Program {
protected:
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        Template().CopyTo(root);
        folder = std::make_unique<support::CurrentFolder>(root / "work");
        Reset_Core();
    }
    void TearDown() override {
        End_Model();
        folder.reset();
    }

    // Starts the program as the profile, then opens the hours entry from the menu.
    void Open(const char* profile = "ADMIN", const char* password = "CLEF") {
        Start_Model();
        core::Wire_Administration();
        hours::Wire_Hours_Entry();
        driver->OnModal("F_MDP", [=](Driver& m) {
            m.Type("CTX_MDP_PROFIL", profile).Press(ui::key::Return);
            m.Type("CTX_MDP_PSWD", password).Press(ui::key::Return);
        });
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Show(); });
        ASSERT_FALSE(app->Ended());
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_TMPS_MAN"); });
        ASSERT_EQ(d().Active().Name(), "FHEU");
    }
    // Types a day and Enter: the day loads as the focus moves on to the grid.
    void Day(const char* day = kDay) { d().Type("CTX_Date", day).Press(ui::key::Return); }

    Driver& d() { return *driver; }
    ui::Grid& Grid() { return d().Get<ui::Grid>("DBG_HEU"); }
    // The grid row of an operator and number, 0 when none.
    int Row(const std::string& op, const std::string& number) {
        for (int r = 1; r <= Grid().MaxRows(); ++r)
            if (Grid().Text(1, r) == op && Grid().Text(3, r) == number) return r;
        return 0;
    }
    // The row of a list whose first column is that code.
    int List_Row(const char* list, const std::string& code) {
        auto& g = d().Get<ui::Grid>(list);
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (g.Text(1, r) == code) return r;
        return 0;
    }
    void Pick(const char* list, const std::string& code) {
        const int r = List_Row(list, code);
        ASSERT_GT(r, 0) << code;
        d().ClickCell(list, 1, r).Press(ui::key::Return);
    }

    db::Database Prod() { return db::Database::Open(root / "DATA" / make_site::kProductionFile); }
    long Count(const std::string& sql, const std::vector<db::Value>& p = {}) {
        auto database = Prod();
        return static_cast<long>(database.OpenRecordset(sql, db::RecordsetType::Dynaset, p).Get(0).AsInt());
    }
    // The stored row of a key: done hours, planned hours, notes; "none" when absent.
    std::string Stored(const db::Date& day, const std::string& op, const std::string& number, const std::string& sec) {
        auto database = Prod();
        auto rs = database.OpenRecordset(
            "SELECT THEU_NbrHRea, THEU_NbrHPlan, THEU_Notes, THEU_EvenPaye FROM THEU WHERE THEU_Date = ? AND "
            "THEU_CodOpe = ? AND THEU_NumAff = ? AND THEU_CodSec = ?",
            db::RecordsetType::Snapshot, {day, op, number, sec});
        if (rs.EOF()) return "none";
        auto t = [](const db::Value& v) { return v.IsNull() ? std::string("Null") : v.AsText(); };
        return t(rs.Get(0)) + "|" + t(rs.Get(1)) + "|" + t(rs.Get(2)) + "|" + t(rs.Get(3));
    }
    // Every row of THEU as text, to show that nothing changed.
    std::string All_Hours() {
        auto database = Prod();
        std::string all;
        for (auto rs = database.OpenRecordset("SELECT * FROM THEU ORDER BY THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec");
             !rs.EOF(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i) all += (rs.Get(i).IsNull() ? "~" : rs.Get(i).AsText()) + "|";
            all += "\n";
        }
        return all;
    }

    support::TempDir dir{"fheu"};
    fs::path root = dir.path();
    std::unique_ptr<support::CurrentFolder> folder;
};

TEST_F(Hours, OpensPurgesAndShowsADayWithItsNamesDetailsAndTotals) {
    Open();
    auto& w = app->Get<hours::FHEU>();
    EXPECT_EQ(w.Caption(), "Relevés des temps" + std::string(20, ' ') + "DATA");
    EXPECT_TRUE(d().Visible("MENUTMPS.CMD_M_TMPS_MAN"));
    EXPECT_TRUE(d().Visible("Pic_Boutons_Macro"));
    // The empty rows of every date went; the planned-only row stayed.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM THEU WHERE (THEU_NbrHRea IS NULL OR THEU_NbrHRea = 0) AND "
                    "(THEU_NbrHPlan IS NULL OR THEU_NbrHPlan = 0)"),
              0);
    EXPECT_EQ(Stored(kDayDate, "BERN", "E1000", "TOL"), "0|5|Null|Null");

    d().Type("CTX_Date", "10/1/23").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_Date"), kDay);
    EXPECT_EQ(d().FocusName(), "DBG_HEU");
    ASSERT_EQ(Grid().MaxRows(), 5);  // the planned-only row shown: the demo shows planned hours
    EXPECT_EQ(Grid().Text(1, 1), "BERN");
    const int dupo = Row("DUPO", "A1000"), mart = Row("MART", "D1000-02"), event = Row("MART", "*CP"),
              laur = Row("laur", "240001");
    ASSERT_TRUE(dupo && mart && event && laur);
    EXPECT_EQ(d().GridRow("DBG_HEU", dupo),
              (std::vector<std::string>{"DUPO", "TOL", "A1000", "3", "", "1", kDay, "Reprise",
                                        "Dupont Jean", "Tôlerie", "Pompes Funèbres Leclerc", "",
                                        "Pose caisse frigorifique", "Facturée (F)"}));
    EXPECT_EQ(d().CellForeColor("DBG_HEU", 1, dupo), 0xFF0000);  // invoiced: blue
    EXPECT_EQ(d().CellForeColor("DBG_HEU", 1, mart), 0x000000);
    // A vehicle line shows its job; an order its imputation and article.
    EXPECT_EQ(Grid().Text(11, mart), "Ambulances du Centre");
    EXPECT_EQ(Grid().Text(12, mart), "Flotte Ambulances");
    EXPECT_EQ(Grid().Text(14, mart), "En cours (E)");
    EXPECT_EQ(Grid().Text(11, laur), "S0105");
    EXPECT_EQ(Grid().Text(13, laur), "HAY1250IN");
    EXPECT_EQ(Grid().Text(8, laur), "Câble d'\"essai\" [x] 50% *");
    EXPECT_EQ(Grid().Text(9, laur), "Laurent Thierry");
    // An event row cannot have its section or number typed over.
    EXPECT_TRUE(Grid().IsLocked(2, event));
    EXPECT_TRUE(Grid().IsLocked(3, event));
    // The operator total follows the cursor into the operator column: MART's two rows.
    d().ClickCell("DBG_HEU", 1, mart);
    EXPECT_EQ(d().Text("CTX_TOTOPE"), "9,5");
    // F12 maximises and restores.
    d().Press(ui::key::F12);
    EXPECT_EQ(w.WindowState(), ui::vbMaximized);
    d().Press(ui::key::F12);
    EXPECT_EQ(w.WindowState(), ui::vbNormal);

    // The down button on 01/03 of a leap year.
    d().Focus("CTX_Date");
    d().Get<ui::TextBox>("CTX_Date").SetText("01/03/2024");
    d().Get<ui::UpDown>("UpDown1").DownClick();
    EXPECT_EQ(d().Text("CTX_Date"), "29/02/2024");
    EXPECT_EQ(Grid().MaxRows(), Count("SELECT COUNT(*) FROM THEU WHERE THEU_Date = ?", {db::Date::FromYmd(2024, 2, 29)}));
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    d().Verify();
}

TEST_F(Hours, TheDateBoxRefusesWhatIsNotADate) {
    Open();
    Day();
    ASSERT_EQ(Grid().MaxRows(), 5);
    d().ExpectMsgBox("Date incorrecte.");
    d().Type("CTX_Date", "31/02/2023").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_Date"), "");
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    // Leaving an empty box keeps the grid; Enter in it beeps and empties the grid.
    EXPECT_EQ(Grid().MaxRows(), 5);
    const int beeps = d().Beeps();
    d().Press(ui::key::Return);
    EXPECT_EQ(d().Beeps(), beeps + 1);
    EXPECT_EQ(Grid().MaxRows(), 0);
    // The grid refuses the focus without a day.
    d().Focus("DBG_HEU");
    EXPECT_EQ(d().Beeps(), beeps + 4);
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    // Leaving with a text that is not a date.
    d().ExpectMsgBox("Date incorrecte");
    d().Type("CTX_Date", "demain").Press(ui::key::Tab);
    EXPECT_EQ(d().FocusName(), "CTX_Date");
    d().Verify();
}

TEST_F(Hours, ARowAddedWithTheListsIsStored) {
    Open();
    Day();
    const int last = Grid().MaxRows();
    // Down on the last filled row: its notes cell, and one empty row below.
    d().ClickCell("DBG_HEU", 1, last).Press(ui::key::Down);
    EXPECT_EQ(Grid().ActiveCol(), 8);
    ASSERT_EQ(Grid().MaxRows(), last + 1);
    const int row = last + 1;
    d().ClickCell("DBG_HEU", 1, row).Press(ui::key::F4);
    EXPECT_TRUE(d().Visible("FRM1_OPE"));
    EXPECT_EQ(d().FocusName(), "DBG_OPE");
    EXPECT_EQ(List_Row("DBG_OPE", "FOUR"), 0);  // inactive operators are not listed
    Pick("DBG_OPE", "PETI");
    EXPECT_FALSE(d().Visible("FRM1_OPE"));
    EXPECT_EQ(d().FocusName(), "DBG_HEU");
    EXPECT_EQ(Grid().Text(1, row), "PETI");
    EXPECT_EQ(Grid().Text(9, row), "Petit Nicolas");
    d().ClickCell("DBG_HEU", 2, row).Press(ui::key::F4);
    EXPECT_EQ(d().FocusName(), "DBG_SEC");
    Pick("DBG_SEC", "MON");
    EXPECT_EQ(Grid().Text(10, row), "Montage");
    // The jobs tab comes first whatever was shown last; settled jobs are not listed.
    d().ClickCell("DBG_HEU", 3, row).Press(ui::key::F4);
    d().Get<ui::TabSet>("SST_AffOF").SetTab(1);
    EXPECT_EQ(d().FocusName(), "DBG_OFA");
    d().Press(ui::key::Escape);
    d().ClickCell("DBG_HEU", 3, row).Press(ui::key::F4);
    EXPECT_EQ(d().Get<ui::TabSet>("SST_AffOF").Tab(), 0);
    EXPECT_EQ(d().FocusName(), "DBG_AFF");
    EXPECT_EQ(List_Row("DBG_AFF", "B1000"), 0);
    EXPECT_EQ(d().CellForeColor("DBG_AFF", 2, List_Row("DBG_AFF", "A1000")), 0xFF0000);
    EXPECT_EQ(d().CellForeColor("DBG_AFF", 2, List_Row("DBG_AFF", "E1000")), 0x000000);
    Pick("DBG_AFF", "L1000");
    EXPECT_EQ(Grid().Text(3, row), "L1000");
    // F4 in the hours column opens nothing.
    d().ClickCell("DBG_HEU", 4, row).Press(ui::key::F4);
    EXPECT_EQ(d().FocusName(), "DBG_HEU");
    d().Type("6,5");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Stored(kDayDate, "PETI", "L1000", "MON"), "6.5|0|Null|Null");
    d().Verify();
}

TEST_F(Hours, ListChoicesOfEventsAndOrdersAndEmptyChoices) {
    Open();
    Day();
    const int dupo = Row("DUPO", "A1000");
    // A payroll event chosen on a job row: section "*", number "*" + code, both locked.
    d().ClickCell("DBG_HEU", 5, dupo);
    Grid().SetCol(5);
    Grid().SetRow(dupo);
    Grid().SetLock(false);
    d().Press(ui::key::F4);
    EXPECT_EQ(d().FocusName(), "DBG_EVP");
    Pick("DBG_EVP", "FOR");
    EXPECT_EQ(Grid().Text(2, dupo), "*");
    EXPECT_EQ(Grid().Text(3, dupo), "*FOR");
    EXPECT_EQ(Grid().Text(5, dupo), "FOR");
    EXPECT_TRUE(Grid().IsLocked(2, dupo));
    EXPECT_TRUE(Grid().IsLocked(3, dupo));
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Stored(kDayDate, "DUPO", "*FOR", "*"), "3|1|Reprise|FOR");
    EXPECT_EQ(Stored(kDayDate, "DUPO", "A1000", "TOL"), "none");

    // An order from the orders tab.
    const int laur = Row("laur", "240001");
    d().ClickCell("DBG_HEU", 3, laur).Press(ui::key::F4);
    d().Get<ui::TabSet>("SST_AffOF").SetTab(1);
    Pick("DBG_OFA", "240002");
    EXPECT_EQ(Grid().Text(3, laur), "240002");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Stored(kDayDate, "laur", "240002", "MEC").substr(0, 2), "4|");

    // Esc closes a list and writes nothing.
    d().ClickCell("DBG_HEU", 1, laur).Press(ui::key::F4).Press(ui::key::Escape);
    EXPECT_FALSE(d().Visible("FRM1_OPE"));
    EXPECT_EQ(Grid().Text(1, laur), "laur");
    d().Verify();
}

TEST_F(Hours, CopyDeleteAndMergeRows) {
    Open();
    Day();
    // F5 on a new row copies the row above it (not its notes, details or locks).
    const int last = Grid().MaxRows();
    d().ClickCell("DBG_HEU", 1, last).Press(ui::key::Down).Press(ui::key::Down);
    const int row = last + 1;
    ASSERT_EQ(Grid().ActiveRow(), row);
    d().Press(ui::key::F5);
    EXPECT_EQ(Grid().ActiveCol(), 1);
    for (int c : {1, 2, 3, 4, 5, 9, 10}) EXPECT_EQ(Grid().Text(c, row), Grid().Text(c, last)) << c;
    EXPECT_EQ(Grid().Text(6, row), "0");
    EXPECT_EQ(Grid().Text(8, row), "");
    EXPECT_EQ(Grid().Text(11, row), "");
    // Leaving it merges it into... itself is not possible: the copy is the same entry as the row
    // above, so leaving it merges them, the hours summed, the other row deleted with its record.
    const std::string op = Grid().Text(1, row), number = Grid().Text(3, row), sec = Grid().Text(2, row);
    const double before = Grid().NumberValue(4, last);
    d().ExpectMsgBox("Saisie cumulée avec une saisie existante\r(même opérateur, même section et même affaire)");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Grid().MaxRows(), last);
    EXPECT_EQ(Grid().ActiveRow(), last);
    EXPECT_EQ(Grid().ActiveCol(), 1);
    const std::string stored = Stored(kDayDate, op, number, sec);
    EXPECT_EQ(stored.substr(0, stored.find('|')), db::Value(before * 2).AsText());

    // Shift+Del: No keeps the row, Yes removes it and its record.
    const int dupo = Row("DUPO", "A1000");
    d().ClickCell("DBG_HEU", 4, dupo);
    d().ExpectMsgBox("Confirmez-vous la suppression?", ui::vbNo);
    d().Press(ui::key::Delete, ui::kShiftMask);
    EXPECT_EQ(Grid().Text(1, dupo), "DUPO");
    EXPECT_NE(Stored(kDayDate, "DUPO", "A1000", "TOL"), "none");
    d().ClickCell("DBG_HEU", 4, dupo);
    d().ExpectMsgBox("Confirmez-vous la suppression?", ui::vbYes);
    d().Press(ui::key::Delete, ui::kShiftMask);
    EXPECT_EQ(Stored(kDayDate, "DUPO", "A1000", "TOL"), "none");
    EXPECT_EQ(Row("DUPO", "A1000"), 0);
    EXPECT_EQ(Grid().MaxRows(), last - 1);
    // Del alone is left to the grid: it empties the cell, no question, no row deleted.
    d().ClickCell("DBG_HEU", 8, Row("laur", "240001")).Press(ui::key::Delete);
    ASSERT_NE(Row("laur", "240001"), 0);
    EXPECT_EQ(Grid().Text(8, Row("laur", "240001")), "");
    d().Verify();
}

TEST_F(Hours, AMergeTakesThePlannedHoursAndNotesInOneTransaction) {
    Open();
    Day();
    const int last = Grid().MaxRows();
    d().ClickCell("DBG_HEU", 1, last).Press(ui::key::Down).Press(ui::key::Down);
    const int row = last + 1;
    d().TypeInCell("DBG_HEU", 1, row, "DUPO").TypeInCell("DBG_HEU", 2, row, "TOL").TypeInCell("DBG_HEU", 3, row, "A1000");
    d().ExpectMsgBox("ATTENTION: Cette affaire est déjà facturée.", ui::vbOK);
    d().TypeInCell("DBG_HEU", 4, row, "2").TypeInCell("DBG_HEU", 8, row, "Essai routier");
    d().ExpectMsgBox("Saisie cumulée");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Stored(kDayDate, "DUPO", "A1000", "TOL"), "5|1|Essai routier  Reprise|Null");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM THEU WHERE THEU_Date = ? AND THEU_CodOpe = 'DUPO'", {kDayDate}), 1);
    d().Verify();
}

// A merge that cannot be written: another program holds the write lock, or deleted the record of
// the row left. Nothing of it is written, the grid shows the records as stored, and this program
// holds no lock afterwards.
TEST_F(Hours, AMergeThatCannotBeWrittenLeavesBothRecords) {
    const std::string file = (root / "DATA" / make_site::kProductionFile).string();
    const char* kDupo = "SELECT THEU_NumAff, THEU_NbrHRea, THEU_Notes FROM THEU WHERE THEU_CodOpe = 'DUPO' AND "
                        "THEU_Date = #01/10/2023# ORDER BY 1";
    Prod().Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, "
                   "THEU_Cloture) VALUES (?, 'DUPO', 'E1000', 'TOL', 1, 0, False)",
                   {kDayDate});
    Open();
    Day();
    db::testing::SetLockWait(std::chrono::milliseconds(300));
    // The lock held while the row is left.
    {
        const int rows = Grid().MaxRows();
        support::Peer holder({"holdwrite", file});
        ASSERT_TRUE(holder.Ready());
        d().TypeInCell("DBG_HEU", 3, Row("DUPO", "E1000"), "A1000");
        d().ExpectMsgBox("Saisie cumulée");
        d().ExpectMsgBox("3260 : Une erreur a pu se produire sur le fichier des heures (A VERIFIER)");
        d().ClickCell("DBG_HEU", 1, 1);
        d().Verify();
        EXPECT_EQ(holder.Finish(), 0);
        EXPECT_EQ(support::Peer::Output({"query", file, kDupo}),
                  (std::vector<std::string>{"A1000|3|Reprise", "E1000|1|~"}));
        EXPECT_EQ(Grid().MaxRows(), rows);
        EXPECT_NE(Row("DUPO", "A1000"), 0);
        EXPECT_NE(Row("DUPO", "E1000"), 0);
    }
    db::testing::SetLockWait(std::chrono::seconds(30));
    // The record of the row left deleted meanwhile: the save fails after the other record went.
    EXPECT_EQ(support::Peer::Output({"exec", file, "DELETE FROM THEU WHERE THEU_NumAff = 'E1000'"}),
              std::vector<std::string>{});
    d().TypeInCell("DBG_HEU", 3, Row("DUPO", "E1000"), "A1000");
    d().ExpectMsgBox("Saisie cumulée");
    d().ExpectMsgBox("Saisie incorrecte");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(support::Peer::Output({"query", file, kDupo}), (std::vector<std::string>{"A1000|3|Reprise"}));
    EXPECT_NE(Row("DUPO", "A1000"), 0);
    EXPECT_EQ(Row("DUPO", "E1000"), 0);
    // This program holds nothing of the file: another one writes at once.
    EXPECT_EQ(support::Peer::Output({"exec", file, "UPDATE THEU SET THEU_Notes = 'Vu' WHERE THEU_NumAff = 'A1000'"}),
              std::vector<std::string>{});
    EXPECT_EQ(support::Peer::Output({"query", file, kDupo}), (std::vector<std::string>{"A1000|3|Vu"}));
}

TEST_F(Hours, CellChecksRefuseWhatTheTablesDoNotHold) {
    Open();
    Day();
    const int dupo = Row("DUPO", "A1000");
    // A malformed job number, a missing vehicle line, a blocked job: emptied and active again.
    struct Case {
        const char* typed;
        const char* message;
    };
    for (const Case& k : {Case{"A1000-1", "N° d'affaire incorrect"}, Case{"D1000-XY", "N° d'affaire incorrect"},
                          Case{"D1000-07", "N° de véhicule incorrect"},
                          Case{"C1000", "L'état d'avancement de l'affaire ne permet pas d'effectuer cette opération"}}) {
        SCOPED_TRACE(k.typed);
        d().ExpectMsgBox(k.message);
        d().TypeInCell("DBG_HEU", 3, dupo, k.typed).Press(ui::key::Return);
        EXPECT_EQ(Grid().Text(3, dupo), "");
        EXPECT_EQ(Grid().ActiveCol(), 3);
        d().Verify();
    }
    // An unknown operator brings up the operators list and keeps the cursor.
    d().TypeInCell("DBG_HEU", 3, dupo, "D1000");
    d().TypeInCell("DBG_HEU", 1, dupo, "ZZZZ").Press(ui::key::Right);
    EXPECT_TRUE(d().Visible("FRM1_OPE"));
    EXPECT_EQ(d().FocusName(), "DBG_OPE");
    d().Press(ui::key::Escape);
    EXPECT_EQ(Grid().ActiveCol(), 1);
    d().TypeInCell("DBG_HEU", 1, dupo, "DUPO");
    // A short order number is padded; an unknown order says so once.
    d().ExpectMsgBox("N° d'OF inconnu");
    d().TypeInCell("DBG_HEU", 3, dupo, "42").Press(ui::key::Right);
    EXPECT_EQ(Grid().Text(3, dupo), "000042");
    EXPECT_EQ(Grid().ActiveCol(), 3);
    // Seven digits are left as typed and refused the same way (the warning is pending: no box).
    d().TypeInCell("DBG_HEU", 3, dupo, "2400011").Press(ui::key::Right);
    EXPECT_EQ(Grid().Text(3, dupo), "2400011");
    EXPECT_EQ(Grid().ActiveCol(), 3);
    // While that warning is pending an invoiced job passes silently; entering the number cell
    // again re-arms the question, and Cancel keeps the cursor in the cell.
    d().TypeInCell("DBG_HEU", 3, dupo, "F1000").Press(ui::key::Right);
    EXPECT_EQ(Grid().ActiveCol(), 4);
    d().Press(ui::key::Left);
    d().TypeInCell("DBG_HEU", 3, dupo, "G1000");
    d().ExpectMsgBox("ATTENTION: Cette affaire est déjà facturée.", ui::vbCancel);
    d().Press(ui::key::Right);
    EXPECT_EQ(Grid().ActiveCol(), 3);
    d().Verify();
}

TEST_F(Hours, ARowIsCompletedOrHeldWhenTheCursorLeavesIt) {
    Open();
    Day();
    const int last = Grid().MaxRows();
    d().ClickCell("DBG_HEU", 1, last).Press(ui::key::Down).Press(ui::key::Down);
    const int row = last + 1;
    // An event code completes the row: section "*", number "*CP".
    d().TypeInCell("DBG_HEU", 1, row, "DUPO").TypeInCell("DBG_HEU", 4, row, "7,5");
    Grid().SetCol(5);
    Grid().SetRow(row);
    Grid().SetLock(false);
    d().TypeInCell("DBG_HEU", 5, row, "CP").Press(ui::key::Return);
    EXPECT_EQ(Grid().Text(2, row), "*");
    EXPECT_EQ(Grid().Text(3, row), "*CP");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Stored(kDayDate, "DUPO", "*CP", "*"), "7.5|0|Null|CP");

    // Without a section the cursor stays, silently; without a number it beeps and goes there.
    d().ClickCell("DBG_HEU", 1, Grid().MaxRows()).Press(ui::key::Down).Press(ui::key::Down);
    const int next = Grid().ActiveRow();
    d().TypeInCell("DBG_HEU", 1, next, "RICH").TypeInCell("DBG_HEU", 4, next, "3");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Grid().ActiveRow(), next);
    const int beeps = d().Beeps();
    d().TypeInCell("DBG_HEU", 2, next, "TOL");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(d().Beeps(), beeps + 1);
    EXPECT_EQ(Grid().ActiveRow(), next);
    EXPECT_EQ(Grid().ActiveCol(), 3);
    EXPECT_EQ(Stored(kDayDate, "RICH", "", "TOL"), "none");
    // A row left with no hours at all is deleted once the lists have been closed.
    d().TypeInCell("DBG_HEU", 3, next, "L1000").TypeInCell("DBG_HEU", 4, next, "0");
    for (const char* list : {"FRM1_OPE", "FRM1_SEC", "FRM1_AFF"}) d().Get<ui::Frame>(list).SetVisible(false);
    const int rows = Grid().MaxRows();
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Grid().MaxRows(), rows - 1);
    EXPECT_EQ(Stored(kDayDate, "RICH", "L1000", "TOL"), "none");
    // A planned-only row is kept when left.
    const int bern = Row("BERN", "E1000");
    ASSERT_LT(bern, Grid().MaxRows());
    d().ClickCell("DBG_HEU", 8, bern).ClickCell("DBG_HEU", 8, bern + 1);
    EXPECT_NE(Row("BERN", "E1000"), 0);
    EXPECT_EQ(Stored(kDayDate, "BERN", "E1000", "TOL"), "0|5|Null|Null");
    d().Verify();
}

TEST_F(Hours, TheEntryLockKeepsStoredHoursWhileNewRowsStayOpen) {
    Open();
    core::App_Vars().Lock_Entered_Times = true;
    Day();
    const int dupo = Row("DUPO", "A1000");
    EXPECT_TRUE(Grid().IsLocked(4, dupo));
    d().TypeInCell("DBG_HEU", 4, dupo, "9");
    EXPECT_EQ(Grid().Text(4, dupo), "3");
    const int last = Grid().MaxRows();
    d().ClickCell("DBG_HEU", 1, last).Press(ui::key::Down).Press(ui::key::Down);
    EXPECT_FALSE(Grid().IsLocked(4, last + 1));
    d().Verify();
}

TEST_F(Hours, PayrollEventsForADayAndForAPeriod) {
    Open();
    const int active = static_cast<int>(
        Count("SELECT COUNT(*) FROM TOPE WHERE TOPE_Actif = True AND TOPE_CodOpe <> '****'"));
    const std::string before = Stored(kDayDate, "MART", "*CP", "*");
    // The day: every active operator but "****"; a key present is left as it is.
    d().Click("Cmd_Jour");
    EXPECT_TRUE(d().Visible("Frm_Jour"));
    EXPECT_EQ(d().FocusName(), "DBC_EVPJour");
    d().ExpectMsgBox("Vous devez choisir une date");
    d().Click("Cmd_OKJour");
    EXPECT_EQ(d().FocusName(), "CTX_JOUR");
    d().Type("CTX_JOUR", kDay);
    d().ExpectMsgBox("Vous devez choisir un évènement");
    d().Click("Cmd_OKJour");
    EXPECT_EQ(d().FocusName(), "DBC_EVPJour");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM THEU WHERE THEU_NumAff = '*'"), 0);
    // Enter in the list moves on to the day box, Enter there to OK.
    d().Focus("DBC_EVPJour").Choose("DBC_EVPJour", "CP").Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "CTX_JOUR");
    d().Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "Cmd_OKJour");
    d().Click("Cmd_OKJour");
    EXPECT_FALSE(d().Visible("Frm_Jour"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM THEU WHERE THEU_Date = ? AND THEU_NumAff = '*CP'", {kDayDate}), active);
    EXPECT_EQ(Stored(kDayDate, "MART", "*CP", "*"), before);
    EXPECT_EQ(Stored(kDayDate, "DUPO", "*CP", "*"), "7.5|0|Null|CP");
    EXPECT_EQ(Stored(kDayDate, "****", "*CP", "*"), "none");
    EXPECT_EQ(Stored(kDayDate, "FOUR", "*CP", "*"), "none");
    // Booked twice: nothing more.
    d().Click("Cmd_Jour").Click("Cmd_OKJour");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM THEU WHERE THEU_Date = ? AND THEU_NumAff = '*CP'", {kDayDate}), active);

    // The period: Friday 13/01/2023 to Monday 16/01/2023, the week-end unticked on grey.
    d().Click("Cmd_Periode");
    EXPECT_EQ(d().FocusName(), "DBC_OPE");
    d().ExpectMsgBox("Période incorrecte");
    d().Type("CTX_DATDEB", "16/01/2023").Type("CTX_DATFIN", "13/01/2023").Press(ui::key::Tab);
    EXPECT_EQ(d().Text("CTX_DATFIN"), "");
    EXPECT_EQ(d().FocusName(), "CTX_DATFIN");
    d().Type("CTX_DATDEB", "13/1/2023").Type("CTX_DATFIN", "16/1/2023").Press(ui::key::Tab);
    auto& days = d().Get<ui::Grid>("DBG_SELECT");
    ASSERT_EQ(days.MaxRows(), 4);
    EXPECT_EQ(d().GridRow("DBG_SELECT", 1), (std::vector<std::string>{"Vendredi", "13/01/2023", "1"}));
    EXPECT_EQ(d().GridRow("DBG_SELECT", 2), (std::vector<std::string>{"Samedi", "14/01/2023", "0"}));
    EXPECT_EQ(d().CellBackColor("DBG_SELECT", 1, 2), 0xC0C0C0);
    EXPECT_EQ(d().GridRow("DBG_SELECT", 4), (std::vector<std::string>{"Lundi", "16/01/2023", "1"}));
    d().ToggleCell("DBG_SELECT", 3, 2);  // Saturday ticked by hand
    d().ExpectMsgBox("Vous devez choisir un évènement");
    d().Click("Cmd_OKPeriode");
    d().Choose("DBC_EVP", "FOR");
    d().ExpectMsgBox("Vous devez choisir un opérateur");
    d().Click("Cmd_OKPeriode");
    EXPECT_EQ(d().FocusName(), "DBC_OPE");
    // Hours not yet given to anyone never get an event.
    d().Choose("DBC_OPE", "****");
    d().ExpectMsgBox("Vous devez choisir un opérateur");
    d().Click("Cmd_OKPeriode");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM THEU WHERE THEU_CodOpe = '****' AND THEU_NumAff = '*FOR'"), 0);
    EXPECT_TRUE(d().Visible("Frm_Periode"));
    d().Choose("DBC_OPE", "ROBE").Click("Cmd_OKPeriode");
    EXPECT_FALSE(d().Visible("Frm_Periode"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM THEU WHERE THEU_CodOpe = 'ROBE' AND THEU_NumAff = '*FOR' AND "
                    "THEU_Date >= ? AND THEU_Date <= ?",
                    {db::Date::FromYmd(2023, 1, 13), db::Date::FromYmd(2023, 1, 16)}),
              3);
    EXPECT_EQ(Stored(db::Date::FromYmd(2023, 1, 14), "ROBE", "*FOR", "*"), "7.5|0|Null|FOR");
    EXPECT_EQ(Stored(db::Date::FromYmd(2023, 1, 15), "ROBE", "*FOR", "*"), "none");
    d().Verify();
}

// The section and event lists (F4, the day and period frames) in code order; the order list's
// quantities and the job's planned time with the user's decimal separator.
TEST_F(Hours, ListsInCodeOrderAndNumbersWithTheUsersSeparator) {
    {
        auto commercial = db::Database::Open(root / "DATA" / make_site::kCommercialFile);
        commercial.Execute("UPDATE TAFF SET TAFF_TmpsPrev = 12.5 WHERE TAFF_NumAff = 'A1000'");
        Prod().Execute("UPDATE TOFA SET TOFA_Qte = 2.5 WHERE TOFA_NumOF = '240002'");
    }
    Open();
    Day();
    const auto codes = [&](const std::string& sql) {
        std::vector<std::string> all;
        auto database = Prod();
        for (auto rs = database.OpenRecordset(sql); !rs.EOF(); rs.MoveNext()) all.push_back(rs.Get(0).AsText());
        return all;
    };
    const auto column = [&](const char* list) {
        std::vector<std::string> all;
        for (int r = 1; r <= d().Get<ui::Grid>(list).MaxRows(); ++r) all.push_back(d().Get<ui::Grid>(list).Text(1, r));
        return all;
    };
    const auto box = [&](const char* name) {
        std::vector<std::string> all;
        auto& b = d().Get<ui::DataCombo>(name);
        for (int r = 0; r < b.ListCount(); ++r) all.push_back(b.RowCells(r).at(0));
        return all;
    };
    const std::vector<std::string> sections = codes("SELECT TSEC_CodSec FROM TSEC ORDER BY TSEC_CodSec"),
                                   events = codes("SELECT TEVP_Code FROM TEVP ORDER BY TEVP_Code");
    ASSERT_EQ(sections.size(), 7u);
    EXPECT_EQ(column("DBG_SEC"), sections);
    EXPECT_EQ(column("DBG_EVP"), events);
    EXPECT_EQ(box("DBC_EVPJour"), events);
    EXPECT_EQ(box("DBC_EVP"), events);
    const int dupo = Row("DUPO", "A1000");
    d().OnModal("FHEUAFF", [&](Driver& m) {
        EXPECT_EQ(m.Text("CTX_AFF_TmpsPrev"), "12,5");
        m.Click("Cmd_Quitter");
    });
    d().ClickCell("DBG_HEU", 4, dupo).Click("Cmd_AFFAIRE");
    d().ClickCell("DBG_HEU", 3, dupo).Press(ui::key::F4);
    d().Get<ui::TabSet>("SST_AffOF").SetTab(1);
    auto& orders = d().Get<ui::Grid>("DBG_OFA");
    EXPECT_EQ(orders.Text(5, List_Row("DBG_OFA", "240002")), "2,50");
    EXPECT_EQ(orders.Text(5, List_Row("DBG_OFA", "240001")), "24,00");
    d().Press(ui::key::Escape);
    // Chosen in that order: the code of the row chosen is written.
    d().ClickCell("DBG_HEU", 2, dupo).Press(ui::key::F4);
    d().ClickCell("DBG_SEC", 1, 2).Press(ui::key::Return);
    EXPECT_EQ(Grid().Text(2, dupo), sections[1]);

    d().Verify();
}

TEST_F(Hours, TheDetailWindowsShowAJobAndAnOrderWithTheirTimeSpent) {
    Open();
    Day();
    // A job: its fields and every hour booked on its number.
    auto prod = Prod();
    const double a1000 = prod.OpenRecordset("SELECT Sum(THEU_NbrHRea) FROM THEU WHERE THEU_NumAff = 'A1000'").Get(0).AsDouble();
    prod.Close();
    d().OnModal("FHEUAFF", [&](Driver& m) {
        EXPECT_EQ(m.Active().Caption(), "Détail  de l'affaires" + std::string(20, ' ') + "DATA");
        EXPECT_EQ(m.Text("CTX_AFF_Numaff"), "A1000");
        EXPECT_EQ(m.Text("CTX_AFF_NomClient"), "Pompes Funèbres Leclerc");
        EXPECT_EQ(m.Text("CTX_AFF_LibOpe"), "Pose caisse frigorifique");
        std::string spent = db::Value(a1000).AsText();
        for (char& c : spent)
            if (c == '.') c = ',';
        EXPECT_EQ(m.Text("CTX_TempsPasse"), spent);
        m.Click("Cmd_Quitter");
    });
    d().ClickCell("DBG_HEU", 4, Row("DUPO", "A1000")).Click("Cmd_AFFAIRE");
    // A vehicle line: no job of that whole number, the hours of that line alone.
    auto line = Prod();
    std::string d1000_02 =
        db::Value(line.OpenRecordset("SELECT Sum(THEU_NbrHRea) FROM THEU WHERE THEU_NumAff = 'D1000-02'").Get(0).AsDouble())
            .AsText();
    line.Close();
    for (char& c : d1000_02)
        if (c == '.') c = ',';
    d().OnModal("FHEUAFF", [&](Driver& m) {
        EXPECT_EQ(m.Text("CTX_AFF_Numaff"), "");
        EXPECT_EQ(m.Text("CTX_TempsPasse"), d1000_02);
        m.Click("Cmd_Quitter");
    });
    d().ClickCell("DBG_HEU", 4, Row("MART", "D1000-02")).Click("Cmd_AFFAIRE");
    // An order.
    d().OnModal("FHEUOF", [](Driver& m) {
        EXPECT_EQ(m.Text("CTX_NUMOF"), "240001");
        EXPECT_EQ(m.Text("CTX_IMPUT"), "S0105");
        EXPECT_EQ(m.Text("CTX_CODART"), "HAY1250IN");
        EXPECT_FALSE(m.Text("CTX_TempsPasse").empty());
        m.Click("Cmd_Quitter");
    });
    d().ClickCell("DBG_HEU", 4, Row("laur", "240001")).Click("Cmd_AFFAIRE");
    // An event row: three beeps, nothing opened.
    const int beeps = d().Beeps();
    d().ClickCell("DBG_HEU", 4, Row("MART", "*CP")).Click("Cmd_AFFAIRE");
    EXPECT_EQ(d().Beeps(), beeps + 3);
    EXPECT_EQ(d().FocusName(), "DBG_HEU");
    d().Verify();
}

TEST_F(Hours, TheQuitCheckWarnsOnlyWithADayAndMissingOperators) {
    Open();
    Day();
    d().ExpectMsgBox("Certains opérateurs n'ont pas de temps saisi");
    d().Click("Cmd_Quitter");
    EXPECT_FALSE(app->Get<core::MENUTMPS>().Find("CMD_M_TMPS_MAN")->Visible());
    // Closed by a close box the window manager draws: the same checks.
    app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_TMPS_MAN"); });
    Day();
    d().ExpectMsgBox("Certains opérateurs n'ont pas de temps saisi");
    app->Dispatch([&] { app->Get<hours::FHEU>().Unload(ui::vbFormControlMenu); });
    EXPECT_FALSE(app->Get<core::MENUTMPS>().Find("CMD_M_TMPS_MAN")->Visible());
    // Without a day: no warning.
    app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_TMPS_MAN"); });
    d().Click("Cmd_Quitter");
    EXPECT_TRUE(d().Boxes().size() == 2);
    d().Verify();
}

TEST_F(Hours, AReadOnlyProfileChangesNothing) {
    // An empty row to show that the purge does not run either.
    {
        auto prod = Prod();
        prod.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea) VALUES (?, 'DUPO', 'A1000', 'TOL', 0)",
                     {db::Date::FromYmd(2023, 1, 5)});
    }
    const std::string before = All_Hours();
    Open("CONSULT", "VOIR");
    auto& w = app->Get<hours::FHEU>();
    EXPECT_NE(w.Caption().find(" (Lecture seule)"), std::string::npos);
    EXPECT_EQ(w.Access(), 1);
    EXPECT_FALSE(d().Enabled("Cmd_Jour"));
    EXPECT_FALSE(d().Enabled("Cmd_Periode"));
    Day();
    ASSERT_EQ(Grid().MaxRows(), 5);
    const int dupo = Row("DUPO", "A1000");
    // Typing, F4, F5, Shift+Del, a list choice and both bookings write nothing.
    d().TypeInCell("DBG_HEU", 4, dupo, "9");
    d().ClickCell("DBG_HEU", 1, dupo).Press(ui::key::F4);
    EXPECT_FALSE(d().Get<ui::Frame>("FRM1_OPE").ZLevel() > d().Get<ui::Frame>("FRM1_Feuille").ZLevel());
    d().Press(ui::key::Delete, ui::kShiftMask).Press(ui::key::F5);
    d().Get<ui::Frame>("FRM1_OPE").SetVisible(true);
    d().Focus("DBG_OPE");
    d().ClickCell("DBG_OPE", 1, 2).Press(ui::key::Return);
    EXPECT_EQ(Grid().Text(1, dupo), "DUPO");
    d().Get<ui::CommandButton>("Cmd_Jour").Click();
    d().Get<ui::CommandButton>("Cmd_OKJour").Click();
    d().Get<ui::CommandButton>("Cmd_OKPeriode").Click();
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(All_Hours(), before);
    // The date and the quit button still work.
    d().Type("CTX_Date", "11/03/2024").Press(ui::key::Return);
    EXPECT_GT(Grid().MaxRows(), 5);
    Day();
    d().ExpectMsgBox("Certains opérateurs");
    d().Click("Cmd_Quitter");
    EXPECT_EQ(All_Hours(), before);
    d().Verify();
}

// The bookings alone, on a small database: a failure writes nothing for the day, and leaves the
// rows already added for the period.
TEST(Bookings, ADayIsOneTransactionAPeriodRowByRow) {
    ::setenv("LC_ALL", "C", 1);
    support::TempDir dir("bookings");
    const fs::path file = dir / "DURVINAS.mdb";
    {
        auto main = db::Database::Create(file);
        db::TableDef t;
        t.name = "THEU";
        t.fields = {{.name = "THEU_Date", .type = db::FieldType::Date},
                    {.name = "THEU_CodOpe", .type = db::FieldType::Text, .size = 4},
                    {.name = "THEU_NumAff", .type = db::FieldType::Text, .size = 8},
                    {.name = "THEU_CodSec", .type = db::FieldType::Text, .size = 3},
                    {.name = "THEU_NbrHRea", .type = db::FieldType::Double},
                    {.name = "THEU_NbrHPlan", .type = db::FieldType::Double},
                    {.name = "THEU_EvenPaye", .type = db::FieldType::Text, .size = 4}};
        t.indexes = {{.name = "PrimaryKey",
                      .fields = {"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec"},
                      .primary = true,
                      .unique = true}};
        main.CreateTable(t);
        const db::Date day = db::Date::FromYmd(2024, 3, 1);
        main.Execute("INSERT INTO THEU VALUES (?, 'OP02', '*CP', '*', 3, 1, 'CP')", {day});
        // "TOOLONG" cannot be stored: the third row fails.
        const std::vector<hours::Event_Row> rows{{day, "OP01", "CP"}, {day, "OP02", "CP"}, {day, "TOOLONG", "CP"}};
        EXPECT_THROW(hours::Book_Events(main, rows, 7.5, false), db::Error);
        EXPECT_EQ(main.OpenRecordset("SELECT COUNT(*) FROM THEU").Get(0).AsInt(), 1);
        EXPECT_THROW(hours::Book_Events(main, rows, 7.5, true), db::Error);
        EXPECT_EQ(main.OpenRecordset("SELECT COUNT(*) FROM THEU").Get(0).AsInt(), 2);
        // Again: the key present is skipped, its hours unchanged.
        EXPECT_EQ(hours::Book_Events(main, {rows[0], rows[1]}, 7.5, false), 0);
        EXPECT_EQ(main.OpenRecordset("SELECT THEU_NbrHRea FROM THEU WHERE THEU_CodOpe = 'OP02'").Get(0).AsDouble(), 3);
        // Time spent: Null counted 0, none without rows.
        main.Execute("INSERT INTO THEU VALUES (?, 'OP03', '*CP', '*', Null, 0, 'CP')", {day});
        EXPECT_EQ(hours::Time_Spent(main, "*CP"), 10.5);
        EXPECT_EQ(hours::Time_Spent(main, "A9999"), std::nullopt);
        // The purge: only rows without any hours, every date.
        main.Execute("INSERT INTO THEU VALUES (?, 'OP04', 'A1000', 'TOL', Null, Null, Null)", {day});
        main.Execute("INSERT INTO THEU VALUES (?, 'OP04', 'A1000', 'TOL', 0, 3, Null)", {day.AddDays(1)});
        EXPECT_EQ(hours::Purge_Empty_Hours(main), 2);  // OP03's Null and 0, and OP04's two Nulls
        EXPECT_EQ(main.OpenRecordset("SELECT COUNT(*) FROM THEU").Get(0).AsInt(), 3);
        // A day booked is written for every program, not only for this connection.
        EXPECT_EQ(hours::Book_Events(main, {{day.AddDays(3), "OP05", "MAL"}, {day.AddDays(3), "OP06", "MAL"}}, 7.5, false), 2);
        EXPECT_EQ(support::Peer::Output({"query", file.string(),
                                         "SELECT THEU_CodOpe, THEU_NumAff, THEU_NbrHRea FROM THEU WHERE THEU_EvenPaye = "
                                         "'MAL' ORDER BY 1"}),
                  (std::vector<std::string>{"OP05|*MAL|7.5", "OP06|*MAL|7.5"}));
    }
}

}  // namespace

namespace {

// The demo's imported rows carry codes with blanks after them ("ABS ", "*ABS  "): walking down
// the rows of such a day completes them without refusing their event.
TEST_F(Hours, RowsWrittenByOtherWritersAreWalkedThrough) {
    Open();
    Day("11/03/2024");
    ASSERT_EQ(Grid().Text(5, 2), "ABS ");
    d().ClickCell("DBG_HEU", 1, 1);
    // Row 20 holds a job number as the terminal writes it (E1001V02): walked through, not refused.
    for (int i = 0; i < 22; ++i) d().Press(ui::key::Down);
    EXPECT_EQ(Grid().ActiveRow(), 23);
    EXPECT_EQ(Grid().Text(3, 20), "E1001V02");
    EXPECT_FALSE(d().Visible("FRM1_EVP"));
    d().Verify();
}

}  // namespace

namespace {

// With planned hours not shown, a row typed with the key of a hidden planned-only row is refused
// by the table: the duplicate message, nothing written. Notes with quotes, brackets, "%" and "*"
// are stored as typed.
TEST_F(Hours, ADuplicateOfAHiddenRowIsRefusedAndNotesAreStoredAsTyped) {
    Open();
    core::Declare().Show_Planned_Hours = false;
    Day();
    ASSERT_EQ(Grid().MaxRows(), 4);
    EXPECT_EQ(Row("BERN", "E1000"), 0);
    const int laur = Row("laur", "240001");
    const std::string notes = "l'essai \"n°2\" [x] 50% *";
    d().TypeInCell("DBG_HEU", 8, laur, notes).ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Stored(kDayDate, "laur", "240001", "MEC"), "4|0|" + notes + "|Null");

    const int last = Grid().MaxRows();
    d().ClickCell("DBG_HEU", 1, last).Press(ui::key::Down).Press(ui::key::Down);
    const int row = last + 1;
    d().TypeInCell("DBG_HEU", 1, row, "BERN").TypeInCell("DBG_HEU", 2, row, "TOL").TypeInCell("DBG_HEU", 3, row, "E1000");
    d().ExpectMsgBox("ATTENTION: Cette affaire est déjà vérifiée.", ui::vbOK);
    d().TypeInCell("DBG_HEU", 4, row, "2");
    // The sections list still counts as open (behind the sheet) until it is first closed: the
    // refusal is told as an incorrect entry; once it is closed, as a duplicate.
    d().ExpectMsgBox("Saisie incorrecte (err. 104)");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Grid().ActiveRow(), row);
    EXPECT_EQ(Grid().ActiveCol(), 4);
    d().ClickCell("DBG_HEU", 2, row).Press(ui::key::F4).Press(ui::key::Escape);
    d().ExpectMsgBox("Saisie en double - Enregistrement non effectué");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Grid().ActiveRow(), row);
    EXPECT_EQ(Stored(kDayDate, "BERN", "E1000", "TOL"), "0|5|Null|Null");
    d().Verify();
}

}  // namespace

namespace {

// While the day is open, the terminal closes an operation into one of its rows. What the office
// then types in that row is refused when the row is left, with the grid's message: the row shows
// the hours and notes the terminal booked, and nothing of them is written over. Typed again over
// the stored values, the notes go in.
TEST_F(Hours, ARowTheTerminalBookedSinceItWasReadIsRefusedNotOverwritten) {
    {
        auto p = Prod();
        p.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, "
                  "THEU_Notes, THEU_Cloture) VALUES (?, 'BERN', '240001', 'MEC', 2.75, 0, '07:30-10:15', False)",
                  {kDayDate});
        p.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES ('BERN', '240001', 'MEC', ?, ?)",
                  {kDayDate, db::Date::FromTime(22, 43, 0)});
    }
    Open();
    Day();
    const int row = Row("BERN", "240001");
    ASSERT_GT(row, 0);
    ASSERT_LT(row, Grid().MaxRows());
    EXPECT_DOUBLE_EQ(Grid().NumberValue(4, row), 2.75);
    const std::string file = (root / "DATA" / make_site::kProductionFile).string();
    ASSERT_EQ(Terminal({"close", file, "BERN", "240001", "MEC", "2023-01-10", "22:43", "22:44"}), 0);
    const std::string booked = Stored(kDayDate, "BERN", "240001", "MEC");
    ASSERT_EQ(booked, "2.76|0|07:30-10:15  22:43-22:44|Null");

    d().TypeInCell("DBG_HEU", 8, row, "OK chef");
    d().ExpectMsgBox("L'enregistrement a été modifié par un autre utilisateur depuis sa lecture");
    d().Press(ui::key::Down);
    d().Verify();
    EXPECT_EQ(Stored(kDayDate, "BERN", "240001", "MEC"), booked);
    EXPECT_EQ(Grid().ActiveRow(), row);
    EXPECT_DOUBLE_EQ(Grid().NumberValue(4, row), 2.76);
    EXPECT_EQ(Grid().Text(8, row), "07:30-10:15  22:43-22:44");

    d().TypeInCell("DBG_HEU", 8, row, "OK chef").Press(ui::key::Down);
    EXPECT_EQ(Stored(kDayDate, "BERN", "240001", "MEC"), "2.76|0|OK chef|Null");
    d().Verify();
}

}  // namespace

namespace {

// A day loaded, then the terminal books a new row into it: the day loaded again shows the row, with
// its operator's name and its order's details read as any other row's.
TEST_F(Hours, ADayLoadedAgainShowsARowTheTerminalBookedMeanwhile) {
    {
        auto p = Prod();
        p.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES ('BERN', '240001', 'MEC', ?, ?)",
                  {kDayDate, db::Date::FromTime(8, 0, 0)});
    }
    Open();
    Day();
    ASSERT_EQ(Grid().MaxRows(), 5);
    ASSERT_EQ(Row("BERN", "240001"), 0);
    const std::string file = (root / "DATA" / make_site::kProductionFile).string();
    ASSERT_EQ(Terminal({"close", file, "BERN", "240001", "MEC", "2023-01-10", "08:00", "09:30"}), 0);

    Day();
    EXPECT_EQ(Grid().MaxRows(), 6);
    const int row = Row("BERN", "240001"), planned = Row("BERN", "E1000");
    ASSERT_GT(row, 0);
    ASSERT_GT(planned, 0);
    EXPECT_DOUBLE_EQ(Grid().NumberValue(4, row), 1.5);
    EXPECT_FALSE(Grid().Text(9, row).empty());
    EXPECT_EQ(Grid().Text(9, row), Grid().Text(9, planned));
    EXPECT_EQ(Grid().Text(11, row), "S0105");
    EXPECT_EQ(Grid().Text(13, row), "HAY1250IN");
    d().Verify();
}

}  // namespace

namespace {

// Hours beyond the column's limits are refused when the cell is left, with the grid's message: the
// cell shows the stored hours again and nothing is written.
TEST_F(Hours, HoursBeyondTheColumnsLimitsAreRefused) {
    Open();
    Day();
    const int dupo = Row("DUPO", "A1000");
    ASSERT_GT(dupo, 0);
    const std::string stored = Stored(kDayDate, "DUPO", "A1000", "TOL");
    d().TypeInCell("DBG_HEU", 4, dupo, "999999999999");
    d().ExpectMsgBox("La valeur doit être comprise entre -99999999");
    d().Press(ui::key::Down);
    d().Verify();
    EXPECT_EQ(Grid().ActiveRow(), dupo);
    EXPECT_EQ(Grid().Text(4, dupo), "3");
    d().ClickCell("DBG_HEU", 1, 1);
    EXPECT_EQ(Stored(kDayDate, "DUPO", "A1000", "TOL"), stored);
    d().Verify();
}

}  // namespace
