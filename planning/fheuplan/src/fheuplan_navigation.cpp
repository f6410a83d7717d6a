// FHEUPLAN: moving about the board. The board's "&Quit" and "&Graphe" swap the two faces; the
// month and week buttons scroll the day header and the board together (the week row follows);
// the zoom buttons rebuild with wider or narrower day columns; the start-date box rebuilds from
// another day; a double click on the day header opens the entry sheet on that day.
#include "planning/fheuplan.h"

#include "plan_internal.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace planning {

void FHEUPLAN::Show_Board_Face() {
    FRM1_Feuille.SetVisible(false);
    SST_PlanGraph.SetVisible(true);
    Frm_plangraph.SetVisible(true);
    Frm_plangraph.ZOrder(0);
}

void FHEUPLAN::Show_Sheet_Face() {
    SST_PlanGraph.SetVisible(false);
    Frm_plangraph.SetVisible(false);
    Frm_Select.SetVisible(false);
    FRM1_Feuille.SetVisible(true);
    FRM1_Feuille.ZOrder(0);
}

void FHEUPLAN::Cmd_Close_Graph_Click() {
    Show_Sheet_Face();
    Cmd_VisuGraph.SetEnabled(true);
    CTX_Date.SetFocus();
}

void FHEUPLAN::Cmd_VisuGraph_Click() { Affich_Graph(-1); }

void FHEUPLAN::Scroll_To_Column(int column) {
    following_ = true;
    DBG_Entete_Graph.SetLeftCol(column);
    DBG_PLANGRAPH.SetLeftCol(DBG_Entete_Graph.LeftCol());
    following_ = false;
    Calcul_Semaines();
}

void FHEUPLAN::Cmd_mois_back_Click() { Scroll_To_Column(Month_Back(Board_Start_Date, DBG_Entete_Graph.LeftCol())); }

void FHEUPLAN::Cmd_mois_fwd_Click() {
    if (std::optional<int> c = Month_Forward(Board_Start_Date, DBG_Entete_Graph.LeftCol(), Filled_Header_Columns()))
        Scroll_To_Column(*c);
}

void FHEUPLAN::Cmd_sem_back_Click() { Scroll_To_Column(Week_Back(Board_Start_Date, DBG_PLANGRAPH.LeftCol())); }

void FHEUPLAN::Cmd_sem_fwd_Click() {
    if (std::optional<int> c = Week_Forward(Board_Start_Date, DBG_PLANGRAPH.LeftCol(), Filled_Header_Columns()))
        Scroll_To_Column(*c);
}

// The cursor, the wheel or the scroll bar moved the board's first visible column: the day header
// and the week row follow.
void FHEUPLAN::Board_TopLeftChange(int OldLeft, int, int NewLeft, int) {
    if (following_ || OldLeft == NewLeft) return;
    following_ = true;
    DBG_Entete_Graph.SetLeftCol(NewLeft);
    following_ = false;
    Calcul_Semaines();
}

void FHEUPLAN::CMD_ZOOM_Click(int Index) {
    Min_Column_Width = kMinColumnWidth;
    if (Column_Width == 0) Column_Width = kDefaultColumnWidth;
    Affich_Graph(-1, Zoom_Width(Column_Width, Index));
}

void FHEUPLAN::CTX_DatDebGraph_LostFocus() {
    if (!Start_Date_Changed) return;
    const std::optional<db::Date> d = core::Text_To_Date(Trimmed(CTX_DatDebGraph.Text()));
    if (!d) {
        // Until the text is changed again, leaving the box says nothing more: the focus given
        // back to it may leave it again as the message closes.
        Start_Date_Changed = false;
        app().MsgBox(core::TRAD("Date erronnée"));
        CTX_DatDebGraph.SetFocus();
        return;
    }
    Board_Start_Date = d->DayOnly();
    CTX_DatDebGraph.SetText(core::Format(Board_Start_Date, "dd/mm/yyyy"));
    if (!First_Activation) Affich_Graph(-1);
}

void FHEUPLAN::DBG_Entete_Graph_DblClick(int Col, int) {
    if (Col < 1) return;
    CTX_Date.SetText(core::Format(Column_To_Date(Col), "dd/mm/yyyy"));
    Cmd_Close_Graph_Click();
    CTX_Date.SetFocus();
    core::Send_Keys("{ENTER}");
}

}  // namespace planning
