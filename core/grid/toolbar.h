// The grid toolbar of the hours windows: selection, search and sort dialogs on the active column,
// print and workbook export of the whole grid, and the block through which the toolbar hands the
// grid, its data source and the split query to the dialog it opens.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class DataSource;
class Form;
class Grid;
}  // namespace ui

namespace core {

// Toolbar operations, by button index.
inline constexpr int Op_Selection = 0, Op_Search = 1, Op_Sort = 2, Op_Print = 3, Op_Export = 4;

// What the toolbar hands to the dialog it opens. The grid and data source are set only while a
// dialog is open; the rest keeps the last values.
struct Grid_Dialog_Block {
    ui::Grid* Grid_Dialog_Grid = nullptr;
    ui::DataSource* Grid_Dialog_Data = nullptr;
    std::int32_t Grid_Dialog_Active_Col = 0;
    std::string Grid_Dialog_Field;
    std::string Grid_Dialog_Header;
    std::int16_t Grid_Dialog_Cell_Type = 0;
    std::string Grid_Dialog_Sql_Select;
    std::string Grid_Dialog_Sql_Where;
    std::string Grid_Dialog_Sql_Order;
};
Grid_Dialog_Block& Grid_Dialog();

// Runs the toolbar operation on the grid and its data source (the caller's, in the same window).
void Opération_liste(int operation, ui::Grid& grid, ui::DataSource& data);

// The base condition the toolbar recorded for a window at its first use ("***" for none); ""
// before any use.
std::string Base_Condition(const ui::Form& form);
// Forgets it: a window calls this whenever it sets a query of its own, so that removing a
// selection later brings back the window's query of that time, not an older one.
void Clear_Base_Condition(ui::Form& form);

// The file a grid with this tool tip is exported to, in the working folder: the tool tip with "/"
// and "\" made "_", and ".XLS".
std::string Export_File_Name(const std::string& toolTip);

}  // namespace core
