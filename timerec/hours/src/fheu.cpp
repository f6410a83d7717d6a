// FHEU: opening and closing, the date box, the day query, the operator total, the detail button,
// the toolbar, the data source's saving and errors, and the look-ups the grid's checks use.
#include "hours/fheu.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "app/rights.h"
#include "app/scaling.h"
#include "datepicker/datepicker.h"
#include "grid/grid_edit.h"
#include "grid/toolbar.h"
#include "hours/bookings.h"
#include "record/booking_number.h"
#include "record/sibling_tables.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace hours {

namespace {

// Runs one step of a sequence; a failure is shown with its description and the next step runs.
template <class F>
void Step(ui::App& app, F&& f) {
    // The handlers go from the particular error types to the general one, so a database error is
    // shown with its Description and not with what(). Form_Load relies on this: a failed step
    // costs its own work and the window still opens.
    try {
        f();
    } catch (const db::Error& e) {
        app.MsgBox(e.Description());
    } catch (const ui::Error& e) {
        app.MsgBox(e.what());
    } catch (const std::exception& e) {
        app.MsgBox(e.what());
    }
}

// Strips blanks at both ends; a text of blanks alone becomes empty, which the date handlers take
// as no date typed.
std::string Trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// Form builds the controls from Design() first; the references declared in the class then find
// them by name, and this body ties the events to the methods. The handlers hold `this`, so they
// are valid as long as the window object stays where it is.
FHEU::FHEU(ui::App& app) : Form(app, Design()) {
    // The total belongs to an operator of the day shown, so it is emptied as soon as the user goes
    // to change the day.
    CTX_Date.GotFocus = [this] { CTX_TOTOPE.SetText(""); };
    CTX_Date.KeyDown = [](int& k, int s) { core::Date_Box_KeyDown(k, s); };
    CTX_Date.KeyPress = [this](int& k) { CTX_Date_KeyPress(k); };
    CTX_Date.LostFocus = [this] { CTX_Date_LostFocus(); };
    UpDown1.DownClick = [this] { UpDown1_Move(-1); };
    UpDown1.UpClick = [this] { UpDown1_Move(1); };
    Cmd_Cal_Date.Click = [this] { Open_Picker(CTX_Date); };
    Cmd_AFFAIRE.Click = [this] { Cmd_AFFAIRE_Click(); };
    // The index is captured by value, so each button keeps its own number; Cmd_ToolBar_Click
    // passes it on as the operation code.
    for (int i = 0; i <= 4; ++i) Ctl<ui::PressButton>("Cmd_ToolBar", i).Click = [this, i] { Cmd_ToolBar_Click(i); };
    Cmd_Quitter.Click = [this] { Cmd_Quitter_Click(); };
    // The macro runner is looked up at the click, not here, so one set after the window was built
    // is used; without one the button does nothing.
    Ctl<ui::PressButton>("TLB_MACRO").Click = [] {
        if (const auto& run = core::App_Vars().Run_Form_Macro) run();
    };
    DBD_HEU.Validate = [this](int& a, int& s) { DBD_HEU_Validate(a, s); };
    DBD_HEU.Error = [this](int e, int& r) { DBD_HEU_Error(e, r); };

    DBG_HEU.Change = [this](int c, int r) { DBG_HEU_Change(c, r); };
    // Cancel is passed by reference: what the handler writes there decides whether the cursor may
    // leave the cell.
    DBG_HEU.LeaveCell = [this](int c, int r, int nc, int nr, bool& cancel) { DBG_HEU_LeaveCell(c, r, nc, nr, cancel); };
    DBG_HEU.Click = [this](int c, int r) { DBG_HEU_Click(c, r); };
    DBG_HEU.GotFocus = [this] { DBG_HEU_GotFocus(); };
    DBG_HEU.EditError = [this](int c, int r, int e) { DBG_HEU_EditError(c, r, e); };
    DBG_HEU.KeyDown = [this](int& k, int s) { DBG_HEU_KeyDown(k, s); };
    DBG_HEU.DataFill = [this](int c, int r, int t, bool g, bool& cancel) { DBG_HEU_DataFill(c, r, t, g, cancel); };

    // The five pick lists share their handlers. The captured pointer tells List_Choice and
    // List_KeyDown which list was used.
    for (ui::Grid* list : {&DBG_OPE, &DBG_SEC, &DBG_AFF, &DBG_OFA, &DBG_EVP}) {
        list->DblClick = [this, list](int, int) { List_Choice(*list); };
        list->KeyDown = [this, list](int& k, int) { List_KeyDown(*list, k); };
    }
    // The event comes with a column; acting on the last one alone does the row's work once per row
    // and not once per cell.
    DBG_AFF.DataFill = [this](int c, int r, int, bool, bool&) {
        if (c == DBG_AFF.MaxCols()) DBG_AFF_DataFill(r);
    };
    // The orders' quantities with two decimals and the user's separator.
    DBG_OFA.DataFill = [this](int c, int r, int, bool, bool&) {
        // An empty quantity stays empty instead of turning into 0.00, while 12.5 is written with
        // two decimals, as 12.50.
        constexpr int kQuantity = 5;
        if (c == kQuantity && !DBG_OFA.Text(kQuantity, r).empty())
            DBG_OFA.SetText(kQuantity, r, core::Format(DBG_OFA.NumberValue(kQuantity, r), "0.00"));
    };
    SST_AffOF.Click = [this](int prev) { SST_AffOF_Click(prev); };
    Ctl<ui::CommandButton>("Cmd_Fermer_Ope").Click = [this] {
        // The focus goes back to the hours grid before the frame is sent behind the other
        // controls. The frame itself stays visible.
        DBG_HEU.SetFocus();
        FRM1_OPE.ZOrder(1);
    };
    Ctl<ui::CommandButton>("Cmd_Fermer_ListeAff").Click = [this] {
        DBG_HEU.SetFocus();
        FRM1_AFF.ZOrder(1);
    };
    Ctl<ui::CommandButton>("Cmd_Fermer_EVP").Click = [this] { Close_List(FRM1_EVP, true); };
    // The section list is closed by an Escape sent to its own grid, so the button takes the path
    // of List_KeyDown. The focus must be set first, as sent keys go to the control that has it.
    Ctl<ui::CommandButton>("Cmd_Fermer_Tamiro").Click = [this] {
        DBG_SEC.SetFocus();
        core::Send_Keys("{ESC}");
    };

    Cmd_Jour.Click = [this] { Cmd_Jour_Click(); };
    Cmd_Periode.Click = [this] { Cmd_Periode_Click(); };
    Cmd_OKJour.Click = [this] { Cmd_OKJour_Click(); };
    Cmd_OKPeriode.Click = [this] { Cmd_OKPeriode_Click(); };
    // The two payroll frames are hidden as well as sent to the back.
    Ctl<ui::CommandButton>("Cmd_FermerJour").Click = [this] {
        Frm_Jour.SetVisible(false);
        Frm_Jour.ZOrder(1);
    };
    Ctl<ui::CommandButton>("Cmd_FermerPeriod").Click = [this] {
        Frm_Periode.SetVisible(false);
        Frm_Periode.ZOrder(1);
    };
    for (ui::DataCombo* box : {&DBC_EVPJour, &DBC_EVP, &DBC_OPE})
        box->KeyDown = [](int& k, int) {
            if (k == ui::key::Return) {
                k = 0;
                core::Send_Keys("{TAB}");
            }
        };
    // `rebuild` is set for the two ends of the period and not for the single day; it is handed to
    // Date_Box_LostFocus and also decides whether the box selects its text on entry.
    struct Date_Box {
        ui::TextBox* box;
        const char* button;
        const char* message;
        bool rebuild;
    };
    for (const Date_Box& d : {Date_Box{&CTX_JOUR, "Cmd_Cal_Jour", "Date incorrecte", false},
                              Date_Box{&CTX_DATDEB, "Cmd_Cal_DatDeb", "Date début incorrecte", true},
                              Date_Box{&CTX_DATFIN, "Cmd_Cal_DatFin", "Date fin incorrecte", true}}) {
        // The handlers outlive this loop, so they hold the control's pointer and a copy of the
        // entry, not a reference to it. The messages are literals, whose pointers stay valid.
        ui::TextBox* box = d.box;
        box->KeyDown = [](int& k, int s) {
            // Return is turned into Tab and ends here; other keys go on to the common date box
            // handling.
            if (k == ui::key::Return) {
                k = 0;
                core::Send_Keys("{TAB}");
                return;
            }
            core::Date_Box_KeyDown(k, s);
        };
        if (d.rebuild) box->GotFocus = [] { core::Select_Active_Text(); };
        box->LostFocus = [this, box, d] { Date_Box_LostFocus(*box, d.message, d.rebuild); };
        Ctl<ui::CommandButton>(d.button).Click = [this, box] { Open_Picker(*box); };
    }
}

// ---------------------------------------------------------------------------------------------
// Opening, activation, closing
// ---------------------------------------------------------------------------------------------

void FHEU::Form_Load() {
    // The parts run as separate steps, so one that fails is reported and the next still runs. The
    // order counts: the data controls get their database before the lists are used, and the access
    // level is known before the grid is locked or the empty rows are purged.
    core::Declare_State& s = core::Declare();
    First_Activation = true;
    Step(app(), [&] { core::Calibre_Ecran(*this); });
    Step(app(), [&] { core::Allumer_Menu("CMD_M_TMPS_MAN"); });
    Step(app(), [&] {
        core::Set_Data_Controls(*this, s.Main_Db_Folder + s.Main_Db_File);
        if (!s.Commercial_Db_Folder.empty()) DBD_AFF.SetDatabaseName(s.Commercial_Db_Folder + s.Commercial_Db_File);
    });
    // One step for all five tables: if one cannot be opened, those after it stay closed. The
    // look-ups in Context test IsOpen and then answer "not found".
    Step(app(), [&] {
        if (s.Main_Db_File.empty()) return;
        // These tables stay open with their index set, so that a check is one Seek. The index has
        // to be chosen before any Seek.
        Orders_Table = s.Main_Db.OpenRecordset("TOFA", db::RecordsetType::Table);
        Orders_Table.SetIndex("PrimaryKey");
        Calendar_Table = s.Main_Db.OpenRecordset("TCAL", db::RecordsetType::Table);
        Calendar_Table.SetIndex("PrimaryKey");
        Operators_Table = s.Main_Db.OpenRecordset("TOPE", db::RecordsetType::Table);
        Operators_Table.SetIndex("PrimaryKey");
        Sections_Table = s.Main_Db.OpenRecordset("TSEC", db::RecordsetType::Table);
        Sections_Table.SetIndex("PrimaryKey");
        Events_Table = s.Main_Db.OpenRecordset("TEVP", db::RecordsetType::Table);
        Events_Table.SetIndex("PrimaryKey");
        s.Main_Db.ReleaseLocks();
    });
    DBD_HEU.SetRecordSource("");
    Step(app(), [&] { core::Init_Séparateur(*this); });
    // The list and payroll frames lie over the grid's area, so they start at the back; Show_List
    // brings one forward.
    for (ui::Frame* f : {&FRM1_OPE, &FRM1_SEC, &FRM1_AFF, &FRM1_EVP, &Frm_Jour, &Frm_Periode}) f->ZOrder(1);
    FRM1_EVP.SetVisible(false);
    SST_AffOF.SetTabCaption(0, core::TRAD("Affaires"));
    SST_AffOF.SetTabCaption(1, core::TRAD("OFs"));
    Step(app(), [&] { Access_Level = core::Init_Acces_controles(s.Main_Db, *this, "M_TMPS_MAN"); });
    if (Access_Level != core::Access_Read_Write) {
        // Read only: nothing is typed into the grid and the day's rows are read without writing.
        DBG_HEU.SetEditMode(false);
        DBG_HEU.SetCol(-1);
        DBG_HEU.SetRow(-1);
        DBG_HEU.SetLock(true);
        DBD_HEU.SetReadOnly(true);
    }
    // Comes after the access set-up, so that a read-only user can still choose a day and close the
    // window.
    CTX_Date.SetLocked(false);
    CTX_Date.SetVisible(true);
    Cmd_Quitter.SetVisible(true);
    Cmd_Quitter.SetEnabled(true);
    DBG_HEU.SetMaxRows(0);
    // The frame is 200 narrower than the window and the grid 200 narrower than the frame: a window
    // of 12000 gives 11800 and 11600. The frame must be sized first.
    FRM1_Feuille.SetWidth(Width() - 200);
    DBG_HEU.SetWidth(FRM1_Feuille.Width() - 200);
    SetCaption(Caption() + std::string(20, ' ') + s.Data_Folder_Name);
    // The window's keyboard macros (the demo's "Journée complète" among them).
    Ctl<ui::PictureBox>("Pic_Boutons_Macro").SetVisible(static_cast<bool>(core::App_Vars().Run_Form_Macro));
    core::Child_Form_Position(*this);
    // The purge deletes rows, so it runs with write access alone. No day has been loaded yet, so
    // no row on screen can be one it removes.
    if (Access_Level == core::Access_Read_Write) Step(app(), [&] {
            if (!s.Main_Db_File.empty()) Purge_Empty_Hours(s.Main_Db);
        });
}

void FHEU::Form_Activate() {
    // The pointer and the button positions are set at each activation; the lists and the
    // commercial tables are read at the first one only.
    try {
        core::Declare_State& s = core::Declare();
        if (First_Activation) {
            // The section and event lists in code order.
            for (ui::DataSource* source : {&DBD_SEC, &DBD_EVP})
                if (source->HasRecordset() && source->Recordset().Index().empty()) {
                    // An index already chosen is kept. The order must be set before the grids
                    // below load, as they take the rows in the order of the source.
                    source->Recordset().SetIndex("PrimaryKey");
                    source->Database().ReleaseLocks();
                }
            DBG_SEC.LoadFromDataSource();
            DBG_EVP.LoadFromDataSource();
            for (ui::DataCombo* box : {&DBC_EVPJour, &DBC_EVP}) box->ReloadRows();
            if (!s.Commercial_Db_Folder.empty() && s.Commercial_Db.IsOpen()) {
                // The commercial database belongs to the sibling product, so its tables are opened
                // read only. Without that database they stay closed, no state is known and
                // jobs_listed_ stays false.
                Vehicle_Lines_Table = s.Commercial_Db.OpenRecordset("TAFF_DETAIL", db::RecordsetType::Table, {},
                                                                    {.readOnly = true});
                Vehicle_Lines_Table.SetIndex("PrimaryKey");
                Jobs_Table = s.Commercial_Db.OpenRecordset("TAFF", db::RecordsetType::Table, {}, {.readOnly = true});
                // Job_State_Of seeks in this table later. The scan below stops at the first job
                // whose state is not "S", so it reads the whole table only when all the jobs are
                // settled.
                Jobs_Table.SetIndex("PrimaryKey");
                // Whether the job list holds anything (the checks refuse every job when it is empty).
                for (Jobs_Table.MoveFirst(); !Jobs_Table.EOF() && !jobs_listed_; Jobs_Table.MoveNext())
                    jobs_listed_ = Jobs_Table.Get("TAFF_Etat").AsText() != "S";
                db::Recordset states = s.Commercial_Db.OpenRecordset("SELECT * FROM TETAT", db::RecordsetType::Snapshot,
                                                                     {}, {.readOnly = true});
                for (; !states.EOF(); states.MoveNext()) {
                    const db::Value code = states.Get("TETAT_CODE");
                    // The first row of a code wins and a row without a code is passed over. The
                    // map compares codes exactly, so "a" and "A" are two states.
                    if (code.IsNull() || States_.count(code.AsText())) continue;
                    const db::Value label = states.Get("TETAT_Libelle"), blocked = states.Get("TETAT_Bloque_Palusk");
                    // A Null label is kept as an empty text, and a Null blocking mark means that
                    // the state allows booking.
                    States_[code.AsText()] = {label.IsNull() ? std::string() : label.AsText(),
                                              !blocked.IsNull() && blocked.AsBool()};
                }
                s.Commercial_Db.ReleaseLocks();
            }
        }
        app().SetMousePointer(0);
        Cmd_Cal_Date.SetTop(CTX_Date.Top());
        Cmd_Cal_Date.SetHeight(CTX_Date.Height());
        Cmd_AFFAIRE.SetTop(CTX_Date.Top());
        Ctl<ui::PictureBox>("Pic_Boutons_ToolBar").SetTop(CTX_Date.Top());
        First_Activation = false;
    } catch (const std::exception&) {
        // The flag falls after a failure too, so the first-time reading is not tried again. Tables
        // left closed are met by the IsOpen tests of the look-ups.
        First_Activation = false;
    }
}

void FHEU::Form_Paint() { app().SetMousePointer(0); }

void FHEU::Form_KeyDown(int& KeyCode, int) {
    // F12 switches between full size and normal size.
    if (KeyCode == ui::key::F12) SetWindowState(WindowState() == ui::vbMaximized ? ui::vbNormal : ui::vbMaximized);
}

void FHEU::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // The window has no close box; one that the window manager draws anyway closes it the way Quit
    // does, with its checks.
    if (UnloadMode != ui::vbFormControlMenu) return;
    // The close is cancelled and Quit takes over. Its own Unload must arrive with another mode
    // than vbFormControlMenu, so that the test above lets it through.
    Cancel = 1;
    Cmd_Quitter_Click();
}

void FHEU::Form_Unload(int&) {
    // Quit may have closed this table already; a window unloaded in another way closes it here.
    Orders_Table.Close();
    // Puts out the menu item lit by Allumer_Menu in Form_Load.
    core::Eteindre_Menu("CMD_M_TMPS_MAN");
}

void FHEU::Cmd_Quitter_Click() {
    // The operators without a visible row of the day (codes beginning with "*" set aside).
    bool missing = false;
    // The check informs and never holds the window open: an error in it ends the check, and
    // closing goes on with whatever was found so far.
    try {
        if (DBD_OPE.HasRecordset() && DBD_OPE.RecordCount() > 0) {
            db::Recordset& ops = DBD_OPE.Recordset();
            // The recordset is the one behind the operators source, so its position is noted
            // before the walk and put back afterwards.
            const db::Bookmark keep = ops.GetBookmark();
            // The walk ends at the first operator without a row, since the message names nobody.
            // On a day without rows, the first code not starting with "*" is enough.
            for (ops.MoveFirst(); !ops.EOF() && !missing; ops.MoveNext()) {
                const db::Value v = ops.Get("TOPE_CodOpe");
                const std::string code = v.IsNull() ? std::string() : v.AsText();
                if (!code.empty() && code.front() == '*') continue;
                bool found = false;
                for (int r = 1; r <= DBG_HEU.MaxRows() && !found; ++r)
                    found = !DBG_HEU.IsRowHidden(r) && DBG_HEU.Text(col::Operator, r) == code;
                missing = !found;
            }
            ops.SetBookmark(keep);
        }
    } catch (const std::exception&) {
    }
    // Without a date there is no day to be incomplete, so nothing is said.
    if (missing && !CTX_Date.Text().empty()) app().MsgBox(core::TRAD("Certains opérateurs n'ont pas de temps saisi"));
    if (ui::Form* detail = app().FormByName("FHEUAFF", false)) detail->Unload();
    if (!core::Declare().Main_Db_Folder.empty()) Orders_Table.Close();
    // Row sources are cleared before Unload, while the controls that use them still exist.
    core::Clear_Row_Source(*this);
    Unload();
}

// ---------------------------------------------------------------------------------------------
// The date box and the day
// ---------------------------------------------------------------------------------------------

// Reads the date box: rewritten in the short form, true; false after the message (the box
// emptied and given the focus). An empty box is true and left alone.
bool FHEU::Read_Date_Box(const char* message) {
    const std::string text = Trimmed(CTX_Date.Text());
    if (text.empty()) return true;
    // An accepted date is rewritten with two-digit day and month and a four-digit year, so 5 March
    // reads 05/03 and the year. The later readers of the box thus find one form.
    const std::optional<db::Date> d = core::Text_To_Date(text);
    if (!d) {
        app().MsgBox(core::TRAD(message));
        // The box is emptied before it takes the focus: when it is left again, CTX_Date_LostFocus
        // finds no text and the message does not come back.
        CTX_Date.SetText("");
        CTX_Date.SetFocus();
        return false;
    }
    CTX_Date.SetText(core::Format(*d, "dd/mm/yyyy"));
    return true;
}

void FHEU::CTX_Date_KeyPress(int& KeyAscii) {
    if (KeyAscii != ui::key::Return) return;
    KeyAscii = 0;
    // Return in an empty box clears the grid, whereas leaving the empty box by other means keeps
    // the rows shown.
    if (CTX_Date.Text().empty()) {
        app().Beep();
        DBG_HEU.SetMaxRows(0);
        return;
    }
    if (!Read_Date_Box("Date incorrecte.")) return;
    // The day is not loaded here: Tab moves the focus away and CTX_Date_LostFocus loads it. A call
    // here as well would load it twice.
    core::Send_Keys("{TAB}");
}

void FHEU::CTX_Date_LostFocus() {
    if (core::Calendar_Request_Flag()) return;  // the picker took the focus: the day comes later
    if (Trimmed(CTX_Date.Text()).empty()) return;
    // After a refused date the grid keeps its rows, as the load is not reached.
    if (!Read_Date_Box("Date incorrecte")) return;
    Load_Day_Hours();
}

void FHEU::UpDown1_Move(int days) {
    // An empty or unreadable date is left as it is and the arrows merely return the focus to the
    // box.
    const std::string text = Trimmed(CTX_Date.Text());
    if (!text.empty())
        if (const std::optional<db::Date> d = core::Text_To_Date(text)) {
            // The step is made on the date and not on the text, so going down from 1 March gives
            // the last day of February.
            CTX_Date.SetText(core::Format(d->AddDays(days), "dd/mm/yyyy"));
            // Called directly, because the box need not have had the focus and so may get no
            // LostFocus of its own.
            CTX_Date_LostFocus();
        }
    CTX_Date.SetFocus();
}

void FHEU::Open_Picker(ui::TextBox& box) {
    // F4 goes to the control with the focus, so the box must have it first; its KeyDown then
    // passes the key to Date_Box_KeyDown.
    box.SetFocus();
    core::Send_Keys("{F4}");
}

void FHEU::Load_Day_Hours() {
    // The old rows go first, so a date that cannot be read leaves an empty grid and not the hours
    // of another day.
    DBG_HEU.SetMaxRows(0);
    // In the SQL below the date stands between # signs with the month first, the order the engine
    // expects whatever the user's settings; the box shows the day first.
    const std::optional<db::Date> day = core::Text_To_Date(Trimmed(CTX_Date.Text()));
    if (!day) return;
    // The date is written from the date read, never from the typed text.
    std::string sql = "SELECT DISTINCTROW * From THEU Where ((THEU.THEU_Date = #" + core::Format(*day, "mm/dd/yyyy") + "#)) ";
    // Without planned hours on show, only rows with done hours are read. A Null is left out like a
    // 0, since a comparison with Null is not true: a row planned 4 and not yet done does not
    // appear.
    if (!core::Declare().Show_Planned_Hours) sql += "and ((THEU_NbrHRea <> 0)) ";
    sql += "ORDER BY THEU.THEU_CodOpe;";
    core::Clear_Base_Condition(*this);
    DBD_HEU.SetRecordSource(sql);
    // The rows are filled while Refresh runs, so the flag and the memo must be in place before it.
    loading_day_ = true;
    memo_.emplace();
    int failure = 0;
    {
        // The day's rows and every look-up of their fill (names, labels, orders, jobs) read in
        // one state of each file, its locks taken once; nothing here writes. Ended before any
        // message: a later load sees what was written meanwhile.
        core::Declare_State& s = core::Declare();
        db::ReadTogether production(s.Main_Db), commercial(s.Commercial_Db);
        try {
            DBD_HEU.Refresh();
        } catch (const ui::Error& e) {
            // Only the number is kept here; the message waits until the block has ended, since a
            // message box stays open as long as the user likes.
            failure = e.Number();
        }
    }
    memo_.reset();
    if (failure) {
        // The handler is called by hand for its message; the response it writes back is not used
        // here.
        int response = ui::vbDataErrDisplay;
        DBD_HEU_Error(failure, response);
    }
    loading_day_ = false;
    // Row numbers start again with each day, so the note of the last filled row must go: row 3 of
    // the new day is not row 3 of the old one.
    filled_row_ = 0;
}

void FHEU::Show_Operator_Total(const std::string& code) {
    // No operator empties the box, whereas an operator without a visible row gets a total of 0.
    if (code.empty()) {
        CTX_TOTOPE.SetText("");
        return;
    }
    // Rows of 7.5, 0.25 and an empty cell add up to 7.75, as Cell_Hours counts a text without a
    // number as 0. Codes are compared exactly, letter case included.
    double total = 0;
    for (int r = 1; r <= DBG_HEU.MaxRows(); ++r)
        if (!DBG_HEU.IsRowHidden(r) && DBG_HEU.Text(col::Operator, r) == code)
            total += Cell_Hours(DBG_HEU.Text(col::Done, r));
    CTX_TOTOPE.SetText(Hours_Text(total));
}

// ---------------------------------------------------------------------------------------------
// Detail, toolbar, the data source
// ---------------------------------------------------------------------------------------------

void FHEU::Cmd_AFFAIRE_Click() {
    if (CTX_Date.Text().empty()) {
        app().Beep(3);
        CTX_Date.SetFocus();
        return;
    }
    const int row = DBG_HEU.ActiveRow();
    // With no active row the number is taken as empty, so the grid is not asked for a row below 1.
    const std::string number = row >= 1 ? DBG_HEU.Text(col::Number, row) : std::string();
    // Keeps the promise made to Show_Detail: neither an empty number nor an event such as "*P"
    // reaches it.
    if (number.empty() || number.front() == '*') {
        app().Beep(3);
        DBG_HEU.SetFocus();
        return;
    }
    Show_Detail(app(), number);
}

void FHEU::Cmd_ToolBar_Click(int index) {
    try {
        if (index == core::Op_Print) {
            // With nothing to print the focus goes back to the grid and the print operation is not
            // started.
            if (!DBD_HEU.HasRecordset() || DBD_HEU.RecordCount() == 0) {
                DBG_HEU.SetFocus();
                return;
            }
            // Going to the last row makes the recordset read itself to the end, so that its count
            // is complete; the printing then starts from the first row.
            DBD_HEU.Recordset().MoveLast();
            DBD_HEU.Recordset().MoveFirst();
            core::Opération_liste(index, DBG_HEU, DBD_HEU);
            // Puts the recordset back on its first row after the printing has walked through it.
            DBD_HEU.Recordset().MoveFirst();
            DBG_HEU.SetFocus();
            return;
        }
        core::Opération_liste(index, DBG_HEU, DBD_HEU);
    } catch (const std::exception& e) {
        app().MsgBox(e.what());
    }
}

void FHEU::DBD_HEU_Validate(int& Action, int& Save) {
    // Other actions of the data source, such as moving or closing, pass unchanged.
    if (Action != ui::vbDataActionUpdate) return;
    const int row = DBG_HEU.ActiveRow();
    // A row without done hours is not stored.
    if (row >= 1 && Trimmed(DBG_HEU.Text(col::Done, row)).empty()) Save = 0;
}

// Shows the number and its own text, then answers vbDataErrContinue so that the data source does
// not add a message of its own.
void FHEU::DBD_HEU_Error(int DataErr, int& Response) {
    app().MsgBox(std::to_string(DataErr) + core::TRAD(" : Une erreur a pu se produire sur le fichier des heures (A VERIFIER)"));
    Response = ui::vbDataErrContinue;
}

// ---------------------------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------------------------

std::optional<std::string> FHEU::Job_State_Of(std::string_view job) {
    // None stands for a closed table, an empty number and an unknown job alike; the job checks let
    // an unknown job pass.
    if (!Jobs_Table.IsOpen() || job.empty()) return std::nullopt;
    const std::optional<record::Job_Row> j = record::Find_Listed_Job(core::Declare().Commercial_Db, Jobs_Table, job);
    if (!j) return std::nullopt;
    return j->state;
}

std::optional<std::string> FHEU::State_Label(std::string_view code) {
    // Answers from the states read at the first activation, without touching the database. An
    // unknown code gives none, while a known code without a label gives an empty text, which
    // Job_State_Label still completes with the code.
    const auto it = States_.find(std::string(code));
    if (it == States_.end()) return std::nullopt;
    return it->second.label;
}

// Gathers what the rules need. The plain fields are the facts at the moment of the call, so a
// context is built afresh for each cell check; the functions ask the tables when they are called
// and need the window to be alive.
Check_Context FHEU::Context() {
    core::Declare_State& s = core::Declare();
    Check_Context ctx;
    auto source = [](ui::DataSource& d) {
        // The order of the tests matters: the rows are counted only once a recordset is known to
        // exist.
        return !d.HasRecordset() ? Source::Missing : d.RecordCount() == 0 ? Source::Empty : Source::Ready;
    };
    ctx.operators = source(DBD_OPE);
    ctx.sections = source(DBD_SEC);
    ctx.events = DBD_EVP.HasRecordset() ? Source::Ready : Source::Missing;
    ctx.jobs_listed = jobs_listed_;
    ctx.orders_open = !s.Main_Db_File.empty() && Orders_Table.IsOpen();
    ctx.grid_changed = DBG_HEU.ChangeMade();
    // Codes are sought without the blanks other writers may have left around them.
    auto seek = [&s](db::Recordset& table, std::string_view key) {
        // A closed table finds nothing. A code held as " 012 " is sought as "012".
        if (!table.IsOpen()) return false;
        table.Seek("=", {db::Value(Trimmed(std::string(key)))});
        s.Main_Db.ReleaseLocks();
        return !table.NoMatch();
    };
    ctx.operator_found = [this, seek](std::string_view code) {
        // The seek leaves the table on the row it found, and the two reads below take that row, so
        // nothing may move the table in between.
        if (!seek(Operators_Table, code)) return false;
        const db::Value active = Operators_Table.Get("TOPE_Actif");
        // The operators source compares codes exactly; the index ignores letter case.
        return !active.IsNull() && active.AsBool() &&
               Operators_Table.Get("TOPE_CodOpe").AsText() == Trimmed(std::string(code));
    };
    ctx.section_found = [this, seek](std::string_view code) { return seek(Sections_Table, code); };
    ctx.event_found = [this, seek](std::string_view code) { return seek(Events_Table, code); };
    ctx.order_found = [this, seek](std::string_view number) { return seek(Orders_Table, Trimmed(std::string(number))); };
    ctx.job_state = [this](std::string_view job) { return Job_State_Of(job); };
    // `s` is itself a reference, so the capture reaches the shared state and not a local of this
    // method; the function stays usable after Context has returned.
    ctx.vehicle_line = [this, &s](std::string_view job, int line) {
        if (!Vehicle_Lines_Table.IsOpen()) return false;
        Vehicle_Lines_Table.Seek("=", {db::Value(job), db::Value(line)});
        s.Commercial_Db.ReleaseLocks();
        return !Vehicle_Lines_Table.NoMatch();
    };
    ctx.state_blocked = [this](std::string_view state) {
        const auto it = States_.find(std::string(state));
        // A state missing from the table does not forbid booking.
        return it != States_.end() && it->second.blocked;
    };
    ctx.beep = [this] { app().Beep(); };
    ctx.message = [this](const std::string& text) { app().MsgBox(text); };
    ctx.confirm = [this](const std::string& text) { return app().MsgBox(text, ui::vbOKCancel) == ui::vbOK; };
    return ctx;
}

bool FHEU::Cell_Check(int column, const std::string& value) {
    try {
        Check_Context ctx = Context();
        // Warning_Shown is passed by reference, so a once-only message shown for one cell stays
        // silent for the following ones.
        return Check_Cell_Value(column, value, ctx, Warning_Shown);
    } catch (const db::Error& e) {
        // After a database error the value is accepted, so that a look-up that fails does not hold
        // the cursor in the cell.
        app().MsgBox(std::to_string(e.Number()) + ": " + e.Description());
        return true;
    }
}

bool FHEU::Any_List_Visible() const {
    return FRM1_OPE.Visible() || FRM1_SEC.Visible() || FRM1_AFF.Visible() || FRM1_EVP.Visible();
}

// The jobs not settled, newest first, and every order, highest number first: read the first time
// their list comes up, then kept for the window's life.
void FHEU::Open_Job_Lists() {
    if (lists_open_) return;
    // Set before the reading, so a failure is told once and not at each opening of the list. Both
    // lists are read in one attempt: if the jobs fail, the orders are not read either.
    lists_open_ = true;
    try {
        if (!core::Declare().Commercial_Db_Folder.empty()) {
            DBD_AFF.SetRecordSource("select * from TAFF  where TAFF_Etat <> \"S\" order by TAFF_DatCrea desc;");
            DBD_AFF.Refresh();
        }
        DBD_OFA.SetRecordSource("select * from TOFA order by TOFA_NUMOF DESC");
        DBD_OFA.Refresh();
    } catch (const ui::Error& e) {
        app().MsgBox(e.what());
    }
}

void FHEU::Show_List(ui::Frame& frame, ui::Grid& grid) {
    // The job and order lists must be filled before their frame comes up; the other lists are not
    // read here.
    if (&frame == &FRM1_AFF) Open_Job_Lists();
    // The frame has to be visible before its grid takes the focus, since a hidden control cannot
    // have it.
    frame.SetVisible(true);
    frame.ZOrder(0);
    grid.SetFocus();
}

}  // namespace hours
