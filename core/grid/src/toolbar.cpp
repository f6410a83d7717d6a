/*
 * Carries out the toolbar operations on a grid and its data source. Opération_liste is the entry:
 * export runs at once, while the other operations first split the current query into the shared
 * dialog block and record the window's base condition in its tag. Printing then acts on the grid,
 * and selection, search and sort open a modal dialog that reads the block. Failed output is thrown
 * as Toolbar_Failure and shown in a message box by the entry function.
 */
#include "grid/toolbar.h"

#include <filesystem>
#include <optional>

#include "grid/dialogs.h"
#include "grid/grid_sql.h"
#include "services/helpers.h"
#include "services/trad.h"
#include "ui/ui.h"

namespace core {

namespace {

// A failure of the toolbar, shown as the toolbar shows it.
struct Toolbar_Failure {
    std::string description;
};

// Puts back what an operation changed for its duration, whatever way it ends.
struct Restore {
    // The pointers and optionals are filled only once there is something to put back, so leaving
    // early restores no more than was saved.
    ui::App& app;
    ui::Grid* grid = nullptr;
    std::optional<bool> protect;
    ui::DataSource* data = nullptr;
    std::optional<db::Bookmark> record;
    ~Restore() {
        app.SetMousePointer(ui::vbDefault);
        if (grid && protect) grid->SetProtect(*protect);
        if (data && record && data->HasRecordset()) {
            // A destructor may run while another exception is in flight, and one escaping from it
            // would end the program; failing to return to the record is therefore ignored.
            try {
                db::Recordset& rs = data->Recordset();
                // Moved only when it moved: the grid's cursor stays where the user left it.
                if (rs.EOF() || rs.BOF() || !(rs.GetBookmark() == *record)) data->GoTo(*record);
            } catch (...) {
            }
        }
    }
};

void Export(ui::Grid& grid, ui::DataSource& data) {
    ui::App& app = grid.Parent().app();
    Restore restore{app};
    if (data.HasRecordset()) {
        db::Recordset& rs = data.Recordset();
        // Before the first or after the last record there is no current record to bookmark, so
        // nothing is saved to return to.
        if (!rs.EOF() && !rs.BOF()) {
            restore.data = &data;
            restore.record = rs.GetBookmark();
        }
    }
    if (app.MsgBox(TRAD("Confirmez-vous la création du fichier Excel ?"), ui::vbYesNo) != ui::vbYes) return;
    restore.grid = &grid;
    restore.protect = grid.Protect();
    grid.SetProtect(false);
    grid.SetProp("PrintColHeaders", true);
    app.SetMousePointer(ui::vbHourglass);
    const std::string file = Export_File_Name(grid.ToolTipText());
    ui::OutputResult r = grid.ExportToExcel(file, "Feuille1", "");
    // Pointer and protection are put back before the failure is thrown or the final message waits
    // for the user; Restore repeats this harmlessly at the end.
    app.SetMousePointer(ui::vbDefault);
    grid.SetProtect(*restore.protect);
    if (!r) throw Toolbar_Failure{r.error};
    std::string folder = std::filesystem::current_path().string();
    app.MsgBox(TRAD("Votre fichier Excel a été créé dans ") + folder + "\r\n" + "  Nom du fichier: " + file);
}

void Print(ui::Grid& grid) {
    grid.SetProp("PrintBorder", true);
    grid.SetProp("PrintColHeaders", true);
    grid.SetProp("PrintRowHeaders", false);
    grid.SetProp("PrintOrientation", 2);
    grid.SetProp("PrintGrid", true);
    grid.SetProp("PrintColor", false);
    grid.SetProp("PrintShadows", false);
    grid.SetProp("PrintType", 0);
    ui::OutputResult r = grid.PrintSheet(1);
    if (!r) throw Toolbar_Failure{r.error};
}

void Open_Dialog(int operation, ui::Grid& grid, ui::DataSource& data) {
    Grid_Dialog_Block& b = Grid_Dialog();
    ui::App& app = grid.Parent().app();
    b.Grid_Dialog_Active_Col = grid.ActiveCol();
    // Makes the active column current, so that the field, cell type and header read below belong
    // to it.
    grid.SetCol(b.Grid_Dialog_Active_Col);
    b.Grid_Dialog_Field = grid.DataField();
    // A column without a field cannot be used in a query, so it stops here, before any reference
    // is handed over.
    if (b.Grid_Dialog_Field.empty()) {
        app.Beep();
        app.MsgBox(TRAD("Opération impossible sur cette colonne."));
        return;
    }
    grid.SetRow(-1);
    // A lock is lifted just while the cell type is read, then set again.
    if (grid.Lock()) {
        grid.SetLock(false);
        b.Grid_Dialog_Cell_Type = static_cast<std::int16_t>(grid.CellType());
        grid.SetLock(true);
    } else {
        b.Grid_Dialog_Cell_Type = static_cast<std::int16_t>(grid.CellType());
    }
    grid.SetRow(0);
    b.Grid_Dialog_Header = grid.Text();
    // The references never outlive the dialog, whatever way it closes.
    struct Hand_Over {
        Grid_Dialog_Block& b;
        ~Hand_Over() {
            b.Grid_Dialog_Data = nullptr;
            b.Grid_Dialog_Grid = nullptr;
        }
    } hand_over{b};
    // Set after hand_over exists, so the references are cleared even if Show throws. The dialog is
    // modal, which keeps both objects in use until it closes.
    b.Grid_Dialog_Data = &data;
    b.Grid_Dialog_Grid = &grid;
    if (operation == Op_Selection) app.Get<FSELECT>().Show(ui::vbModal);
    else if (operation == Op_Search) app.Get<FCHERCHE>().Show(ui::vbModal);
    else app.Get<FCLASSE>().Show(ui::vbModal);
}

}  // namespace

Grid_Dialog_Block& Grid_Dialog() {
    // One block serves the whole program and keeps its texts after a dialog closes; each new
    // operation that splits a query overwrites them.
    static Grid_Dialog_Block block;
    return block;
}

std::string Export_File_Name(const std::string& toolTip) {
    std::string name = toolTip;
    // "Heures 03/2024" gives "Heures 03_2024.XLS"; a slash would otherwise be read as a folder.
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    return name + ".XLS";
}

std::string Base_Condition(const ui::Form& form) { return form.Tag(); }
void Clear_Base_Condition(ui::Form& form) { form.SetTag(""); }

void Opération_liste(int operation, ui::Grid& grid, ui::DataSource& data) {
    ui::App& app = grid.Parent().app();
    try {
        if (operation == Op_Export) return Export(grid, data);
        // An operation number outside the known range is ignored silently.
        if (operation < Op_Selection || operation > Op_Print) return;
        Grid_Dialog_Block& b = Grid_Dialog();
        Split_Sql(data.RecordSource(), b.Grid_Dialog_Sql_Select, b.Grid_Dialog_Sql_Where, b.Grid_Dialog_Sql_Order);
        ui::Form& window = data.Parent();
        // Recorded only while the tag is blank, so a selection applied later does not replace the
        // base condition. "***" stands for no condition, because a blank tag would look as if
        // nothing had been recorded yet.
        if (Trim_Blanks(window.Tag()).empty())
            window.SetTag(Trim_Blanks(b.Grid_Dialog_Sql_Where).empty() ? "***" : b.Grid_Dialog_Sql_Where);
        if (operation == Op_Print) return Print(grid);
        Open_Dialog(operation, grid, data);
    } catch (const Toolbar_Failure& f) {
        app.SetMousePointer(ui::vbDefault);
        app.MsgBox("Opération_liste: " + f.description);
    } catch (const ui::EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        app.SetMousePointer(ui::vbDefault);
        app.MsgBox(std::string("Opération_liste: ") + e.what());
    }
}

}  // namespace core
