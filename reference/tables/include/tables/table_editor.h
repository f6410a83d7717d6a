// What the three table editors (operators, sections, payroll events) share: a window holding one
// grid bound to its table, placed under the main menu with its task button shown while it is
// loaded, read only when the profile's rights say so, rows added past the last one and dropped
// when left empty, inserted and deleted by the row header's selection, a protected row whose code
// is never typed over nor deleted, refused rows reported. Each editor gives its values and adds
// its own steps through the hooks below.
#pragma once

#include "app/app_state.h"
#include "ui/form.h"

#include <string>
#include <string_view>

namespace reference {

// The values that tell the editors apart in the shared steps.
struct Editor_Values {
    double offset = 0;               // below the top of the area under the main menu, twips
    std::string task_button;         // "CMD_M_OPE"
    std::string rights_key;          // the menu item's name: its read-only mark reaches the window
    std::string protected_code;      // the row that is never re-keyed nor deleted; "" none
    int threshold = 100;             // refused-edit codes above it get the window's message
    std::string message_lead;        // put between "(" + code and the translated text
    std::string message;             // translated when shown
};

class Table_Editor : public ui::Form {
public:
    // True when the window writes nothing: its menu item is read only for the profile, or its
    // grid was locked by the grid's own control right.
    bool Read_Only() const { return read_only_; }

protected:
    Table_Editor(ui::App& app, const ui::FormDesign& design, Editor_Values values, std::string_view grid);

    // The window's own steps, in the places the shared ones leave for them.
    virtual void Point_Other_Sources() {}  // at load, once the data sources point at the production base
    virtual void Grid_Focus_Gained() {}
    // Checks of a cell the cursor leaves that run whatever the access (before the others).
    virtual void Leave_Cell_Always(int /*Col*/, int /*Row*/, int /*NewCol*/, int /*NewRow*/, bool& /*Cancel*/) {}
    // Checks of a cell the cursor leaves, read and write only.
    virtual void Leave_Cell_Checks(int /*Col*/, int /*Row*/, int /*NewCol*/, int /*NewRow*/, bool& /*Cancel*/) {}
    // Keys of the grid the shared steps leave alone, read and write only.
    virtual void Grid_Other_Key(int& /*KeyCode*/, int /*Shift*/) {}
    // A click on a cell, whatever the access, after the shared handling.
    virtual void Grid_Clicked(int /*Col*/, int /*Row*/) {}

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Paint() override;
    void Form_Unload(int& Cancel) override;

    ui::Grid& grid_;
    bool loading_ = false;  // from the start of the load until the first activation
    core::Access_Level level_ = core::Access_Read_Write;

private:
    void Grid_GotFocus();
    void Grid_Click(int Col, int Row);
    void Grid_KeyDown(int& KeyCode, int Shift);
    void Grid_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);
    void Grid_EditError(int Col, int Row, int Code);
    void Grid_DataFill(int Col, int Row);

    Editor_Values values_;
    bool read_only_ = false;
};

}  // namespace reference
