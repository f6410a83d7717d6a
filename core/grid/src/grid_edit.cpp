/*
 * Handles adding, inserting, selecting and deleting rows in the editing grids, and sets up or
 * detaches controls across a window. A grid's Row and Col name the cell that calls read or write,
 * apart from ActiveRow and ActiveCol, where the cursor is. The routines therefore set Row and Col
 * first and use the ActiveCell action where the cursor has to follow. MaxRows counts hidden rows
 * too, which is why the last shown row has to be searched for.
 */
#include "grid/grid_edit.h"

#include "services/helpers.h"
#include "services/trad.h"
#include "services/ui_helpers.h"
#include "ui/ui.h"

namespace core {

namespace {

// The last row from `from` on that is not hidden (0 when none); Row is left on the last visited.
int Last_Visible_Row(ui::Grid& g, int from) {
    // The scan goes on past hidden rows, since a shown one may follow: from row 3 of 6, with 4 and
    // 6 hidden, the answer is 5.
    int last = 0;
    for (int r = from; r <= g.MaxRows(); ++r) {
        g.SetRow(r);
        if (!g.RowHidden()) last = r;
    }
    return last;
}

}  // namespace

void Grid_Key_Down(ui::Grid& g, int& key, int lastCol, const std::function<bool()>& leaving) {
    // Scanning from the cursor's row gives that same row back exactly when no shown row lies below
    // it.
    const int lv = Last_Visible_Row(g, g.ActiveRow());
    const int c = lastCol > 0 ? lastCol : g.MaxCols();
    const bool enter = key == ui::key::Return && g.ActiveCol() == c && g.ActiveRow() == lv;
    const bool down = key == ui::key::Down && g.ActiveRow() == lv;
    if (!enter && !down) return;
    g.SetCol(1);
    // The scan above has moved Row, so it is brought back to the cursor before the text is read.
    g.SetRow(g.ActiveRow());
    if (g.Text().empty()) return;
    if (leaving && !leaving()) {
        key = 0;
        return;
    }
    g.SetMaxRows(g.MaxRows() + 1);
    g.SetRow(g.MaxRows());
    // After Enter the cursor goes to column 0 of the new row; after Down it goes to column 1, set
    // above.
    if (enter) g.SetCol(0);
    key = 0;
    g.SetAction(ui::action::ActiveCell);
}

void Grid_Leave_Row(ui::Grid& g, int col) {
    if (g.MaxRows() == 0 || g.ActiveRow() == -1) return;
    g.SetCol(col);
    g.SetRow(g.ActiveRow());
    if (!g.Text().empty()) return;
    // A row showing a stored record is no empty row, whatever was cleared in it: its save says
    // what is wrong with it, it is not deleted unasked.
    if (g.RowHasRecord(g.ActiveRow())) return;
    const int lv = Last_Visible_Row(g, g.ActiveRow());
    if (g.ActiveRow() == lv) {
        g.SetMaxRows(g.MaxRows() - 1);
        return;
    }
    // Row was moved by the scan; without this the action would delete another row.
    g.SetRow(g.ActiveRow());
    g.SetAction(ui::action::DeleteRow);
    if (g.DAutoSave()) g.SetMaxRows(g.MaxRows() - 1);
}

void Grid_Insert_Row(ui::Grid& g) {
    if (!g.IsBlockSelected()) return;
    // The count grows first, so the rows pushed down by the insert have room.
    g.SetMaxRows(g.MaxRows() + 1);
    g.SetRow(g.ActiveRow());
    g.SetAction(ui::action::InsertRow);
    g.SetAction(ui::action::DeselectBlock);
    Send_Keys("{DEL}");
}

void Grid_Select_Row(ui::Grid& g, int row, int col) {
    if (col != 0) {
        g.SetAction(ui::action::DeselectBlock);
        return;
    }
    // Permanent edit mode is off only while the block is being selected.
    g.SetEditModePermanent(false);
    g.SetRow(row);
    g.SetCol(0);
    g.SetRow2(row);
    g.SetCol2(g.MaxCols());
    g.SetAction(ui::action::SelectBlock);
    g.SetEditModePermanent(true);
}

bool Grid_Delete_Rows(ui::Grid& g) {
    if (!g.IsBlockSelected()) return false;
    ui::App& app = g.Parent().app();
    bool deleted = false;
    try {
        if (app.MsgBox(TRAD("Confirmez-vous la suppression?"), ui::vbYesNo) == ui::vbYes) {
            g.SetRow(g.ActiveRow());
            g.SetAction(ui::action::DeleteRow);
            if (g.DAutoSave()) g.SetMaxRows(g.MaxRows() - 1);
            deleted = true;
            // After the deletion this number belongs to the row that followed, if there was one.
            const int r0 = g.Row();
            int visible = 0;
            for (int r = 1; r <= g.MaxRows(); ++r)
                if (!g.IsRowHidden(r)) ++visible;
            if (visible > 0) {
                bool found = false;
                // Looks for a shown row downwards first, then upwards. With the last of 5 rows
                // deleted and the count now 4, this loop does nothing and the next starts at row
                // 4.
                for (int r = r0; r <= g.MaxRows() && !found; ++r) {
                    g.SetRow(r);
                    found = !g.RowHidden();
                }
                for (int r = std::min(r0, g.MaxRows()); r >= 1 && !found; --r) {
                    g.SetRow(r);
                    found = !g.RowHidden();
                }
            } else {
                // No shown row is left, so an empty one is added for the cursor to stand on.
                g.SetMaxRows(g.MaxRows() + 1);
                g.SetRow(g.MaxRows());
                g.SetCol(1);
            }
            g.SetChangeMade(true);
        }
    } catch (const std::exception&) {
        app.MsgBox(TRAD("Cette fiche ne peut pas être supprimée"));
        return deleted;
    }
    // A refused confirmation comes here too, so the selection is cancelled and editing resumes
    // either way.
    if (g.IsBlockSelected()) g.SetAction(ui::action::DeselectBlock);
    g.SetRedraw(true);
    // The cursor goes to the first unlocked column, or to the last one when all are locked.
    int col = g.MaxCols();
    for (int c = 1; c <= g.MaxCols(); ++c)
        if (!g.IsLocked(c, g.Row())) {
            col = c;
            break;
        }
    g.SetCol(col);
    g.SetAction(ui::action::ActiveCell);
    g.SetEditModePermanent(true);
    g.SetEditMode(true);
    return deleted;
}

void Init_Séparateur(ui::Form& form) {
    const bool comma = Decimal_Is_Comma();
    for (ui::Control* c : form.Controls()) {
        auto* g = dynamic_cast<ui::Grid*>(c);
        if (!g) continue;
        for (int col = 1; col <= g->MaxCols(); ++col) {
            // Row -1 addresses the whole column, so one setting covers all its rows.
            g->SetRow(-1);
            g->SetCol(col);
            // Float cells take the separator as a character code, 44 for the comma and 46 for the
            // point; number cells take it as text.
            if (g->CellType() == ui::cell::Float) g->SetTypeFloatDecimalChar(comma ? 44 : 46);
            else if (g->CellType() == ui::cell::Number) g->SetTypeNumberDecimal(comma ? "," : ".");
        }
    }
}

void Clear_Row_Source(ui::Form& form) {
    for (ui::Control* c : form.Controls())
        if (auto* dc = dynamic_cast<ui::DataCombo*>(c)) {
            // Caught for each list, so one that fails does not keep the others attached.
            try {
                dc->SetRowSource(nullptr);
            } catch (...) {
            }
        }
}

void Grid_Mark_Column(ui::Grid& g) {
    if (g.ActiveCol() <= 0) return;
    g.SetRow(0);
    for (int c = 1; c <= g.MaxCols(); ++c) {
        g.SetCol(c);
        // Only one header is in italics at a time, so the search stops at the first.
        if (g.FontItalic()) {
            g.SetCellFontItalic(false);
            break;
        }
    }
    g.SetCol(g.ActiveCol());
    g.SetRow(0);
    g.SetCellFontItalic(true);
}

}  // namespace core
