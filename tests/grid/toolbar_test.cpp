// The grid toolbar and its dialogs through a host window, as a person uses them: search stepping
// through the matches, sort and refine, selections joined and removed, print and export.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "grid/toolbar.h"
#include "host.h"
#include "support/support.h"
#include "services/declare.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"
#include "xlsx/workbook.h"
#include "zip_reader.h"

namespace {

namespace fs = std::filesystem;
using gridtest::FHOST;
using ui::testing::Driver;

enum Col { C_Date = 1, C_Ope, C_Aff, C_Heures, C_Prevu, C_PrevEnt, C_Clos, C_Notes, C_Nom };

struct Toolbar : ::testing::Test {
    support::TempDir temp{"grid"};
    fs::path dir = temp.path();
    support::CurrentFolder folder{dir};
    ui::App app;
    Driver d{app};
    FHOST* host = nullptr;
    ui::Grid* g = nullptr;
    ui::DataSource* ds = nullptr;

    void SetUp() override {
        gridtest::Make_Hours_Database(dir / "DURVINAS.mdb");
        FHOST::Database() = (dir / "DURVINAS.mdb").string();
        host = &app.Get<FHOST>();
        host->Show();
        g = &host->Ctl<ui::Grid>("DBG_HEU");
        ds = &host->Ctl<ui::DataSource>("DBD_HEU");
    }
    // The operators of the rows, top to bottom.
    std::string Ops() {
        std::string s;
        for (int r = 1; r <= g->MaxRows(); ++r) s += (s.empty() ? "" : " ") + g->Text(C_Ope, r);
        return s;
    }
    Driver& Toolbar_Button(int i) { return d.Click("Cmd_ToolBar(" + std::to_string(i) + ")"); }
    void Search(int col, std::function<void(Driver&)> script) {
        d.ClickCell("DBG_HEU", col, 1);
        d.OnModal("FCHERCHE", std::move(script));
        Toolbar_Button(core::Op_Search);
    }
    void Select(int col, const std::string& comparison, const std::string& value) {
        if (g->MaxRows() > 0) d.ClickCell("DBG_HEU", col, 1);  // an empty grid keeps its active column
        d.OnModal("FSELECT", [=](Driver& m) {
            m.Choose("DBC3_SELECTION", comparison).Type("CTX3_SELECTION", value).Click("Cmd_GoSelection");
        });
        Toolbar_Button(core::Op_Selection);
    }
};

TEST_F(Toolbar, SearchStepsThroughTheMatchesAndStartsOver) {
    EXPECT_EQ(Ops(), "OP1 OP2 OP1 OP3 ÉLI");
    std::vector<int> rows;
    Search(C_Notes, [&](Driver& m) {
        EXPECT_EQ(m.Active().Caption(), "Recherche sur [Notes]");
        m.Type("CTX3_CHERCHE", "l'aile").Click("Cmd_GoCherche");
        rows.push_back(g->ActiveRow());
        EXPECT_EQ(m.Caption("Cmd_GoCherche"), "Suivant");
        m.Click("Cmd_GoCherche");
        rows.push_back(g->ActiveRow());
        // After the last match: the message, the grid stays where it was, the next press starts over.
        m.ExpectMsgBox("Elément non trouvé. Fin de la recherche.").Click("Cmd_GoCherche");
        rows.push_back(g->ActiveRow());
        EXPECT_EQ(m.Caption("Cmd_GoCherche"), "Rechercher");
        EXPECT_EQ(m.FocusName(), "Cmd_FinCherche");
        m.Click("Cmd_GoCherche");
        rows.push_back(g->ActiveRow());
        // Typing resets the search; "Début de champ" counts characters (É is one).
        m.Focus("CTX3_CHERCHE").Keys("{END}{BACKSPACE 30}").Type("él").Click("FND3_OPTRECH(1)").Click("Cmd_GoCherche");
        rows.push_back(g->ActiveRow());
        m.Click("Cmd_FinCherche");
    });
    EXPECT_EQ(rows, (std::vector<int>{1, 5, 5, 1, 5}));
    EXPECT_EQ(ds->Recordset().Get("THEU_CodOpe").AsText(), "ÉLI");
    // The first use recorded the window's base condition; the references went with the dialog.
    EXPECT_EQ(host->Tag(), "***");
    EXPECT_EQ(core::Grid_Dialog().Grid_Dialog_Data, nullptr);
    EXPECT_EQ(core::Grid_Dialog().Grid_Dialog_Grid, nullptr);
}

// A column whose field the window's query no longer gives: the search says why it cannot run,
// rather than finding nothing.
TEST_F(Toolbar, ASearchOnAFieldTheQueryLacksFails) {
    host->Set_Own_Query("select THEU_Date, THEU_CodOpe, THEU_NumAff from THEU order by THEU_CodOpe");
    Search(C_Notes, [&](Driver& m) {
        m.Type("CTX3_CHERCHE", "aile")
            .ExpectMsgBox("Recherche (ERR. 3061): Paramètres insuffisants : nom inconnu 'THEU_Notes'.")
            .Click("Cmd_GoCherche");
        EXPECT_EQ(m.Caption("Cmd_GoCherche"), "Rechercher");
        m.Click("Cmd_FinCherche");
    });
}

TEST_F(Toolbar, LockedNumberDateAndCheckColumnsAreSearched) {
    int row = 0;
    Search(C_Ope, [&](Driver& m) {  // locked column: searched, then locked again
        m.Click("FND3_OPTRECH(0)").Type("CTX3_CHERCHE", "op3").Click("Cmd_GoCherche").Click("Cmd_FinCherche");
        row = g->ActiveRow();
    });
    EXPECT_EQ(row, 4);
    g->SetCol(C_Ope);
    g->SetRow(-1);
    EXPECT_TRUE(g->Lock());
    Search(C_Heures, [&](Driver& m) {  // either separator; leaving the box empty gives 0
        m.Focus("CTX3_CHERCHE").Focus("FND3_OPTRECH(0)");
        EXPECT_EQ(m.Text("CTX3_CHERCHE"), "0");
        m.Focus("CTX3_CHERCHE").Keys("{END}{BACKSPACE 30}").Type("1,25");
        m.Click("Cmd_GoCherche");
        row = g->ActiveRow();
        m.Focus("CTX3_CHERCHE").Keys("{END}{BACKSPACE 30}").Type("deux");
        m.ExpectMsgBox("Saisie d'une valeur numérique attendue.").Focus("FND3_OPTRECH(0)");
        EXPECT_EQ(m.FocusName(), "CTX3_CHERCHE");
        m.Focus("CTX3_CHERCHE").Keys("{END}{BACKSPACE 30}").Type("7.5").Click("Cmd_GoCherche");
        EXPECT_EQ(g->ActiveRow(), 4);
        m.Click("Cmd_FinCherche");
    });
    EXPECT_EQ(row, 2);
    Search(C_Date, [&](Driver& m) {
        m.Type("CTX3_CHERCHE", "13/3/2030").Click("Cmd_GoCherche");
        EXPECT_EQ(m.Text("CTX3_CHERCHE"), "13/03/2030");  // rewritten when left
        EXPECT_EQ(g->ActiveRow(), 3);
        m.Focus("CTX3_CHERCHE").Keys("{END}{BACKSPACE 30}").Type("32/3/2030");
        m.ExpectMsgBox("Saisie d'une date attendue.").Click("Cmd_FinCherche");
    });
    Search(C_Clos, [&](Driver& m) {
        m.Type("CTX3_CHERCHE", "vrai").Click("Cmd_GoCherche");
        EXPECT_EQ(m.Text("CTX3_CHERCHE"), "VRAI");
        EXPECT_EQ(g->ActiveRow(), 1);
        m.Click("Cmd_GoCherche");
        EXPECT_EQ(g->ActiveRow(), 4);
        m.Focus("CTX3_CHERCHE").Keys("{END}{BACKSPACE 30}").Type("bof").Click("Cmd_GoCherche");  // nothing, no message
        EXPECT_EQ(g->ActiveRow(), 4);
        m.Click("Cmd_FinCherche");
    });
}

TEST_F(Toolbar, AnUnboundColumnIsRefused) {
    const int beeps = d.Beeps();
    d.ClickCell("DBG_HEU", C_Nom, 2);
    d.ExpectMsgBox("Opération impossible sur cette colonne.");
    Toolbar_Button(core::Op_Search);  // no dialog opens: the driver would fail on it
    EXPECT_EQ(d.Beeps(), beeps + 1);
    EXPECT_EQ(core::Grid_Dialog().Grid_Dialog_Data, nullptr);
}

TEST_F(Toolbar, SortAndRefine) {
    d.ClickCell("DBG_HEU", C_Heures, 1);
    d.OnModal("FCLASSE", [](Driver& m) { m.Click("FND3_OPTClasser(1)").Click("Cmd_GoClasser"); });
    Toolbar_Button(core::Op_Sort);
    EXPECT_EQ(ds->RecordSource(), "SELECT * FROM THEU Order by THEU_NbrHRea DESC;");
    EXPECT_EQ(Ops(), "OP3 OP1 OP1 OP2 ÉLI");
    d.ClickCell("DBG_HEU", C_Aff, 1);
    d.OnModal("FCLASSE", [](Driver& m) {
        EXPECT_TRUE(m.Get<ui::OptionButton>("FND3_OPTClasser(0)").Value());  // nothing remembered
        m.Tick("CHK_TYPTRI").Click("Cmd_GoClasser");
    });
    Toolbar_Button(core::Op_Sort);
    EXPECT_EQ(ds->RecordSource(), "SELECT * FROM THEU Order by THEU_NBRHREA DESC, THEU_NumAff;");
    d.ClickCell("DBG_HEU", C_Aff, 1);
    d.OnModal("FCLASSE", [](Driver& m) { m.Click("Cmd_FinClasser"); });
    Toolbar_Button(core::Op_Sort);
    EXPECT_EQ(ds->RecordSource(), "SELECT * FROM THEU Order by THEU_NBRHREA DESC, THEU_NumAff;");
}

TEST_F(Toolbar, SelectionsJoinThenAnEmptyValueBringsBackTheBase) {
    Select(C_Ope, "Egal à", "op1");
    EXPECT_EQ(Ops(), "OP1 OP1");
    EXPECT_EQ(g->ActiveRow(), 1);
    EXPECT_EQ(g->ActiveCol(), C_Ope);
    Select(C_Heures, "Supérieur à", "2,5");  // the number read, written with a point
    EXPECT_EQ(ds->RecordSource(),
              "SELECT * FROM THEU Where THEU_CODOPE= 'OP1' and THEU_NbrHRea>2.5  Order by THEU_DATE DESC, THEU_CODOPE;");
    EXPECT_EQ(Ops(), "OP1");
    EXPECT_EQ(host->Tag(), "***");
    Select(C_Ope, "Egal à", "");
    EXPECT_EQ(ds->RecordSource(), "SELECT * FROM THEU Order by THEU_DATE DESC, THEU_CODOPE;");
    EXPECT_EQ(Ops(), "OP1 OP2 OP1 OP3 ÉLI");

    // Values holding quotes and the query's words are selected as typed, and stay whole at the
    // next use of the toolbar.
    Select(C_Notes, "Contient", "WHERE x ORDER");
    EXPECT_EQ(Ops(), "OP2");
    d.ExpectMsgBox("Sélection vide.");
    Select(C_Notes, "Commençant par ", "l'");
    EXPECT_EQ(Ops(), "");  // both conditions hold for no row
    d.Verify();
}

TEST_F(Toolbar, EmptyRefusedAndWrongSelections) {
    d.ExpectMsgBox("Sélection vide.");
    Select(C_Notes, "Contient", "zzz");
    EXPECT_EQ(g->MaxRows(), 0);
    EXPECT_NE(ds->RecordSource().find("'zzz'"), std::string::npos) << ds->RecordSource();  // the new query stays
    EXPECT_TRUE(g->Redraw());
    Select(C_Notes, "Contient", "");  // an empty value brings the rows back
    EXPECT_EQ(g->MaxRows(), 5);

    // "Contient" on a date column is refused; nothing changes.
    d.ExpectMsgBox("Ce mode de sélection est impossible sur ce type colonne...");
    Select(C_Date, "Contient", "1/3/2030");
    EXPECT_EQ(g->MaxRows(), 5);

    // A wrong date keeps the dialog open with the text; the next, valid, press joins once.
    d.ClickCell("DBG_HEU", C_Date, 1);
    d.OnModal("FSELECT", [](Driver& m) {
        m.Choose("DBC3_SELECTION", "Inférieur à").Type("CTX3_SELECTION", "30/2/2030");
        m.ExpectMsgBox("SELECTION ERR. 13 Saisie d'une date attendue ").Click("Cmd_GoSelection");
        EXPECT_EQ(m.Text("CTX3_SELECTION"), "30/2/2030");
        m.Focus("CTX3_SELECTION").Keys("{END}{BACKSPACE 30}").Type("1/1/2030").Click("Cmd_GoSelection");
    });
    Toolbar_Button(core::Op_Selection);
    EXPECT_EQ(ds->RecordSource(), "SELECT * FROM THEU Where THEU_Date< #01/01/2030#  Order by THEU_DATE DESC, THEU_CODOPE;");
    EXPECT_EQ(Ops(), "OP3 ÉLI");

    // A query the engine refuses does not stay: the message, then the previous query and its rows.
    const std::string before = ds->RecordSource();
    d.ClickCell("DBG_HEU", C_Aff, 1);
    host->Ctl<ui::Grid>("DBG_HEU").SetColDataField(C_Aff, "THEU_NumAff)");
    d.ExpectMsgBox("SELECTION (ERREUR ");
    Select(C_Aff, "Egal à", "D1000");
    EXPECT_EQ(ds->RecordSource(), before);
    EXPECT_EQ(Ops(), "OP3 ÉLI");
}

TEST_F(Toolbar, TheWindowsOwnQueryClearsTheRecordedBase) {
    Select(C_Ope, "Egal à", "OP1");
    EXPECT_EQ(host->Tag(), "***");
    host->Set_Own_Query("select * from THEU where THEU_Date = #03/14/2030# order by THEU_CodOpe");
    EXPECT_EQ(host->Tag(), "");
    Select(C_Ope, "Egal à", "OP1");
    EXPECT_EQ(host->Tag(), "THEU_DATE = #03/14/2030#");
    EXPECT_EQ(Ops(), "OP1");
    Select(C_Ope, "Egal à", "");  // removing the selection goes back to the new day, not the first query
    EXPECT_EQ(Ops(), "OP1 OP2");
}

TEST_F(Toolbar, ExportDeclinedThenMadeThenFailing) {
    // Declined: no file, the record kept, the grid's cursor where the user put it. (The user's
    // click makes the row's record the current one.)
    ds->FindFirst("THEU_CodOpe = 'OP3'");
    d.ClickCell("DBG_HEU", C_Notes, 2);
    const std::string current = ds->Recordset().Get("THEU_CodOpe").AsText();
    ASSERT_EQ(current, g->Text(C_Ope, 2));
    d.ExpectMsgBox("Confirmez-vous la création du fichier Excel ?", ui::vbNo);
    Toolbar_Button(core::Op_Export);
    EXPECT_FALSE(fs::exists(dir / "Liste des heures.XLS"));
    EXPECT_EQ(ds->Recordset().Get("THEU_CodOpe").AsText(), current);
    EXPECT_EQ(g->ActiveRow(), 2);
    EXPECT_EQ(host->Tag(), "");  // the export records no base condition

    // Made: a workbook in the working folder under the grid's name; protection put back.
    xlsx::Workbook_Output out;
    app.SetGridOutput(&out);
    g->SetToolTipText("Heures 03/2030");
    d.ExpectMsgBox("Confirmez-vous la création du fichier Excel ?", ui::vbYes);
    d.ExpectMsgBox("Votre fichier Excel a été créé dans " + fs::current_path().string() +
                   "\r\n  Nom du fichier: Heures 03_2030.XLS");
    Toolbar_Button(core::Op_Export);
    auto parts = testzip::Read_Parts(dir / "Heures 03_2030.XLS");
    ASSERT_TRUE(parts);
    EXPECT_NE((*parts)["xl/worksheets/sheet1.xml"].find("Reprise de l'aile"), std::string::npos);
    EXPECT_TRUE(g->Protect());
    EXPECT_EQ(ds->Recordset().Get("THEU_CodOpe").AsText(), current);

    // Failing: the description shown; protection and pointer put back.
    fs::create_directories(dir / "Bloque.XLS" / "x");
    g->SetToolTipText("Bloque");
    d.ExpectMsgBox("Confirmez-vous la création du fichier Excel ?", ui::vbYes);
    d.ExpectMsgBox("Opération_liste: Le fichier Excel Bloque.XLS n'a pas pu être écrit");
    Toolbar_Button(core::Op_Export);
    EXPECT_TRUE(g->Protect());
    EXPECT_EQ(app.MousePointer(), ui::vbDefault);
    app.SetGridOutput(nullptr);
}

TEST_F(Toolbar, PrintSetsTheGridsPrintSettingsAndReportsNoPrinter) {
    d.ExpectMsgBox("Opération_liste: Aucune imprimante n'est installée.");
    Toolbar_Button(core::Op_Print);
    EXPECT_EQ(host->Tag(), "***");
    for (auto [name, value] : {std::pair{"PrintBorder", -1}, {"PrintColHeaders", -1}, {"PrintRowHeaders", 0},
                               {"PrintOrientation", 2}, {"PrintGrid", -1}, {"PrintColor", 0}, {"PrintShadows", 0},
                               {"PrintType", 0}})
        EXPECT_EQ(g->GetProp(name).AsInt() != 0, value != 0) << name;
    EXPECT_EQ(app.MousePointer(), ui::vbDefault);
}

}  // namespace
