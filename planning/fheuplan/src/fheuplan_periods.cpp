// FHEUPLAN: the commands that change planned periods. "&Recaler" re-schedules late unstarted
// work from the board's start date; Glisser_Plage moves the period a drag dropped; the pop-up menu
// of a planned cell of tab 1 splits its unassigned hours among operators (the choice frame),
// deletes the period or extends it. The work itself is the periods library's (planning/periods.h):
// one transaction per change, so that a failure leaves nothing half done; it is then shown with
// the handler's name and the board is drawn again. Below read and write nothing here writes.
#include "planning/fheuplan.h"

#include "plan_internal.h"
#include "planning/periods.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "ui/ui.h"

#include <cstdio>

namespace planning {

namespace {

// The cells of a board row that carry a day: column 1 to the last but one.
Board_Row Row_Cells(const ui::Grid& g, int row) {
    Board_Row cells;
    const int last = std::min(g.MaxCols() - 1, kLastDayColumn);
    cells.reserve(static_cast<std::size_t>(std::max(last, 0)));
    for (int c = 1; c <= last; ++c) cells.push_back(Cell_Of(static_cast<long>(g.BackColorAt(c, row)), g.Text(c, row)));
    return cells;
}

std::string Percent_Text(double p) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", p);
    return text;
}

}  // namespace

// A failure of a command: its message, then the board as the database now holds it.
void FHEUPLAN::Period_Failure(const std::string& handler, const std::exception& e, int redraw_scope) {
    app().MsgBox(Error_Text("Procédure " + handler + "   Erreur : ", e));
    Affich_Graph(redraw_scope);
}

// ---------------------------------------------------------------------------------------------
// "&Recaler"
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::CMD_REFRESH_Click() {
    if (!Writes()) return;
    const std::string question = core::TRAD("Les travaux planifiés avant ce jour et non encore commencés seront recalés à "
                                             "partir d'aujourd'hui") +
                                 "\r" + core::TRAD("Confirmer le recalage");
    if (app().MsgBox(question, ui::vbOKCancel) != ui::vbOK) return;
    Reschedule_Result result;
    try {
        result = Reschedule(core::Declare().Main_Db, Calendar_Table, Board_Start_Date);
    } catch (const std::exception& e) {
        Period_Failure("CMD_REFRESH_Click", e, -1);
        return;
    }
    if (result.calendar_short) {
        // The numbers before it stay re-scheduled; the board keeps its picture until "&Graphe".
        app().MsgBox(core::TRAD("Calendrier trop court"));
        return;
    }
    Affich_Graph(-1);
}

// ---------------------------------------------------------------------------------------------
// Moving a period
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::Glisser_Plage(int row, int first_column, int target_column, int length) {
    if (!Writes()) return;
    const int tab_now = SST_PlanGraph.Tab();
    Period_Rows rows{Get_Row_Job(row), std::nullopt};
    if (tab_now == tab::Detail) rows.section = Get_Row_Section(row);
    Move_Result result;
    try {
        result = Move_Period(core::Declare().Main_Db, Calendar_Table, Row_Cells(DBG_PLANGRAPH, row), Board_Start_Date,
                             first_column, target_column, length, rows);
    } catch (const std::exception& e) {
        // The move's own message: the description without the error's number.
        const auto* d = dynamic_cast<const db::Error*>(&e);
        app().MsgBox("Procédure Glisser_Plage   Erreur : " + (d ? d->Description() : std::string(e.what())));
        Affich_Graph(row);
        return;
    }
    switch (result.outcome) {
    case Move_Outcome::Recorded:
        app().MsgBox("Temps relevé sur cette plage - Déplacement impossible");
        return;
    case Move_Outcome::Calendar_Short:
        app().MsgBox(core::TRAD("Calendrier trop court"));
        return;
    case Move_Outcome::Unchanged:
        return;
    case Move_Outcome::Moved:
        break;
    }
    int top = DBG_PLANGRAPH.TopRow();
    if (top % 2 == 0) --top;
    Affich_Graph(row);
    DBG_PLANGRAPH.SetTopRow(std::max(top, 1));
}

// ---------------------------------------------------------------------------------------------
// The pop-up menu of tab 1
// ---------------------------------------------------------------------------------------------

void FHEUPLAN::M_ChoixOpe_Click() {
    if (!Writes()) return;
    // The period, number and section are taken now: the swatches and the OK use them whatever
    // is clicked on the board meanwhile.
    choice_ = {};
    choice_.row = DBG_PLANGRAPH.ActiveRow();
    Get_Period_Bounds(choice_.row, DBG_PLANGRAPH.ActiveCol(), choice_.first, choice_.last);
    choice_.number = Get_Row_Job(choice_.row);
    choice_.section = Get_Row_Section(choice_.row);
    DBG_SELECT.SetMaxRows(0);
    choice_filling_ = true;
    DBD_OPE.Refresh();
    choice_filling_ = false;
    for (int r = 1; r <= DBG_SELECT.MaxRows(); ++r) {
        DBG_SELECT.SetText(4, r, "0");
        DBG_SELECT.SetText(5, r, "");
        DBG_SELECT.SetCol(5);
        DBG_SELECT.SetRow(r);
        DBG_SELECT.SetLock(true);
    }
    Frm_ChoixOpe.ZOrder(0);
    Frm_ChoixOpe.SetVisible(true);
    DBG_PLANGRAPH.SetFocus();
}

// The swatch of an operator: the largest planned and done hours of one of its rows in the period,
// against the day's theoretical hours.
void FHEUPLAN::DBG_SELECT_DataFill(int Col, int Row) {
    if (First_Activation || !choice_filling_ || Col != 1) return;
    const std::string code = DBG_SELECT.Text(1, Row);
    ui::Color colour = DBG_SELECT.LockBackColor();
    if (code != kUnassigned) {
        db::Database& database = core::Declare().Main_Db;
        db::Recordset rs = database.OpenRecordset(
            "SELECT Max(IIf(THEU_NbrHPlan Is Null, 0, THEU_NbrHPlan) + IIf(THEU_NbrHRea Is Null, 0, THEU_NbrHRea)) AS MAXH "
            "FROM THEU WHERE THEU_Date >= ? AND THEU_Date <= ? AND THEU_CodOpe = ?",
            db::RecordsetType::Snapshot, {choice_.first, choice_.last, code}, {.readOnly = true});
        database.ReleaseLocks();
        const double m = rs.EOF() ? 0.0 : Number_Of(rs.Get(0));
        const double h = core::Declare().Theoretical_Hours;
        if (m == 0) colour = DBG_SELECT.LockBackColor();
        else if (m > h) colour = colour::Red;
        else if (m > 0.75 * h) colour = colour::Blue;
        else if (m > 0.5 * h) colour = colour::Pale_Blue;
        else if (m > 0.25 * h) colour = colour::Green;
        else colour = colour::Cyan;
    }
    DBG_SELECT.SetCol(6);
    DBG_SELECT.SetRow(Row);
    DBG_SELECT.SetCellBackColor(colour);
}

// A tick: the share cell follows it, and the ticked operators share 100 equally.
void FHEUPLAN::DBG_SELECT_Toggle(int Col, int Row) {
    if (Col != 4 || Row < 1) return;
    const bool ticked = DBG_SELECT.NumberValue(4, Row) != 0;
    DBG_SELECT.SetCol(5);
    DBG_SELECT.SetRow(Row);
    DBG_SELECT.SetLock(!ticked);
    if (!ticked) DBG_SELECT.SetText(5, Row, "");
    int count = 0;
    for (int r = 1; r <= DBG_SELECT.MaxRows(); ++r)
        if (!DBG_SELECT.IsLocked(5, r)) ++count;
    if (count == 0) return;
    const std::string share = Percent_Text(core::Round_To(100.0 / count, 2));
    for (int r = 1; r <= DBG_SELECT.MaxRows(); ++r)
        if (!DBG_SELECT.IsLocked(5, r)) DBG_SELECT.SetText(5, r, share);
}

void FHEUPLAN::Cmd_OkChoixOpe_Click() {
    if (!Writes()) return;
    std::vector<Operator_Share> shares;
    for (int r = 1; r <= DBG_SELECT.MaxRows(); ++r)
        if (!Trimmed(DBG_SELECT.Text(5, r)).empty())
            shares.push_back({Trimmed(DBG_SELECT.Text(1, r)), DBG_SELECT.NumberValue(5, r)});
    if (Needs_Total_Question(shares) &&
        app().MsgBox(core::TRAD("Le total des pourcentages n'est pas égal à 100 %. Confirmez-vous la répartition ?"),
                     ui::vbYesNo) != ui::vbYes)
        return;  // nothing written: the shares can be put right
    try {
        Split_Among_Operators(core::Declare().Main_Db, {choice_.number, choice_.section}, choice_.first, choice_.last,
                              shares);
    } catch (const std::exception& e) {
        Cmd_Fermer_ChoixOpe_Click();
        Period_Failure("Cmd_OkChoixOpe_Click", e, choice_.row);
        return;
    }
    Cmd_Fermer_ChoixOpe_Click();
    Affich_Graph(choice_.row);
}

void FHEUPLAN::Cmd_Fermer_ChoixOpe_Click() {
    Frm_ChoixOpe.ZOrder(1);
    Frm_ChoixOpe.SetVisible(false);
    DBG_PLANGRAPH.SetFocus();
}

void FHEUPLAN::M_SupprPeriod_Click() {
    if (!Writes()) return;
    const int r = DBG_PLANGRAPH.ActiveRow();
    db::Date first, last;
    Get_Period_Bounds(r, DBG_PLANGRAPH.ActiveCol(), first, last);
    const Period_Rows rows{Get_Row_Job(r), Get_Row_Section(r)};
    if (app().MsgBox(core::TRAD("Confirmez-vous la suppression de cette période"), ui::vbYesNo) != ui::vbYes) {
        DBG_PLANGRAPH.SetFocus();
        return;
    }
    try {
        Delete_Period(core::Declare().Main_Db, rows, first, last);
    } catch (const std::exception& e) {
        Period_Failure("M_SupprPeriod_Click", e, -1);
        DBG_PLANGRAPH.SetFocus();
        return;
    }
    Affich_Graph(-1);
    DBG_PLANGRAPH.SetFocus();
}

void FHEUPLAN::M_AllongePeriod_Click() {
    if (!Writes()) return;
    const int r = DBG_PLANGRAPH.ActiveRow(), c = DBG_PLANGRAPH.ActiveCol();
    db::Date first, last;
    Get_Period_Bounds(r, c, first, last);
    const int last_column = last.days - Board_Start_Date.days + 1;
    const Period_Rows rows{Get_Row_Job(r), Get_Row_Section(r)};
    const auto message = [this](const char* text) {
        app().MsgBox(core::TRAD(text));
        DBG_PLANGRAPH.SetFocus();
    };
    int days = 0;
    const std::string answer = app().InputBox(core::TRAD("Durée à rajouter (en jours): "), std::string());
    switch (Read_Days(answer, days)) {
    case Extend_Outcome::Invalid:
        return message("Durée invalide");
    case Extend_Outcome::Nothing:
        DBG_PLANGRAPH.SetFocus();
        return;
    default:
        break;
    }
    switch (Check_Room(Calendar_Table, Row_Cells(DBG_PLANGRAPH, r), Board_Start_Date, last_column, days)) {
    case Extend_Outcome::Board_Too_Small:
        return message("Planning trop petit");
    case Extend_Outcome::Next_Period:
        return message("Rajout impossible avant la période suivante");
    default:
        break;
    }
    try {
        if (Extend_Period(core::Declare().Main_Db, Calendar_Table, rows, Column_To_Date(c), last, days) ==
            Extend_Outcome::Board_Too_Small)
            return message("Planning trop petit");
    } catch (const std::exception& e) {
        Period_Failure("M_AllongePeriod_Click", e, r);
        DBG_PLANGRAPH.SetFocus();
        return;
    }
    Affich_Graph(r);
    DBG_PLANGRAPH.SetFocus();
}

}  // namespace planning
