#include "tables/tables.h"

#include "app/app_state.h"
#include "grid/grid_edit.h"
#include "services/doclinks.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace reference {

namespace {

constexpr int Col_Code = 1;
constexpr int Col_Links = 9;  // the "Img" button column

}  // namespace

const ui::FormDesign& FOPE::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FOPE", "Table des opérateurs", 11550, 6570)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NotInTaskbar().KeyPreview()
            .Controls({
                DataSource("DBD_TOPE", "select * from TOPE order by TOPE_ACTIF, TOPE_CODOPE"),
                Grid("DBG_TOPE", {0, 0, 11460, 5415}).Bound("DBD_TOPE").Tag("Grille de saisie").Tab(0)
                    .Set({{"MaxCols", 9}})
                    .Columns({Column("Code", "TOPE_CodOpe", 6),
                              Column("Nom", "TOPE_NomOpe", 13),
                              Column("Prénom", "TOPE_Prenom", 12),
                              Column("Tel.", "TOPE_Tel", 10),
                              Column("Notes", "TOPE_Notes", 17),
                              Column("Actif", "TOPE_Actif", 5).Type(ui::cell::CheckBox).Align(2),
                              Column("Coût H revient", "TOPE_CoutHRevient", 10).Type(ui::cell::Float).Align(1),
                              Column("Coût H vente", "TOPE_CoutHVente", 10).Type(ui::cell::Float).Align(1),
                              Column("Img", "", 4).Button("Img")}),
                Frame("Frm_Boutons_Barre", {0, 5415, 11460, 660}),
                CommandButton("Cmd_Quitter", {10080, 165, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(1),
            });
    return design;
}

FOPE::FOPE(ui::App& app)
    : Table_Editor(app, Design(),
                   {.offset = 300,
                    .task_button = "CMD_M_OPE",
                    .rights_key = "M_OPE",
                    .protected_code = "****",
                    .threshold = 103,
                    .message_lead = "): ",
                    .message = "Erreur de saisie, les données n'ont pas été enregistrées."},
                   "DBG_TOPE") {}

// F12 toggles between maximised and normal size, whatever control has the focus.
void FOPE::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::F12) return;
    SetWindowState(WindowState() == ui::vbMaximized ? ui::vbNormal : ui::vbMaximized);
    core::App_Vars().Window_State_Pref = static_cast<std::int16_t>(WindowState());
}

// The "Img" column is never reached by keys: past the last column the cursor goes on to the
// next row, or to a new row after a filled last one.
void FOPE::Leave_Cell_Checks(int, int Row, int NewCol, int, bool& Cancel) {
    if (NewCol != Col_Links) return;
    Cancel = true;
    if (Row >= grid_.MaxRows()) {
        int key = ui::key::Down;
        core::Grid_Key_Down(grid_, key);
        return;
    }
    grid_.SetRow(Row + 1);
    grid_.SetCol(Col_Code);
    grid_.SetAction(ui::action::ActiveCell);
}

// A click in the "Img" column opens the documents of that row's operator, whatever the access.
void FOPE::Grid_Clicked(int Col, int Row) {
    if (Col != Col_Links || Row < 1 || Row > grid_.MaxRows() || loading_) return;
    core::Open_Document_Links("VOXA-OPER", grid_.Text(Col_Code, Row));
}

}  // namespace reference
