// Workbooks: a grid written to an Office Open XML workbook, one sheet, the header row first, then
// every row; numbers as numbers, dates as dates, check boxes as true/false, the rest as text.
#pragma once

#include <string>

#include "ui/grid.h"

namespace xlsx {

// Writes the grid's shown columns and rows into the file (replaced when it exists). The file
// appears whole or not at all: it is written beside under another name, then renamed.
ui::OutputResult Write_Grid(const ui::Grid& grid, const std::string& file, const std::string& sheet);

// The export side of the program's grid output: installed before the view, which prints and
// hands exports on to it.
class Workbook_Output : public ui::GridOutput {
public:
    ui::OutputResult PrintSheet(const ui::Grid& grid, int flags) override;
    ui::OutputResult ExportToExcel(const ui::Grid& grid, const std::string& file, const std::string& sheet,
                                   const std::string& logFile) override;
};

}  // namespace xlsx
