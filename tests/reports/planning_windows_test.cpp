// The planning print windows through the test driver: the day and period checks, the section list,
// the prints read back from the recording page output, the workbook export's message and opener.
#include <filesystem>

#include "planning_fixture.h"
#include "reports/fchar.h"
#include "reports/fchardetail.h"
#include "reports/fimpplan.h"
#include "ui/testing/driver.h"

namespace {

namespace fs = std::filesystem;
using reports_test::Day;
using ui::testing::Driver;

// The app and the planned rows come from the base fixture. This class adds a driver bound to that
// app and helpers that read the recorded print jobs back, so the tests can compare whole printed
// lines.
class PlanningWindows : public reports_test::Planning {
protected:
    // Reads the first page of the latest print job. With no job it gives an empty list, so a size
    // check fails cleanly before any line is indexed.
    std::vector<std::string> Printed() {
        auto docs = app.RecordedPages().Printed();
        return docs.empty() ? std::vector<std::string>{} : docs.back()->pages.at(0).TextLines();
    }
    // Counts the jobs since the test began, refused presses adding nothing, so checks compare it
    // with a running total.
    size_t Prints() { return app.RecordedPages().Printed().size(); }
    // The expected box is queued before the click because the confirmation opens and must be
    // answered while the click is still being handled.
    void Print(const char* button = "Cmd_Imprimer(1)") {
        d.ExpectMsgBox("Confirmation", ui::vbYes);
        d.Click(button);
    }
    Driver d{app};
};

TEST_F(PlanningWindows, DailyPlanningDayChecksAndBothEditions) {
    app.Dispatch([&] { app.Get<reports::FIMPPLAN>().Show(ui::vbModeless); });
    EXPECT_TRUE(d.Get<ui::OptionButton>("BXO_TYPIMP(0)").Value());
    d.Click("Cmd_Imprimer(0)");  // no day: a beep, the focus in the box, no viewer
    EXPECT_EQ(d.Beeps(), 1);
    EXPECT_EQ(d.FocusName(), "CTX_DATE");

    // Queued before the typing: the day is checked as Enter leaves the box, and a refused day
    // empties it and keeps the focus there.
    d.ExpectMsgBox("Date incorrecte.", ui::vbOK);
    d.Type("CTX_DATE", "32/01/2024").Keys("{ENTER}");
    EXPECT_EQ(d.Text("CTX_DATE"), "");
    EXPECT_EQ(d.FocusName(), "CTX_DATE");
    // A day planned on another workstation after the window opened is refused until it opens again.
    H(core::Declare().Main_Db, Day(2024, 1, 10), "OP1", "A1001", "MEC", 2, 0);
    d.ExpectMsgBox("Aucun planning n'a été saisi pour cette date.", ui::vbOK);
    d.Type("CTX_DATE", "10/1/24").Keys("{TAB}");
    EXPECT_EQ(d.Text("CTX_DATE"), "");
    EXPECT_EQ(d.FocusName(), "CTX_DATE");

    // A two-digit year is accepted and the box is rewritten in full: 9/1/24 becomes 09/01/2024.
    d.Type("CTX_DATE", "9/1/24").Keys("{ENTER}");
    EXPECT_EQ(d.Text("CTX_DATE"), "09/01/2024");
    Print();
    auto lines = Printed();
    ASSERT_GE(lines.size(), 9u);
    // The name's quotes are doubled inside the formula text handed over and must come out single
    // on the page.
    EXPECT_EQ(lines[0], "Atelier \"Le Lion\"");
    EXPECT_EQ(lines[1], "Planning quotidien - récapitulatif");
    EXPECT_EQ(lines[2], "mardi 09/01/2024");
    EXPECT_EQ(lines[4], "*  Evènements de paye");
    // Planned hours come first, then hours done: a payroll event has only the latter, here 7.5.
    EXPECT_EQ(lines[5], "OP1  D'ALMEIDA José 0,00 7,50");
    EXPECT_EQ(lines[6], "Total section 0,00 7,50");
    EXPECT_EQ(lines[7], "MEC  Mécanique");
    // One line per operator and section, added up over the jobs: OP1 has 2 for A1001 and 3 for
    // 001234, hence 5,00. OP2 has 4 for A1001 and no planned hours on A1004, hence 4,00.
    EXPECT_EQ(lines[8], "OP1  D'ALMEIDA José 5,00 0,00");  // the closed row left out
    EXPECT_EQ(lines[9], "OP2  MARTIN Paul 4,00 0,00");

    d.Click("BXO_TYPIMP(1)");
    Print();
    lines = Printed();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "Planning quotidien - édition détaillée");
    // The detailed edition lists job by job with its note, and rows without an operator come first
    // under "****".
    EXPECT_EQ(lines[4], "****  Non affecté");
    EXPECT_EQ(lines[5], "A1002 T'L  Tôlerie 1,25 note A1002");
    EXPECT_EQ(Prints(), 2u);
    d.Click("Cmd_Quitter");
    d.Verify();
}

TEST_F(PlanningWindows, WorkloadSectionListAndPrint) {
    app.Dispatch([&] { app.Get<reports::FCHAR>().Show(ui::vbModeless); });
    d.Type("CTX_DATE(0)", "8/1/24").Keys("{ENTER}");
    EXPECT_EQ(d.FocusName(), "CTX_DATE(1)");
    d.Click("Cmd_Imprimer(1)");  // no end: a beep, the focus there
    EXPECT_EQ(d.Beeps(), 1);
    EXPECT_EQ(d.FocusName(), "CTX_DATE(1)");
    d.Type("CTX_DATE(1)", "12/1/24").Keys("{ENTER}");
    EXPECT_EQ(d.FocusName(), "DBC_SEC");
    // The apostrophe is deliberate: the code must be looked up as plain text and answered as
    // unknown, not end in a query error. The check comes at the press, not while typing.
    d.Type("DBC_SEC", "ZZ'Z");
    d.ExpectMsgBox("Section main d'oeuvre inconnue !!!", ui::vbOK);
    d.Click("Cmd_Imprimer(1)");
    EXPECT_EQ(d.FocusName(), "DBC_SEC");
    EXPECT_EQ(Prints(), 0u);
    // Delete empties the list, which stands for all sections; the second print below relies on
    // that.
    d.Focus("DBC_SEC").Press(ui::key::Delete);
    EXPECT_EQ(d.Text("DBC_SEC"), "");
    d.Choose("DBC_SEC", "MEC");
    // Two templates: the chooser lists "*STANDARD*" first, taken here.
    auto standard = [](Driver& c) {
        EXPECT_EQ(c.Cell("DBG_Liste", 1, 1), "*STANDARD*");
        EXPECT_EQ(c.Cell("DBG_Liste", 1, 2), "A3");
        c.ClickCell("DBG_Liste", 1, 1).Click("Cmd_Ok");
    };
    // The chooser is modal, so its handler must be registered before the click; it is registered
    // again for the second print.
    d.OnModal("FCHXRPT", standard);
    Print();
    auto lines = Printed();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Analyse de charges par section");
    EXPECT_EQ(lines[1], "Période du 08/01/2024 au 12/01/2024");
    EXPECT_EQ(lines[3], "Section MEC");
    // The last figure is load over capacity in percent, halves rounded up: 3 / 8 is 37.5, shown as
    // 38, and 9 / 8 is 112.5, shown as 113. Above the capacity the line is marked "Surcharge".
    EXPECT_EQ(lines[4], "lundi 08/01/2024 3,00 8,00 38");
    EXPECT_EQ(lines[5], "mardi 09/01/2024 9,00 8,00 113 Surcharge");
    EXPECT_EQ(lines[6], "jeudi 11/01/2024 1,00 8,00 13");
    // The capacity is added up over the days that have a load only: three days of 8 make 24,00,
    // not five.
    EXPECT_EQ(lines[7], "Total section 13,00 24,00");

    // All sections: a capacity of 0 or none gives no percentage and no mark.
    d.Focus("DBC_SEC").Press(ui::key::Delete);
    d.OnModal("FCHXRPT", standard);
    Print();
    lines = Printed();
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    // PEI has a capacity of 0, printed as 0,00; T'L below has none, so its column stays blank.
    EXPECT_TRUE(has("mardi 09/01/2024 1,50 0,00")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("mardi 09/01/2024 1,25")) << ::testing::PrintToString(lines);
    // A section code without a TSEC row still gets its own group.
    EXPECT_TRUE(has("Section XYZ"));
    d.Verify();
}

// Exports write to the current folder and then open the workbook. Here the folder is a temporary
// one and the opener only records the path, so no outside program starts.
class DetailedPlanWindow : public PlanningWindows {
protected:
    void SetUp() override {
        PlanningWindows::SetUp();
        reports::Workbook_Opener() = [this](const std::string& f) { opened.push_back(f); };
    }
    void TearDown() override {
        // The opener is shared by the whole program and its lambda holds this fixture, so it must
        // be reset before the fixture is destroyed.
        reports::Workbook_Opener() = nullptr;
        PlanningWindows::TearDown();
    }
    reports::FCHARDETAIL& Window() { return static_cast<reports::FCHARDETAIL&>(d.Window("FCHARDETAIL")); }
    std::vector<std::string> opened;
    // The comma expression creates the folder first, then passes its path, because the folder has
    // to exist before it can become the current one.
    support::CurrentFolder cwd{(fs::create_directories(dir / "work"), dir / "work")};
};

TEST_F(DetailedPlanWindow, PeriodCapPrintsAndExport) {
    app.Dispatch([&] { app.Get<reports::FCHARDETAIL>().Show(ui::vbModeless); });
    EXPECT_TRUE(d.Get<ui::OptionButton>("BXO_Type(0)").Value());
    // At most 350 days.
    d.Type("CTX_DATE(0)", "1/1/24").Keys("{ENTER}");
    d.Type("CTX_DATE(1)", "31/12/24").Keys("{ENTER}");
    // 31/12 lies 365 days after 1/1 in the leap year 2024. The end is cut to the start plus 350
    // days, which is 16/12.
    EXPECT_EQ(d.Text("CTX_DATE(1)"), "16/12/2024");
    // Checked again at the press: a box made wrong since is emptied and gets the focus.
    app.Dispatch([&] { Window().Ctl<ui::TextBox>("CTX_DATE", 0).SetText("1/13/2024"); });
    // SetText put month 13 in the box without the check made on leaving it, so the press is the
    // first to meet it.
    d.ExpectMsgBox("Date incorrecte.", ui::vbOK);
    d.Click("Cmd_Imprimer(1)");
    EXPECT_EQ(d.FocusName(), "CTX_DATE(0)");
    EXPECT_EQ(d.Text("CTX_DATE(0)"), "");
    EXPECT_EQ(Prints(), 0u);

    d.Type("CTX_DATE(0)", "10/01/2024").Keys("{TAB}");
    app.Dispatch([&] { Window().Ctl<ui::TextBox>("CTX_DATE", 1).SetText("16/01/2024"); });
    Print();
    // The typed period is widened to whole weeks, 08/01 to 18/01, which covers weeks 2 and 3.
    EXPECT_EQ(Window().Smallest_Week, 2);
    auto lines = Printed();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Plan de charge détaillé des affaires");
    EXPECT_EQ(lines[1], "Charge planifiée par semaine (plus petit n° de semaine : 2)");
    EXPECT_EQ(lines[3], "Affaire A1001   GARAGE  Garage du Lion Livraison prévue le 10/01/2024 (semaine 2)");
    EXPECT_EQ(lines[4], "Véhicule : Renault Travaux : Caisse frigo");
    EXPECT_EQ(lines[5], "Semaine 2 08/01/2024 11,50");
    // Week 3 is past the delivery week 2, hence the mark. The two weeks, 11,50 and 6,00, make the
    // total of 17,50.
    EXPECT_EQ(lines[6], "Semaine 3 15/01/2024 6,00 Après la livraison");
    EXPECT_EQ(lines[7], "Total affaire 17,50");

    d.Click("BXO_Type(1)");
    // The preview's lines are copied inside the handler because they can be read only while the
    // window is open. Unloading it ends the modal show and lets the click return.
    d.OnModal("F_RPT", [&](Driver& m) {
        lines = m.PageLines("Report_View");
        m.Window("F_RPT").Unload();
    });
    Print("Cmd_Imprimer(0)");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Heures réalisées jusqu'au 16/01/2024");
    // The last figure is again a rounded percentage: 1,00 done out of 40,00 is 2.5, shown as 3.
    EXPECT_EQ(lines[3], "A1001 Garage du Lion Caisse frigo 08/01/2024 10/01/2024 40,00 1,00 3");

    // The export fills the weekly load whatever the option, saves, says where, opens the file.
    const std::string folder = (dir / "work").string();
    d.ExpectMsgBox("Votre fichier Excel a été créé dans " + folder + "\r\n  Nom du fichier: PlaAffSem1.xlsx", ui::vbOK);
    d.Click("Cmd_Excel");
    EXPECT_EQ(opened, (std::vector<std::string>{(dir / "work" / "PlaAffSem1.xlsx").string()}));
    EXPECT_EQ(Window().Excel_App, opened.at(0));
    // A progress fill reports 100 as its smallest week, so 2 shows that the weekly fill ran
    // although the progress option is still selected.
    EXPECT_EQ(Window().Smallest_Week, 2);
    // A failure (the working folder gone): the message, no file, nothing opened.
    fs::remove_all(dir / "work");
    d.ExpectMsgBox("Erreur de remplissage Excel", ui::vbOK);
    d.Click("Cmd_Excel");
    // The one entry is from the export that succeeded.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "work"));
    d.Verify();
}

TEST_F(DetailedPlanWindow, WithoutTheJobsBaseNothingIsFilled) {
    // Cleared before the window is shown, because the jobs' base is opened when the window loads.
    core::Declare().Commercial_Db_Folder.clear();
    app.Dispatch([&] { app.Get<reports::FCHARDETAIL>().Show(ui::vbModeless); });
    d.Type("CTX_DATE(0)", "10/01/2024").Keys("{TAB}");
    d.Type("CTX_DATE(1)", "16/01/2024").Keys("{TAB}");
    d.ExpectMsgBox("Fonction impossible sans la gestion des affaires sur mesure", ui::vbOK);
    d.Click("Cmd_Imprimer(0)");
    d.ExpectMsgBox("Fonction impossible sans la gestion des affaires sur mesure", ui::vbOK);
    d.Click("Cmd_Excel");
    EXPECT_TRUE(opened.empty());
    // The refusal comes before the fill, so the table is not touched.
    EXPECT_TRUE(Rows("SELECT TCHA_NumAff FROM TMP_CHA").empty());
    d.Click("Cmd_Quitter");
    d.Verify();
}

TEST_F(DetailedPlanWindow, AJobsBaseThatCannotBeOpenedOrAFailingFillStopsThePrint) {
    // Configured but not there when the window loads: its description, then the window answers as
    // without the jobs' base.
    fs::rename(dir / "comm.mdb", dir / "comm.bak");
    d.ExpectMsgBox("comm.mdb", ui::vbOK);
    app.Dispatch([&] { app.Get<reports::FCHARDETAIL>().Show(ui::vbModeless); });
    d.Type("CTX_DATE(0)", "10/01/2024").Keys("{TAB}");
    d.Type("CTX_DATE(1)", "16/01/2024").Keys("{TAB}");
    d.ExpectMsgBox("Fonction impossible sans la gestion des affaires sur mesure", ui::vbOK);
    d.Click("Cmd_Imprimer(1)");
    d.Click("Cmd_Quitter");
    d.Verify();

    // Opened at load, gone at the press: the fill's message with its number, nothing printed.
    fs::rename(dir / "comm.bak", dir / "comm.mdb");
    app.Dispatch([&] { app.Get<reports::FCHARDETAIL>().Show(ui::vbModeless); });
    d.Type("CTX_DATE(0)", "10/01/2024").Keys("{TAB}");
    d.Type("CTX_DATE(1)", "16/01/2024").Keys("{TAB}");
    // A marker row: if it is still there at the end, the failed fills have not emptied the table.
    Local().Execute("INSERT INTO TMP_CHA (TCHA_CodSec, TCHA_Date) VALUES ('X', ?)", {Day(2024, 1, 1)});
    fs::rename(dir / "comm.mdb", dir / "comm.bak");
    // Only the start of the message is given, as the error number and description follow it.
    d.ExpectMsgBox("Prepa : ", ui::vbOK);
    d.Click("Cmd_Imprimer(1)");
    d.ExpectMsgBox("Prepa : ", ui::vbOK);
    d.Click("Cmd_Excel");
    EXPECT_EQ(Prints(), 0u);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Rows("SELECT TCHA_CodSec FROM TMP_CHA"), (std::vector<std::string>{"X"}));
    d.Verify();
}

}  // namespace
