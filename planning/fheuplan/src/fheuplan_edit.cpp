// FHEUPLAN: the editing half's wiring, and the entry sheet's grid DBG_HEUP as it takes typing:
// the display columns follow the codes, the hours and the date are filled in, each changed code
// is checked as its cell is left (Control_Saisie, fheuplan_lists.cpp), a row with an operator
// cannot be left without section and number, rows are added at the bottom (Down on the last row,
// Enter in its notes) and deleted on request (Shift+Del, or Del on a selected row). The binding
// writes a changed row as the cursor leaves it. Below read and write the grid stays locked and
// nothing here writes; reading stays.
#include "planning/fheuplan.h"

#include "hours/fheu.h"
#include "plan_internal.h"
#include "services/declare.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace planning {

void FHEUPLAN::Wire_Editing() {
    Entry_Editing = true;
    // The entry grid.
    DBG_HEUP.GotFocus = [this] {
        if (Writes() && !Trimmed(CTX_Date.Text()).empty() && DBG_HEUP.MaxRows() == 0) {
            DBG_HEUP.SetMaxRows(1);
            DBG_HEUP.SetActiveCell(heup::Operator, 1);
        }
        DBG_HEUP_GotFocus();
    };
    DBG_HEUP.Change = [this](int c, int r) { DBG_HEUP_Change(c, r); };
    DBG_HEUP.Click = [this](int c, int r) { DBG_HEUP_Click(c, r); };
    DBG_HEUP.KeyDown = [this](int& k, int s) { DBG_HEUP_KeyDown(k, s); };
    DBG_HEUP.LeaveCell = [this](int c, int r, int nc, int nr, bool& cancel) { DBG_HEUP_LeaveCell(c, r, nc, nr, cancel); };
    DBG_HEUP.EditError = [this](int c, int r, int code) { DBG_HEUP_EditError(c, r, code); };
    DBD_HEUP.Validate = [this](int& action, int&) {
        if (action == ui::vbDataActionUpdate) DBG_HEUP.SetChangeMade(false);
    };
    Cmd_AFFAIRE.Click = [this] { Cmd_AFFAIRE_Click(); };

    // The pick lists.
    for (ui::Grid* list : {&DBG_OPE, &DBG_SEC, &DBG_AFF}) {
        list->DblClick = [this, list](int, int) { List_Pick(*list); };
        list->KeyDown = [this, list](int& k, int) { List_KeyDown(*list, k); };
    }
    const auto closer = [this](ui::Grid& list) {
        return [this, &list] {
            list.SetFocus();
            core::Send_Keys("{ESC}");
        };
    };
    Ctl<ui::CommandButton>("Cmd_Fermer_Ope").Click = closer(DBG_OPE);
    Ctl<ui::CommandButton>("Cmd_Fermer_Sec").Click = closer(DBG_SEC);
    Ctl<ui::CommandButton>("Cmd_Fermer_Aff").Click = closer(DBG_AFF);

    // The board's mouse, keys and pop-up menu.
    DBG_PLANGRAPH.MouseDown = [this](int b, int s, double x, double y) { DBG_PLANGRAPH_MouseDown(b, s, x, y); };
    DBG_PLANGRAPH.MouseMove = [this](int b, int s, double x, double y) { DBG_PLANGRAPH_MouseMove(b, s, x, y); };
    DBG_PLANGRAPH.MouseUp = [this](int b, int s, double x, double y) { DBG_PLANGRAPH_MouseUp(b, s, x, y); };
    DBG_PLANGRAPH.RightClick = [this](int, int c, int r, double, double) { DBG_PLANGRAPH_RightClick(c, r); };
    DBG_PLANGRAPH.DblClick = [this](int c, int r) { DBG_PLANGRAPH_DblClick(c, r); };
    DBG_PLANGRAPH.KeyDown = [this](int& k, int s) { DBG_PLANGRAPH_KeyDown(k, s); };
    DBG_PLANGRAPH.Click = [this](int, int) {
        Frm_info_graph.ZOrder(1);
        Frm_info_graph.SetVisible(false);
    };
    CMD_REFRESH.Click = [this] { CMD_REFRESH_Click(); };
    Ctl<ui::Menu>("M_ChoixOpe").Click = [this] { M_ChoixOpe_Click(); };
    Ctl<ui::Menu>("M_SupprPeriod").Click = [this] { M_SupprPeriod_Click(); };
    Ctl<ui::Menu>("M_AllongePeriod").Click = [this] { M_AllongePeriod_Click(); };

    // The operator choice.
    DBG_SELECT.ButtonClicked = [this](int c, int r, int) { DBG_SELECT_Toggle(c, r); };
    DBG_SELECT.DataFill = [this](int c, int r, int, bool, bool&) { DBG_SELECT_DataFill(c, r); };
    DBG_SELECT.KeyDown = [this](int& k, int) {
        if (k == ui::key::Escape) Cmd_Fermer_ChoixOpe_Click();
    };
    Ctl<ui::CommandButton>("Cmd_OkChoixOpe").Click = [this] { Cmd_OkChoixOpe_Click(); };
    Ctl<ui::CommandButton>("Cmd_Fermer_ChoixOpe").Click = [this] { Cmd_Fermer_ChoixOpe_Click(); };

    // The detail frames.
    const auto hide_on_escape = [this](ui::Frame& frame) {
        return [this, &frame](int& k, int) {
            if (k == ui::key::Escape) Close_Detail(frame);
        };
    };
    DBG_DetAFF.KeyDown = hide_on_escape(Frm_DetAff);
    DBG_DetSec.KeyDown = hide_on_escape(Frm_DetSec);
    DBG_DetOper.KeyDown = hide_on_escape(Frm_DetOper);
    DBG_DetAFF.LostFocus = [this] { Hide_Frame(Frm_DetAff); };
    CTX_DetAff_TotH.KeyDown = hide_on_escape(Frm_DetAff);
    CTX_DetAff_TotH.LostFocus = [this] { Hide_Frame(Frm_DetAff); };
    CTX_DetSec_TotH.KeyDown = [this](int& k, int) {
        if (k == ui::key::Escape) Ctl<ui::CommandButton>("Cmd_Fermer_DetSec").Click();
    };
    Ctl<ui::CommandButton>("Cmd_Fermer_DetAff").Click = closer(DBG_DetAFF);
    Ctl<ui::CommandButton>("Cmd_Fermer_DetSec").Click = closer(DBG_DetSec);
    Ctl<ui::CommandButton>("Cmd_Fermer_DetOper").Click = closer(DBG_DetOper);
}

// The end of the load: "&Recaler" for read and write only, the detail button for all (it reads).
void FHEUPLAN::Editing_Loaded() {
    CMD_REFRESH.SetEnabled(Writes());
    Cmd_AFFAIRE.SetEnabled(true);
    for (ui::Frame* f : {&Frm_DetAff, &Frm_DetSec, &Frm_DetOper}) Hide_Frame(*f);
}

void FHEUPLAN::Hide_Frame(ui::Frame& frame) {
    frame.ZOrder(1);
    frame.SetVisible(false);
}

// A detail frame closed by Esc or its button leaves the focus on the board.
void FHEUPLAN::Close_Detail(ui::Frame& frame) {
    Hide_Frame(frame);
    if (Frm_plangraph.Visible()) DBG_PLANGRAPH.SetFocus();
}

// ---------------------------------------------------------------------------------------------
// The entry grid
// ---------------------------------------------------------------------------------------------

namespace {

// The day of the date box as the hidden date column takes it: a date, never the locale's text.
std::string Day_Value(const std::string& box) {
    const std::optional<db::Date> d = core::Text_To_Date(Trimmed(box));
    return d ? d->Iso() : std::string();
}

}  // namespace

void FHEUPLAN::Mark_Row(int row) {
    DBG_HEUP.SetRowChanged(row, true);
    DBG_HEUP.SetChangeMade(true);
}

void FHEUPLAN::DBG_HEUP_Change(int Col, int Row) {
    if (Row < 1) return;
    if (DBG_HEUP.Text(heup::Planned, Row).empty()) DBG_HEUP.SetText(heup::Planned, Row, "0");
    DBG_HEUP.SetText(heup::Date, Row, Day_Value(CTX_Date.Text()));
    if (Col == heup::Operator) {
        DBG_HEUP.SetText(heup::Operator_Name, Row, "");
        if (auto name = Find_Operator(DBG_HEUP.Text(heup::Operator, Row)))
            DBG_HEUP.SetText(heup::Operator_Name, Row, name->first + " " + name->second);
    }
    if (Col == heup::Section) {
        DBG_HEUP.SetText(heup::Section_Label, Row, "");
        const std::string section = DBG_HEUP.Text(heup::Section, Row);
        if (!section.empty() && DBD_SEC.HasRecordset()) {
            db::Recordset& t = DBD_SEC.Recordset();
            t.Seek("=", {db::Value(section)});
            core::Declare().Main_Db.ReleaseLocks();
            if (!t.NoMatch()) DBG_HEUP.SetText(heup::Section_Label, Row, Text_Of(t.Get("TSEC_LIBSEC")));
        }
    }
    changed_cell_ = {Col, Row};
    Mark_Row(Row);
}

void FHEUPLAN::DBG_HEUP_Click(int Col, int Row) {
    if (!Writes() || Row < 1) return;
    if (Col != 0) {
        DBG_HEUP.SetAction(ui::action::DeselectBlock);
        DBG_HEUP.SetEditModePermanent(true);
        DBG_HEUP.SetEditMode(true);
        return;
    }
    // A row header: the row as a block, ready for Delete.
    DBG_HEUP.SetEditModePermanent(false);
    DBG_HEUP.SetCol(1);
    DBG_HEUP.SetRow(Row);
    DBG_HEUP.SetCol2(DBG_HEUP.MaxCols());
    DBG_HEUP.SetRow2(Row);
    DBG_HEUP.SetAction(ui::action::SelectBlock);
}

bool FHEUPLAN::Any_List_Visible() const { return FRM1_OPE.Visible() || FRM1_SEC.Visible() || FRM1_AFF.Visible(); }

void FHEUPLAN::Show_List(ui::Frame& frame, ui::Grid& grid) {
    if (&frame == &FRM1_AFF) Ensure_Job_List();
    frame.ZOrder(0);
    frame.SetVisible(true);
    grid.SetFocus();
}

void FHEUPLAN::DBG_HEUP_KeyDown(int& KeyCode, int Shift) {
    if (!Writes()) return;
    ui::Grid& g = DBG_HEUP;
    const int row = g.ActiveRow();
    switch (KeyCode) {
    case ui::key::F4:
        KeyCode = 0;
        if (g.ActiveCol() == heup::Operator) Show_List(FRM1_OPE, DBG_OPE);
        else if (g.ActiveCol() == heup::Section) Show_List(FRM1_SEC, DBG_SEC);
        else if (g.ActiveCol() == heup::Number) Show_List(FRM1_AFF, DBG_AFF);
        return;
    case ui::key::Delete: {
        if (!g.IsBlockSelected() && (Shift & ui::kShiftMask) == 0) return;
        if (row < 1) return;
        KeyCode = 0;
        // A stored row is deleted only once confirmed, whatever cell is pointed at; a row never
        // stored goes at once.
        if (g.RowHasRecord(row) &&
            app().MsgBox(core::TRAD("Confirmez-vous la suppression?"), ui::vbYesNo) != ui::vbYes)
            return;
        g.SetAction(ui::action::DeselectBlock);
        g.SetRow(row);
        g.SetAction(ui::action::DeleteRow);
        g.SetMaxRows(g.MaxRows() - 1);  // the empty row the deletion brings in at the end
        changed_cell_ = {};
        if (g.MaxRows() > 0) g.SetActiveCell(heup::Operator, std::min(row, g.MaxRows()));
        return;
    }
    case ui::key::Down:
        if (row >= 1 && row == g.MaxRows() && !g.Text(heup::Operator, row).empty()) {
            KeyCode = 0;
            g.SetActiveCell(heup::Notes, row);
            core::Send_Keys("{ENTER}");
        }
        return;
    case ui::key::Return:
        KeyCode = 0;
        if (row >= 1 && row == g.MaxRows() && g.ActiveCol() == heup::Notes && !g.Text(heup::Operator, row).empty())
            g.SetMaxRows(g.MaxRows() + 1);
        return;
    default:
        return;
    }
}

void FHEUPLAN::DBG_HEUP_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel) {
    ui::Grid& g = DBG_HEUP;
    if (NewCol == heup::Number) Order_Message_Shown = false;
    if (g.MaxRows() == 0 || Row < 1) return;
    const bool other_row = Row != NewRow;

    // A row without operator: one never stored is dropped, a stored one cannot be left.
    if (!Any_List_Visible() && other_row && Trimmed(g.Text(heup::Operator, Row)).empty()) {
        if (g.RowHasRecord(Row)) {
            if (Writes()) Cancel = true;
            return;
        }
        changed_cell_ = {};
        g.SetRowChanged(Row, false);
        g.SetRow(Row);
        g.SetAction(ui::action::DeleteRow);
        g.SetMaxRows(g.MaxRows() - 1);
        if (NewRow > Row) {
            // The row entered moved up by one.
            Cancel = true;
            if (NewRow - 1 >= 1) g.SetActiveCell(NewCol, NewRow - 1);
        } else if (NewRow == -1 && g.MaxRows() > 0) {
            g.SetActiveCell(heup::Operator, g.MaxRows());
        }
        return;
    }
    if (!Writes()) {
        if (other_row && NewRow != -1) Affiche_Infos(NewRow);
        return;
    }

    // The cell left is checked when it was changed.
    if (changed_cell_ == std::pair{Col, Row} && (Col != NewCol || other_row)) {
        changed_cell_ = {};
        if (!Control_Saisie(Col, Row, g.Text(Col, Row))) {
            Cancel = true;
            changed_cell_ = {Col, Row};  // refused again at the next attempt, and never written
            const std::string text = g.Text(Col, Row);
            if (Col == heup::Operator) Show_List(FRM1_OPE, DBG_OPE);
            else if (Col == heup::Section) Show_List(FRM1_SEC, DBG_SEC);
            else if (Col == heup::Number) {
                if (!core::Declare().Main_Db_File.empty() && !text.empty() && text[0] >= '0' && text[0] <= '9') {
                    if (!Order_Message_Shown) {
                        Order_Message_Shown = true;
                        app().MsgBox(core::TRAD("N° d'OF inconnu"));
                    }
                } else {
                    Show_List(FRM1_AFF, DBG_AFF);
                }
            }
            return;
        }
    }
    if (other_row && NewRow != -1) {
        Affiche_Infos(NewRow);
        if (!Trimmed(g.Text(heup::Operator, Row)).empty()) {
            if (g.Text(heup::Section, Row).empty() || g.Text(heup::Number, Row).empty()) {
                Cancel = true;
                return;
            }
            if (g.Text(heup::Planned, Row).empty()) g.SetText(heup::Planned, Row, "0");
            g.SetText(heup::Date, Row, Day_Value(CTX_Date.Text()));
        }
        if (g.ChangeMade()) Mark_Row(Row);
    }
}

// The window closes over the entry grid: the pending changes of the row under the cursor are
// written then, without the cursor leaving it. A code typed there and not yet checked is checked
// now; a refused one, or a row left without operator, section or number, is not written.
void FHEUPLAN::Keep_Unchecked_Row_Out() {
    ui::Grid& g = DBG_HEUP;
    const int row = g.ActiveRow();
    if (!Writes() || row < 1 || row > g.MaxRows()) return;
    if (g.EditMode()) g.SetEditMode(false);  // the text still in the editor is part of the row
    if (!g.RowChanged(row)) return;
    bool keep = true;
    const auto [col, changed_row] = changed_cell_;
    changed_cell_ = {};
    if (changed_row == row && col >= heup::Operator && col <= heup::Number)
        keep = Control_Saisie(col, row, g.Text(col, row));
    for (int c : {heup::Operator, heup::Section, heup::Number})
        if (Trimmed(g.Text(c, row)).empty()) keep = false;
    if (!keep) g.SetRowChanged(row, false);
}

void FHEUPLAN::DBG_HEUP_EditError(int Col, int Row, int Code) {
    // A duplicate key in any column; other refusals from the number column on.
    if (Code == ui::edit_error::DuplicateKey || (Code > 100 && Col >= heup::Number)) {
        app().MsgBox(core::TRAD("Saisie incorrecte (err. ") + std::to_string(Code) + ")");
        DBG_HEUP.SetCol(Col);
        DBG_HEUP.SetRow(Row);
    }
}

// ---------------------------------------------------------------------------------------------
// The detail button
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Cmd_AFFAIRE_Click() {
    if (Trimmed(CTX_Date.Text()).empty()) {
        app().Beep(3);
        CTX_Date.SetFocus();
        return;
    }
    const int row = DBG_HEUP.ActiveRow();
    const std::string number = row >= 1 ? Trimmed(DBG_HEUP.Text(heup::Number, row)) : std::string();
    if (number.empty() || number.front() == '*') {
        app().Beep(3);
        DBG_HEUP.SetFocus();
        return;
    }
    hours::Show_Detail(app(), number);
}

}  // namespace planning
