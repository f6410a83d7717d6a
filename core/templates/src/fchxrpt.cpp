/*
 * Lets the user pick one report template from a grid and leaves the answer in CTX_NOMRPT. Loading
 * only places and translates the window; the list is built on activation, from the folder and
 * prefix the caller has written into the two path boxes by then. Moving between rows, double
 * click, Return and the OK button all go through Choose_Row, which rebuilds the file name from the
 * row. Accepting hides the window so that the caller can still read the answer.
 */
#include "templates/templates.h"

#include "app/menu.h"
#include "services/translate_form.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace core {

const ui::FormDesign& FCHXRPT::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FCHXRPT", "Choix du modèle d'impression (.rpt)", 6750, 3915)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Back(0xC0FFC0)
            .Controls({
                TextBox("CTX_PATH", {120, 120, 3000, 285}).NoTabStop(),
                TextBox("CTX_PREFRPT", {120, 480, 3000, 285}).NoTabStop(),
                Grid("DBG_Liste", {0, 0, 6660, 2340}).Tab(0)
                    .Set({{"MaxCols", 1}, {"MaxRows", 0}, {"HeaderFontName", "MS Sans Serif"}, {"HeaderFontSize", 8.25},
                          {"HeaderFontBold", true}})
                    .Columns({Column("Nom du modèle", "", 49).Locked().Type(ui::cell::StaticText)}),
                TextBox("CTX_NOMRPT", {120, 2430, 6420, 285}).Set("Locked", true).NoTabStop(),
                Frame("Frm_Boutons_Barre", {0, 2820, 6660, 600}),
                CommandButton("Cmd_Ok", {3660, 150, 1335, 375}, "&Appliquer").In("Frm_Boutons_Barre").Tab(1),
                CommandButton("Cmd_Annule", {5100, 150, 1335, 375}, "Aba&ndon").In("Frm_Boutons_Barre").Tab(2)
                    .Tip("Abandon"),
            });
    return design;
}

FCHXRPT::FCHXRPT(ui::App& app) : Form(app, Design()) {
    DBG_Liste.LeaveCell = [this](int, int row, int, int newRow, bool&) {
        // Rows below 1 hold no template, so moving there keeps the last name chosen.
        if (newRow >= 1 && newRow != row) Choose_Row(newRow);
    };
    DBG_Liste.DblClick = [this](int, int) { Take_Active_Row(); };
    DBG_Liste.KeyDown = [this](int& k, int s) { DBG_Liste_KeyDown(k, s); };
    Cmd_Ok.Click = [this] { Take_Active_Row(); };
    Cmd_Annule.Click = [this] { Cmd_Annule_Click(); };
}

void FCHXRPT::Form_Load() {
    Child_Form_Position(*this);
    DBG_Liste.SetColWidth(0, 3);  // narrow row numbers: the names take the width
    Translate_Form(*this);
}

void FCHXRPT::Form_Activate() {
    // Emptying the grid first drops the rows of an earlier activation.
    DBG_Liste.SetMaxRows(0);
    const auto templates = List_Templates(CTX_PATH.Text(), CTX_PREFRPT.Text(), {".rpt"}, Standard);
    // The first file is the answer from the start, spelt as the folder lists it; with no template
    // the answer is empty.
    CTX_NOMRPT.SetText(templates.empty() ? std::string() : templates.front().file);
    DBG_Liste.SetMaxRows(static_cast<int>(templates.size()));
    // Entry 0 goes to row 1, since row 0 is the header.
    for (std::size_t i = 0; i < templates.size(); ++i) DBG_Liste.SetText(1, static_cast<int>(i) + 1, templates[i].shown);
    if (!templates.empty()) DBG_Liste.SetActiveCell(1, 1);
    DBG_Liste.SetFocus();
    app().SetMousePointer(ui::vbDefault);
}

// The file a row stands for: the prefix as the caller gave it, the row's text, ".RPT".
void FCHXRPT::Choose_Row(int row) {
    // The marker stands for an empty middle part. With prefix "IMPPAYE", a row "_2" gives
    // "IMPPAYE_2.RPT" and the marker row gives "IMPPAYE.RPT". Letter case can therefore differ
    // from the file on disk.
    const std::string cell = DBG_Liste.Text(1, row);
    CTX_NOMRPT.SetText(CTX_PREFRPT.Text() + (cell == Standard ? std::string() : cell) + ".RPT");
}

void FCHXRPT::Take_Active_Row() {
    // With no active row, the name already in CTX_NOMRPT stands.
    if (DBG_Liste.ActiveRow() >= 1) Choose_Row(DBG_Liste.ActiveRow());
    Hide();
}

void FCHXRPT::DBG_Liste_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        Take_Active_Row();
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        // Escape only hides the window, so the empty text is what tells the caller that nothing
        // was chosen.
        CTX_NOMRPT.SetText("");
        Hide();
    }
}

// Here the window is unloaded as well, and Choose_Report_Template tests for that before it reads
// any control.
void FCHXRPT::Cmd_Annule_Click() {
    CTX_NOMRPT.SetText("");
    Hide();
    Unload();
}

}  // namespace core
