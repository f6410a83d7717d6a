/*
 * Fills a list of document templates and leaves the user's choice in CTX_NOMDOT. Folder and prefix
 * are read from CTX_PATH and CTX_PREFDOT at every activation, so they must be filled in before the
 * window is shown. Apply and Abandon hide the window instead of unloading it, which keeps its
 * boxes readable afterwards; an empty CTX_NOMDOT means nothing was chosen.
 */
#include "routing/routing.h"

#include "app/menu.h"
#include "services/translate_form.h"
#include "templates/templates.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace routing {

const ui::FormDesign& FCHXMODL::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FCHXMODL", "Choix du modèle de document WORD (.dot)", 6750, 4005)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Back(0xFDAD7D).Font({"Arial", 8.25})
            .Controls({
                TextBox("CTX_PATH", {120, 120, 3000, 285}).NoTabStop(),
                TextBox("CTX_PREFDOT", {120, 480, 3000, 285}).NoTabStop(),
                Grid("DBG_Liste", {0, 0, 6660, 2430}).Tab(0)
                    .Set({{"MaxCols", 1}, {"MaxRows", 0}, {"HeaderFontBold", true}})
                    .Columns({Column("Nom du modèle ", "", 49).Locked().Type(ui::cell::StaticText)}),
                TextBox("CTX_NOMDOT", {120, 2520, 6420, 285}).Set("Locked", true).NoTabStop(),
                Frame("Frm_Boutons_Barre", {0, 2910, 6660, 600}).Set("BorderStyle", 0).Back(0xFDAD7D),
                CommandButton("Cmd_Ok", {3660, 120, 1335, 375}, "&Appliquer").In("Frm_Boutons_Barre").NoTabStop(),
                CommandButton("Cmd_Annule", {5100, 120, 1335, 375}, "Aba&ndon").In("Frm_Boutons_Barre").Tab(1)
                    .Tip("Abandon"),
            });
    return design;
}

FCHXMODL::FCHXMODL(ui::App& app) : Form(app, Design()) {
    auto& list = Ctl<ui::Grid>("DBG_Liste");
    list.LeaveCell = [this](int, int row, int, int newRow, bool&) {
        // Only a move to another real row changes the text. What is built here is for display:
        // Apply composes the result anew from the active row.
        if (newRow < 1 || newRow == row) return;
        Ctl<ui::TextBox>("CTX_NOMDOT").SetText(Ctl<ui::TextBox>("CTX_PATH").Text() +
                                              Ctl<ui::TextBox>("CTX_PREFDOT").Text() +
                                              Ctl<ui::Grid>("DBG_Liste").Text(1, newRow));
    };
    list.DblClick = [this](int, int row) {
        if (row >= 1) Apply();
    };
    // Zeroing the key keeps the grid from acting on it as well.
    list.KeyDown = [this](int& k, int) {
        if (k == ui::key::Return) {
            k = 0;
            Apply();
        } else if (k == ui::key::Escape) {
            k = 0;
            Abandon();
        }
    };
    Ctl<ui::CommandButton>("Cmd_Ok").Click = [this] { Apply(); };
    Ctl<ui::CommandButton>("Cmd_Annule").Click = [this] { Abandon(); };
}

void FCHXMODL::Form_Load() {
    core::Child_Form_Position(*this);
    Ctl<ui::Grid>("DBG_Liste").SetColWidth(0, 3);
    core::Translate_Form(*this);
}

void FCHXMODL::Form_Activate() {
    auto& list = Ctl<ui::Grid>("DBG_Liste");
    // Emptied first, so that showing the window again with another folder or prefix leaves no old
    // rows behind.
    list.SetMaxRows(0);
    const auto templates = core::List_Templates(Ctl<ui::TextBox>("CTX_PATH").Text(), Ctl<ui::TextBox>("CTX_PREFDOT").Text(),
                                                {".dotx", ".dotm", ".dot"}, Standard);
    std::string first;
    if (!templates.empty()) {
        first = templates.front().file;
        // One extension at most is cut, whatever its case: "a.dot.dotx" becomes "a.dot", and
        // without the break the ".dot" pass would cut that too. The size test keeps the
        // subtraction from wrapping on short names.
        for (const char* extension : {".dotm", ".dotx", ".dot"}) {
            const std::size_t n = std::string_view(extension).size();
            if (first.size() >= n && ui::EqualsNoCase(std::string_view(first).substr(first.size() - n), extension)) {
                first.resize(first.size() - n);
                break;
            }
        }
    }
    Ctl<ui::TextBox>("CTX_NOMDOT").SetText(first);
    list.SetMaxRows(static_cast<int>(templates.size()));
    for (std::size_t i = 0; i < templates.size(); ++i) {
        std::string shown = templates[i].shown;
        // An empty or blank text, or a lone point, would give the user nothing to recognise; the
        // row takes the Standard mark, which Apply turns back into the prefix alone.
        if (shown.find_first_not_of(' ') == std::string::npos || shown == ".") shown = Standard;
        list.SetText(1, static_cast<int>(i) + 1, shown);
    }
    if (!templates.empty()) list.SetActiveCell(1, 1);
    list.SetFocus();
    core::Translate_Form(*this);
}

// The chosen template: folder, prefix and name ("*Standard*" is the prefix alone). With nothing
// to choose from, nothing is chosen.
void FCHXMODL::Apply() {
    auto& list = Ctl<ui::Grid>("DBG_Liste");
    std::string chosen;
    if (list.MaxRows() >= 1 && list.ActiveRow() >= 1) {
        const std::string name = list.Text(1, list.ActiveRow());
        // Joined with nothing in between, so the folder must end with its separator: "docs/",
        // "INV_" and "A" give "docs/INV_A".
        chosen = Ctl<ui::TextBox>("CTX_PATH").Text() + Ctl<ui::TextBox>("CTX_PREFDOT").Text() +
                 (name == Standard ? std::string() : name);
    }
    Ctl<ui::TextBox>("CTX_NOMDOT").SetText(chosen);
    Hide();
}

void FCHXMODL::Abandon() {
    Ctl<ui::TextBox>("CTX_NOMDOT").SetText("");
    Hide();
}

}  // namespace routing
