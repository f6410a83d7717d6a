// A small table editor bound to a table of a fixture database, built the way the system's table
// editors are, and driven as a person would use it.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/db.h"
#include "grid/grid_edit.h"
#include "support/support.h"
#include "ui/testing/driver.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {

using ui::testing::Driver;

// --- the editor's design: data ---

const ui::FormDesign& EditorDesign() {
    using namespace ui::design;
    static const ui::FormDesign d =
        Window("FOPE", "Table des opérateurs", 9000, 5000).Border(ui::BorderStyle::FixedSingle).KeyPreview().Controls({
            DataSource("DBD_TOPE", "select * from TOPE order by TOPE_CODOPE"),
            TextBox("CTX_FILTRE", {120, 60, 1500, 285}).Tab(0),
            Grid("DBG_TOPE", {0, 400, 8800, 3800}).Tab(1).Bound("DBD_TOPE").Tag("Grille de saisie").Columns({
                Column("Code", "TOPE_CodOpe", 6).MaxLen(4).Upper(),
                Column("Nom", "TOPE_NomOpe", 20),
                Column("Actif", "TOPE_Actif", 5).Type(ui::cell::CheckBox),
                Column("", "", 3).Button("Img"),
            }),
            Frame("Frm_Boutons_Barre", {0, 4300, 8800, 500}),
            CommandButton("Cmd_Choisir", {}, "&Choisir").In("Frm_Boutons_Barre").Tab(2),
            CommandButton("Cmd_Quitter", {}, "&Quitter").In("Frm_Boutons_Barre").Tab(3),
            Label("LBL_CHOIX", {}).In("Frm_Boutons_Barre"),
            Timer("TMR_HORLOGE", 1000),
            Label("LBL_HORLOGE", {}, "0"),
        });
    return d;
}

const ui::FormDesign& ChoiceDesign() {
    using namespace ui::design;
    static const ui::FormDesign d = Window("FCHOIX", "", 12000, 9000).Border(ui::BorderStyle::FixedDialog).Controls({
        TextBox("CTX_VALEUR", {}),
        CommandButton("Cmd_OK", {}, "OK"),
    });
    return d;
}

std::string g_database;  // the production database of the test

// --- the editor's behaviour: a class of handlers ---

class FOPE : public ui::Form {
public:
    explicit FOPE(ui::App& app) : Form(app, EditorDesign()) {
        DBG_TOPE.GotFocus = [this] { DBG_TOPE_GotFocus(); };
        DBG_TOPE.Click = [this](int Col, int Row) { DBG_TOPE_Click(Col, Row); };
        DBG_TOPE.KeyDown = [this](int& KeyCode, int Shift) { DBG_TOPE_KeyDown(KeyCode, Shift); };
        DBG_TOPE.LeaveCell = [this](int Col, int Row, int NewCol, int NewRow, bool& Cancel) {
            DBG_TOPE_LeaveCell(Col, Row, NewCol, NewRow, Cancel);
        };
        DBG_TOPE.EditError = [this](int Col, int Row, int Code) { DBG_TOPE_EditError(Col, Row, Code); };
        DBG_TOPE.DataFill = [this](int Col, int Row, int, bool, bool&) { DBG_TOPE_DataFill(Col, Row); };
        CTX_FILTRE.KeyPress = [this](int& KeyAscii) { CTX_FILTRE_KeyPress(KeyAscii); };
        Cmd_Choisir.Click = [this] { Cmd_Choisir_Click(); };
        Cmd_Quitter.Click = [this] { Unload(); };
        TMR_HORLOGE.Tick = [this] { LBL_HORLOGE.SetCaption(std::to_string(++ticks_)); };
    }

private:
    void Form_Load() override {
        DBD_TOPE.SetDatabaseName(g_database);
        core::Init_Séparateur(*this);
        SetCaption(Caption() + std::string(20, ' ') + "DATA");
    }
    void Form_Unload(int&) override { core::Clear_Row_Source(*this); }
    void Form_KeyDown(int& KeyCode, int) override {
        if (KeyCode == ui::key::F12)
            SetWindowState(WindowState() == ui::vbMaximized ? ui::vbNormal : ui::vbMaximized);
    }
    void CTX_FILTRE_KeyPress(int& KeyAscii) {
        if (KeyAscii == 13) {
            KeyAscii = 0;
            app().SendKeys("{TAB}");
        }
    }
    void DBG_TOPE_GotFocus() {
        if (DBG_TOPE.MaxRows() == 0) DBG_TOPE.SetMaxRows(1);
        if (DBG_TOPE.ActiveRow() < 1) {
            DBG_TOPE.SetRow(1);
            DBG_TOPE.SetCol(1);
            DBG_TOPE.SetAction(ui::action::ActiveCell);
        }
    }
    void DBG_TOPE_Click(int Col, int Row) { core::Grid_Select_Row(DBG_TOPE, Row, Col); }
    void DBG_TOPE_KeyDown(int& KeyCode, int) {
        if (KeyCode == ui::key::Delete) {
            DBG_TOPE.SetCol(1);
            DBG_TOPE.SetRow(DBG_TOPE.ActiveRow());
            if (DBG_TOPE.Text() != "****" && core::Grid_Delete_Rows(DBG_TOPE)) KeyCode = 0;
        } else if (KeyCode == ui::key::Insert) {  // the insert command
            core::Grid_Insert_Row(DBG_TOPE);
            KeyCode = 0;
        } else if (KeyCode == ui::key::Return || KeyCode == ui::key::Down) {
            core::Grid_Key_Down(DBG_TOPE, KeyCode, DBG_TOPE.MaxCols() - 1);  // the last column is a button
        }
    }
    void DBG_TOPE_LeaveCell(int, int Row, int, int NewRow, bool&) {
        if (NewRow != Row) core::Grid_Leave_Row(DBG_TOPE);
    }
    void DBG_TOPE_EditError(int, int Row, int Code) {
        if (Code > 103) {
            app().Beep();
            app().MsgBox("(" + std::to_string(Code) + "): Erreur de saisie, les données n'ont pas été enregistrées.");
            DBG_TOPE.SetRow(Row);
            DBG_TOPE.SetCol(1);
            DBG_TOPE.SetAction(ui::action::ActiveCell);
        }
    }
    void DBG_TOPE_DataFill(int Col, int Row) {
        if (Col == 1 && DBG_TOPE.Text(1, Row) == "****") {
            DBG_TOPE.SetCol(1);
            DBG_TOPE.SetRow(Row);
            DBG_TOPE.SetLock(true);
        }
    }
    void Cmd_Choisir_Click() {
        auto& child = app().Get<FCHOIX>();
        child.Show(ui::vbModal);
        LBL_CHOIX.SetCaption(child.Ctl<ui::TextBox>("CTX_VALEUR").Text());
        child.Unload();
    }

public:
    class FCHOIX : public ui::Form {
    public:
        explicit FCHOIX(ui::App& app) : Form(app, ChoiceDesign()) {
            Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Hide(); };
        }
    };

private:
    int ticks_ = 0;
    ui::DataSource& DBD_TOPE = Ctl<ui::DataSource>("DBD_TOPE");
    ui::Grid& DBG_TOPE = Ctl<ui::Grid>("DBG_TOPE");
    ui::TextBox& CTX_FILTRE = Ctl<ui::TextBox>("CTX_FILTRE");
    ui::CommandButton& Cmd_Choisir = Ctl<ui::CommandButton>("Cmd_Choisir");
    ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
    ui::Label& LBL_CHOIX = Ctl<ui::Label>("LBL_CHOIX");
    ui::Label& LBL_HORLOGE = Ctl<ui::Label>("LBL_HORLOGE");
    ui::Timer& TMR_HORLOGE = Ctl<ui::Timer>("TMR_HORLOGE");
};

// --- the fixture database ---

// A new operator is active unless told otherwise.
db::FieldDef Actif_Active_By_Default() {
    db::FieldDef f = support::Num("TOPE_Actif", db::FieldType::Boolean);
    f.defaultValue = db::Value(true);
    return f;
}

struct EditorTest : ::testing::Test {
    support::TempDir dir{"ui_editor"};
    std::filesystem::path file = dir / "PROD.MDB";
    db::Database db = support::DatabaseWithTable(
        file,
        {"TOPE",
         {support::Text("TOPE_CodOpe", 4, false), support::Text("TOPE_NomOpe", 50), Actif_Active_By_Default()},
         {support::PrimaryKey({"TOPE_CodOpe"})}},
        {{"****", "Non affecté", true}, {"OP01", "Martin", true}, {"OP02", "Durand", false}});
    void SetUp() override { g_database = file.string(); }
    void TearDown() override { db.Close(); }
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        auto rs = db.OpenRecordset("select TOPE_CodOpe from TOPE order by TOPE_CodOpe");
        for (; !rs.EOF(); rs.MoveNext()) out.push_back(rs.Get(0).AsText());
        return out;
    }
    std::string Name(const std::string& code) {
        auto rs = db.OpenRecordset("select TOPE_NomOpe from TOPE where TOPE_CodOpe = ?", db::RecordsetType::Dynaset, {code});
        return rs.EOF() ? "<none>" : rs.Get(0).AsText();
    }
};

TEST_F(EditorTest, ShowsTheTableAndWritesARowBackWhenLeft) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    EXPECT_EQ(d.Active().Caption(), "Table des opérateurs" + std::string(20, ' ') + "DATA");
    EXPECT_EQ(d.GridRow("DBG_TOPE", 2), (std::vector<std::string>{"OP01", "Martin", "1", ""}));
    EXPECT_EQ(d.Cell("DBG_TOPE", 3, 3), "0");
    // Enter in the filter box moves on to the grid through a queued Tab.
    d.Type("CTX_FILTRE", "x").Press(ui::key::Return);
    EXPECT_EQ(d.FocusName(), "DBG_TOPE");
    // Edit a name, leave the row: it is written.
    d.TypeInCell("DBG_TOPE", 2, 2, "Martineau");
    EXPECT_EQ(Name("OP01"), "Martin");  // not yet: the cursor is still on the row
    d.Press(ui::key::Down);
    EXPECT_EQ(Name("OP01"), "Martineau");
    // A cell written by code does not mark its row.
    d.Get<ui::Grid>("DBG_TOPE").SetText(2, 3, "Écrit par le code");
    d.ClickCell("DBG_TOPE", 1, 1);
    EXPECT_EQ(Name("OP02"), "Durand");
    // The protected code cannot be typed over.
    d.TypeInCell("DBG_TOPE", 1, 1, "ZZZZ");
    EXPECT_EQ(d.Cell("DBG_TOPE", 1, 1), "****");
}

TEST_F(EditorTest, ANewRowPastTheLastIsAddedAndWritten) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    d.ClickCell("DBG_TOPE", 1, 3).Press(ui::key::Down);
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    ASSERT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.ActiveRow(), 4);
    EXPECT_EQ(g.ActiveCol(), 1);
    d.Type("op03").Press(ui::key::Return).Type("Petit").Press(ui::key::Return);
    EXPECT_EQ(d.Cell("DBG_TOPE", 1, 4), "OP03");  // upper case column
    d.ClickCell("DBG_TOPE", 1, 2);                 // leaves the row: AddNew
    EXPECT_EQ(Codes(), (std::vector<std::string>{"****", "OP01", "OP02", "OP03"}));
    EXPECT_EQ(Name("OP03"), "Petit");
    EXPECT_EQ(d.Cell("DBG_TOPE", 3, 4), "1");      // Actif left empty: the table's default shows
    // Down on the last row with an empty code adds nothing; leaving the empty row drops it.
    d.ClickCell("DBG_TOPE", 1, 4).Press(ui::key::Down);
    ASSERT_EQ(g.MaxRows(), 5);
    d.Press(ui::key::Down);
    EXPECT_EQ(g.MaxRows(), 5);
    d.ClickCell("DBG_TOPE", 1, 2);
    EXPECT_EQ(g.MaxRows(), 4);
}

// The data source's Validate decides a row's write: Action cancel keeps the cursor on the row;
// Save = 0 writes nothing, drops the row's changed mark and lets the cursor move.
TEST_F(EditorTest, ValidateCanDropARowsWriteOrKeepTheCursor) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    d.Get<ui::DataSource>("DBD_TOPE").Validate = [&](int& action, int& save) {
        if (action != ui::vbDataActionUpdate) return;
        const std::string name = g.Text(2, g.ActiveRow());
        if (name == "Sans suite") save = 0;
        if (name == "Bloqué") action = ui::vbDataActionCancel;
    };
    d.TypeInCell("DBG_TOPE", 2, 2, "Sans suite").Press(ui::key::Down);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_FALSE(g.RowChanged(2));
    EXPECT_FALSE(g.ChangeMade());
    EXPECT_EQ(Name("OP01"), "Martin");
    EXPECT_EQ(d.Cell("DBG_TOPE", 2, 2), "Sans suite");  // the typing stays on the screen
    d.ClickCell("DBG_TOPE", 1, 1);
    EXPECT_EQ(Name("OP01"), "Martin");                  // and is not written later either

    d.TypeInCell("DBG_TOPE", 2, 3, "Bloqué").Press(ui::key::Up);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_TRUE(g.RowChanged(3));
    EXPECT_EQ(Name("OP02"), "Durand");
    EXPECT_TRUE(d.Boxes().empty());
}

TEST_F(EditorTest, ADuplicateKeyIsReportedAndTheTypingKept) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    d.ClickCell("DBG_TOPE", 1, 3).Press(ui::key::Down).Type("OP01").Press(ui::key::Return).Type("Doublon");
    d.ExpectMsgBox("(104): Erreur de saisie");
    d.ClickCell("DBG_TOPE", 2, 2);
    d.Verify();
    EXPECT_EQ(d.Beeps(), 1);
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    EXPECT_EQ(g.ActiveRow(), 4);  // the cursor stays on the refused row, in column 1
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(d.GridRow("DBG_TOPE", 4), (std::vector<std::string>{"OP01", "Doublon", "", ""}));
    EXPECT_TRUE(g.RowChanged(4));
    EXPECT_EQ(Codes().size(), 3u);
    // Corrected, the row is written when left.
    d.TypeInCell("DBG_TOPE", 1, 4, "OP04").ClickCell("DBG_TOPE", 1, 1);
    EXPECT_EQ(Name("OP04"), "Doublon");
}

TEST_F(EditorTest, ARefusalBelowTheWindowsThresholdIsStillReported) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    d.TypeInCell("DBG_TOPE", 1, 2, "OP1234");  // max edit length keeps 4 characters
    EXPECT_EQ(d.Cell("DBG_TOPE", 1, 2), "OP12");
    db.Execute("update TOPE set TOPE_CodOpe = 'OP12' where TOPE_CodOpe = 'OP02'");  // someone else
    d.ExpectMsgBox("(104)");
    d.ClickCell("DBG_TOPE", 1, 1);
    d.Verify();
}

TEST_F(EditorTest, ARowIsDeletedAfterAYes) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    d.ClickCell("DBG_TOPE", 0, 3);  // the row header selects the row
    d.ExpectMsgBox("Confirmez-vous la suppression?", ui::vbNo).Press(ui::key::Delete);
    EXPECT_EQ(Codes().size(), 3u);
    d.ClickCell("DBG_TOPE", 0, 3);
    d.ExpectMsgBox("Confirmez-vous la suppression?", ui::vbYes).Press(ui::key::Delete);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"****", "OP01"}));
    EXPECT_EQ(d.Get<ui::Grid>("DBG_TOPE").MaxRows(), 2);
    d.ClickCell("DBG_TOPE", 0, 1);
    d.Press(ui::key::Delete);  // the protected row: no question, nothing deleted
    EXPECT_EQ(Codes().size(), 2u);
    d.Verify();
}

TEST_F(EditorTest, RowsAddedPastTheLastShownRowAndEmptyRowsDropped) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    // With the rows after the cursor hidden, the cursor row is the last: Down adds a row.
    g.SetRow(3);
    g.SetRowHidden(true);
    d.ClickCell("DBG_TOPE", 2, 2).Press(ui::key::Down);
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.ActiveRow(), 4);
    EXPECT_EQ(g.ActiveCol(), 1);
    // Leaving the empty last row drops it from the count.
    d.ClickCell("DBG_TOPE", 1, 2);
    EXPECT_EQ(g.MaxRows(), 3);
    // Enter in another column than the last one adds nothing; in the last one it adds a row.
    d.Press(ui::key::Return);
    EXPECT_EQ(g.MaxRows(), 3);
    d.ClickCell("DBG_TOPE", 3, 2).Press(ui::key::Return);
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.ActiveRow(), 4);
}

// A click out of the empty row just added lands on the cell clicked, the row dropped on the way:
// a check box clicked there is ticked by that one click.
TEST_F(EditorTest, AClickOutOfAnEmptyNewRowLandsWhereItWasMade) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    d.ClickCell("DBG_TOPE", 1, 3).Press(ui::key::Down);
    ASSERT_EQ(g.MaxRows(), 4);
    d.ClickCell("DBG_TOPE", 3, 2);
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.ActiveCol(), 3);
    EXPECT_EQ(d.Cell("DBG_TOPE", 3, 2), "0");  // OP01 was active
}

TEST_F(EditorTest, InsertBeforeTheSelectedRowThenLeaveItEmpty) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    d.ClickCell("DBG_TOPE", 2, 2).Press(ui::key::Insert);  // no row selected: nothing
    EXPECT_EQ(g.MaxRows(), 3);
    d.ClickCell("DBG_TOPE", 0, 2).Press(ui::key::Insert);
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_FALSE(g.IsBlockSelected());
    EXPECT_EQ(d.GridRow("DBG_TOPE", 2), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(d.Cell("DBG_TOPE", 1, 3), "OP01");
    // Left empty in the middle of the grid, the row is deleted again; nothing reaches the table.
    d.ClickCell("DBG_TOPE", 1, 2).ClickCell("DBG_TOPE", 1, 3);
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(d.Cell("DBG_TOPE", 1, 2), "OP01");
    EXPECT_EQ(Codes().size(), 3u);
}

// A stored row whose code was cleared is no empty row: leaving it sends it to the save, which
// refuses it, in the middle of the grid as on its last row; the record is neither deleted nor hidden.
TEST_F(EditorTest, AStoredRowWhoseCodeIsClearedIsRefusedNotDeleted) {
    for (int row : {2, 3}) {
        ui::App app;
        Driver d(app);
        app.Get<FOPE>().Show();
        auto& g = d.Get<ui::Grid>("DBG_TOPE");
        d.TypeInCell("DBG_TOPE", 1, row, "");
        d.ExpectMsgBox("Erreur de saisie").ClickCell("DBG_TOPE", 2, 1);
        d.Verify();
        EXPECT_EQ(Codes(), (std::vector<std::string>{"****", "OP01", "OP02"})) << row;
        EXPECT_EQ(g.MaxRows(), 3) << row;
        EXPECT_EQ(g.ActiveRow(), row);
        g.SetRowChanged(row, false);
    }
}

// A search with bound values finds a text holding an apostrophe, brackets and "#" as typed, and
// the grid follows the record found; no match leaves the record where it was.
TEST_F(EditorTest, ASearchWithBoundValuesTakesTheTextAsTyped) {
    db.Execute("insert into TOPE values ('OP03', 'O''Brien [#1]', True)");
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    auto& source = d.Get<ui::DataSource>("DBD_TOPE");
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    app.Dispatch([&] { source.FindFirst("TOPE_NomOpe = ?", {db::Value("O'Brien [#1]")}); });
    EXPECT_FALSE(source.NoMatch());
    EXPECT_EQ(g.Text(1, g.ActiveRow()), "OP03");
    app.Dispatch([&] { source.FindFirst("TOPE_NomOpe = ? or TOPE_CodOpe = ?", {db::Value("x' or 'a'='a"), db::Value("")}); });
    EXPECT_TRUE(source.NoMatch());
    EXPECT_EQ(source.Recordset().Get("TOPE_CodOpe").AsText(), "OP03");
    app.Dispatch([&] { source.FindNext("TOPE_Actif = ?", {db::Value(true)}); });
    EXPECT_TRUE(source.NoMatch());  // OP03 is the last row
}

TEST_F(EditorTest, DeletingTheOnlyShownRowOffersAnEmptyOne) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    for (int r : {1, 2}) {
        g.SetRow(r);
        g.SetRowHidden(true);
    }
    d.ClickCell("DBG_TOPE", 0, 3);
    d.ExpectMsgBox("Confirmez-vous la suppression?", ui::vbNo).Press(ui::key::Delete);
    EXPECT_FALSE(g.IsBlockSelected());  // No still clears the selection
    d.ClickCell("DBG_TOPE", 0, 3);
    d.ExpectMsgBox("Confirmez-vous la suppression?", ui::vbYes).Press(ui::key::Delete);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"****", "OP01"}));
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(d.Cell("DBG_TOPE", 1, 3), "");
    EXPECT_TRUE(g.ChangeMade());
}

TEST_F(EditorTest, TimerModalChildAndQuit) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    d.AdvanceClock(3000);
    EXPECT_EQ(d.Caption("LBL_HORLOGE"), "3");
    d.OnModal("FCHOIX", [](Driver& m) { m.Type("CTX_VALEUR", "OP02").Click("Cmd_OK"); });
    d.Click("Cmd_Choisir");
    EXPECT_EQ(d.Caption("LBL_CHOIX"), "OP02");
    EXPECT_EQ(d.Active().Name(), "FOPE");
    // Quitting writes the pending row first.
    d.TypeInCell("DBG_TOPE", 2, 3, "Dupuis").Click("Cmd_Quitter");
    EXPECT_TRUE(app.Forms().empty());
    EXPECT_EQ(Name("OP02"), "Dupuis");
    d.AdvanceClock(3000);  // no timer after unload
    d.Verify();
}

TEST_F(EditorTest, AMissingDatabaseGivesAMessageAndAnEmptyUsableGrid) {
    g_database = (dir / "NO_SUCH_FILE.MDB").string();
    ui::App app;
    Driver d(app);
    d.ExpectMsgBox("Fichier '" + g_database + "' introuvable.");
    app.Get<FOPE>().Show();
    d.Verify();
    EXPECT_EQ(d.Get<ui::Grid>("DBG_TOPE").MaxRows(), 0);
    d.Focus("DBG_TOPE");
    EXPECT_EQ(d.Get<ui::Grid>("DBG_TOPE").MaxRows(), 1);
}

}  // namespace

namespace {

TEST_F(EditorTest, WithoutDAutoSaveLeavingARowAndDeletingOneChangeTheGridOnly) {
    ui::App app;
    Driver d(app);
    app.Get<FOPE>().Show();
    auto& g = d.Get<ui::Grid>("DBG_TOPE");
    g.SetDAutoSave(false);
    d.TypeInCell("DBG_TOPE", 2, 2, "Martineau").Press(ui::key::Down);
    EXPECT_EQ(Name("OP01"), "Martin");
    EXPECT_TRUE(g.RowChanged(2));
    EXPECT_EQ(d.Cell("DBG_TOPE", 2, 2), "Martineau");
    g.SetRow(3);
    g.SetAction(ui::action::DeleteRow);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"****", "OP01", "OP02"}));
    EXPECT_EQ(d.Cell("DBG_TOPE", 1, 3), "");
    // The window's own save still writes a row when it asks.
    EXPECT_TRUE(g.SaveRow(2));
    EXPECT_EQ(Name("OP01"), "Martineau");
}

}  // namespace
