// FHEUPLAN: the events wired to their handlers, the load, the first activation, resizing, F12,
// the change of tab, quitting and unloading; the window's menu item.
#include "planning/fheuplan.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "app/rights.h"
#include "app/scaling.h"
#include "datepicker/datepicker.h"
#include "grid/grid_edit.h"
#include "plan_internal.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace planning {

// Connects the planning window's controls to their handlers in the constructor, then carries the
// window from load to unload. Form_Load opens the tables and leaves First_Activation set;
// Form_Activate then builds the board from today on and clears the flag. While it is set, a resize
// does nothing and a tab click only hides frames. A load that throws sets load_failed_, and the
// next activation closes the window. Error_Text gives the error messages their number and text,
// with 0 for an exception that carries no number.
std::string Error_Text(const std::string& label, const std::exception& e) {
    if (const auto* d = dynamic_cast<const db::Error*>(&e)) return label + std::to_string(d->Number()) + "   " + d->Description();
    if (const auto* r = dynamic_cast<const core::Runtime_Error*>(&e)) return label + std::to_string(r->Number()) + "   " + r->what();
    if (const auto* u = dynamic_cast<const ui::Error*>(&e)) return label + std::to_string(u->Number()) + "   " + u->what();
    return label + "0   " + e.what();
}

// Only assigns handlers: no table is open at this point, so anything that reads data has to wait
// for Form_Load.
FHEUPLAN::FHEUPLAN(ui::App& app) : Form(app, Design()) {
    // The board.
    SST_PlanGraph.Click = [this](int previous) { SST_PlanGraph_Click(previous); };
    Cmd_mois_back.Click = [this] { Cmd_mois_back_Click(); };
    Cmd_mois_fwd.Click = [this] { Cmd_mois_fwd_Click(); };
    Cmd_sem_back.Click = [this] { Cmd_sem_back_Click(); };
    Cmd_sem_fwd.Click = [this] { Cmd_sem_fwd_Click(); };
    // The two zoom buttons form an indexed pair. The index is captured by value, so each handler
    // keeps its own 0 or 1 after the loop ends.
    for (int i = 0; i <= 1; ++i) Ctl<ui::CommandButton>("CMD_ZOOM", i).Click = [this, i] { CMD_ZOOM_Click(i); };
    CTX_DatDebGraph.Change = [this] { Start_Date_Changed = true; };
    // Return acts as Tab: the key is set to 0 so that the box does not handle it too, and the Tab
    // moves the focus on, which brings the LostFocus handler into play.
    CTX_DatDebGraph.KeyDown = [](int& k, int) {
        if (k == ui::key::Return) {
            k = 0;
            core::Send_Keys("{TAB}");
        }
    };
    CTX_DatDebGraph.LostFocus = [this] { CTX_DatDebGraph_LostFocus(); };
    DBG_Entete_Graph.DblClick = [this](int c, int r) { DBG_Entete_Graph_DblClick(c, r); };
    DBG_PLANGRAPH.TopLeftChange = [this](int ol, int ot, int nl, int nt) { Board_TopLeftChange(ol, ot, nl, nt); };
    Cmd_Close_Graph.Click = [this] { Cmd_Close_Graph_Click(); };
    Cmd_Select.Click = [this] { Cmd_Select_Click(); };

    // The selection frame.
    Cmd_FermerSelect.Click = [this] { Cmd_FermerSelect_Click(); };
    Cmd_Sel_OK.Click = [this] { Cmd_Sel_OK_Click(); };
    // The criteria frame follows its check box. Only the value 1, checked, shows it.
    CHK_Sel_Aff.Click = [this] { Pic_Sel_AFF.SetVisible(CHK_Sel_Aff.Value() == 1); };
    CHK_Sel_OF.Click = [this] { Pic_Sel_OF.SetVisible(CHK_Sel_OF.Value() == 1); };
    auto enter_as_tab = [](int& k, int) {
        if (k == ui::key::Return) {
            k = 0;
            core::Send_Keys("{TAB}");
        }
    };
    for (ui::TextBox* box : {&CTX_SEL_CODCLI, &CTX_SEL_CM, &CTX_Sel_AffUser1, &CTX_Sel_AffUser2, &CTX_Sel_Codart,
                             &CTX_Sel_Imput, &CTX_Sel_CLIOF, &CTX_Sel_MinDatdeb, &CTX_Sel_MaxDatdeb, &CTX_Sel_MinDatfin,
                             &CTX_Sel_MaxDatfin}) {
        box->GotFocus = [] { core::Select_Active_Text(); };
        box->KeyDown = enter_as_tab;
    }
    for (ui::CheckBox* box : {&CHK_Sel_Neuf, &CHK_Sel_Repar}) box->KeyDown = enter_as_tab;
    // The pointer is captured by value, so the one shared handler receives the box that has just
    // lost the focus.
    for (ui::TextBox* box : {&CTX_Sel_MinDatdeb, &CTX_Sel_MaxDatdeb, &CTX_Sel_MinDatfin, &CTX_Sel_MaxDatfin})
        box->LostFocus = [this, box] { Selection_Date_LostFocus(*box); };

    // The entry sheet.
    CTX_Date.GotFocus = [this] { CTX_NOMOPE.SetText(""); };
    CTX_Date.KeyDown = [](int& k, int s) { core::Date_Box_KeyDown(k, s); };
    CTX_Date.KeyPress = [this](int& k) { CTX_Date_KeyPress(k); };
    CTX_Date.LostFocus = [this] { CTX_Date_LostFocus(); };
    Cmd_Cal_Date.Click = [this] { Cmd_Cal_Date_Click(); };
    Cmd_VisuGraph.Click = [this] { Cmd_VisuGraph_Click(); };
    Cmd_Quitter.Click = [this] { Cmd_Quitter_Click(); };
    DBG_HEUP.GotFocus = [this] { DBG_HEUP_GotFocus(); };
    DBG_HEUP.DataFill = [this](int c, int r, int, bool, bool&) { DBG_HEUP_DataFill(c, r); };
    Wire_Editing();
}

// ---------------------------------------------------------------------------------------------
// Load, activation, resize, unload
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Form_Load() {
    core::Declare_State& s = core::Declare();
    const char* label = "Procédure Form Load   Erreur : ";
    // One try covers the whole load. A step that throws skips those after it, so the tables opened
    // later stay closed; load_failed_ then stops Form_Activate from drawing on them.
    try {
        // Set before the window is sized, so that a resize raised during the load leaves
        // Form_Resize idle. The load calls Recaler_Graph itself.
        First_Activation = true;
        core::Calibre_Ecran(*this, true);
        core::Allumer_Menu("Cmd_M_PLAN_MAN");
        Recaler_Graph();
        // The general setting to the main database comes first; DBD_AFF is pointed at the
        // commercial database afterwards, when there is one.
        core::Set_Data_Controls(*this, s.Main_Db_Folder + s.Main_Db_File);
        // The job list is read when its pick list is first needed (kJobListSql).
        DBD_AFF.SetRecordSource("");
        if (!s.Commercial_Db_Folder.empty()) {
            DBD_AFF.SetDatabaseName(s.Commercial_Db_Folder + s.Commercial_Db_File);
            Read_User_Field_Labels();
        }
        if (!s.Main_Db_File.empty()) {
            Orders_Table = s.Main_Db.OpenRecordset("TOFA", db::RecordsetType::Table);
            // Seek on a table recordset works through its current index, so the index is chosen as
            // soon as the table is open.
            Orders_Table.SetIndex("PrimaryKey");
            s.Main_Db.ReleaseLocks();
        }
        Calendar_Table = s.Main_Db.OpenRecordset("TCAL", db::RecordsetType::Table, {}, {.readOnly = true});
        Calendar_Table.SetIndex("PrimaryKey");
        s.Main_Db.ReleaseLocks();
        Hours_Table = s.Main_Db.OpenRecordset("THEU", db::RecordsetType::Table);
        Hours_Table.SetIndex("PrimaryKey");
        s.Main_Db.ReleaseLocks();
        // A folder can be configured while the database itself is not open, hence both tests.
        // Otherwise Jobs_Table stays closed.
        if (!s.Commercial_Db_Folder.empty() && s.Commercial_Db.IsOpen()) {
            Jobs_Table = s.Commercial_Db.OpenRecordset("TAFF", db::RecordsetType::Table, {}, {.readOnly = true});
            Jobs_Table.SetIndex("PrimaryKey");
            s.Commercial_Db.ReleaseLocks();
        }
        DBD_HEUP.SetRecordSource("");
        core::Init_Séparateur(*this);
        Access_Level = core::Init_Acces_controles(s.Main_Db, *this, "M_PLAN_MAN");
        // Either condition is enough to lock: rights below read-write, or Entry_Editing off. The
        // grid and its data control are both closed to changes.
        if (Access_Level != core::Access_Read_Write || !Entry_Editing) {
            Lock_Entry_Grid();
            DBD_HEUP.SetReadOnly(true);
        }
        CTX_Date.SetVisible(true);
        Cmd_VisuGraph.SetVisible(true);
        Cmd_Quitter.SetVisible(true);
        for (ui::Frame* f : {&Frm_detail, &FRM1_OPE, &FRM1_SEC, &FRM1_AFF, &Frm_ChoixOpe}) {
            // ZOrder(1) sends the frame to the back, 0 would bring it to the front.
            f->ZOrder(1);
            f->SetVisible(false);
        }
        // If setting the tab raises its Click, the handler stops at First_Activation and draws
        // nothing, as the board's queries have not been opened yet.
        SST_PlanGraph.SetTab(tab::Summary);
        DBG_HEUP.SetMaxRows(0);
        // Row heights in points: the day header's two rows in its height, the board's column
        // headers a low blank strip, the entry grid's headers on two lines.
        DBG_Entete_Graph.SetRowHeight(-1, 10);
        DBG_PLANGRAPH.SetRowHeight(0, 6);
        DBG_HEUP.SetRowHeight(0, 24);
        // The window opens on the board: the entry sheet is hidden under it.
        Show_Board_Face();
        Frm_info_graph.SetVisible(false);
        Drag_Armed = false;
        app().SetMousePointer(0);
        SetCaption(Caption() + std::string(20, ' ') + s.Data_Folder_Name);
        core::Child_Form_Position(*this);
        Editing_Loaded();
    } catch (const std::exception& e) {
        app().MsgBox(Error_Text(label, e));
        load_failed_ = true;
    }
}

// The commercial product's labels of its two user fields: a pair is shown when its label is not
// blank. A commercial TPAR without rows leaves both hidden.
void FHEUPLAN::Read_User_Field_Labels() {
    core::Declare_State& s = core::Declare();
    if (!s.Commercial_Db.IsOpen()) return;
    db::Recordset par = s.Commercial_Db.OpenRecordset("TPAR", db::RecordsetType::Table, {}, {.readOnly = true});
    if (par.EOF()) return;
    struct Pair {
        const char* field;
        ui::Label* label;
        ui::TextBox* box;
    };
    for (const Pair& p : {Pair{"TPAR_AFFUSER1_LIB", &CTL_Sel_AffUser1, &CTX_Sel_AffUser1},
                          Pair{"TPAR_AFFUSER2_LIB", &CTL_Sel_AffUser2, &CTX_Sel_AffUser2}}) {
        // A negative index means that this TPAR has no such column. The pair then stays hidden and
        // the other one is still tried.
        if (par.FieldIndex(p.field) < 0) continue;
        const db::Value v = par.Get(p.field);
        const std::string text = v.IsNull() ? std::string() : v.AsText();
        // A label made only of spaces counts as blank: in three spaces no other character is
        // found, so the pair is skipped.
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        p.label->SetCaption(text);
        p.label->SetVisible(true);
        p.box->SetVisible(true);
    }
    s.Commercial_Db.ReleaseLocks();
}

// Runs at each activation but builds the board only while First_Activation is set. The early
// returns leave the flag set; when nothing is planned the code runs on to the end and clears it,
// so the message is not repeated at the next activation.
void FHEUPLAN::Form_Activate() {
    if (load_failed_) {
        // A load that failed closes the window once its message has been read.
        Unload();
        return;
    }
    if (First_Activation) {
        // Section() looks sections up with Seek on this recordset, which needs a current index.
        // One that is already chosen is left alone.
        if (DBD_SEC.HasRecordset() && DBD_SEC.Recordset().Index().empty()) DBD_SEC.Recordset().SetIndex("PrimaryKey");
        if (!DBD_SEC.HasRecordset()) {
            app().MsgBox(core::TRAD("La table des sections n'a pu être ouverte"));
            Unload();
            return;
        }
        try {
            core::Declare().Main_Db.ReleaseLocks();
            SST_PlanGraph.SetTab(tab::Summary);
            // Has to be set before Affich_Graph, whose queries and day columns both count from
            // this date.
            Board_Start_Date = core::Today();
            CTX_DatDebGraph.SetText(core::Format(Board_Start_Date, "dd/mm/yyyy"));
            // Writing the text sets the flag through the Change handler. It is cleared here so
            // that the program's own date does not pass for one typed by the user.
            Start_Date_Changed = false;
            // Nothing planned: the message and the entry sheet. A failure of the query: its
            // message, and the next activation tries again.
            if (Affich_Graph(-1)) DBG_PLANGRAPH.SetFocus();
            else if (graph_failed_) return;
        } catch (const std::exception& e) {
            app().MsgBox(Error_Text("Procédure Affich_Graph  Erreur : ", e));
            return;
        }
    }
    First_Activation = false;
    app().SetMousePointer(0);
}

void FHEUPLAN::Form_Resize() {
    if (!First_Activation) Recaler_Graph();
}

void FHEUPLAN::Form_KeyDown(int& KeyCode, int) {
    // Switches between maximized and normal. A state other than maximized, minimized included,
    // goes to maximized.
    if (KeyCode == ui::key::F12) SetWindowState(WindowState() == ui::vbMaximized ? ui::vbNormal : ui::vbMaximized);
}

void FHEUPLAN::Form_Unload(int&) {
    Keep_Unchecked_Row_Out();
    // Takes the same menu name as Allumer_Menu in Form_Load; the two must stay paired.
    core::Eteindre_Menu("Cmd_M_PLAN_MAN");
}

void FHEUPLAN::SST_PlanGraph_Click(int) {
    // The detail and information frames relate to a cell of the tab being left, so they are hidden
    // before the new tab is drawn.
    Frm_detail.ZOrder(1);
    Frm_detail.SetVisible(false);
    Frm_info_graph.SetVisible(false);
    if (First_Activation) return;  // nothing read yet
    // Lets the new tab report its own first error. Affich_Graph is not called, so the start date,
    // the range of days and the queries of the last build are kept.
    drawing_error_shown_ = false;
    selection_error_shown_ = false;
    Draw_Current_Tab(-1);
}

void FHEUPLAN::Cmd_Quitter_Click() {
    try {
        // A failure to clear the row sources is ignored on purpose, so that it cannot keep the
        // window from closing.
        core::Clear_Row_Source(*this);
    } catch (const std::exception&) {
    }
    Unload();
}

// ---------------------------------------------------------------------------------------------

void Wire_Planning() {
    // The window is fetched when the menu item is chosen, not when the item is wired.
    core::Wire_Menu_Item("M_PLAN_MAN", [](ui::App& app, const core::Menu_Request&) { app.Get<FHEUPLAN>().Show(); });
}

}  // namespace planning
