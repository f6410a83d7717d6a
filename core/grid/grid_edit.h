// Row editing in the table editors' grids, the preparation of a window's controls when it loads
// and before it unloads, and the mark of the column the grid toolbar acts on.
#pragma once

#include <functional>

namespace ui {
class Form;
class Grid;
}  // namespace ui

namespace core {

// Enter in the last column (or `lastCol`, when given) or Down, on the last shown row whose first
// cell holds text: a row is added and the key consumed (key set to 0). This move is the code's,
// so the grid tells no LeaveCell of it: `leaving`, when given, is asked first, as that event
// would be, and its false keeps the cursor in its cell (the key consumed, no row added).
void Grid_Key_Down(ui::Grid& grid, int& key, int lastCol = 0, const std::function<bool()>& leaving = {});
// The cursor leaves a row whose cell of `col` is empty and that shows no stored record: the last
// shown row is dropped from the count, any other is deleted.
void Grid_Leave_Row(ui::Grid& grid, int col = 1);
// With a row selected by its header: an empty row is inserted before the cursor row.
void Grid_Insert_Row(ui::Grid& grid);
// A click on a row header (col 0) selects the row; a click elsewhere cancels the selection.
void Grid_Select_Row(ui::Grid& grid, int row, int col);
// Deletes the selected row after the user's Yes; true when a row was deleted.
bool Grid_Delete_Rows(ui::Grid& grid);
// Float and number columns of every grid of the window take the user's decimal separator.
void Init_Séparateur(ui::Form& form);
// Detaches every data-bound list of the window from its row source.
void Clear_Row_Source(ui::Form& form);
// Puts the header of the active column in italics, and that one alone.
void Grid_Mark_Column(ui::Grid& grid);

}  // namespace core
