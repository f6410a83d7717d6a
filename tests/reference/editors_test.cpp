// The three table editors driven as a person would: their shared pattern as one table over the
// three windows, then what each adds (the operators' "Img" column, the sections' imputation list,
// the events' duplicate check).
#include "production.h"

#include "tables/tables.h"

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace reference_test {

using ui::testing::Driver;

namespace {

struct Editor {
    const char* window;
    std::function<ui::Form&(ui::App&)> open;
    const char* grid;
    const char* caption;
    double offset;
    const char* task_button;
    const char* protected_code;  // "" none
    const char* table;
    const char* key;
};

const std::vector<Editor>& Editors() {
    static const std::vector<Editor> editors{
        {"FOPE", [](ui::App& a) -> ui::Form& { auto& w = a.Get<reference::FOPE>(); w.Show(); return w; }, "DBG_TOPE",
         "Table des opérateurs", 300, "CMD_M_OPE", "****", "TOPE", "TOPE_CodOpe"},
        {"FSEC", [](ui::App& a) -> ui::Form& { auto& w = a.Get<reference::FSEC>(); w.Show(); return w; }, "DBG_TSEC",
         "Table des sections", 300, "CMD_M_SEC", "*", "TSEC", "TSEC_CodSec"},
        {"FEVP", [](ui::App& a) -> ui::Form& { auto& w = a.Get<reference::FEVP>(); w.Show(); return w; }, "DBG_TEVP",
         "Table des évènements spéciaux", 1000, "CMD_M_TAB_EVP", "", "TEVP", "TEVP_Code"},
    };
    return editors;
}

const Editor& Of(std::string_view window) {
    for (const auto& e : Editors())
        if (e.window == window) return e;
    throw std::logic_error("no editor");
}

}  // namespace

class Editors_Test : public Production {
protected:
    void SetUp() override {
        Production::SetUp();
        // "****" and "*" are there already.
        Db().Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Actif) VALUES ('OP01', 'Martin', True)");
        Db().Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Actif) VALUES ('AAAA', 'Ancien', False)");
        Db().Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Actif) VALUES ('ZZ01', 'D''Almeida', True)");
        Db().Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_capa) VALUES ('TOL', 'Tôlerie', 30)");
        Db().Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec, TSEC_capa) VALUES ('PEI', 'Peinture', 22.5)");
        Db().Execute("INSERT INTO TEVP (TEVP_Code, TEVP_Libelle) VALUES ('CP', 'Congés payés')");
        Db().Execute("INSERT INTO TEVP (TEVP_Code, TEVP_Libelle) VALUES ('MAL', 'Maladie')");
    }
    ui::Grid& Grid(const Editor& e) { return d().Get<ui::Grid>(e.grid); }
    int Row_Of(const Editor& e, const std::string& code) {
        auto& g = Grid(e);
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (g.Text(1, r) == code) return r;
        return 0;
    }
    long Rows(const Editor& e) { return Count(std::string("SELECT * FROM ") + e.table); }
    // The model and the databases let go, then taken again as a program starting on the same files
    // takes them: each of two processes forked in between is a program of its own.
    void Start_Again() {
        End_Model();
        Start_Program();
    }
    // Every field of the first record a statement gives, as text ("Null" for none).
    std::vector<std::string> Row_Values(const std::string& sql, const std::vector<db::Value>& params) {
        auto rs = Db().OpenRecordset(sql, db::RecordsetType::Snapshot, params);
        std::vector<std::string> out;
        for (int i = 0; !rs.EOF() && i < rs.FieldCount(); ++i)
            out.push_back(rs.Get(i).IsNull() ? std::string("Null") : rs.Get(i).AsText());
        return out;
    }
};

// --- the shared pattern ---

TEST_F(Editors_Test, EachOpensUnderTheMenuWithItsCaptionAndTaskButton) {
    for (const Editor& e : Editors()) {
        SCOPED_TRACE(e.window);
        ui::Form& w = e.open(*app);
        EXPECT_EQ(w.Caption(), std::string(e.caption) + std::string(20, ' ') + "DATA");
        EXPECT_EQ(w.Top(), 1500 + e.offset);
        EXPECT_EQ(w.Left(), (menu->Width() - w.Width()) / 2);
        EXPECT_TRUE(menu->Find(e.task_button)->Visible());
        d().Click(std::string(e.window) + ".Cmd_Quitter");  // the window is gone
        EXPECT_EQ(app->FormByName(e.window, false), nullptr);
        EXPECT_FALSE(menu->Find(e.task_button)->Visible());
    }
}

TEST_F(Editors_Test, TheProtectedRowKeepsItsCodeAndIsNeverDeleted) {
    for (const char* window : {"FOPE", "FSEC"}) {
        const Editor& e = Of(window);
        SCOPED_TRACE(e.window);
        e.open(*app);
        const long before = Rows(e);
        const int row = Row_Of(e, e.protected_code);
        ASSERT_GT(row, 0);
        d().TypeInCell(e.grid, 1, row, "XX");
        EXPECT_EQ(d().Cell(e.grid, 1, row), e.protected_code);
        // Delete on it, by its number or in any of its cells, asks nothing and changes nothing.
        const std::string whole = std::string("SELECT * FROM ") + e.table + " WHERE " + e.key + " = ?";
        const std::vector<std::string> stored = Row_Values(whole, {e.protected_code});
        const std::vector<std::string> shown = d().GridRow(e.grid, row);
        d().ClickCell(e.grid, 0, row).Press(ui::key::Delete);
        // From one of its cells (the cursor stays there, no longer editing) as well.
        d().ClickCell(e.grid, 2, row).ClickCell(e.grid, 0, row).Press(ui::key::Delete).ClickCell(e.grid, 2, row + 1);
        EXPECT_EQ(Rows(e), before);
        EXPECT_EQ(d().GridRow(e.grid, row), shown);
        EXPECT_EQ(Row_Values(whole, {e.protected_code}), stored);
        // Its other columns are edited as any row's (the row's selection left the grid editing:
        // typing goes on from what the cell holds).
        d().TypeInCell(e.grid, 2, row, "").Type("Renommé").GoToCell(e.grid, 2, row + 1);
        EXPECT_EQ(Column(std::string("SELECT * FROM ") + e.table + " WHERE " + e.key + " = ?", {e.protected_code}).size(), 1u);
        EXPECT_EQ(Count(std::string("SELECT * FROM ") + e.table + " WHERE " + e.key + " = ? AND " +
                            (e.window == std::string("FOPE") ? "TOPE_NomOpe" : "TSEC_LibSec") + " = 'Renommé'",
                        {e.protected_code}),
                  1);
        d().Click(std::string(e.window) + ".Cmd_Quitter");
    }
    // The events have none: Delete asks, and deletes.
    const Editor& e = Of("FEVP");
    e.open(*app);
    d().ClickCell(e.grid, 0, 1).ExpectMsgBox("Confirmez-vous la suppression?", ui::vbYes).Press(ui::key::Delete);
    EXPECT_EQ(Column("SELECT TEVP_Code FROM TEVP"), (std::vector<std::string>{"MAL"}));
}

// Insert on a row selected by its number: the empty row comes in its place with the cursor in it;
// what is typed there is a new record, and the record pushed down keeps its code and label.
TEST_F(Editors_Test, InsertOffersAnEmptyRowInPlaceAndTheRowPushedDownKeepsItsRecord) {
    const struct {
        const char* window;
        const char* code;   // the stored row the insert goes before
        const char* label;  // its label field
    } cases[] = {{"FOPE", "OP01", "TOPE_NomOpe"}, {"FSEC", "TOL", "TSEC_LibSec"}, {"FEVP", "CP", "TEVP_Libelle"}};
    for (const auto& c : cases) {
        const Editor& e = Of(c.window);
        SCOPED_TRACE(e.window);
        e.open(*app);
        auto& g = Grid(e);
        const int row = Row_Of(e, c.code);
        ASSERT_GT(row, 0);
        const std::string label = g.Text(2, row);
        const long before = Rows(e);
        d().ClickCell(e.grid, 0, row).Press(ui::key::Insert);
        EXPECT_EQ(g.ActiveRow(), row);
        EXPECT_EQ(g.ActiveCol(), 1);
        EXPECT_EQ(g.Text(1, row), "");
        EXPECT_EQ(g.Text(1, row + 1), c.code);
        d().Type("NW1").Press(ui::key::Tab).Type("Nouveau").Press(ui::key::Down);
        EXPECT_EQ(g.Text(1, row), "NW1");
        EXPECT_EQ(g.Text(1, row + 1), c.code);
        EXPECT_EQ(Rows(e), before + 1);
        const std::string select = std::string("SELECT ") + c.label + " FROM " + e.table + " WHERE " + e.key + " = ?";
        EXPECT_EQ(Column(select, {c.code}), (std::vector<std::string>{label}));
        EXPECT_EQ(Column(select, {"NW1"}), (std::vector<std::string>{"Nouveau"}));
        d().Click(std::string(e.window) + ".Cmd_Quitter");
        EXPECT_EQ(Column(select, {c.code}), (std::vector<std::string>{label}));
    }
}

// Two office programs on the operators: B types a first name for DUPO, A types notes for DUPO and
// leaves the row (stored), then B leaves the row: B is refused with the grid's message, its row
// shows what is stored now, and A's notes are kept.
TEST_F(Editors_Test, TwoProgramsOnOneOperatorTheLaterWriteIsRefusedNotOverwriting) {
    Db().Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Actif) VALUES ('DUPO', 'Dupont', True)");
    End_Model();  // nothing open across the fork
    int toA[2], fromA[2];
    ASSERT_EQ(::pipe(toA), 0);
    ASSERT_EQ(::pipe(fromA), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Program A.
        int code = 10;
        try {
            Start_Again();
            Of("FOPE").open(*app);
            const int row = Row_Of(Of("FOPE"), "DUPO");
            char c = 'r';
            if (::write(fromA[1], &c, 1) != 1 || ::read(toA[0], &c, 1) != 1) ::_exit(9);
            d().TypeInCell("DBG_TOPE", 5, row, "Notes de A").ClickCell("DBG_TOPE", 2, 1);
            code = Column("SELECT TOPE_Notes FROM TOPE WHERE TOPE_CodOpe = 'DUPO'") ==
                           std::vector<std::string>{"Notes de A"}
                       ? 0
                       : 11;
        } catch (...) {
            code = 12;
        }
        char done = 'd';
        if (::write(fromA[1], &done, 1) != 1) ::_exit(9);
        ::_exit(code);
    }
    // Program B.
    Start_Again();
    Of("FOPE").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TOPE");
    const int row = Row_Of(Of("FOPE"), "DUPO");
    ASSERT_EQ(row, 2);
    char c = 0;
    ASSERT_EQ(::read(fromA[0], &c, 1), 1);
    d().TypeInCell("DBG_TOPE", 3, row, "Jean");
    c = 'g';
    ASSERT_EQ(::write(toA[1], &c, 1), 1);
    ASSERT_EQ(::read(fromA[0], &c, 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {toA[0], toA[1], fromA[0], fromA[1]}) ::close(fd);

    d().ExpectMsgBox("L'enregistrement a été modifié par un autre utilisateur depuis sa lecture");
    d().ClickCell("DBG_TOPE", 2, 1);
    d().Verify();
    EXPECT_EQ(Column("SELECT TOPE_Notes FROM TOPE WHERE TOPE_CodOpe = 'DUPO'"), (std::vector<std::string>{"Notes de A"}));
    EXPECT_EQ(Column("SELECT TOPE_Prenom FROM TOPE WHERE TOPE_CodOpe = 'DUPO'"), (std::vector<std::string>{"<Null>"}));
    EXPECT_EQ(g.ActiveRow(), row);
    EXPECT_EQ(g.Text(5, row), "Notes de A");
    EXPECT_EQ(g.Text(3, row), "");
    // Typed again over what is stored now, the first name goes in beside A's notes.
    d().TypeInCell("DBG_TOPE", 3, row, "Jean").ClickCell("DBG_TOPE", 2, 1);
    EXPECT_EQ(Column("SELECT TOPE_Prenom & '|' & TOPE_Notes FROM TOPE WHERE TOPE_CodOpe = 'DUPO'"),
              (std::vector<std::string>{"Jean|Notes de A"}));
}

TEST_F(Editors_Test, AnEmptyTableOffersARowAndDownAddsTheNext) {
    for (const Editor& e : Editors()) {
        SCOPED_TRACE(e.window);
        Db().Execute(std::string("DELETE FROM ") + e.table);
        e.open(*app);
        auto& g = Grid(e);
        d().Focus(e.grid);  // the grid had it from the start
        EXPECT_EQ(g.MaxRows(), 1);
        EXPECT_EQ(g.ActiveRow(), 1);
        EXPECT_EQ(g.ActiveCol(), 1);
        d().Type("N1").Press(ui::key::Tab).Type("Premier").Press(ui::key::Down);
        EXPECT_EQ(g.MaxRows(), 2);
        EXPECT_EQ(g.ActiveRow(), 2);
        EXPECT_EQ(g.ActiveCol(), 1);
        EXPECT_EQ(Column(std::string("SELECT ") + e.key + " FROM " + e.table), (std::vector<std::string>{"N1"}));
        // Down on a last row without a code adds nothing; leaving it drops it.
        d().Press(ui::key::Down);
        EXPECT_EQ(g.MaxRows(), 2);
        d().ClickCell(e.grid, 2, 1);
        EXPECT_EQ(g.MaxRows(), 1);
        d().Click(std::string(e.window) + ".Cmd_Quitter");
    }
}

TEST_F(Editors_Test, ARefusedRowIsToldAndStaysOnTheScreen) {
    const struct {
        const char* window;
        int row;          // 0: a new row after the last
        int col;
        const char* typed;
        const char* message;
        int beeps;        // the window's own message beeps; the grid's does not
    } cases[] = {
        {"FOPE", 0, 1, "OP01", "(104): Erreur de saisie, les données n'ont pas été enregistrées.", 1},
        {"FOPE", 0, 1, "OP0123", "(102): Erreur de saisie", 0},  // at or below 103: the grid tells it
        {"FOPE", 2, 1, "", "(103): Erreur de saisie", 0},  // a code cleared: the row kept, the grid tells it
        {"FSEC", 0, 1, "TOL", "(104): Erreur de saisie, les données n'ont pas été enregistrées.", 1},
        {"FSEC", 2, 5, "1,2,3", "(101): Erreur de saisie, les données n'ont pas été enregistrées.", 1},
        {"FSEC", 2, 1, "", "(103): Erreur de saisie, les données n'ont pas été enregistrées.", 1},
        {"FEVP", 0, 1, "ABCDE", "(102): Saisie incorrecte ou incomplete.", 1},
    };
    for (const auto& c : cases) {
        const Editor& e = Of(c.window);
        SCOPED_TRACE(std::string(c.window) + " " + c.typed);
        e.open(*app);
        auto& g = Grid(e);
        const long before = Rows(e);
        const int beeps = d().Beeps();
        int row = c.row;
        if (row == 0) {
            d().GoToCell(e.grid, 1, g.MaxRows()).Press(ui::key::Down);
            row = g.MaxRows();
            d().Type(c.typed).Press(ui::key::Tab).Type("Libellé");
        } else {
            d().TypeInCell(e.grid, c.col, row, c.typed);
        }
        const std::string shown = g.Text(c.col, row);
        d().ExpectMsgBox(c.message).ClickCell(e.grid, 2, 1);
        d().Verify();
        EXPECT_EQ(d().Beeps() - beeps, c.beeps);
        EXPECT_EQ(g.ActiveRow(), row);  // the cursor stays in the refused row
        EXPECT_EQ(g.Text(c.col, row), shown);
        EXPECT_EQ(Rows(e), before);
        EXPECT_TRUE(g.RowChanged(row));
        g.SetRowChanged(row, false);  // let the window go without writing it
        d().Click(std::string(c.window) + ".Cmd_Quitter");
    }
}

TEST_F(Editors_Test, ReadOnlyWindowsLeaveTheKeysToTheLockedGridAndWriteNothing) {
    const struct {
        const char* window;
        bool by_menu;  // the menu item's mark; else the grid's own control right
    } cases[] = {{"FOPE", true}, {"FOPE", false}, {"FSEC", false}, {"FEVP", true}};
    for (const auto& c : cases) {
        const Editor& e = Of(c.window);
        SCOPED_TRACE(std::string(c.window) + (c.by_menu ? " menu" : " grid"));
        Db().Execute("DELETE FROM TZCH2");
        for (const char* item : {"M_OPE", "M_SEC", "M_TAB_EVP"}) menu->Find(item)->SetTag("");
        const char* item = c.window == std::string("FOPE") ? "M_OPE" : c.window == std::string("FSEC") ? "M_SEC" : "M_TAB_EVP";
        if (c.by_menu) Profile("ATELIER", {item});
        else {
            Profile("ATELIER");
            Control_Right("ATELIER", c.window, e.grid, 1);
        }
        ui::Form& w = e.open(*app);
        EXPECT_TRUE(static_cast<reference::Table_Editor&>(w).Read_Only());
        EXPECT_EQ(w.Caption(), std::string(e.caption) + (c.by_menu ? " (Lecture seule)" : "") + std::string(20, ' ') + "DATA");
        auto& g = Grid(e);
        const int rows = g.MaxRows();
        const long stored = Rows(e);
        const std::string first = g.Text(2, 1);
        d().ClickCell(e.grid, 0, 1);
        EXPECT_FALSE(g.IsBlockSelected());
        d().Press(ui::key::Delete).Press(ui::key::Insert);
        d().GoToCell(e.grid, 1, rows).Press(ui::key::Down);
        d().TypeInCell(e.grid, 2, 1, "Changé").GoToCell(e.grid, 2, 2);
        EXPECT_EQ(g.MaxRows(), rows);
        EXPECT_EQ(g.Text(2, 1), first);
        EXPECT_EQ(Rows(e), stored);
        d().Click(std::string(c.window) + ".Cmd_Quitter");
        EXPECT_EQ(Rows(e), stored);
    }
}

// --- operators ---

TEST_F(Editors_Test, OperatorsActiveFirstThenTheOthers) {
    Of("FOPE").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TOPE");
    std::vector<std::string> codes;
    for (int r = 1; r <= g.MaxRows(); ++r) codes.push_back(g.Text(1, r));
    EXPECT_EQ(codes, (std::vector<std::string>{"****", "OP01", "ZZ01", "AAAA"}));
    EXPECT_EQ(g.Text(2, 3), "D'Almeida");
}

TEST_F(Editors_Test, KeysNeverReachTheImgColumn) {
    Of("FOPE").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TOPE");
    // From the last column on a row that is not the last: column 1 of the next row.
    d().GoToCell("DBG_TOPE", 8, 2).Press(ui::key::Tab);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_EQ(g.ActiveCol(), 1);
    d().GoToCell("DBG_TOPE", 8, 2).Press(ui::key::Right);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_EQ(g.ActiveCol(), 1);
    // On the last row: a new row.
    d().GoToCell("DBG_TOPE", 8, 4).Press(ui::key::Tab);
    EXPECT_EQ(g.MaxRows(), 5);
    EXPECT_EQ(g.ActiveRow(), 5);
    EXPECT_EQ(g.ActiveCol(), 1);
}

TEST_F(Editors_Test, OnlyTheImgColumnOpensTheDocumentsAndF12Maximises) {
    const std::string needs = "Cette fonction nécessite le module de gestion des liens documentaire";
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read only" : "read and write");
        if (readOnly) Profile("ATELIER", {"M_OPE"});
        ui::Form& w = Of("FOPE").open(*app);
        d().ClickCell("DBG_TOPE", 6, 2);  // "Actif": no document
        EXPECT_EQ(d().Cell("DBG_TOPE", 6, 2), readOnly ? "1" : "0");
        d().ExpectMsgBox(needs).ClickCell("DBG_TOPE", 9, 3);
        d().Verify();
        d().Press(ui::key::F12);
        EXPECT_EQ(w.WindowState(), ui::vbMaximized);
        EXPECT_EQ(core::App_Vars().Window_State_Pref, ui::vbMaximized);
        d().Press(ui::key::F12);
        EXPECT_EQ(w.WindowState(), ui::vbNormal);
        d().Click("FOPE.Cmd_Quitter");
    }
    EXPECT_EQ(Column("SELECT TOPE_Actif FROM TOPE WHERE TOPE_CodOpe = 'OP01'"), (std::vector<std::string>{"False"}));
}

// --- sections ---

TEST_F(Editors_Test, ANewSectionsEmptyNumbersBecomeZero) {
    Of("FSEC").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TSEC");
    d().GoToCell("DBG_TSEC", 1, g.MaxRows()).Press(ui::key::Down).Type("MEC").Press(ui::key::Tab);
    const int row = g.MaxRows();
    for (int c = 3; c <= 6; ++c) EXPECT_EQ(g.Text(c, row), "0") << c;
    d().Type("Mécanique").ClickCell("DBG_TSEC", 2, 1);
    EXPECT_EQ(Column("SELECT TSEC_CoutHRevient & '|' & TSEC_CoutHVente & '|' & TSEC_capa & '|' & TSEC_pcmax "
                     "FROM TSEC WHERE TSEC_CodSec = 'MEC'"),
              (std::vector<std::string>{"0|0|0|0"}));
}

TEST_F(Editors_Test, AnImputationIsChosenFromTheList) {
    Of("FSEC").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TSEC");
    auto& list = d().Get<ui::Grid>("DBG_ListeImput");
    const int tol = Row_Of(Of("FSEC"), "PEI");
    EXPECT_FALSE(d().Visible("FRM1_ListeImput"));
    // A code TIMP does not hold: emptied, and the list opens on the nearest.
    d().TypeInCell("DBG_TSEC", 8, tol, "A").Press(ui::key::Tab);
    EXPECT_EQ(g.Text(8, tol), "");
    EXPECT_TRUE(d().Visible("FRM1_ListeImput"));
    EXPECT_EQ(d().FocusName(), "DBG_ListeImput");
    EXPECT_EQ(list.Text(1, list.ActiveRow()), "AB");
    d().Press(ui::key::Return);
    EXPECT_EQ(g.Text(8, tol), "AB");
    EXPECT_FALSE(d().Visible("FRM1_ListeImput"));
    EXPECT_EQ(d().FocusName(), "DBG_TSEC");
    EXPECT_EQ(g.ActiveRow(), tol);
    d().ClickCell("DBG_TSEC", 2, 1);
    EXPECT_EQ(Column("SELECT TSEC_Imput FROM TSEC WHERE TSEC_CodSec = 'PEI'"), (std::vector<std::string>{"AB"}));
    // F4 opens it on the code typed; Esc closes it and chooses nothing.
    d().TypeInCell("DBG_TSEC", 8, tol, "AC").Press(ui::key::F4);
    EXPECT_TRUE(d().Visible("FRM1_ListeImput"));
    EXPECT_EQ(list.Text(1, list.ActiveRow()), "AC");
    d().Press(ui::key::Escape);
    EXPECT_FALSE(d().Visible("FRM1_ListeImput"));
    EXPECT_EQ(g.Text(8, tol), "AC");
    // An apostrophe is searched as typed, exact or nearest.
    d().Press(ui::key::Tab);
    d().TypeInCell("DBG_TSEC", 8, tol, "L'A").Press(ui::key::Tab);
    EXPECT_EQ(list.Text(1, list.ActiveRow()), "L'AB");
    d().DoubleClickCell("DBG_ListeImput", 1, list.ActiveRow());
    EXPECT_EQ(g.Text(8, tol), "L'AB");
    d().Press(ui::key::Tab).ClickCell("DBG_TSEC", 2, 1);
    EXPECT_EQ(Column("SELECT TSEC_Imput FROM TSEC WHERE TSEC_CodSec = 'PEI'"), (std::vector<std::string>{"L'AB"}));
    // Enter in the last cell of the last row checks the cell before a row is added after it.
    d().GoToCell("DBG_TSEC", 1, g.MaxRows()).Press(ui::key::Down);
    const int added = g.MaxRows();
    d().Type("SOU").GoToCell("DBG_TSEC", 8, added).Type("A").Press(ui::key::Return);
    EXPECT_EQ(g.Text(8, added), "");
    EXPECT_TRUE(d().Visible("FRM1_ListeImput"));
    EXPECT_EQ(g.MaxRows(), added);
    d().Press(ui::key::Escape).ClickCell("DBG_TSEC", 2, 1);
    EXPECT_EQ(Column("SELECT TSEC_Imput FROM TSEC WHERE TSEC_CodSec = 'SOU'"), (std::vector<std::string>{""}));
}

TEST_F(Editors_Test, WithoutTheCommercialDatabaseTheImputationIsTakenAsTyped) {
    core::Declare().Commercial_Db_Folder.clear();
    Of("FSEC").open(*app);  // no message
    EXPECT_EQ(d().Get<ui::Grid>("DBG_ListeImput").MaxRows(), 0);
    const int tol = Row_Of(Of("FSEC"), "TOL");
    d().TypeInCell("DBG_TSEC", 8, tol, "QQ").Press(ui::key::F4);
    EXPECT_FALSE(d().Visible("FRM1_ListeImput"));
    d().Press(ui::key::Tab).ClickCell("DBG_TSEC", 2, 1);
    EXPECT_EQ(Column("SELECT TSEC_Imput FROM TSEC WHERE TSEC_CodSec = 'TOL'"), (std::vector<std::string>{"QQ"}));
}

// --- payroll events ---

TEST_F(Editors_Test, ADuplicateEventCodeIsToldOnceUntilTheCodeColumnIsEnteredAgain) {
    Of("FEVP").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TEVP");
    d().GoToCell("DBG_TEVP", 1, 2).Press(ui::key::Down);
    const int row = g.MaxRows();
    d().Type("CP").ExpectMsgBox("Ce code existe déjà ! ").Press(ui::key::Tab);
    d().Verify();
    EXPECT_EQ(g.Text(1, row), "");
    EXPECT_EQ(g.ActiveRow(), row);
    EXPECT_EQ(g.ActiveCol(), 1);
    // Typed again in the same cell: not told here.
    d().Type("CP").Press(ui::key::Tab);
    EXPECT_EQ(g.ActiveCol(), 2);
    // Back into the code column: told again.
    d().Press(ui::key::Left).ExpectMsgBox("Ce code existe déjà ! ").Press(ui::key::Tab);
    d().Verify();
    EXPECT_EQ(g.Text(1, row), "");
    d().Type("FOR").Press(ui::key::Tab).Type("Formation").ClickCell("DBG_TEVP", 2, 1);
    EXPECT_EQ(Column("SELECT TEVP_Code FROM TEVP ORDER BY TEVP_Code"), (std::vector<std::string>{"CP", "FOR", "MAL"}));    // Down on a new last row: told before a row is added after it.
    d().GoToCell("DBG_TEVP", 1, g.MaxRows()).Press(ui::key::Down);
    const int last = g.MaxRows();
    d().Type("MAL").ExpectMsgBox("Ce code existe déjà ! ").Press(ui::key::Down);
    d().Verify();
    EXPECT_EQ(g.MaxRows(), last);
    EXPECT_EQ(g.ActiveRow(), last);
    EXPECT_EQ(g.Text(1, last), "");
}

// The code a duplicate left empty, the user goes to another window and back: the new row is still
// there with the cursor in it, and what is typed next is a new event (the row went away as the
// window lost the focus, and the typing re-keyed the event above it).
TEST_F(Editors_Test, ANewRowLeftForAnotherWindowStaysWithTheCursor) {
    Of("FOPE").open(*app);
    Of("FEVP").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TEVP");
    d().GoToCell("DBG_TEVP", 1, g.MaxRows()).Press(ui::key::Down);
    const int row = g.MaxRows();
    d().Type("CP").ExpectMsgBox("Ce code existe déjà ! ").Press(ui::key::Tab);
    d().Verify();
    d().Focus("FOPE.DBG_TOPE").Focus("FEVP.DBG_TEVP");
    EXPECT_EQ(g.MaxRows(), row);
    EXPECT_EQ(g.ActiveRow(), row);
    d().Type("AM").Press(ui::key::Tab).Type("Arrêt").Press(ui::key::Down);
    EXPECT_EQ(Column("SELECT TEVP_Code FROM TEVP ORDER BY TEVP_Code"), (std::vector<std::string>{"AM", "CP", "MAL"}));
}

TEST_F(Editors_Test, AnEventCodeInOtherLettersIsLeftToTheTablesKey) {
    Of("FEVP").open(*app);
    auto& g = d().Get<ui::Grid>("DBG_TEVP");
    d().GoToCell("DBG_TEVP", 1, 2).Press(ui::key::Down);
    d().Type("cp").Press(ui::key::Tab).Type("Doublon");
    d().ExpectMsgBox("(104): Saisie incorrecte ou incomplete.").ClickCell("DBG_TEVP", 2, 1);
    d().Verify();
    EXPECT_EQ(g.Text(1, g.ActiveRow()), "cp");
    EXPECT_EQ(Count("SELECT * FROM TEVP"), 2);
    g.SetRowChanged(g.ActiveRow(), false);
}

}  // namespace reference_test
