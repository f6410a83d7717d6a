/*
 * Shows the macros that fit the active window and plays the one chosen. The list comes from the
 * database name and query in Macro_State, which Run_Form_Macro fills before showing this form.
 * Enter plays the current row; a double click reaches the same code by sending Enter once the
 * button is released. The form closes before playing, so the keys go to the window beneath.
 */
#include "admin/macros.h"

#include "app/menu.h"
#include "db/db.h"
#include "services/translate_form.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace core {

const ui::FormDesign& FSELMACRO::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FSELMACRO", "Selectionnez la macro à exécuter :", 7275, 7875)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Controls({
                DataSource("DBD_LSTMAC"),
                Grid("DBG_LSTMAC", {120, 120, 6930, 6420}).Bound("DBD_LSTMAC").Tab(0)
                    .Set({{"MaxCols", 1}, {"HeaderFontBold", true}, {"DisplayRowHeaders", false}})
                    .Columns({Column("Nom de la Macro", "TMACRO_NomMacro", 52).Locked()}),
                Frame("Frm_Boutons_Barre", {0, 6720, 7185, 660}),
                CommandButton("Cmd_Quitter", {5760, 180, 1215, 375}, "&Fermer").In("Frm_Boutons_Barre").Tab(1)
                    .Tip("Fermer la fenêtre"),
            });
    return design;
}

FSELMACRO::FSELMACRO(ui::App& app) : Form(app, Design()) {
    DBG_LSTMAC.KeyDown = [this](int& k, int s) { DBG_LSTMAC_KeyDown(k, s); };
    // Only notes the double click; DBG_LSTMAC_MouseUp acts on it, so the list is still open when
    // the button comes up.
    DBG_LSTMAC.DblClick = [this](int, int) { double_click_ = true; };
    DBG_LSTMAC.MouseUp = [this](int b, int s, double x, double y) { DBG_LSTMAC_MouseUp(b, s, x, y); };
    Cmd_Quitter.Click = [this] { Unload(); };
}

void FSELMACRO::Form_Load() {
    Child_Form_Position(*this);
    app().SetMousePointer(ui::vbHourglass);
    DBG_LSTMAC.SetMaxRows(0);
    const Macro_Vars& m = Macro_State();
    // Database and query must both be set before the refresh, as the design gives this data source
    // no table.
    DBD_LSTMAC.SetDatabaseName(m.Macro_Db_Name);
    DBD_LSTMAC.SetRecordSource(m.Macro_List_Sql);
    DBD_LSTMAC.RefreshReporting();
    double_click_ = false;
    app().SetMousePointer(ui::vbDefault);
    Translate_Form(*this);
}

void FSELMACRO::Form_Activate() {
    // Focus on the grid lets Enter and Escape work at once. Cell (1, 1) is selected only if the
    // list has a row.
    DBG_LSTMAC.SetFocus();
    if (DBG_LSTMAC.MaxRows() > 0) DBG_LSTMAC.SetActiveCell(1, 1);
}

void FSELMACRO::DBG_LSTMAC_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        Unload();
        return;
    }
    if (KeyCode != ui::key::Return) return;
    KeyCode = 0;
    // Without a current row Enter does nothing and the list stays open.
    if (!DBD_LSTMAC.HasRecordset() || DBD_LSTMAC.Recordset().EOF() || DBD_LSTMAC.Recordset().BOF()) return;
    // The text is copied into a local before Unload, since the recordset belongs to this form's
    // data source. A null text becomes an empty one, which Play_Macro ignores.
    const db::Value detail = DBD_LSTMAC.Recordset().Get("TMACRO_Detail");
    const std::string text = detail.IsNull() ? std::string() : detail.AsText();
    Unload();  // the macro plays into the window that is active again
    Play_Macro(text);
}

// The button released after a double click plays the current macro, as Enter does.
void FSELMACRO::DBG_LSTMAC_MouseUp(int, int, double, double) {
    if (!double_click_) return;
    // Reset first, so the next single click does not play a macro.
    double_click_ = false;
    app().SendKeys("{ENTER}");
}

}  // namespace core
