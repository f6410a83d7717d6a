/*
 * Edits the sections table in a bound grid on top of the shared Table_Editor, and adds a pop-up
 * list for the imputation column. While the window loads, Point_Other_Sources settles whether
 * there is a commercial database, and that flag then governs F4, the check on leaving a cell and
 * the list's data errors. F4, or a code that TIMP lacks, opens the list; Return or a double-click
 * copies the chosen code into the grid's active row. The list closes whenever the grid gets the
 * focus back.
 */
#include "tables/tables.h"

#include "services/declare.h"
#include "services/paths.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace reference {

namespace {

constexpr int Col_Code = 1;
// Grid columns count from 1 in the order Design lists them; these four must stay adjacent, as
// DBG_TSEC_Change loops over the range.
constexpr int Col_First_Number = 3, Col_Last_Number = 6;  // prices, capacity, percentage
constexpr int Col_Imputation = 8;

}  // namespace

const ui::FormDesign& FSEC::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FSEC", "Table des sections", 11880, 6570)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NotInTaskbar().KeyPreview()
            .Controls({
                DataSource("DBD_TSEC", "TSEC").Set("RecordsetType", ui::vbRSTypeTable),
                Grid("DBG_TSEC", {0, 0, 11790, 5415}).Bound("DBD_TSEC").Tag("Grille de saisie").Tab(0)
                    .Set({{"MaxCols", 8}})
                    .Columns({Column("Code", "TSEC_CodSec", 5),
                              Column("Libellé", "TSEC_LibSec", 15),
                              Column("Cout h. revient", "TSEC_CoutHRevient", 10).Type(ui::cell::Float).Align(1),
                              Column("Cout h. vente", "TSEC_CoutHVente", 9).Type(ui::cell::Float).Align(1),
                              Column("Capacité en H/Jour", "TSEC_capa", 13).Type(ui::cell::Float).Align(1),
                              Column("% max. par OF", "TSEC_pcmax", 10).Type(ui::cell::Float).Align(1),
                              Column("Observations", "TSEC_Note", 15),
                              Column("Imputation  (F4: Liste)", "TSEC_Imput", 15)}),
                Frame("FRM1_ListeImput", {5790, 360, 5760, 4500}, "Choix Imputation").Hidden(),
                DataSource("DBD_TIMPUT", "TIMP").In("FRM1_ListeImput"),
                Grid("DBG_ListeImput", {120, 240, 5520, 3600}).In("FRM1_ListeImput").Bound("DBD_TIMPUT")
                    .NoTabStop()
                    .Set({{"MaxCols", 2}, {"DisplayRowHeaders", false}})
                    .Columns({Column("Code", "TIMP_CODE", 10).Locked(),
                              Column("Libellé", "TIMP_LIBELLE", 31).Locked()}),
                Frame("Frm_Boutons_ListeImput", {0, 3900, 5760, 600}).In("FRM1_ListeImput"),
                CommandButton("Cmd_Fermer_ListeImput", {4440, 120, 1215, 375}, "&Fermer")
                    .In("Frm_Boutons_ListeImput").Tip("Fermer la fenêtre").NoTabStop(),
                Frame("Frm_Boutons_Barre", {0, 5415, 11790, 660}),
                CommandButton("Cmd_Quitter", {10410, 165, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(1),
            });
    return design;
}

// The row with code "*" gets its code cell locked and is not deleted by the Delete key. Edit
// errors up to 100 are left to the grid; from 101 the message is shown.
FSEC::FSEC(ui::App& app)
    : Table_Editor(app, Design(),
                   {.offset = 300,
                    .task_button = "CMD_M_SEC",
                    .rights_key = "M_SEC",
                    .protected_code = "*",
                    .threshold = 100,
                    .message_lead = "): ",
                    .message = "Erreur de saisie, les données n'ont pas été enregistrées."},
                   "DBG_TSEC") {
    DBG_TSEC.Change = [this](int Col, int Row) { DBG_TSEC_Change(Col, Row); };
    DBG_ListeImput.KeyDown = [this](int& KeyCode, int Shift) { DBG_ListeImput_KeyDown(KeyCode, Shift); };
    DBG_ListeImput.DblClick = [this](int, int) { Choose_Imputation(); };
    Ctl<ui::CommandButton>("Cmd_Fermer_ListeImput").Click = [this] { Close_List(true); };
    // Without the commercial product the list stays empty, and says nothing of it.
    DBD_TIMPUT.Error = [this](int, int& Response) {
        // With a commercial database present, Response keeps its value, so real data errors still
        // show.
        if (commercial_absent_) Response = ui::vbDataErrContinue;
    };
}

// Form_Load calls this after giving the main database to the data controls, so the imputation
// source ends on the commercial one.
void FSEC::Point_Other_Sources() {
    const core::Declare_State& s = core::Declare();
    commercial_absent_ = s.Commercial_Db_Folder.empty();
    DBD_TIMPUT.SetDatabaseName(commercial_absent_ ? std::string()
                                                  : core::Join_Path(s.Commercial_Db_Folder, s.Commercial_Db_File));
}

// Passes false because the grid already has the focus.
void FSEC::Grid_Focus_Gained() { Close_List(false); }

// A new code: the empty prices, capacity and percentage of its row become 0, so that they are
// stored with the row, and so is its imputation.
void FSEC::DBG_TSEC_Change(int Col, int Row) {
    if (Col != Col_Code) return;
    // A new code with a price of 12 and the rest empty gives 12, 0, 0, 0: values already typed are
    // kept.
    for (int c = Col_First_Number; c <= Col_Last_Number; ++c)
        if (DBG_TSEC.Text(c, Row).empty()) DBG_TSEC.SetText(c, Row, "0");
    DBG_TSEC.SetRowChanged(Row, true);
}

// F4 in the imputation column opens the list on the first code at or after the one typed.
void FSEC::Grid_Other_Key(int& KeyCode, int) {
    if (KeyCode != ui::key::F4 || DBG_TSEC.ActiveCol() != Col_Imputation || commercial_absent_) return;
    Open_List(DBG_TSEC.Text(Col_Imputation, DBG_TSEC.ActiveRow()));
}

// An imputation that TIMP does not hold is not kept: the list opens on the nearest code.
void FSEC::Leave_Cell_Checks(int Col, int Row, int, int, bool& Cancel) {
    if (Col != Col_Imputation || commercial_absent_ || Row < 1 || Row > DBG_TSEC.MaxRows()) return;
    const std::string typed = DBG_TSEC.Text(Col_Imputation, Row);
    // An empty imputation is allowed and leaves the cell without a search.
    if (typed.empty()) return;
    DBD_TIMPUT.FindFirst("TIMP_Code = ?", {db::Value(typed)});
    if (!DBD_TIMPUT.NoMatch()) return;
    DBG_TSEC.SetText(Col_Imputation, Row, "");
    // The cursor stays in this cell, so the row that Choose_Imputation later fills is the one just
    // refused.
    Cancel = true;
    Open_List(typed);
}

void FSEC::Open_List(const std::string& from) {
    // With no text to search from, the list opens where it last stood.
    if (!from.empty() && DBD_TIMPUT.HasRecordset()) {
        // If TIMP held A10 and B20, typing A15 would land on B20.
        DBD_TIMPUT.FindFirst("TIMP_code >= ?", {db::Value(from)});
        DBD_TIMPUT.Database().ReleaseLocks();
    }
    FRM1_ListeImput.SetVisible(true);
    FRM1_ListeImput.ZOrder(0);
    DBG_ListeImput.SetFocus();
}

void FSEC::Close_List(bool focusGrid) {
    FRM1_ListeImput.ZOrder(1);
    FRM1_ListeImput.SetVisible(false);
    // This focus runs Grid_Focus_Gained, which calls Close_List(false); hiding twice changes
    // nothing, and false ends the chain.
    if (focusGrid) DBG_TSEC.SetFocus();
}

void FSEC::DBG_ListeImput_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Return) {
        // Zeroed so that the list grid does not act on the key as well.
        KeyCode = 0;
        Choose_Imputation();
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        DBG_TSEC.SetFocus();  // which closes the list
    }
}

void FSEC::Choose_Imputation() {
    const int row = DBG_ListeImput.ActiveRow();
    const int target = DBG_TSEC.ActiveRow();
    // Without an active row on both sides nothing is written, but the list still closes.
    if (row >= 1 && target >= 1) {
        DBG_TSEC.SetText(Col_Imputation, target, DBG_ListeImput.Text(1, row));
        DBG_TSEC.SetRowChanged(target, true);
    }
    Close_List(true);
}

}  // namespace reference
