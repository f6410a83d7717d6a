#include "tables/table_editor.h"

#include "app/menu.h"
#include "app/rights.h"
#include "grid/grid_edit.h"
#include "services/declare.h"
#include "services/paths.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "ui/ui.h"

namespace reference {

Table_Editor::Table_Editor(ui::App& app, const ui::FormDesign& design, Editor_Values values, std::string_view grid)
    : Form(app, design), grid_(Ctl<ui::Grid>(grid)), values_(std::move(values)) {
    grid_.SetColWidth(0, 3.5);  // narrow row numbers: the columns take the width
    grid_.GotFocus = [this] { Grid_GotFocus(); };
    grid_.Click = [this](int Col, int Row) { Grid_Click(Col, Row); };
    grid_.KeyDown = [this](int& KeyCode, int Shift) { Grid_KeyDown(KeyCode, Shift); };
    grid_.LeaveCell = [this](int Col, int Row, int NewCol, int NewRow, bool& Cancel) {
        Grid_LeaveCell(Col, Row, NewCol, NewRow, Cancel);
    };
    grid_.EditError = [this](int Col, int Row, int Code) { Grid_EditError(Col, Row, Code); };
    grid_.DataFill = [this](int Col, int Row, int, bool, bool&) { Grid_DataFill(Col, Row); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] {
        core::Clear_Row_Source(*this);
        Unload();
    };
}

void Table_Editor::Form_Load() {
    loading_ = true;
    core::Child_Form_Position(*this, values_.offset);
    core::Allumer_Menu(values_.task_button);
    core::Declare_State& s = core::Declare();
    core::Set_Data_Controls(*this, core::Join_Path(s.Main_Db_Folder, s.Main_Db_File));
    Point_Other_Sources();
    core::Init_Séparateur(*this);
    level_ = core::Init_Acces_controles(s.Main_Db, *this, values_.rights_key);
    if (level_ != core::Access_Read_Write) {
        grid_.SetEditModePermanent(false);
        grid_.SetEditMode(false);
    }
    // The grid's own control right may have locked it in a window the menu leaves writable.
    read_only_ = level_ != core::Access_Read_Write || grid_.IsLocked(1, 1);
    SetCaption(Caption() + std::string(20, ' ') + s.Data_Folder_Name);
}

void Table_Editor::Form_Activate() {
    app().SetMousePointer(ui::vbDefault);
    if (auto* source = grid_.GetDataSource();
        source && source->RecordsetType() == ui::vbRSTypeTable && source->HasRecordset() &&
        source->Recordset().Index().empty()) {
        source->Recordset().SetIndex("PrimaryKey");
        source->Database().ReleaseLocks();
        grid_.LoadFromDataSource();
    }
    grid_.SetRedraw(true);
    loading_ = false;
}

void Table_Editor::Form_Paint() { app().SetMousePointer(ui::vbDefault); }

void Table_Editor::Form_Unload(int&) { core::Eteindre_Menu(values_.task_button); }

void Table_Editor::Grid_GotFocus() {
    if (grid_.MaxRows() == 0) grid_.SetMaxRows(1);
    if (grid_.ActiveRow() < 1) {
        grid_.SetRow(1);
        grid_.SetCol(1);
        grid_.SetAction(ui::action::ActiveCell);
    }
    Grid_Focus_Gained();
}

void Table_Editor::Grid_Click(int Col, int Row) {
    if (!read_only_) core::Grid_Select_Row(grid_, Row, Col);
    Grid_Clicked(Col, Row);
}

void Table_Editor::Grid_KeyDown(int& KeyCode, int Shift) {
    if (read_only_) return;  // the keys are left to the locked grid
    switch (KeyCode) {
    case ui::key::Delete:
        if (!values_.protected_code.empty() && grid_.ActiveRow() >= 1 &&
            grid_.Text(1, grid_.ActiveRow()) == values_.protected_code) {
            // The protected row: nothing deleted, and the key goes no further (the grid would empty
            // the active cell of the row).
            KeyCode = 0;
            return;
        }
        core::Grid_Delete_Rows(grid_);
        KeyCode = 0;
        return;
    case ui::key::Insert:
        core::Grid_Insert_Row(grid_);
        KeyCode = 0;
        return;
    case ui::key::Return:
    case ui::key::Down: {
        // The cell left for the added row gets the window's checks, as one left by the user does.
        const int col = grid_.ActiveCol(), row = grid_.ActiveRow();
        core::Grid_Key_Down(grid_, KeyCode, 0, [&] {
            bool cancel = false;
            Leave_Cell_Always(col, row, 1, row + 1, cancel);
            if (!cancel) Leave_Cell_Checks(col, row, 1, row + 1, cancel);
            return !cancel;
        });
        return;
    }
    default:
        Grid_Other_Key(KeyCode, Shift);
    }
}

void Table_Editor::Grid_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel) {
    Leave_Cell_Always(Col, Row, NewCol, NewRow, Cancel);
    if (Cancel || read_only_) return;
    // The cursor going to another row drops an empty last row; the focus going to another
    // control or window (no new cell) does not: the cursor stays in that row, where the user
    // comes back to type.
    if (NewRow >= 1 && NewRow != Row) core::Grid_Leave_Row(grid_);
    Leave_Cell_Checks(Col, Row, NewCol, NewRow, Cancel);
}

void Table_Editor::Grid_EditError(int, int Row, int Code) {
    if (Code <= values_.threshold) return;  // the grid itself says the row was not written
    app().Beep();
    app().MsgBox("(" + std::to_string(Code) + values_.message_lead + core::TRAD(values_.message), ui::vbOKOnly);
    grid_.SetRow(Row);
    grid_.SetCol(1);
    grid_.SetAction(ui::action::ActiveCell);
}

void Table_Editor::Grid_DataFill(int Col, int Row) {
    if (Col != 1 || values_.protected_code.empty() || grid_.Text(1, Row) != values_.protected_code) return;
    grid_.SetCol(1);
    grid_.SetRow(Row);
    grid_.SetLock(true);
}

}  // namespace reference
