/*
 * Edits the calendar days of TCAL and the seven weekday rates shown beside them. Form_Load points
 * the data controls at the main database and settles the access, which the adding and deleting
 * handlers test before they write. Adding a period or a day takes rates and labels from the
 * controls as they stand on the screen, writes through the calendar functions and then refreshes
 * the grid; deleting selected rows goes through the grid itself, inside a transaction. Weekdays
 * run from 1 for Sunday to 7 for Saturday in the control indexes, and one lower in the arrays.
 */
#include "tables/tables.h"

#include "app/menu.h"
#include "app/rights.h"
#include "calendar/calendar.h"
#include "datepicker/datepicker.h"
#include "grid/grid_edit.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <algorithm>

namespace reference {

namespace {

const char* const Confirm_Add = "Confirmez-vous l'ajout au calendrier";

// The weekday boxes, Sunday first, and the rates they are bound to.
constexpr std::array<const char*, 7> Day_Names{"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};
// The order must match Day_Names: both arrays are read with the same index, and a swap would bind
// a box to another weekday's rate.
constexpr std::array<const char*, 7> Rate_Fields{"TPAR_TxActiv_DIM", "TPAR_TxActiv_LUN", "TPAR_TxActiv_MAR",
                                                 "TPAR_TxActiv_MER", "TPAR_TxActiv_JEU", "TPAR_TxActiv_VEN",
                                                 "TPAR_TxActiv_SAM"};

// A typed date, or the error a text that is none gives.
db::Date Date_Of(const std::string& text) {
    // Throwing lets the callers inside Reporting stop before anything is written.
    const auto date = core::Text_To_Date(text);
    if (!date) throw core::Runtime_Error(core::Err_Type_Mismatch, "Incompatibilité de type");
    return *date;
}

// Builds seven pairs of label and box, 390 apart from 480 down: k = 3 stands at 1260 and reads
// "Mardi". The index k is the weekday number by which Rate_Of and Label_Of find the controls
// again.
std::vector<ui::ControlDesign> Weekday_Lines() {
    using namespace ui::design;
    std::vector<ui::ControlDesign> lines;
    for (int k = 1; k <= 7; ++k) {
        const double top = 480 + (k - 1) * 390;
        lines.push_back(Label("Lbl_jour", {4080, top + 30, 1815, 255}, Day_Names[static_cast<std::size_t>(k - 1)])
                            .Index(k));
        lines.push_back(TextBox("CTX_JOUR", {5940, top, 915, 315})
                            .Index(k).Tab(k - 1).Bound("DBD_PAR", Rate_Fields[static_cast<std::size_t>(k - 1)])
                            .Set("Alignment", 1));
    }
    return lines;
}

}  // namespace

const ui::FormDesign& FCAL::Design() {
    using namespace ui::design;
    // Built on the first call and kept until the program ends, so the reference handed to the Form
    // constructor stays valid for every window.
    static const ui::FormDesign design = [] {
        ui::FormDesign d =
            Window("FCAL", "Gestion du calendrier", 8490, 6720)
                .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
                .Controls({
                    DataSource("DBD_CAL", "select * from TCAL order by TCAL_DATE"),
                    DataSource("DBD_PAR", "TPAR").Set("RecordsetType", ui::vbRSTypeTable),
                    Grid("DBG_CAL", {120, 120, 3720, 5310}).Bound("DBD_CAL").Tab(13)
                        .Set({{"MaxCols", 3}})
                        .Columns({Column("Date", "TCAL_DATE", 11).Type(ui::cell::Date),
                                  Column("Jour", "TCAL_LIB", 5),
                                  Column("Taux", "TCAL_TxActiv", 7).Type(ui::cell::Float).Align(1)}),
                    Label("Label1", {4080, 150, 1815, 255}, "Jour de la semaine"),
                    Label("Lbl_activité", {5940, 150, 2355, 255}, "Taux d' activité (0 à 1)"),
                    Frame("Frm_période", {3990, 3270, 4380, 1035}, "Ajout d'une période"),
                    Label("CTL_JUSQUAU", {120, 345, 795, 255}, "jusqu'au").In("Frm_période"),
                    TextBox("CTX_DATFIN", {930, 300, 1215, 315}).In("Frm_période").Tab(7).NoTabStop(),
                    CommandButton("Cmd_Cal_DatFin", {2160, 300, 315, 315}, "...").In("Frm_période")
                        .Tip("Appel calendrier").NoTabStop(),
                    CommandButton("Cmd_Ajouter", {2640, 270, 1575, 375}, "Ajout &période").In("Frm_période")
                        .Tip("Ajout d'une période en fin de calendrier").Tab(8),
                    Frame("Frm_Journee", {3990, 4395, 4380, 1035}, "Ajout d'une journée"),
                    Label("CTL_JOURNEEDU", {120, 345, 795, 255}, "journée du").In("Frm_Journee"),
                    TextBox("CTX_JOURNEE", {930, 300, 1215, 315}).In("Frm_Journee").Tab(9).NoTabStop(),
                    CommandButton("Cmd_Cal_Journee", {2160, 300, 315, 315}, "...").In("Frm_Journee")
                        .Tip("Appel calendrier").NoTabStop(),
                    CommandButton("Cmd_AjouterJour", {2640, 270, 1575, 375}, "Ajout &journée").In("Frm_Journee")
                        .Tip("Ajout d'une journée au calendrier").Tab(10),
                    Frame("Frm_Boutons_Barre", {0, 5565, 8400, 660}),
                    CommandButton("Cmd_DEL", {120, 165, 1215, 375}, "E&ffacer").In("Frm_Boutons_Barre")
                        .Tip("Effacer tout le calendrier").Tab(14),
                    CommandButton("Cmd_Quitter", {7065, 165, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(15),
                });
        // The vector returned by Weekday_Lines lives until the loop ends, so its elements can be
        // moved out instead of copied.
        for (auto& line : Weekday_Lines()) d.controls.push_back(std::move(line));
        return d;
    }();
    return design;
}

FCAL::FCAL(ui::App& app) : Form(app, Design()) {
    DBG_CAL.SetColWidth(0, 4);  // narrow row numbers: the three columns take the width
    for (ui::TextBox* box : {&CTX_DATFIN, &CTX_JOURNEE}) {
        box->KeyDown = [](int& KeyCode, int Shift) { core::Date_Box_KeyDown(KeyCode, Shift); };
        box->KeyPress = [this](int& KeyAscii) { Date_Box_KeyPress(KeyAscii); };
    }
    // The button works by sending F4 to the date box, whose KeyDown passes it to Date_Box_KeyDown.
    // The focus has to move first, or the key would go to another control.
    Ctl<ui::CommandButton>("Cmd_Cal_DatFin").Click = [this] {
        CTX_DATFIN.SetFocus();
        core::Send_Keys("{F4}");
    };
    Ctl<ui::CommandButton>("Cmd_Cal_Journee").Click = [this] {
        CTX_JOURNEE.SetFocus();
        core::Send_Keys("{F4}");
    };
    for (int k = 1; k <= 7; ++k)
        Ctl<ui::TextBox>("CTX_JOUR", k).KeyPress = [this](int& KeyAscii) { Rate_Box_KeyPress(KeyAscii); };
    Ctl<ui::CommandButton>("Cmd_Ajouter").Click = [this] { Cmd_Ajouter_Click(); };
    Ctl<ui::CommandButton>("Cmd_AjouterJour").Click = [this] { Cmd_AjouterJour_Click(); };
    Ctl<ui::CommandButton>("Cmd_DEL").Click = [this] { Cmd_DEL_Click(); };
    Cmd_Quitter.Click = [this] {
        core::Clear_Row_Source(*this);
        Unload();  // the weekday rates are written as the window unloads
    };
    DBG_CAL.Click = [this](int Col, int Row) {
        // Shift+click on a row number: the rows from the one selected first to this one.
        if (Col == 0 && Row >= 1 && (DBG_CAL.ClickShift() & ui::kShiftMask) && DBG_CAL.IsBlockSelected() &&
            DBG_CAL.SelBlockCol() == 0) {
            // The anchor may lie below the clicked row; DBG_CAL_KeyDown puts the two ends in order
            // itself.
            const int anchor = DBG_CAL.SelBlockRow();
            DBG_CAL.SetRow(anchor);
            DBG_CAL.SetCol(0);
            DBG_CAL.SetRow2(Row);
            DBG_CAL.SetCol2(DBG_CAL.MaxCols());
            DBG_CAL.SetAction(ui::action::SelectBlock);
            return;
        }
        core::Grid_Select_Row(DBG_CAL, Row, Col);
    };
    DBG_CAL.KeyDown = [this](int& KeyCode, int Shift) { DBG_CAL_KeyDown(KeyCode, Shift); };
}

void FCAL::Form_Load() {
    core::Child_Form_Position(*this);
    core::Declare_State& s = core::Declare();
    core::Set_Data_Controls(*this, core::Join_Path(s.Main_Db_Folder, s.Main_Db_File));
    core::Init_Séparateur(*this);
    // Any level other than full read and write counts as read only.
    read_only_ = core::Init_Acces_controles(s.Main_Db, *this, "M_CAL") != core::Access_Read_Write;
    if (read_only_) {
        // Row and column -1 stand for the whole grid, so one SetLock covers all its cells. The
        // rate boxes are bound to their own data source and need locking one by one.
        DBG_CAL.SetRow(-1);
        DBG_CAL.SetCol(-1);
        DBG_CAL.SetLock(true);
        for (int k = 1; k <= 7; ++k) Ctl<ui::TextBox>("CTX_JOUR", k).SetLocked(true);
    }
    // Done after the access step, whatever that step did to the controls: the window has no
    // control box, so this button must stay usable to close it.
    Cmd_Quitter.SetVisible(true);
    Cmd_Quitter.SetEnabled(true);
    SetCaption(Caption() + std::string(20, ' ') + s.Data_Folder_Name);
}

// The grid shows the first day from today on.
void FCAL::Form_Activate() {
    // The rows are sorted by date, so the first match is the nearest day from today. The search
    // runs again at each activation, and is skipped while there is no recordset.
    if (DBD_CAL.HasRecordset()) DBD_CAL.FindFirst("TCAL_Date >= ?", {db::Value(core::Today())});
}

void FCAL::Date_Box_KeyPress(int& KeyAscii) {
    if (KeyAscii != 13) return;
    // Clearing the code swallows the Enter key, and the Tab sent instead moves on to the next
    // control.
    KeyAscii = 0;
    core::Send_Keys("{TAB}");
}

void FCAL::Rate_Box_KeyPress(int& KeyAscii) {
    // Enter is dealt with before the filter, which then decides what becomes of the other keys.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        core::Send_Keys("{TAB}");
        return;
    }
    KeyAscii = core::Numeric_Key_Filter(static_cast<std::int16_t>(KeyAscii));
}

double FCAL::Rate_Of(int weekday) const {
    const std::string text = Ctl<ui::TextBox>("CTX_JOUR", weekday).Text();
    // A blank box is an error, not a rate of 0: a zero rate has to be typed. Cmd_Ajouter_Click
    // relies on this exception to tell which rates are unreadable.
    if (text.find_first_not_of(' ') == std::string::npos)
        throw core::Runtime_Error(core::Err_Type_Mismatch, "Incompatibilité de type");
    return core::Text_To_Double(text);
}

std::string FCAL::Label_Of(int weekday) const { return Ctl<ui::Label>("Lbl_jour", weekday).Caption(); }

void FCAL::Refresh_Grid() { DBD_CAL.Refresh(); }

// Moves the data control to the first day that meets the criteria, whose single "?" takes the
// date. Callers that need to know if one was found read NoMatch afterwards.
void FCAL::Find_Day(const std::string& criteria, const db::Date& date) {
    DBD_CAL.FindFirst(criteria, {db::Value(date)});
    DBD_CAL.Database().ReleaseLocks();
}

namespace {

// The operations of the window end on any error with its description.
template <class F>
void Reporting(ui::App& app, F&& work) {
    // A database error shows its own Description, other standard exceptions their what(). The work
    // stops where it threw, so steps that must not run after a failure belong inside it, after the
    // one that can fail.
    try {
        work();
    } catch (const db::Error& e) {
        app.MsgBox(e.Description(), ui::vbOKOnly);
    } catch (const std::exception& e) {
        app.MsgBox(e.what(), ui::vbOKOnly);
    }
}

}  // namespace

// A period after the calendar's last day, up to the end date, from the weekday rates as they
// stand on the screen.
void FCAL::Cmd_Ajouter_Click() {
    if (read_only_) return;
    // Without an end date, or when the question is declined, the grid is reread and nothing is
    // added.
    if (CTX_DATFIN.Text().empty()) return Refresh_Grid();
    if (app().MsgBox(core::TRAD(Confirm_Add), ui::vbYesNo) != ui::vbYes) return Refresh_Grid();
    Reporting(app(), [&] {
        db::Database& base = core::Declare().Main_Db;
        db::Date first;
        {
            // The inner block destroys this recordset before Add_Calendar_Rows writes to the same
            // database.
            db::Recordset days = calendar::Open_Calendar(base);
            const auto end = calendar::Calendar_End(days);
            // A calendar that ends on 31 December goes on from 1 January. When there is no last
            // day the start is asked for, and an answer that is no date ends the operation through
            // Date_Of.
            first = end ? end->AddDays(1) : Date_Of(app().InputBox(core::TRAD("Date de début de calendrier")));
        }
        const db::Date last = Date_Of(CTX_DATFIN.Text());
        calendar::Weekday_Rates rates;
        calendar::Weekday_Names names;
        for (int k = 1; k <= 7; ++k) {
            // An unreadable rate does not stop the work yet, because the period may not contain
            // that weekday: one from Monday to Friday needs no rate for Saturday or Sunday.
            try {
                rates[static_cast<std::size_t>(k - 1)] = Rate_Of(k);
            } catch (const core::Runtime_Error&) {
                // told if a day of that weekday comes
            }
            names[static_cast<std::size_t>(k - 1)] = Label_Of(k);
        }
        const calendar::Period_Plan plan = calendar::Period_Days(first, last, rates, names);
        calendar::Add_Calendar_Rows(base, plan.days);
        // Reads the faulty box again just for its exception, which Reporting shows. The planned
        // days have been passed to Add_Calendar_Rows by then, so the message does not mean that
        // nothing was added.
        if (plan.unread_weekday) Rate_Of(plan.unread_weekday);  // the box's error
        Refresh_Grid();
    });
}

// One day, whatever its weekday's rate.
void FCAL::Cmd_AjouterJour_Click() {
    if (read_only_ || CTX_JOURNEE.Text().empty()) return;
    Reporting(app(), [&] {
        const db::Date day = Date_Of(CTX_JOURNEE.Text());
        // Writes the date back as it was understood, so the user sees it before confirming.
        CTX_JOURNEE.SetText(core::Format(day, "dd/mm/yyyy"));
        // The search comes before the question, so a day already in the calendar is never offered
        // for adding.
        Find_Day("TCAL_Date = ?", day);
        if (!DBD_CAL.NoMatch()) {
            app().DoEvents();
            app().MsgBox(core::TRAD("Cette journée existe déjà dans le calendrier."), ui::vbOKOnly);
            CTX_JOURNEE.SetText("");
            CTX_JOURNEE.SetFocus();
            return;
        }
        if (app().MsgBox(core::TRAD(Confirm_Add), ui::vbYesNo) != ui::vbYes) return;
        // The number serves directly as a control index, so it must follow the boxes: 1 for
        // Sunday, 7 for Saturday.
        const int k = core::Week_Day(day);
        // The arguments are evaluated before the call, so a blank rate box throws while nothing
        // has been written.
        calendar::Add_Calendar_Rows(core::Declare().Main_Db, {{day, calendar::Day_Label(Label_Of(k)), Rate_Of(k)}});
        Refresh_Grid();
        // Searching after the refresh puts the grid on the day just added.
        Find_Day("TCAL_Date = ?", day);
    });
}

void FCAL::Cmd_DEL_Click() {
    if (read_only_) return;
    if (app().MsgBox(core::TRAD("Confirmez-vous la destruction du calendrier"), ui::vbYesNo) != ui::vbYes) return;
    Reporting(app(), [&] {
        // Empties TCAL alone; the weekday rates are kept in TPAR and stay.
        core::Declare().Main_Db.Execute("delete * from TCAL");
        Refresh_Grid();
    });
}

// Delete with rows selected by their headers: exactly those rows go, with their days.
void FCAL::DBG_CAL_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::Delete || !DBG_CAL.IsBlockSelected() || read_only_) return;
    // Cleared before the question, so the grid does not act on the key itself, even if the user
    // cancels.
    KeyCode = 0;
    if (app().MsgBox(core::TRAD("Confirmez la suppression"), ui::vbOKCancel) != ui::vbOK) return;
    // The block may have been selected upwards: ends 7 and 4 give rows 4 to 7. The limits also
    // keep the header row 0 and rows past the last one out of the loop.
    const int first = std::max(1, std::min(DBG_CAL.SelBlockRow(), DBG_CAL.SelBlockRow2()));
    const int last = std::min(DBG_CAL.MaxRows(), std::max(DBG_CAL.SelBlockRow(), DBG_CAL.SelBlockRow2()));
    db::Database& base = DBD_CAL.Database();
    base.BeginTrans();
    try {
        // From the last one up, so that the rows still to go keep their numbers.
        for (int r = last; r >= first; --r) {
            DBG_CAL.SetRow(r);
            DBG_CAL.SetAction(ui::action::DeleteRow);
            // DeleteRow moves the rows below up without shortening the grid, so the row count is
            // lowered to match.
            DBG_CAL.SetMaxRows(DBG_CAL.MaxRows() - 1);
        }
        base.CommitTrans();
    } catch (const std::exception& e) {
        // One failure brings back all the rows of the block. The grid has already dropped some of
        // them, so it is reread, under Reporting because the refresh can fail too.
        base.Rollback();
        app().MsgBox(e.what(), ui::vbOKOnly);
        Reporting(app(), [&] { Refresh_Grid(); });
        return;
    }
    DBG_CAL.SetAction(ui::action::DeselectBlock);
}

}  // namespace reference
