// FHEU: the pick lists (operators, sections, jobs and orders, payroll events) and the payroll
// events booked for a day or a period.
#include "hours/bookings.h"
#include "hours/fheu.h"

#include "calendar/calendar.h"
#include "datepicker/datepicker.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "ui/ui.h"

#include <array>

namespace hours {

namespace {

constexpr ui::Color kBlack = 0x000000;
constexpr ui::Color kBlue = 0xFF0000;
constexpr ui::Color kGreyArea = 0xC0C0C0;  // the grid's colour outside its cells

// Starts at Sunday: Select_Dates indexes it with Week_Day minus 1, so day 1 reads "Dimanche" and
// day 7 "Samedi". Reordering the names would mislabel every day of a period.
const std::array<const char*, 7> Day_Names{"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};

// Strips spaces only, not tabs or line ends. Text made of nothing but spaces gives "", so callers
// can use empty() to mean that nothing was entered. For "  AB " b is 2 and e is 3, and the two
// characters from 2 are kept.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The code of the item chosen in a drop-down list; "" when none is chosen.
std::string Chosen_Code(const ui::DataCombo& box) { return box.MatchedWithList() ? box.BoundText() : std::string(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pick lists
// ---------------------------------------------------------------------------------------------

void FHEU::Close_List(ui::Frame& frame, bool hide) {
    // The focus goes back to the hours grid first, so it is not left on a list that is about to
    // disappear.
    DBG_HEU.SetFocus();
    // Sends the frame behind the other controls. With hide false it stays visible there.
    frame.ZOrder(1);
    if (hide) frame.SetVisible(false);
}

// KeyCode is passed by reference: setting it to 0 consumes Return or Escape, so the list does not
// handle the key a second time. Other keys pass through unchanged.
void FHEU::List_KeyDown(ui::Grid& list, int& KeyCode) {
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        List_Choice(list);
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        // DBG_AFF and DBG_OFA share FRM1_AFF, so that frame is the fallback for both. A new list
        // with a frame of its own needs a branch here and in List_Choice.
        ui::Frame& frame = &list == &DBG_OPE   ? FRM1_OPE
                           : &list == &DBG_SEC ? FRM1_SEC
                           : &list == &DBG_EVP ? FRM1_EVP
                                               : FRM1_AFF;
        Close_List(frame, true);
    }
}

// Copies the chosen line of a pick list into the active row of DBG_HEU, then closes the list. The
// list's identity decides which cells are filled: an operator or a section also brings its label,
// while a job or an order fills the number only.
void FHEU::List_Choice(ui::Grid& list) {
    ui::Frame& frame = &list == &DBG_OPE   ? FRM1_OPE
                       : &list == &DBG_SEC ? FRM1_SEC
                       : &list == &DBG_EVP ? FRM1_EVP
                                           : FRM1_AFF;
    const int at = list.ActiveRow();
    // Rows count from 1. With no active row the code stays empty and is handled like a blank line.
    const std::string code = at >= 1 ? Trim(list.Text(1, at)) : std::string();
    const bool closes_always = &frame == &FRM1_AFF;
    // Read only: the list closes and nothing is written.
    if (Access_Level != 2) {
        Close_List(frame, true);
        return;
    }
    // With nothing chosen, the job and order frame closes but the operator, section and event
    // lists stay open for another try.
    if (code.empty()) {
        if (closes_always) Close_List(frame, true);
        return;
    }
    // An empty grid gets its first row here, so that the choice has somewhere to go.
    if (DBG_HEU.MaxRows() == 0) DBG_HEU.SetMaxRows(1);
    int row = DBG_HEU.ActiveRow();
    if (row < 1) {
        row = 1;
        DBG_HEU.SetActiveCell(1, 1);
    }
    // SetLock acts on the cell selected by SetCol and SetRow, so both must come before it.
    auto lock = [this, row](int c) {
        DBG_HEU.SetCol(c);
        DBG_HEU.SetRow(row);
        DBG_HEU.SetLock(true);
    };
    if (&list == &DBG_OPE) {
        DBG_HEU.SetText(col::Operator, row, code);
        DBG_HEU.SetText(col::Name, row, list.Text(2, at) + " " + list.Text(3, at));
    } else if (&list == &DBG_SEC) {
        DBG_HEU.SetText(col::Section, row, code);
        DBG_HEU.SetText(col::Section_Label, row, list.Text(2, at));
    } else if (&list == &DBG_EVP) {
        // An event row carries "*" as section and "*" plus the event code as number, the same form
        // that Complete_Row builds. Both cells are locked because they derive from the event: code
        // "CP" gives number "*CP".
        DBG_HEU.SetText(col::Section, row, "*");
        lock(col::Section);
        DBG_HEU.SetText(col::Number, row, "*" + code);
        lock(col::Number);
        DBG_HEU.SetText(col::Event, row, code);
    } else {
        DBG_HEU.SetText(col::Number, row, code);
    }
    Close_List(frame, true);
    Mark_Row_Changed(row);
    // A job chosen passes the same checks as one typed.
    if (&list == &DBG_AFF) {
        Check_Number_Cell(row);
        // Cleared whatever the check decided, so no refusal stays pending after a choice from the
        // list.
        number_refused_ = false;
    }
}

// The tab is read from the control itself and the argument is ignored. The matching list is made
// visible before it receives the focus.
void FHEU::SST_AffOF_Click(int) {
    const bool jobs = SST_AffOF.Tab() == 0;
    DBG_AFF.SetVisible(jobs);
    DBG_OFA.SetVisible(!jobs);
    (jobs ? DBG_AFF : DBG_OFA).SetFocus();
}

// Column 5 holds the job state, and "F" (already invoiced, as Check_Cell_Value warns) is shown in
// blue. Black is set explicitly for the other states, so a refilled row does not keep an earlier
// blue.
void FHEU::DBG_AFF_DataFill(int Row) {
    DBG_AFF.SetForeColorRange(1, Row, DBG_AFF.MaxCols(), Row, DBG_AFF.Text(5, Row) == "F" ? kBlue : kBlack);
}

// ---------------------------------------------------------------------------------------------
// Payroll events
// ---------------------------------------------------------------------------------------------

void FHEU::Cmd_Jour_Click() {
    if (Access_Level != 2) return;
    Frm_Jour.SetVisible(true);
    Frm_Jour.ZOrder(0);
    DBC_EVPJour.SetFocus();
}

void FHEU::Cmd_Periode_Click() {
    if (Access_Level != 2) return;
    Frm_Periode.SetVisible(true);
    Frm_Periode.ZOrder(0);
    DBC_OPE.SetFocus();
}

// Checks and normalises a date box when it is left. An empty box is accepted; unreadable text
// brings a message and the focus returns to the box. With rebuild set, the day list is rebuilt
// once both ends of the period are filled in.
void FHEU::Date_Box_LostFocus(ui::TextBox& box, const char* message, bool rebuild) {
    if (core::Calendar_Request_Flag()) return;  // the picker took the focus
    const std::string text = Trim(box.Text());
    if (text.empty()) return;
    const std::optional<db::Date> d = core::Text_To_Date(text);
    if (!d) {
        app().MsgBox(core::TRAD(message));
        box.SetFocus();
        return;
    }
    box.SetText(core::Format(*d, "dd/mm/yyyy"));
    if (rebuild && !Trim(CTX_DATDEB.Text()).empty() && !Trim(CTX_DATFIN.Text()).empty()) Select_Dates();
}

// Fills DBG_SELECT with one line per day of the period, both ends included: from the 3rd to the
// 5th gives three lines. Column 3 is "1" for a working day and "0" otherwise, and
// Cmd_OKPeriode_Click books the lines where it is not zero.
void FHEU::Select_Dates() {
    try {
        const std::optional<db::Date> first = core::Text_To_Date(Trim(CTX_DATDEB.Text()));
        const std::optional<db::Date> last = core::Text_To_Date(Trim(CTX_DATFIN.Text()));
        // Thrown inside the try so that an unreadable date is reported by the handler below, like
        // a database error.
        if (!first || !last) throw db::Error(db::err::TypeMismatch, "Type de données incompatible");
        // Days are compared without their time part, so a period of a single day is valid.
        if (first->DayOnly().days > last->DayOnly().days) {
            app().MsgBox(core::TRAD("Période incorrecte"));
            CTX_DATFIN.SetText("");
            CTX_DATFIN.SetFocus();
            return;
        }
        DBG_SELECT.SetMaxRows(0);
        for (db::Date d = first->DayOnly(); d.days <= last->DayOnly().days; d = d.AddDays(1)) {
            const int row = DBG_SELECT.MaxRows() + 1;
            DBG_SELECT.SetMaxRows(row);
            DBG_SELECT.SetText(1, row, Day_Names[static_cast<std::size_t>(core::Week_Day(d) - 1)]);
            DBG_SELECT.SetText(2, row, core::Format(d, "dd/mm/yyyy"));
            // Stays false when the calendar table is not open: the days are then listed grey and
            // unselected.
            bool working = false;
            if (Calendar_Table.IsOpen()) {
                working = calendar::Calendar_Day(Calendar_Table, d) == calendar::Day_Kind::Working;
                core::Declare().Main_Db.ReleaseLocks();
            }
            DBG_SELECT.SetText(3, row, working ? "1" : "0");
            if (!working) DBG_SELECT.SetBackColorRange(1, row, DBG_SELECT.MaxCols(), row, kGreyArea);
        }
        DBG_SELECT.SetVisible(true);
        // The period can be confirmed from here on, once the day list is built.
        Cmd_OKPeriode.SetEnabled(true);
    } catch (const std::exception& e) {
        const auto* dbe = dynamic_cast<const db::Error*>(&e);
        app().MsgBox(std::string("Procédure Select_Dates  erreur : ") + (dbe ? dbe->Description() : e.what()));
    }
}

// Books one event on one day for each active operator in the DBD_OPE list. The form closes only
// after Book_Events succeeds; on a database error it stays open with its entries.
void FHEU::Cmd_OKJour_Click() {
    if (Access_Level != 2) return;
    const std::optional<db::Date> day = core::Text_To_Date(Trim(CTX_JOUR.Text()));
    if (!day) {
        app().MsgBox(core::TRAD("Vous devez choisir une date"));
        CTX_JOUR.SetFocus();
        return;
    }
    const std::string event = Chosen_Code(DBC_EVPJour);
    if (event.empty()) {
        app().MsgBox(core::TRAD("Vous devez choisir un évènement"));
        DBC_EVPJour.SetFocus();
        return;
    }
    core::Declare_State& s = core::Declare();
    try {
        std::vector<Event_Row> rows;
        if (DBD_OPE.HasRecordset() && DBD_OPE.RecordCount() > 0) {
            db::Recordset& ops = DBD_OPE.Recordset();
            // The loop moves the recordset behind the operator list itself, so the current
            // position is saved here and restored afterwards.
            const db::Bookmark keep = ops.GetBookmark();
            for (ops.MoveFirst(); !ops.EOF(); ops.MoveNext()) {
                const db::Value code = ops.Get("TOPE_CodOpe"), active = ops.Get("TOPE_Actif");
                // Skips "****", which stands for hours not yet given to anyone, and operators
                // whose active flag is null or false.
                if (code.IsNull() || code.AsText() == "****" || active.IsNull() || !active.AsBool()) continue;
                rows.push_back({*day, code.AsText(), event});
            }
            ops.SetBookmark(keep);
        }
        Book_Events(s.Main_Db, rows, s.Theoretical_Hours, false);
    } catch (const db::Error& e) {
        app().MsgBox("Procédure Err_Cmd_OKJour   Erreur : " + e.Description());
        return;
    }
    Frm_Jour.SetVisible(false);
    Frm_Jour.ZOrder(1);
}

// Books one event for one operator on the selected days of DBG_SELECT. The rows are all collected
// before Book_Events is called, so an unreadable date in the list stops the operation before
// anything is booked.
void FHEU::Cmd_OKPeriode_Click() {
    if (Access_Level != 2) return;
    const std::string event = Chosen_Code(DBC_EVP);
    if (event.empty()) {
        app().MsgBox(core::TRAD("Vous devez choisir un évènement"));
        DBC_EVP.SetFocus();
        return;
    }
    const std::string op = Chosen_Code(DBC_OPE);
    if (op.empty() || op == "****") {  // hours not given to anyone yet: never an event
        app().MsgBox(core::TRAD("Vous devez choisir un opérateur"));
        DBC_OPE.SetFocus();
        return;
    }
    core::Declare_State& s = core::Declare();
    try {
        std::vector<Event_Row> rows;
        for (int r = 1; r <= DBG_SELECT.MaxRows(); ++r) {
            if (DBG_SELECT.NumberValue(3, r) == 0) continue;
            const std::optional<db::Date> d = core::Text_To_Date(DBG_SELECT.Text(2, r));
            if (!d) throw db::Error(db::err::TypeMismatch, "Type de données incompatible");
            rows.push_back({*d, op, event});
        }
        Book_Events(s.Main_Db, rows, s.Theoretical_Hours, true);
    } catch (const db::Error& e) {
        app().MsgBox("Procédure Err_Cmd_OKPeriod   Erreur : " + e.Description());
        return;
    }
    Frm_Periode.SetVisible(false);
    Frm_Periode.ZOrder(1);
}

}  // namespace hours
