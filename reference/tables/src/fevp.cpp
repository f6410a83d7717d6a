/*
 * Describes the window that edits the table TEVP and gives Table_Editor the values that set it
 * apart; the shared class does the loading, the rights and the adding and deleting of rows. The
 * one step added here is the search for a duplicate when the cursor leaves a code, which runs in
 * read-only mode too.
 */
#include "tables/tables.h"

#include "services/trad.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace reference {

namespace {

constexpr int Col_Code = 1;

}  // namespace

const ui::FormDesign& FEVP::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FEVP", "Table des évènements spéciaux", 10110, 5490)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .KeyPreview()
            .Controls({
                DataSource("DBD_TEVP", "TEVP").Set("RecordsetType", ui::vbRSTypeTable),
                Grid("DBG_TEVP", {0, 0, 10020, 4335}).Bound("DBD_TEVP").Tag("Grille de saisie").Tab(0)
                    .Set({{"MaxCols", 5}})
                    .Columns({Column("Code", "TEVP_Code", 6),
                              Column("Libellé", "TEVP_Libelle", 24),
                              Column("Travaiilé", "TEVP_Travaille", 7).Type(ui::cell::CheckBox).Align(2),
                              Column("Notes", "TEVP_Notes", 31),
                              Column("Imputation", "TEVP_Imput", 9)}),
                Frame("Frm_Boutons_Barre", {0, 4335, 10020, 660}),
                CommandButton("Cmd_Quitter", {8640, 165, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(1),
            });
    return design;
}

FEVP::FEVP(ui::App& app)
    : Table_Editor(app, Design(),
                   {.offset = 1000,
                    .task_button = "CMD_M_TAB_EVP",
                    .rights_key = "M_TAB_EVP",
                    .protected_code = "",
                    .threshold = 100,
                    .message_lead = "",
                    .message = "): Saisie incorrecte ou incomplete."},
                   "DBG_TEVP") {}

// A code typed in a new row that another row holds (letter case included) is told once and
// emptied; the next report waits until the cursor comes back into the code column.
void FEVP::Leave_Cell_Always(int Col, int Row, int NewCol, int, bool& Cancel) {
    // Comes before the early returns, so that entering the code column from any other column
    // rearms the report.
    if (NewCol == Col_Code) duplicate_reported_ = false;
    if (Col != Col_Code || Row < 1) return;
    const std::string code = grid_.Text(Col_Code, Row);
    if (code.empty()) return;
    for (int r = 1; r <= grid_.MaxRows(); ++r) {
        // The row being left is skipped, or each code would match itself.
        if (r == Row || grid_.Text(Col_Code, r) != code) continue;
        if (duplicate_reported_) return;
        // Raised before the message box, so that leaving the cell again while it is open does not
        // report twice.
        duplicate_reported_ = true;
        app().MsgBox(core::TRAD("Ce code existe déjà ! "), ui::vbOKOnly);
        // The code is emptied and Cancel keeps the cursor in the cell, ready for another one.
        grid_.SetText(Col_Code, Row, "");
        Cancel = true;
        return;
    }
}

}  // namespace reference
