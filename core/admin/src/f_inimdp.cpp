/*
 * Edits the profiles of TZPR2 with their password rows, their menu rights in TZMN2 and their
 * control rights in TZCH2. The profile list drives the window: moving to another row saves what is
 * pending, then queries the other grids again for the profile held in profile_. A menu level is
 * copied to the items below it, which are found by the indentation of their labels. The second
 * face works on another open window, whose name Cmd_avance_Click puts in protected_window_ for the
 * queries, the added rows and the reopening. In read-only mode the grids are locked and the
 * writing handlers return early.
 */
#include "admin/profiles.h"

#include "app/login.h"
#include "app/menu.h"
#include "app/password.h"
#include "app/rights.h"
#include "db/db.h"
#include "grid/grid_edit.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <filesystem>

namespace core {

namespace {

// Stands in the grid for a stored password; on a row that has a code, Code_Password reads it as
// nothing typed.
constexpr const char* Mask = "****";
constexpr int Profile_Size = 8;  // TZPR_PROFIL, and the login's profile box
constexpr ui::Color Red = 0x0000FF;
const char* const Duplicate_Message = "(104): Erreur de saisie, les données n'ont pas été enregistrées.";
const char* const Levels_Message = "0 : invisible,  1 : lecture seule,  2 : lecture/écriture";

// Password grid columns, menu-rights grid columns, control-rights grid columns.
enum { MDP_Password = 1, MDP_Note, MDP_Code, MDP_Profile };
// The numbers follow the order of the Column entries in Design, starting at 1; a column moved
// there must be moved here too.
enum { AUT_Label = 1, AUT_Access, AUT_Name, AUT_Profile };
enum { CHP_Tag = 1, CHP_Access, CHP_Profile, CHP_Window, CHP_Control };

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Reads an item's depth back from the blanks Menu_Right_Label puts before its caption. A text of
// blanks only counts its whole length.
int Leading_Blanks(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? static_cast<int>(s.size()) : static_cast<int>(b);
}

bool Valid_Level(const std::string& text) { return text == "0" || text == "1" || text == "2"; }

// The main menu's items as its window shows them (captions may be translated), in its order.
struct Menu_Entry {
    std::string name, caption;
    int number = 0;
};
// Names, numbers and order come from Menu_Items in every case; only the caption is replaced, when
// the main menu is loaded and has a control of that name.
std::vector<Menu_Entry> Menu_Entries(ui::App& app) {
    ui::Form* menu = app.FormByName("MENUTMPS", false);
    std::vector<Menu_Entry> out;
    for (const Menu_Item_Info& m : Menu_Items()) {
        Menu_Entry e{m.name, m.caption, m.number};
        if (menu && menu->IsLoaded())
            if (ui::Control* c = menu->Find(m.name)) e.caption = c->Caption();
        out.push_back(std::move(e));
    }
    return out;
}

// The menu items in their order, between bars: the sort key of the rights query.
std::string Menu_Order() {
    // The bars on both sides make the search match whole names: "|M_A|" is not found in "|M_AB|".
    std::string order = "|";
    for (const Menu_Item_Info& m : Menu_Items()) order += std::string(m.name) + "|";
    return order;
}

}  // namespace

// The first test that fails gives the message. The length is counted in characters of the trimmed
// name, not in bytes: "Contrôle" is 8 characters and passes, though it takes 9 bytes in UTF-8.
Profile_Name_Check Check_Profile_Name(const std::string& typed, bool exists) {
    const std::string name = Trim(typed);
    if (name.empty() || static_cast<int>(ui::Utf32(name).size()) > Profile_Size)
        return {std::nullopt, TRAD("Le nom d'un profil doit compter de 1 à 8 caractères.")};
    if (name == "*") return {std::nullopt, TRAD("Le nom \"*\" ne peut pas être celui d'un profil.")};
    if (exists) return {std::nullopt, TRAD("Le profil ") + name + TRAD(" existe déjà.")};
    return {name, {}};
}

Menu_Right_Line Menu_Right_Label(int number, const std::string& caption) {
    Menu_Right_Line line;
    // For instance 3000 gives 0, 3200 gives 1, 3210 gives 2 and 3215 gives 3. The widest multiple
    // is tested first, since 3000 is also a multiple of 100 and 10.
    line.level = number % 1000 == 0 ? 0 : number % 100 == 0 ? 1 : number % 10 == 0 ? 2 : 3;
    std::string text = Trim(caption);
    if (const auto amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
    // The indent is more than layout: DBG_AUT_Change compares it to find the items under a row.
    // Level 2 gives eight blanks and level 3 twelve, so the cut at 60 only shortens the caption.
    line.label = Left_Chars(std::string(4 * line.level, ' ') + text, 60);
    return line;
}

// Columns without a field name, the password and the menu label, are filled by the DataFill
// handlers. Hidden columns carry the keys and the hash that the handlers read and write by column
// number. Frm_menus and Frm_avance have the same position and size, so stacking order and
// visibility decide which face is seen.
const ui::FormDesign& F_INIMDP::Design() {
    using namespace ui::design;
    static const ui::Font bold{"MS Sans Serif", 8.25, true};
    static const ui::FormDesign design =
        Window("F_INIMDP", "Initialisation des mots de passe", 11880, 8520)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Controls({
                DataSource("DBD_PRF").Set({{"ReadOnly", true}, {"RecordsetType", ui::vbRSTypeSnaspShot}}),
                DataSource("DBD_MDP"),
                DataSource("DBD_AUT"),
                DataSource("DBD_CHP"),
                Grid("DBG_PRF", {0, 0, 1935, 7320}).Bound("DBD_PRF").Tab(0)
                    .Set({{"MaxCols", 1}, {"HeaderFontBold", true}, {"DisplayRowHeaders", false}})
                    .Columns({Column("Profils", "TZPR_PROFIL", 13).Locked()}),
                Grid("DBG_MDP", {2040, 120, 6600, 2040}).Bound("DBD_MDP").Tab(1)
                    .Set({{"MaxCols", 4}, {"HeaderFontBold", true}, {"ProcessTab", false}})
                    .Columns({Column("Mot de passe", "", 11),
                              Column("Notes", "TZPR_NOTE", 37).MaxLen(50),
                              Column("Code", "TZPR_MDP", 10).Hidden(),
                              Column("Profil", "TZPR_PROFIL", 8).Hidden()}),
                CommandButton("Cmd_avance", {8880, 120, 1215, 375}, "Avancé").Tab(2),
                Frame("Frm_menus", {2040, 2280, 9660, 5040}, "Autorisations générales sur les menus").Font(bold),
                Grid("DBG_AUT", {120, 240, 9420, 4680}).In("Frm_menus").Bound("DBD_AUT").Tab(3)
                    .Set({{"MaxCols", 4}, {"HeaderFontBold", true}})
                    .Columns({Column("Menu", "", 60).Locked(),
                              Column("Autoris.", "TZMN_ACCES", 8).MaxLen(1).CharSet(3).Align(2),
                              Column("Nom", "TZMN_NOM", 10).Hidden(),
                              Column("Profil", "TZMN_PROFIL", 8).Hidden()}),
                Frame("Frm_avance", {2040, 2280, 9660, 5040}, "Sécurités avancées (autorisations sur les champs)")
                    .Font(bold).Back(0xFFFFC0).Hidden(),
                Grid("DBG_CHP", {120, 240, 5760, 4140}).In("Frm_avance").Bound("DBD_CHP").Tab(4)
                    .Set({{"MaxCols", 5}, {"HeaderFontBold", true}, {"DisplayRowHeaders", false}})
                    .Columns({Column("Désignation du champ", "TZCH_CHPTAG", 25).Locked(),
                              Column("Autoris.", "TZCH_ACCES", 6).MaxLen(1).CharSet(3).Align(2),
                              Column("Profil", "TZCH_PROFIL", 8).Hidden(),
                              Column("Fenêtre", "TZCH_FRMNOM", 10).Hidden(),
                              Column("Bouton ou champ", "TZCH_CHPNOM", 13).Locked()}),
                CommandButton("Cmd_close_avance", {120, 4500, 1215, 375}, "Fermer").In("Frm_avance").Tab(5),
                CommandButton("CMD_Voir_Avance", {1440, 4500, 1695, 375}, "Voir le résultat").In("Frm_avance").Tab(6),
                Frame("FRM_ChoixChp", {8040, 2280, 3660, 5040}, "Choix des champs à protéger").Font(bold)
                    .Back(0xFFFFC0).Hidden(),
                Grid("DBG_ListeChp", {120, 240, 3420, 4680}).In("FRM_ChoixChp").Tab(7)
                    .Set({{"MaxCols", 2}, {"MaxRows", 0}, {"HeaderFontBold", true}, {"DisplayRowHeaders", false}})
                    .Columns({Column("Champ", "", 16).Locked().Type(ui::cell::StaticText),
                              Column("Nom", "", 9).Locked().Type(ui::cell::StaticText)}),
                Frame("Frm_Boutons_Barre", {0, 7380, 11790, 630}),
                PressButton("Cmd_ADD", {120, 135, 1215, 375}, "&Créer").In("Frm_Boutons_Barre").Tab(8)
                    .Tip("Saisir une nouvelle fiche"),
                PressButton("Cmd_Quitter", {10440, 135, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(9),
            });
    return design;
}

F_INIMDP::F_INIMDP(ui::App& app) : Form(app, Design()) {
    Cmd_ADD.Click = [this] { Cmd_ADD_Click(); };
    Cmd_Quitter.Click = [this] { Cmd_Quitter_Click(); };
    // Tied to the data source and not to a click in the grid, so a move made with the keyboard
    // changes the profile as well.
    DBD_PRF.Reposition = [this] { Select_Profile(); };
    DBG_PRF.Click = [this](int c, int r) { DBG_PRF_Click(c, r); };
    DBG_PRF.KeyUp = [this](int& k, int s) { DBG_PRF_KeyUp(k, s); };
    DBG_MDP.Click = [this](int c, int r) { DBG_MDP_Click(c, r); };
    DBG_MDP.DataFill = [this](int c, int r, int, bool, bool&) { DBG_MDP_DataFill(c, r); };
    DBG_MDP.KeyDown = [this](int& k, int s) { DBG_MDP_KeyDown(k, s); };
    DBG_MDP.LeaveCell = [this](int c, int r, int nc, int nr, bool& cancel) { DBG_MDP_LeaveCell(c, r, nc, nr, cancel); };
    DBG_AUT.DataFill = [this](int c, int r, int, bool, bool&) { DBG_AUT_DataFill(c, r); };
    DBG_AUT.Change = [this](int c, int r) { DBG_AUT_Change(c, r); };
    DBG_AUT.LeaveCell = [this](int c, int r, int nc, int nr, bool& cancel) { DBG_AUT_LeaveCell(c, r, nc, nr, cancel); };
    Cmd_avance.Click = [this] { Cmd_avance_Click(); };
    DBG_ListeChp.DblClick = [this](int, int r) { Add_Protected_Control(r); };
    DBG_ListeChp.KeyDown = [this](int& k, int) {
        if (k != ui::key::Return) return;
        // The key is used up here, so that the grid does not act on it too.
        k = 0;
        Add_Protected_Control(DBG_ListeChp.ActiveRow());
    };
    DBG_CHP.Change = [this](int c, int r) { DBG_CHP_Change(c, r); };
    DBG_CHP.LeaveCell = [this](int c, int r, int nc, int nr, bool& cancel) { DBG_CHP_LeaveCell(c, r, nc, nr, cancel); };
    CMD_Voir_Avance.Click = [this] { CMD_Voir_Avance_Click(); };
    Cmd_close_avance.Click = [this] { Cmd_close_avance_Click(); };
    // The menu rights come back on top while Frm_avance stays visible beneath; only
    // Cmd_close_avance_Click hides it.
    Frm_avance.Click = [this] { Frm_menus.ZOrder(0); };
}

void F_INIMDP::Form_Load() {
    Child_Form_Position(*this, 1);
    Declare_State& s = Declare();
    // The queries and the writes all need this database, so the window closes before anything is
    // filled.
    if (!s.Main_Db.IsOpen()) {
        app().MsgBox("X_mabd ouverte requise", ui::vbOKOnly);
        Unload();
        return;
    }
    // TZPR2 has one row for each password: without the grouping, a profile with three passwords
    // would be listed three times.
    DBD_PRF.SetRecordSource("select distinctrow TZPR_PROFIL from TZPR2 group by TZPR_PROFIL;");
    Set_Data_Controls(*this, (std::filesystem::path(s.Main_Db_Folder) / s.Main_Db_File).string());
    // The password is masked while it is typed; the hash never shows.
    DBG_MDP.SetCol(MDP_Password);
    // Row -1 addresses the whole column, not a single cell.
    DBG_MDP.SetRow(-1);
    DBG_MDP.SetTypeEditPassword(true);
    // Narrow row headers: they serve to select a row.
    DBG_MDP.SetColWidth(0, 3);
    DBG_AUT.SetColWidth(0, 3);
    Frm_menus.ZOrder(0);
    Frm_avance.ZOrder(1);
    FRM_ChoixChp.ZOrder(1);
    const std::string& current = App_Vars().Current_Profile;
    if (!current.empty() && current != "*") SetCaption(Caption() + " (Profil actif: " + current + ")");
    if (read_only_) {
        SetCaption(Caption() + " (Lecture seule)");
        Cmd_ADD.SetEnabled(false);
        // Column -1 and row -1 address the whole grid. The profile list is left out because its
        // only column is locked by design.
        for (ui::Grid* g : {&DBG_MDP, &DBG_AUT, &DBG_CHP}) {
            g->SetCol(-1);
            g->SetRow(-1);
            g->SetLock(true);
            g->SetProtect(true);
        }
    }
    // Comes last, so that the mask, the widths and the locks are in place before rows arrive.
    Refresh_Profiles();
}

void F_INIMDP::Refresh_Profiles() {
    DBG_PRF.SetMaxRows(0);
    DBD_PRF.RefreshReporting();
    // With no row to move to, Select_Profile returns early or is not reached, so what the last
    // profile left in the grids is cleared here.
    if (DBD_PRF.RecordCount() == 0) {
        profile_.clear();
        DBG_MDP.SetMaxRows(0);
        DBG_AUT.SetMaxRows(0);
        DBG_CHP.SetMaxRows(0);
    }
}

// The current row of the profiles moved: that profile's passwords and rights fill the grids.
void F_INIMDP::Select_Profile() {
    if (!DBD_PRF.HasRecordset()) return;
    db::Recordset& rs = DBD_PRF.Recordset();
    if (rs.EOF() || rs.BOF()) return;
    const std::string profile = rs.Get("TZPR_PROFIL").AsText();
    if (Trim(profile).empty()) return;
    // What is being typed for the profile shown so far is written first.
    DBG_MDP.SaveActiveRow();
    DBG_AUT.SaveActiveRow();
    DBG_CHP.SaveActiveRow();
    // Changed only after the three saves: until then it must name the profile the pending rows
    // belong to.
    profile_ = profile;
    DBG_MDP.SetMaxRows(0);
    DBG_AUT.SetMaxRows(0);
    DBD_MDP.SetRecordSource("select * from TZPR2 where TZPR_PROFIL = ?", {profile_});
    DBD_MDP.RefreshReporting();
    // InStr gives the position of the item in the menu's list, so the rows come in menu order, and
    // DBG_AUT_DataFill relies on a top item coming before its sub-items. An item that is no longer
    // in the menu gives 0 and sorts first.
    DBD_AUT.SetRecordSource("select * from TZMN2 where TZMN_PROFIL = ? order by InStr(?, '|' & TZMN_NOM & '|')",
                            {profile_, Menu_Order()});
    DBD_AUT.RefreshReporting();
    // Until a window has been chosen there is nothing to look up in TZCH2.
    if (!protected_window_.empty()) Set_Control_Rights_Query();
}

// The query binds both profile_ and protected_window_, so it has to run again after either of them
// changes.
void F_INIMDP::Set_Control_Rights_Query() {
    DBG_CHP.SetMaxRows(0);
    DBD_CHP.SetRecordSource("select * from TZCH2 where TZCH_PROFIL = ? and TZCH_FRMNOM = ?", {profile_, protected_window_});
    DBD_CHP.RefreshReporting();
}

// A click on a profile: its row is the current one (the data source followed the grid).
void F_INIMDP::DBG_PRF_Click(int, int Row) {
    // Loading is Select_Profile's work; the click only checks that the data source stands on the
    // clicked profile, and reports when it does not.
    if (DBD_PRF.RecordCount() == 0 || Row < 1) return;
    const std::string name = DBG_PRF.Text(1, Row);
    if (DBD_PRF.HasRecordset() && !DBD_PRF.Recordset().EOF() && !DBD_PRF.Recordset().BOF() &&
        DBD_PRF.Recordset().Get("TZPR_PROFIL").AsText() == name)
        return;
    app().MsgBox(TRAD("Erreur d'accès aux profils"), ui::vbOKOnly);
}

void F_INIMDP::DBG_PRF_KeyUp(int& KeyCode, int) {
    const int row = DBG_PRF.ActiveRow();
    if (DBG_PRF.ActiveCol() != 1 || row < 1) return;
    const std::string name = DBG_PRF.Text(1, row);
    if (Trim(name).empty()) return;
    // Return makes the same check as a click. Delete asks first, and does nothing in read-only
    // mode.
    if (KeyCode == ui::key::Return) {
        DBG_PRF_Click(1, row);
    } else if (KeyCode == ui::key::Delete && !read_only_) {
        if (app().MsgBox(TRAD("Confirmez-vous la suppression du profil ") + name, ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
            Delete_Profile(name);
    }
}

// The profile's passwords, menu rights and control rights go together, or nothing does.
void F_INIMDP::Delete_Profile(const std::string& name) {
    db::Database& database = Declare().Main_Db;
    try {
        // Opened outside the inner try: when it fails there is no transaction to roll back.
        database.BeginTrans();
        try {
            database.Execute("DELETE FROM TZPR2 WHERE TZPR_PROFIL = ?", {name});
            database.Execute("DELETE FROM TZMN2 WHERE TZMN_PROFIL = ?", {name});
            database.Execute("DELETE FROM TZCH2 WHERE TZCH_PROFIL = ?", {name});
            database.CommitTrans();
        } catch (...) {
            // The deletions already made are undone before the error goes on, so the message is
            // shown with the transaction closed.
            database.Rollback();
            throw;
        }
    } catch (const db::Error& e) {
        app().MsgBox("Suppression d'un profil: " + e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    // Emptied before the refresh: Select_Profile saves the active rows when it moves on, and a
    // pending row here would belong to the deleted profile.
    DBG_MDP.SetMaxRows(0);
    DBG_AUT.SetMaxRows(0);
    DBG_CHP.SetMaxRows(0);
    profile_.clear();
    Refresh_Profiles();
}

void F_INIMDP::Cmd_ADD_Click() {
    if (read_only_) return;
    const std::string typed = app().InputBox(TRAD("Nom du profil"));
    if (typed.empty()) return;  // nothing typed, or cancelled
    db::Database& database = Declare().Main_Db;
    bool exists = false;
    try {
        // Looked up trimmed, because that is the form in which the name would be stored.
        exists = Login_Profile_Check(database, Trim(typed));
    } catch (const db::Error& e) {
        app().MsgBox("Création d'un profil: " + e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    const Profile_Name_Check check = Check_Profile_Name(typed, exists);
    if (!check.name) {
        app().MsgBox(check.refusal, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    const std::string& name = *check.name;
    app().SetMousePointer(ui::vbHourglass);
    // The profile and its menu rows together: a profile without menu rows would have every right.
    try {
        // Coded before the transaction opens, so a failure here leaves nothing to undo.
        const std::string code = Encode_Password(Declare().Default_Password);
        database.BeginTrans();
        try {
            database.Execute("INSERT INTO TZPR2 (TZPR_PROFIL, TZPR_MDP, TZPR_NOTE) VALUES (?, ?, ' ')", {name, code});
            // Separators (caption "-") and entries whose name does not begin with "M_" get no row;
            // the others start at level 2, read and write.
            for (const Menu_Entry& m : Menu_Entries(app()))
                if (m.name.starts_with("M_") && m.caption != "-")
                    database.Execute("INSERT INTO TZMN2 (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES (?, ?, 2)", {name, m.name});
            database.CommitTrans();
        } catch (...) {
            database.Rollback();
            throw;
        }
    } catch (const db::Error& e) {
        // The pointer is restored before the message waits for an answer; the way without error
        // restores it after the list is refreshed.
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox("Création d'un profil: " + e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    } catch (const std::exception& e) {
        app().SetMousePointer(ui::vbDefault);
        app().MsgBox(std::string("Création d'un profil: ") + e.what(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    Refresh_Profiles();
    app().SetMousePointer(ui::vbDefault);
}

void F_INIMDP::Cmd_Quitter_Click() {
    Clear_Row_Source(*this);
    Unload();
}

// --- passwords ---

void F_INIMDP::DBG_MDP_DataFill(int Col, int Row) {
    if (Col == MDP_Password) DBG_MDP.SetText(MDP_Password, Row, Mask);  // never turned back into letters
}

// Tells a blank row, opened at the end and not yet stored, from a row that has a record.
bool F_INIMDP::Last_Password_Empty() const {
    const int last = DBG_MDP.MaxRows();
    return last >= 1 && DBG_MDP.Text(MDP_Password, last).empty() && !DBG_MDP.RowHasRecord(last);
}

void F_INIMDP::DBG_MDP_Click(int Col, int Row) {
    // A click on another row gives up the blank row at the end: that row is dropped and the click
    // does nothing more.
    if (Row >= 1 && Row != DBG_MDP.MaxRows() && Last_Password_Empty()) {
        DBG_MDP.SetMaxRows(DBG_MDP.MaxRows() - 1);
        return;
    }
    Grid_Select_Row(DBG_MDP, Row, Col);
}

void F_INIMDP::DBG_MDP_KeyDown(int& KeyCode, int) {
    if (read_only_ || profile_.empty()) return;
    const int last = DBG_MDP.MaxRows();
    // Return in the note of the last row opens the next one: from row 3, row 4 is added and its
    // password cell becomes active.
    if (KeyCode == ui::key::Return && DBG_MDP.ActiveCol() == MDP_Note && DBG_MDP.ActiveRow() == last) {
        KeyCode = 0;
        DBG_MDP.SetMaxRows(last + 1);
        DBG_MDP.SetActiveCell(MDP_Password, last + 1);
        return;
    }
    // Only a selected row is deleted; otherwise the key is left as it is, for editing inside a
    // cell.
    if (KeyCode != ui::key::Delete || !DBG_MDP.IsBlockSelected()) return;
    KeyCode = 0;
    // Read before the block is deselected, since the selection is what tells the row.
    const int row = DBG_MDP.SelBlockRow();
    DBG_MDP.SetAction(ui::action::DeselectBlock);
    // A profile exists only through its rows in TZPR2; without a password row it would drop out of
    // the list.
    if (DBG_MDP.MaxRows() <= 1) {
        app().MsgBox(TRAD("Il doit rester au moins 1 mot de passe pour ce profil !"), ui::vbOKOnly);
        return;
    }
    try {
        DBG_MDP.SetRow(row);
        DBG_MDP.SetAction(ui::action::DeleteRow);
        // The action removes the row but not its place, so the row count is lowered here.
        DBG_MDP.SetMaxRows(DBG_MDP.MaxRows() - 1);
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    // A blank row now standing last is dropped as well, unless it is the only row.
    if (Last_Password_Empty() && DBG_MDP.MaxRows() > 1) DBG_MDP.SetMaxRows(DBG_MDP.MaxRows() - 1);
}

void F_INIMDP::DBG_MDP_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel) {
    if (read_only_ || Row < 1) return;
    const bool empty = DBG_MDP.Text(MDP_Password, Row).empty();
    // From an empty row 3 the cursor cannot go down to row 4; going up to row 2 drops row 3 if it
    // is the last. A move inside the row, or the focus leaving the grid, goes on to the test
    // below.
    if (empty && NewRow >= 1 && NewRow != Row) {
        if (NewRow > Row) {
            Cancel = true;  // a new password first
        } else if (Row == DBG_MDP.MaxRows()) {
            DBG_MDP.SetMaxRows(Row - 1);
        }
        return;
    }
    // Coding takes place when the password cell is left, for another column, another row or
    // another control; leaving the note codes nothing.
    if (Col == MDP_Password && (NewCol != MDP_Password || NewRow != Row) && !Code_Password(Row)) Keep_Cell(DBG_MDP, NewRow, Cancel);
}

// A refused cell keeps the cursor, in the grid as well when the focus was leaving it (Tab, a click
// on another control).
void F_INIMDP::Keep_Cell(ui::Grid& grid, int NewRow, bool& Cancel) {
    Cancel = true;
    if (NewRow < 0) grid.SetFocus();
}

// The password typed in a row, coded and written with its row; false (the cursor stays) when it
// is not four letters or the profile has it already.
bool F_INIMDP::Code_Password(int Row) {
    std::string typed = DBG_MDP.Text(MDP_Password, Row);
    if (typed == Mask && !DBG_MDP.Text(MDP_Code, Row).empty()) return true;  // a stored row, untouched
    // The text is cut and put in capitals before it is coded, so "abcdef" is handled as "ABCD" and
    // lower-case typing is accepted.
    typed = Upper_Text(Left_Chars(typed, 4));
    const std::string code = Encode_Password(typed);
    // An empty code is how Encode_Password's refusal shows here; nothing has been written to the
    // row yet.
    if (code.empty()) {
        app().MsgBox(TRAD("4 lettres majuscules pour le mot de passe !"), ui::vbOKOnly);
        return false;
    }
    // Salted hashes never meet on the key: the profile's other passwords are tried one by one.
    try {
        db::Recordset others = Declare().Main_Db.OpenRecordset("SELECT TZPR_MDP FROM TZPR2 WHERE TZPR_PROFIL = ?",
                                                               db::RecordsetType::Snapshot, {profile_}, {.readOnly = true});
        const std::string own = DBG_MDP.Text(MDP_Code, Row);
        for (; !others.EOF(); others.MoveNext()) {
            const std::string stored = others.Get(0).AsText();
            // The row's own hash is left out, so the same password can be typed again on its own
            // row. A new row has no code, so it is compared with every stored one.
            if (stored != own && Password_Matches(stored, typed)) {
                app().MsgBox(Duplicate_Message, ui::vbOKOnly);
                return false;
            }
        }
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return false;
    }
    // The mask replaces the typed letters, and the hash goes to the hidden column bound to
    // TZPR_MDP. The password column has no field, so the letters themselves are not stored.
    DBG_MDP.SetText(MDP_Password, Row, Mask);
    DBG_MDP.SetText(MDP_Code, Row, code);
    // A new row has no profile yet; without one, the query by profile would not find it again.
    if (DBG_MDP.Text(MDP_Profile, Row).empty()) DBG_MDP.SetText(MDP_Profile, Row, profile_);
    DBG_MDP.SetRowChanged(Row, true);
    return DBG_MDP.SaveRow(Row);
}

// --- menu rights ---

void F_INIMDP::DBG_AUT_DataFill(int Col, int Row) {
    if (Col != AUT_Label) return;
    // The first row starts a new fill: the level remembered from the former profile must not reach
    // this one.
    if (Row == 1) top_access_.clear();
    const std::string name = DBG_AUT.Text(AUT_Name, Row);
    Menu_Right_Line line;
    // An item the menu no longer has keeps the default line: level 5 and an empty label.
    for (const Menu_Entry& m : Menu_Entries(app()))
        if (m.name == name) line = Menu_Right_Label(m.number, m.caption);
    DBG_AUT.SetText(AUT_Label, Row, line.label);
    DBG_AUT.SetRow(Row);
    DBG_AUT.SetCol(AUT_Label);
    DBG_AUT.SetCellFontBold(line.level <= 1);
    DBG_AUT.SetCellForeColor(line.level == 0 ? Red : ui::kBlack);
    const std::string access = DBG_AUT.Text(AUT_Access, Row);
    // A top item sets the level remembered for the rows after it, up to the next top item. Under a
    // top item at 0, a row stored as 2 is shown as 0, grey and locked.
    if (line.level == 0) {
        top_access_ = access;
    } else if (top_access_ == "0") {
        DBG_AUT.SetText(AUT_Access, Row, "0");
        Show_Rights(Row, "0");
    }
}

// Locked and grey under a hidden item, open and black otherwise.
void F_INIMDP::Show_Rights(int row, const std::string& access) {
    const bool hidden = access == "0";
    DBG_AUT.SetRow(row);
    DBG_AUT.SetCol(-1);
    // read_only_ is part of the test because unlocking a visible row would otherwise undo the lock
    // set in Form_Load.
    DBG_AUT.SetLock(hidden || read_only_);
    DBG_AUT.SetBackColorRange(AUT_Label, row, AUT_Access, row, hidden ? ui::kButtonFace : ui::kWindowBackground);
    // Black suits the rows given to this method, which stand under another item; the red top items
    // are not among them.
    if (!hidden) DBG_AUT.SetForeColorRange(AUT_Label, row, AUT_Access, row, ui::kBlack);
}

// A new level goes down to every item under this one.
void F_INIMDP::DBG_AUT_Change(int Col, int Row) {
    if (Col != AUT_Access || read_only_) return;
    const std::string access = DBG_AUT.Text(AUT_Access, Row);
    if (!Valid_Level(access)) return;  // refused when the cell is left
    // The rows under an item are those that follow with a deeper indent. A change at 4 blanks
    // reaches the rows at 8 and 12 and stops at the next row with 4 or 0.
    const int depth = Leading_Blanks(DBG_AUT.Text(AUT_Label, Row));
    for (int r = Row + 1; r <= DBG_AUT.MaxRows(); ++r) {
        if (Leading_Blanks(DBG_AUT.Text(AUT_Label, r)) <= depth) break;
        DBG_AUT.SetText(AUT_Access, r, access);
        Show_Rights(r, access);
        // The rows below are written at once. The edited row itself is not saved here;
        // Select_Profile, for one, saves the active row when the profile changes.
        DBG_AUT.SetRowChanged(r, true);
        DBG_AUT.SaveRow(r);
    }
}

void F_INIMDP::DBG_AUT_LeaveCell(int Col, int Row, int, int NewRow, bool& Cancel) {
    // DBG_AUT_Change passes over a level such as "3" or an empty cell without touching the rows
    // below; this is where the cursor is held until the level is valid.
    if (Col != AUT_Access || Row < 1 || read_only_) return;
    if (Valid_Level(DBG_AUT.Text(AUT_Access, Row))) return;
    app().Beep();
    app().MsgBox(TRAD(Levels_Message), ui::vbOKOnly);
    Keep_Cell(DBG_AUT, NewRow, Cancel);
}

// --- control rights ---

void F_INIMDP::Cmd_avance_Click() {
    // Control rights belong to a profile, so with none the cursor goes to the button that creates
    // one.
    if (DBD_PRF.RecordCount() == 0) {
        Cmd_ADD.SetFocus();
        return;
    }
    ui::Form* target = nullptr;
    // The loop does not stop at the first match: with several windows open, the last one in the
    // order of Forms is taken. The two windows named here and this editor do not count.
    for (ui::Form* f : app().Forms())
        if (!ui::EqualsNoCase(f->Name(), "MENUTMPS") && !ui::EqualsNoCase(f->Name(), "FAcceuil") &&
            !ui::EqualsNoCase(f->Name(), Name()))
            target = f;
    if (!target) {
        app().MsgBox(TRAD("Vous devez préalablement activer l'élément du menu que vous désirez paramétrer."), ui::vbOKOnly);
        return;
    }
    protected_window_ = target->Name();
    FRM_ChoixChp.SetCaption(TRAD("Protection de : ") + target->Caption());
    Set_Control_Rights_Query();
    DBG_ListeChp.SetMaxRows(0);
    int row = 0;
    for (ui::Control* c : target->Controls()) {
        // Only controls with a Tag can be protected; the tag becomes the label in the list and is
        // later stored in TZCH_CHPTAG.
        if (c->Tag().empty()) continue;
        const std::string prefix = c->GetKind() == ui::Kind::CommandButton ? "<Btn> " : "";
        DBG_ListeChp.SetMaxRows(++row);
        // The button prefix counts in the 30 characters: it takes 6, which leaves 24 for the tag.
        DBG_ListeChp.SetText(1, row, Left_Chars(prefix + c->Tag(), 30));
        DBG_ListeChp.SetText(2, row, c->Name());
    }
    Frm_menus.ZOrder(1);
    Frm_avance.ZOrder(0);
    Frm_avance.SetVisible(true);
    // Raised last because it covers the right part of Frm_avance, from 8040 to 11700. The grid of
    // control rights ends at 7920, so it stays in view.
    FRM_ChoixChp.ZOrder(0);
    FRM_ChoixChp.SetVisible(true);
}

void F_INIMDP::Add_Protected_Control(int Row) {
    if (read_only_ || Row < 1 || Row > DBG_ListeChp.MaxRows() || protected_window_.empty() || profile_.empty()) return;
    const std::string label = DBG_ListeChp.Text(1, Row);
    // A control whose label is already listed is left alone, so its level is not put back to 1.
    for (int r = 1; r <= DBG_CHP.MaxRows(); ++r)
        if (DBG_CHP.Text(CHP_Tag, r) == label) return;
    // A level still being edited in another row is written before the new row is added.
    DBG_CHP.SaveActiveRow();
    const int row = DBG_CHP.MaxRows() + 1;
    DBG_CHP.SetMaxRows(row);
    DBG_CHP.SetText(CHP_Tag, row, label);
    // Starts as read only; a 2 would make the row pointless, as DBG_CHP_Change shows.
    DBG_CHP.SetText(CHP_Access, row, "1");
    DBG_CHP.SetText(CHP_Profile, row, profile_);
    DBG_CHP.SetText(CHP_Window, row, protected_window_);
    DBG_CHP.SetText(CHP_Control, row, DBG_ListeChp.Text(2, Row));
    DBG_CHP.SetRowChanged(row, true);
    // A row that could not be stored leaves the grid again, so no protection is shown that the
    // table does not have.
    if (!DBG_CHP.SaveRow(row)) DBG_CHP.SetMaxRows(row - 1);
}

// "2" is the window's own level: the control needs no row.
void F_INIMDP::DBG_CHP_Change(int Col, int Row) {
    if (Col != CHP_Access || read_only_ || DBG_CHP.Text(CHP_Access, Row) != "2") return;
    try {
        // The changed mark is taken off first, so that the typed 2 is not written to a row about
        // to be deleted.
        DBG_CHP.SetRowChanged(Row, false);
        DBG_CHP.SetRow(Row);
        DBG_CHP.SetAction(ui::action::DeleteRow);
        DBG_CHP.SetMaxRows(DBG_CHP.MaxRows() - 1);
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
    }
}

void F_INIMDP::DBG_CHP_LeaveCell(int Col, int Row, int, int NewRow, bool& Cancel) {
    // The row can lie past the end: a 2 typed in the last row makes DBG_CHP_Change delete it
    // before the cell is left.
    if (Col != CHP_Access || Row < 1 || Row > DBG_CHP.MaxRows() || read_only_) return;
    if (Valid_Level(DBG_CHP.Text(CHP_Access, Row))) return;
    app().Beep();
    app().MsgBox(TRAD(Levels_Message), ui::vbOKOnly);
    Keep_Cell(DBG_CHP, NewRow, Cancel);
}

// The protected window closed and opened again from its menu item: its rights are read anew.
void F_INIMDP::CMD_Voir_Avance_Click() {
    ui::Form* target = nullptr;
    for (ui::Form* f : app().Forms())
        if (f->Name() == protected_window_) target = f;
    if (!target) return;
    // Closing the window would lose what has been entered there, so the user is asked to save or
    // cancel first.
    if (Dirty(*target)) {
        app().MsgBox(TRAD("Veuillez d'abord enregistrer ou annuler vos modifications"), ui::vbOKOnly);
        return;
    }
    try {
        target->Unload();
        // A window can refuse to close; it is then left as it is and not opened a second time.
        if (!target->IsUnloaded()) return;
        std::string item;
        for (const Menu_Item_Info& m : Menu_Items())
            if (ui::EqualsNoCase(m.window, protected_window_)) item = m.name;
        const auto& openers = App_Vars().Menu_Openers;
        // The openers are looked up by the item's name in capitals, while the request below
        // carries the name as the menu spells it.
        std::string key = item;
        for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The item's own opener is preferred because it receives the read-only mark. A window
        // without an item or an opener is found by its name and simply shown.
        if (auto opener = openers.find(key); !item.empty() && opener != openers.end() && opener->second) {
            opener->second(app(), Menu_Request{item, Menu_Item_Read_Only(item), ui::vbModeless});
        } else if (ui::Form* again = app().FormByName(protected_window_)) {
            again->Show(ui::vbModeless);
        }
    } catch (const std::exception&) {
        // The window could not be shown again: nothing more to do here.
    }
}

void F_INIMDP::Cmd_close_avance_Click() {
    // protected_window_ is kept, so the control rights still follow the selected profile while
    // this face is hidden.
    Frm_avance.SetVisible(false);
    Frm_avance.ZOrder(1);
    FRM_ChoixChp.SetVisible(false);
    FRM_ChoixChp.ZOrder(1);
    Frm_menus.ZOrder(0);
}

}  // namespace core
