// FHEUPLAN: the entry sheet. The date box CTX_Date chooses the day whose rows the grid DBG_HEUP
// shows (Refresh_Spread); the grid's display columns 7 and 8 are filled from the operators and
// sections; CTX_NOMOPE shows the operator of the row (Affiche_Infos). Typing in the grid, its
// checks and pick lists belong to the editing half (fheuplan_edit*.cpp).
#include "planning/fheuplan.h"

#include "app/app_state.h"
#include "datepicker/datepicker.h"
#include "plan_internal.h"
#include "services/declare.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace planning {

void FHEUPLAN::CTX_Date_KeyPress(int& KeyAscii) {
    if (KeyAscii != ui::key::Return) return;
    KeyAscii = 0;
    const std::string text = Trimmed(CTX_Date.Text());
    if (text.empty()) {
        app().Beep();
        return;
    }
    const std::optional<db::Date> d = core::Text_To_Date(text);
    if (!d) {
        app().MsgBox(core::TRAD("Date incorrecte."));
        CTX_Date.SetText("");
        CTX_Date.SetFocus();
        return;
    }
    CTX_Date.SetText(core::Format(*d, "dd/mm/yyyy"));
    DBG_HEUP.SetMaxRows(0);
    core::Send_Keys("{TAB}");
}

void FHEUPLAN::CTX_Date_LostFocus() {
    if (core::Calendar_Request_Flag()) return;  // the picker took the focus: the day comes later
    const std::string text = Trimmed(CTX_Date.Text());
    if (text.empty()) return;
    const std::optional<db::Date> d = core::Text_To_Date(text);
    if (!d) {
        app().MsgBox(core::TRAD("Date incorrecte"));
        CTX_Date.SetText("");
        CTX_Date.SetFocus();
        return;
    }
    CTX_Date.SetText(core::Format(*d, "dd/mm/yyyy"));
    Refresh_Spread();
}

void FHEUPLAN::Cmd_Cal_Date_Click() {
    CTX_Date.SetFocus();
    core::Send_Keys("{F4}");
}

// The rows of the date, not closed, in operator order. The date is written from the date read,
// never from the typed text.
void FHEUPLAN::Refresh_Spread() {
    try {
        DBG_HEUP.SetMaxRows(0);
        filled_row_ = 0;
        const std::optional<db::Date> d = core::Text_To_Date(Trimmed(CTX_Date.Text()));
        if (!d) return;
        DBD_HEUP.SetRecordSource("SELECT DISTINCTROW * From THEU Where THEU.THEU_Date = #" + core::Format(*d, "mm/dd/yyyy") +
                                 "# and THEU_Cloture = false ORDER BY THEU.THEU_CodOpe;");
        DBD_HEUP.Refresh();
        if (Access_Level != core::Access_Read_Write || !Entry_Editing) Lock_Entry_Grid();
    } catch (const std::exception& e) {
        DBG_HEUP.SetMaxRows(0);
        app().MsgBox(Error_Text("Procédure Refresh_Spread   Erreur : ", e));
    }
}

void FHEUPLAN::Lock_Entry_Grid() {
    DBG_HEUP.SetEditModePermanent(false);
    DBG_HEUP.SetCol(-1);
    DBG_HEUP.SetRow(-1);
    DBG_HEUP.SetLock(true);
}

void FHEUPLAN::DBG_HEUP_GotFocus() {
    if (Trimmed(CTX_Date.Text()).empty()) {
        app().Beep(3);
        CTX_Date.SetFocus();
        return;
    }
    for (ui::Frame* f : {&FRM1_OPE, &FRM1_SEC, &FRM1_AFF}) {
        f->ZOrder(1);
        f->SetVisible(false);
    }
    if (DBG_HEUP.MaxRows() > 0) Affiche_Infos(DBG_HEUP.ActiveRow() >= 1 ? DBG_HEUP.ActiveRow() : 1);
}

std::optional<std::pair<std::string, std::string>> FHEUPLAN::Find_Operator(const std::string& code) {
    if (code.empty() || !DBD_OPE.HasRecordset()) return std::nullopt;
    db::Recordset& ops = DBD_OPE.Recordset();
    ops.FindFirst("TOPE_CODOPE = ?", {db::Value(code)});
    if (ops.NoMatch()) return std::nullopt;
    return std::make_pair(Text_Of(ops.Get("TOPE_NOMOPE")), Text_Of(ops.Get("TOPE_PRENOM")));
}

void FHEUPLAN::Affiche_Infos(int row) {
    try {
        CTX_NOMOPE.SetText("");
        const std::string code = DBG_HEUP.Text(heup::Operator, row);
        if (!code.empty()) {
            if (auto name = Find_Operator(code)) CTX_NOMOPE.SetText(name->first);
        } else {
            DBG_HEUP.SetText(heup::Operator_Name, row, "");
        }
        if (DBG_HEUP.Text(heup::Section, row).empty()) DBG_HEUP.SetText(heup::Section_Label, row, "");
    } catch (const std::exception& e) {
        app().MsgBox(Error_Text("Procédure Affiche_Infos   Erreur : ", e));
    }
}

void FHEUPLAN::DBG_HEUP_DataFill(int, int Row) {
    if (Row == filled_row_) return;  // the row's look-ups are made once per fill of the row
    filled_row_ = Row;
    Fill_Display_Columns(Row);
}

void FHEUPLAN::Fill_Display_Columns(int row) {
    if (auto name = Find_Operator(DBG_HEUP.Text(heup::Operator, row)))
        DBG_HEUP.SetText(heup::Operator_Name, row, name->first + " " + name->second);
    const std::string section = DBG_HEUP.Text(heup::Section, row);
    if (!section.empty() && DBD_SEC.HasRecordset()) {
        db::Recordset& t = DBD_SEC.Recordset();
        t.Seek("=", {db::Value(section)});
        core::Declare().Main_Db.ReleaseLocks();
        if (!t.NoMatch()) DBG_HEUP.SetText(heup::Section_Label, row, Text_Of(t.Get("TSEC_LIBSEC")));
    }
}

}  // namespace planning
