// The spreadsheet-style grid, in the vocabulary the windows are written in: MaxRows/MaxCols,
// Row/Col/Row2/Col2 addressing (distinct from ActiveRow/ActiveCol), -1 = all, Action codes,
// cell types, locks, colours read back exactly, bound mode.
//
// Rows and columns are numbered from 1; row 0 is the column headers, column 0 the row headers.
// A property read addresses the cell (Col, Row); a property write addresses the cell, or with
// Row = -1 the whole column, Col = -1 the whole row, both -1 the whole sheet; when a block is
// given (Col2/Row2 beyond Col/Row, through BlockMode) the block. The latest write wins: a cell
// reads the most recent of its own, its row's, its column's and the sheet's setting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace db { struct Bookmark; }

namespace ui {

// Cell types, numbered as the grid control numbers them.
namespace cell {
inline constexpr int Date = 0, Edit = 1, Float = 2, Integer = 3, Pic = 4, StaticText = 5,
                     Time = 6, Button = 7, ComboBox = 8, Picture = 9, CheckBox = 10,
                     OwnerDrawn = 11, Currency = 12, Number = 13, Percent = 14;
}

// Action codes.
namespace action {
inline constexpr int ActiveCell = 0, GotoCell = 1, SelectBlock = 2, Clear = 3, DeleteCol = 4,
                     DeleteRow = 5, InsertCol = 6, InsertRow = 7, Print = 13, DeselectBlock = 14;
}

// Operation modes: how clicks select (OperationMode).
namespace op_mode {
inline constexpr int Normal = 0, Read = 1, Row = 2, SingleSelect = 3, MultiSelect = 4, ExtendedSelect = 5;
}

// Refused-edit codes raised by a bound grid when its data source refuses a row.
namespace edit_error {
inline constexpr int TypeMismatch = 101;   // a value the field cannot hold
inline constexpr int TooLong = 102;        // text longer than the field
inline constexpr int Required = 103;       // a required field left empty
inline constexpr int DuplicateKey = 104;   // a unique index refuses the row
inline constexpr int Refused = 105;        // any other refusal of the database
}

// Grid column widths are in grid units; 121.75 twips to the unit.
inline constexpr double kTwipsPerColumnUnit = 121.75;

// Per cell/column settings of a cell type.
struct CellFormat {
    int type = cell::Edit;
    int maxEditLen = 0;        // edit: 0 = no limit
    int editCharCase = 1;      // edit: 0 lower, 1 as typed, 2 upper
    int editCharSet = 0;       // edit: 0 any, 1 letters, 2 letters and digits, 3 digits only
    bool editPassword = false; // edit: the text is masked, one "*" a character, never drawn
    int decimalPlaces = 2;     // float/number
    double minValue = -99999999.99, maxValue = 99999999.99;  // float/integer/number
    int floatDecimalChar = '.';        // TypeFloatDecimalChar: a character code (44 or 46)
    std::string numberDecimal = ".";   // TypeNumberDecimal
    std::string buttonText;            // button cells ("Img")
    int hAlign = 0;                    // 0 left, 1 right, 2 centre
    friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

// What a print or an export gives back: done, or the failure's description (in French).
struct OutputResult {
    std::string error;  // empty when done
    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
};

// Printing and export: the view and the workbook layer implement these.
class GridOutput {
public:
    virtual ~GridOutput() = default;
    // Prints the grid with its print settings (properties PrintBorder, PrintColHeaders,
    // PrintRowHeaders, PrintOrientation, PrintGrid, PrintColor, PrintShadows, PrintType...).
    virtual OutputResult PrintSheet(const Grid& grid, int flags) = 0;
    // Writes the grid, headers included, to a workbook file (overwriting).
    virtual OutputResult ExportToExcel(const Grid& grid, const std::string& file, const std::string& sheet,
                                       const std::string& logFile) = 0;
};

struct CellRect {
    double x = 0, y = 0, width = 0, height = 0;  // twips, from the grid's top-left corner
    bool visible = false;
};

class Grid : public Control {
public:
    Grid(Form& f, const ControlDesign& d);
    ~Grid() override;
    bool CanFocus() const override { return true; }

    // --- Size ---
    int MaxRows() const { return maxRows_; }
    void SetMaxRows(int n);  // growing adds empty rows; shrinking drops the last rows
    int MaxCols() const { return maxCols_; }
    void SetMaxCols(int n);

    // --- Addressing ---
    int Row() const { return row_; }
    void SetRow(int v) { row_ = v; }
    int Col() const { return col_; }
    void SetCol(int v) { col_ = v; }
    int Row2() const { return row2_; }
    void SetRow2(int v) { row2_ = v; }
    int Col2() const { return col2_; }
    void SetCol2(int v) { col2_ = v; }
    // When true, writes address the block Col..Col2 × Row..Row2.
    bool BlockMode() const { return blockMode_; }
    void SetBlockMode(bool v) { blockMode_ = v; }

    // --- Active cell (the cursor); -1 when none ---
    int ActiveRow() const { return activeRow_; }
    int ActiveCol() const { return activeCol_; }
    // Moves the cursor by code: no LeaveCell; a changed bound row that is left is written.
    void SetActiveCell(int col, int row);

    // --- Texts and values ---
    std::string Text() const override;             // of (Col, Row)
    void SetText(const std::string& v) override;   // to (Col, Row), or the addressed block
    std::string Value() const;                     // unformatted: float decimal char as "."
    void SetValue(const std::string& v);
    std::string Text(int col, int row) const;      // direct access, no addressing
    void SetText(int col, int row, const std::string& v);
    void SetText(int col, int row, std::string&& v);  // the text moved in
    double NumberValue(int col, int row) const;    // Text read as a number (',' or '.'), 0 if none
    void ClearRange(int col, int row, int col2, int row2);  // texts only

    // --- Cell types and their settings (addressed) ---
    int CellType() const;
    void SetCellType(int type);
    const CellFormat& Format(int col, int row) const;
    void SetTypeMaxEditLen(int v);
    void SetTypeEditCharCase(int v);
    void SetTypeEditCharSet(int v);
    void SetTypeEditPassword(bool v);
    void SetTypeFloatDecimalChar(int v);
    int TypeFloatDecimalChar() const;
    void SetTypeFloatDecimalPlaces(int v);
    void SetTypeFloatMin(double v);
    void SetTypeFloatMax(double v);
    void SetTypeNumberDecimal(const std::string& v);
    std::string TypeNumberDecimal() const;
    void SetTypeNumberDecPlaces(int v);
    void SetTypeButtonText(const std::string& v);
    void SetTypeHAlign(int v);

    // --- Locks ---
    bool Lock() const;           // of (Col, Row)
    void SetLock(bool v);
    bool IsLocked(int col, int row) const;
    bool Protect() const { return protect_; }  // locks take effect only while Protect is true
    void SetProtect(bool v);
    Color LockBackColor() const { return lockBackColor_; }
    void SetLockBackColor(Color c);
    bool CellEditable(int col, int row) const;  // not locked under protection, not static/button

    // --- Colours and fonts (addressed; read back exactly) ---
    Color CellBackColor() const;  // the grid's BackColor property for (Col, Row)
    void SetCellBackColor(Color c);
    Color CellForeColor() const;
    void SetCellForeColor(Color c);
    Color BackColorAt(int col, int row) const;
    Color ForeColorAt(int col, int row) const;
    void SetBackColorRange(int col, int row, int col2, int row2, Color c);
    void SetForeColorRange(int col, int row, int col2, int row2, Color c);
    Font CellFont() const;
    Font FontAt(int col, int row) const;
    // Headers' font: the grid's, changed by the design's HeaderFontName/Size/Bold when given.
    Font HeaderFont() const;
    void SetCellFont(const Font& f);
    void SetCellFontName(const std::string& v);
    void SetCellFontSize(double v);
    void SetCellFontBold(bool v);
    void SetCellFontItalic(bool v);
    void SetCellFontCharset(int v);
    bool FontItalic() const { return CellFont().Italic; }
    bool FontBold() const { return CellFont().Bold; }

    // --- Geometry ---
    double ColWidth(int col) const;          // grid units
    void SetColWidth(int col, double units); // col -1 = every column
    double RowHeight(int row) const;         // points
    void SetRowHeight(int row, double v);    // row -1 = every row
    bool RowHidden() const;                  // of Row
    void SetRowHidden(bool v);
    bool ColHidden() const;                  // of Col
    void SetColHidden(bool v);
    bool IsRowHidden(int row) const;
    bool IsColHidden(int col) const;
    CellRect CellPosition(int col, int row) const;  // twips, inside the grid
    // The user selects a block with the mouse: Col/Row/Col2/Row2 are left as they were. Nothing
    // is selected while DragSelectsBlock is false.
    void UserSelectBlock(int col, int row, int col2, int row2);
    // False: a mouse drag over the cells selects no block (a window that drags its own marks).
    bool DragSelectsBlock() const { return dragSelectsBlock_; }
    void SetDragSelectsBlock(bool v) { dragSelectsBlock_ = v; }
    bool HeadersShown(std::string_view displayProp) const;  // DisplayRowHeaders / DisplayColHeaders
    // The first visible data row and column. Whoever moves them (code, scroll bar, wheel, the view
    // following the cursor, rows taken away) raises TopLeftChange.
    int TopRow() const { return topRow_; }
    void SetTopRow(int v);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int v);

    // --- Actions ---
    void SetAction(int code);
    int Action() const { return lastAction_; }

    // --- Selection and editing state ---
    bool IsBlockSelected() const { return blockSelected_; }
    int SelBlockCol() const { return selCol_; }
    int SelBlockRow() const { return selRow_; }
    int SelBlockCol2() const { return selCol2_; }
    int SelBlockRow2() const { return selRow2_; }
    bool Redraw() const { return redraw_; }
    void SetRedraw(bool v);
    bool EditMode() const { return editMode_; }
    void SetEditMode(bool v);  // true: the active cell enters editing; false: commits it
    bool EditModePermanent() const { return editModePermanent_; }
    void SetEditModePermanent(bool v) { editModePermanent_ = v; }
    bool ProcessTab() const { return processTab_; }  // Tab moves from cell to cell
    void SetProcessTab(bool v) { processTab_ = v; }
    int EditEnterAction() const { return editEnterAction_; }  // 0 none, 2 down, 4 right, 5 next
    void SetEditEnterAction(int v) { editEnterAction_ = v; }
    // Row selection (single and multiple select modes): a click on a row in single-select mode
    // selects it alone; in multiple-select mode a click on a row toggles it. Code may select and
    // clear rows in any mode.
    int OperationMode() const { return operationMode_; }
    void SetOperationMode(int v);
    bool SelModeSelected(int row) const;
    void SetSelModeSelected(int row, bool v);
    int SelModeSelCount() const { return selectedRows_; }
    void ClearRowSelection();
    // Virtual mode (bound grids): MaxRows is the record count, and a row's values are read from the
    // data source, and DataFill run for it, only when something of the row is drawn or read.
    // VirtualMaxRows >= 0 caps the rows; -1 none.
    bool VirtualMode() const { return virtualMode_; }
    void SetVirtualMode(bool v) { virtualMode_ = v; }
    int VirtualMaxRows() const { return virtualMaxRows_; }
    void SetVirtualMaxRows(int v) { virtualMaxRows_ = v; }

    // --- Bound mode ---
    DataSource* GetDataSource() const { return dataSource_; }
    void SetDataSource(DataSource* ds);  // binds and loads; nullptr unbinds
    std::string ColDataField(int col) const;
    void SetColDataField(int col, const std::string& field);
    std::string DataField() const { return ColDataField(col_); }  // of Col
    void SetDataField(const std::string& f) { SetColDataField(col_, f); }
    // True: the grid writes a changed row to its data source when the cursor leaves it and
    // deletes a row's record with Action 5. False: it writes nothing by itself (the window saves).
    bool DAutoSave() const { return dAutoSave_; }
    void SetDAutoSave(bool v) { dAutoSave_ = v; }
    bool ChangeMade() const { return changeMade_; }
    void SetChangeMade(bool v) { changeMade_ = v; }
    bool RowChanged(int row) const;
    void SetRowChanged(int row, bool v);  // handlers mark rows they changed by code
    bool RowHasRecord(int row) const;
    // Reloads every row from the data source (its Refresh does this).
    void LoadFromDataSource();
    // Code moved the data source: the cursor goes to the row that shows its current record
    // (column kept, 1 when there was none). Nothing moves when no row shows it.
    void FollowRecord(std::int64_t bookmark);
    // Writes the active row when it carries the changed mark (after Validate). True when written
    // or nothing to write; false when refused (EditError raised, reported, typing kept). Validate
    // setting Action to cancel keeps the cursor (false); setting Save to 0 writes nothing and drops
    // the row's changed mark (true: the cursor may move).
    bool SaveActiveRow();
    bool SaveRow(int row);

    // --- Printing and export, through the application's GridOutput ---
    // Without an output installed, the result says so.
    OutputResult PrintSheet(int flags = 0);
    OutputResult ExportToExcel(const std::string& file, const std::string& sheet, const std::string& log);

    // --- Events ---
    Event<int, int> Click;             // Col, Row
    Event<int, int> DblClick;          // Col, Row
    Event<int, int> Change;            // Col, Row: user edits only
    Event<int, int, int, int, bool&> LeaveCell;  // Col, Row, NewCol, NewRow, Cancel
    Event<int, int, bool&> LeaveRow;   // Row, NewRow, Cancel
    Event<int, int, int, bool, bool&> DataFill;  // Col, Row, DataType, fGetData, Cancel
    Event<int, int, int> EditError;    // Col, Row, code (edit_error::...)
    Event<int, int, int> ButtonClicked;  // Col, Row, ButtonDown
    Event<int, int, int, double, double> RightClick;  // ClickType, Col, Row, MouseX, MouseY
    Event<int, int, int, int> TopLeftChange;  // OldLeft, OldTop, NewLeft, NewTop

    // --- The user's side (view and driver) ---
    bool DefaultKey(KeyStroke& k) override;
    // A click on a cell as a person makes it: moves the cursor (LeaveCell...), then Click.
    // A click; `shift` the Shift, Ctrl and Alt keys held (ClickShift while Click runs).
    void UserClickCell(int col, int row, int shift = 0);
    int ClickShift() const { return clickShift_; }
    void UserDblClickCell(int col, int row);
    void UserRightClickCell(int col, int row, double x, double y);
    // Moves the cursor as the keyboard or mouse would (LeaveCell, row write-back). False when
    // the move was cancelled or refused.
    bool UserMoveTo(int col, int row);
    // The user toggles a check-box cell or presses a button cell.
    void UserToggleCell(int col, int row);
    // Type a whole text into a cell: moves there, replaces its text, commits.
    void UserTypeInCell(int col, int row, const std::string& text);
    void FocusLeaving();  // the focus leaves the grid: LeaveCell(..., -1, -1)
    void FocusEntering();

    PropValue GetProp(std::string_view name) const override;
    void SetProp(std::string_view name, const PropValue& value) override;

    struct Impl;

private:
    struct Range {
        int c1, r1, c2, r2;
        bool allRows, allCols;
    };
    // The cells the Col/Row (and block) properties address; one cell of the sheet at once.
    Range Addressed() const {
        if (!blockMode_ && col_ >= 0 && row_ >= 0 && col_ <= maxCols_ && row_ <= maxRows_)
            return {col_, row_, col_, row_, false, false};
        return AddressedRange();
    }
    Range AddressedRange() const;
    bool CommitEdit();  // false: the text typed was refused, the cell holds its text again
    void CancelEdit();
    bool MoveCursor(int col, int row, bool byUser);
    void DoDeleteRow(int row);
    void DoInsertRow(int row);
    void TypeChar(char32_t ch);
    void EnsureActive();
    void NotifyCells(int c1, int r1, int c2, int r2);
    // CellPosition(col, row) and whether it is in view; `whole` false stops measuring once the
    // cell is known to be below the view (its place then says only that).
    CellRect Place(int col, int row, bool whole) const;
    bool CellShown(int col, int row) const { return Place(col, row, false).visible; }
    void FillRow(int row);   // the row's bound cells from the data source's current record, then DataFill
    void FetchRow(int row);  // virtual mode: a pending row read from its record
    void Scrolled(int oldLeft, int oldTop);  // TopLeftChange when the first visible cell moved
    void KeepAsRead(int row);  // the data source's current record kept as the row's read values

    std::unique_ptr<Impl> impl_;
    int maxRows_ = 0, maxCols_ = 0;
    int row_ = 1, col_ = 1, row2_ = 1, col2_ = 1;
    bool blockMode_ = false;
    int activeRow_ = -1, activeCol_ = -1;
    bool protect_ = true;
    Color lockBackColor_ = 0x80000005;
    int clickShift_ = 0;
    bool blockSelected_ = false;
    int selCol_ = 0, selRow_ = 0, selCol2_ = 0, selRow2_ = 0;
    bool redraw_ = true, editMode_ = false, editModePermanent_ = false, processTab_ = true;
    int editEnterAction_ = 5;
    int operationMode_ = op_mode::Normal;
    int selectedRows_ = 0;
    bool virtualMode_ = false;
    int virtualMaxRows_ = -1;
    int topRow_ = 1, leftCol_ = 1;
    int lastAction_ = 0;
    DataSource* dataSource_ = nullptr;
    bool dAutoSave_ = true, changeMade_ = false;
    std::string editOriginal_;
    bool writing_ = false;
    bool activeRowDropped_ = false;  // SetMaxRows took the active row away
    bool dragSelectsBlock_ = true;
};

}  // namespace ui
