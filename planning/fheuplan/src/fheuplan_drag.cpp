// FHEUPLAN: the board's mouse. On tabs 0 and 1 a press on a planned cell arms a drag; moving with
// the button down carries a marker the width of the grabbed columns to the bar's end; the drop (the
// release, or the first move without a button, whichever comes first) asks "Confirmation ?" and
// has Glisser_Plage move the days. Resting on the row headers shows the header's whole text; a
// right click on a planned cell of tab 1 opens the period pop-up menu. Nothing arms, and no menu
// opens, below read and write.
#include "planning/fheuplan.h"

#include "plan_internal.h"
#include "services/trad.h"
#include "ui/ui.h"

#include <cmath>

namespace planning {

namespace {

bool Is_Planned(Colour c) { return c == colour::Black || c == colour::Dark_Grey; }

}  // namespace

// The planning row under a vertical position (a load strip gives the planning row above it);
// 0 above the first visible row or below the last row. `top` and `height` give that row's place.
int FHEUPLAN::Row_Under(double Y, double& top, double& height) {
    ui::Grid& g = DBG_PLANGRAPH;
    for (int r = g.TopRow(); r >= 1 && r <= g.MaxRows(); ++r) {
        const ui::CellRect cell = g.CellPosition(std::max(g.LeftCol(), 1), r);
        if (!cell.visible && cell.height <= 0) break;
        if (Y < cell.y) return 0;
        if (Y < cell.y + cell.height) {
            const int planning_row = r % 2 == 0 ? r - 1 : r;
            const ui::CellRect p = g.CellPosition(std::max(g.LeftCol(), 1), planning_row);
            top = p.y;
            height = p.height;
            return planning_row;
        }
    }
    return 0;
}

void FHEUPLAN::DBG_PLANGRAPH_MouseDown(int, int, double X, double Y) {
    const int t = SST_PlanGraph.Tab();
    if (t != tab::Summary && t != tab::Detail) return;
    if (!Writes()) return;
    try {
        ui::Grid& g = DBG_PLANGRAPH;
        const ui::CellRect first = g.CellPosition(g.LeftCol(), g.TopRow());
        Drag_Area_Left = first.x;
        Drag_Cell_Width = g.CellPosition(g.LeftCol() + 1, g.TopRow()).width;
        if (Drag_Cell_Width <= 0) Drag_Cell_Width = first.width;
        if (X < Drag_Area_Left || Drag_Cell_Width <= 0) return;  // on the row headers
        double top = 0, height = 0;
        Drag_Row = Row_Under(Y, top, height);
        if (Drag_Row < 1) return;  // above the first visible row, or below the last
        const int column = g.LeftCol() + static_cast<int>(std::floor((X - Drag_Area_Left) / Drag_Cell_Width));
        if (column < 1 || column > kLastDayColumn) return;
        g.SetActiveCell(column, Drag_Row);
        drag_marker_left_ = g.Left() + Drag_Area_Left + (column - g.LeftCol()) * Drag_Cell_Width;
        drag_marker_width_ = 15;
        Pic_pointer.Move(drag_marker_left_, g.Top() + top, drag_marker_width_, height);
        Drag_Start_Column = 0;
        Drag_Armed = true;
    } catch (const std::exception& e) {
        app().MsgBox(Error_Text("Procédure DBG_PLANGRAPH_MOUSEDOWN   Erreur : ", e));
    }
}

void FHEUPLAN::DBG_PLANGRAPH_MouseMove(int Button, int, double X, double Y) {
    const int t = SST_PlanGraph.Tab();
    if (t != tab::Summary && t != tab::Detail) return;
    try {
        ui::Grid& g = DBG_PLANGRAPH;
        // The row header's whole text while the mouse rests on the headers.
        const double area = g.CellPosition(g.LeftCol(), g.TopRow()).x;
        double top = 0, height = 0;
        const int row = X <= area && !Frm_DetAff.Visible() ? Row_Under(Y, top, height) : 0;
        if (row >= 1) {
            CTX_DETAIL.SetText(g.Text(0, row));
            Frm_detail.ZOrder(0);
            Frm_detail.SetVisible(true);
        } else if (Frm_detail.Visible()) {
            Frm_detail.ZOrder(1);
            Frm_detail.SetVisible(false);
        }
        if (!Drag_Armed) return;
        if (Button == 0) {
            Drop(X);
            return;
        }
        if (Drag_Start_Column == 0) {
            // The drag starts on a planned cell only; elsewhere it stays armed but inert.
            const int start = g.ActiveCol();
            if (start < 1 || !Is_Planned(g.BackColorAt(start, Drag_Row))) {
                Pic_pointer.SetVisible(false);
                return;
            }
            // The bar's end: up to the first cell that is no period colour, trailing silver days
            // left out; the last column carries no day.
            int end = start;
            while (end + 1 <= std::min(g.MaxCols() - 1, kLastDayColumn) && Is_Period_Colour(g.BackColorAt(end + 1, Drag_Row)))
                ++end;
            while (end > start && g.BackColorAt(end, Drag_Row) == colour::Silver) --end;
            Drag_Start_Column = start;
            Drag_End_Column = end;
        }
        const double offset = std::floor((X - Drag_Area_Left) / Drag_Cell_Width) * Drag_Cell_Width;
        drag_marker_left_ = g.Left() + Drag_Area_Left + offset;
        drag_marker_width_ = (Drag_End_Column - Drag_Start_Column + 1) * Drag_Cell_Width;
        Pic_pointer.Move(drag_marker_left_, Pic_pointer.Top(), drag_marker_width_, Pic_pointer.Height());
        Pic_pointer.ZOrder(0);
        Pic_pointer.SetVisible(true);
    } catch (const std::exception&) {
        // A failed move is forgotten: the next one tries again.
    }
}

void FHEUPLAN::DBG_PLANGRAPH_MouseUp(int, int, double X, double) {
    if (Drag_Armed) Drop(X);
}

void FHEUPLAN::Drop(double X) {
    Drag_Armed = false;
    ui::Grid& g = DBG_PLANGRAPH;
    const int start = Drag_Start_Column;
    Drag_Start_Column = 0;
    if (start == 0) {
        Pic_pointer.SetVisible(false);
        return;  // the press was on no bar: nothing to move
    }
    const double offset = std::floor((X - Drag_Area_Left) / Drag_Cell_Width);
    const int drop = static_cast<int>(offset) + g.LeftCol();
    Pic_pointer.SetVisible(false);
    // Dropped on its own column, left of the first visible day or past the last day: nothing.
    if (drop == start || drop < g.LeftCol() || drop > std::min(g.MaxCols() - 1, kLastDayColumn)) {
        g.SetFocus();
        return;
    }
    const int count = Drag_End_Column - start + 1;
    if (app().MsgBox(core::TRAD("Confirmation ?"), ui::vbYesNo) == ui::vbYes) Glisser_Plage(Drag_Row, start, drop, count);
    g.SetCol(0);
    g.SetRow(0);
    g.SetFocus();
}

void FHEUPLAN::DBG_PLANGRAPH_RightClick(int Col, int Row) {
    Drag_Armed = false;
    Drag_Start_Column = 0;
    Pic_pointer.SetVisible(false);
    if (SST_PlanGraph.Tab() != tab::Detail || !Writes()) return;
    if (Col < 1 || Row < 1 || Row > DBG_PLANGRAPH.MaxRows()) return;
    DBG_PLANGRAPH.SetActiveCell(Col, Row);
    DBG_PLANGRAPH.SetCol(Col);
    DBG_PLANGRAPH.SetRow(Row);
    if (Is_Planned(DBG_PLANGRAPH.BackColorAt(Col, Row))) PopupMenu(M_AffectOpe);
}

}  // namespace planning
