/*
 * Edits the general settings held in TPAR through controls bound to DBD_PAR. Form_Load connects
 * and refreshes the data source, then locks the controls if read_only_ is set, so that flag must
 * be set beforehand. There is no separate save button: typing and the default values stay in the
 * controls until Cmd_Quitter_Click writes the row. Only after that write succeeds are the title
 * and the two check boxes copied into the program's shared state, which keeps running code and
 * table in agreement.
 */
#include "admin/parameters.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <filesystem>

namespace core {

// Built once and shared by later calls. The window has no control box, so Cmd_Quitter is the way
// out offered to the user and stays enabled even in read-only mode.
const ui::FormDesign& FPARTMPS::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FPARTMPS", "Gestion des paramètres généraux", 7020, 4830)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
            .Controls({
                DataSource("DBD_PAR", "TPAR").Set({{"RecordsetType", ui::vbRSTypeTable}}),
                Label("CTL_TITRESOC", {120, 180, 1695, 255}, "Nom de la société"),
                TextBox("CTX_TITRESOC", {1860, 120, 4935, 315}).Bound("DBD_PAR", "TPAR_TITRESOC").Tab(0)
                    .Set("MaxLength", 60),
                CheckBox("BXK_PlanPrev", {120, 600, 6675, 255},
                         "&Affichage des heures planifiées lors de la saisie des temps")
                    .Bound("DBD_PAR", "TPAR_PlanPrev").Tab(1),
                Frame("Frm_AffichGraph", {120, 1440, 6675, 2115}, "Affichage planning graphique"),
                Label("CTL_Graph_Maxjours", {180, 345, 3495, 255}, "Nombre de jours à afficher").In("Frm_AffichGraph"),
                TextBox("CTX_Graph_Maxjours", {3720, 300, 795, 315}).In("Frm_AffichGraph")
                    .Bound("DBD_PAR", "TPAR_Graph_Maxjours").Tab(3).Set({{"MaxLength", 5}, {"Alignment", 1}}),
                Label("CTL_Graph_Nbrfrac", {180, 765, 3495, 255}, "Nombre de fractions par journée").In("Frm_AffichGraph"),
                TextBox("CTX_Graph_Nbrfrac", {3720, 720, 795, 315}).In("Frm_AffichGraph")
                    .Bound("DBD_PAR", "TPAR_Graph_NbrFrac").Tab(4).Set({{"MaxLength", 5}, {"Alignment", 1}}),
                Label("CTL_Graph_LargFrac", {180, 1185, 3495, 255}, "Largeur d'une colonne (en TWIPS)")
                    .In("Frm_AffichGraph"),
                TextBox("CTX_Graph_LargFrac", {3720, 1140, 795, 315}).In("Frm_AffichGraph")
                    .Bound("DBD_PAR", "TPAR_Graph_LargFrac").Tab(5).Set({{"MaxLength", 10}, {"Alignment", 1}}),
                CommandButton("CMD_ValDefaut", {3720, 1590, 2775, 375}, "Retour aux valeurs par défaut")
                    .In("Frm_AffichGraph").NoTabStop(),
                CheckBox("BXK_VerrouTmpsSaisi", {120, 960, 6675, 255}, "Vérrouillage en modification des temps déjà saisis")
                    .Bound("DBD_PAR", "TPAR_VerrouTempsSaisi").Tab(6),
                Frame("Frm_Boutons_Barre", {0, 3660, 6930, 660}),
                CommandButton("Cmd_Quitter", {5520, 180, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(7),
            });
    return design;
}

FPARTMPS::FPARTMPS(ui::App& app) : Form(app, Design()) {
    // Enter (13) is swallowed and replaced by Tab, so it moves to the next control.
    CTX_TITRESOC.KeyPress = [](int& KeyAscii) {
        if (KeyAscii != 13) return;
        KeyAscii = 0;
        Send_Keys("{TAB}");
    };
    // The filter's return value replaces the typed key, so it decides what reaches the box. The
    // two counts pass 0 as second argument; the column width passes 2, and its default of 1.2 has
    // a decimal part.
    CTX_Graph_Maxjours.KeyPress = [](int& KeyAscii) { KeyAscii = Numeric_Key_Filter(static_cast<std::int16_t>(KeyAscii), 0); };
    CTX_Graph_Nbrfrac.KeyPress = [](int& KeyAscii) { KeyAscii = Numeric_Key_Filter(static_cast<std::int16_t>(KeyAscii), 0); };
    CTX_Graph_LargFrac.KeyPress = [](int& KeyAscii) { KeyAscii = Numeric_Key_Filter(static_cast<std::int16_t>(KeyAscii), 2); };
    CMD_ValDefaut.Click = [this] { CMD_ValDefaut_Click(); };
    Cmd_Quitter.Click = [this] { Cmd_Quitter_Click(); };
}

void FPARTMPS::Form_Load() {
    Child_Form_Position(*this);
    const Declare_State& s = Declare();
    // The database path must be set before the refresh that loads the row into the bound controls.
    Set_Data_Controls(*this, (std::filesystem::path(s.Main_Db_Folder) / s.Main_Db_File).string());
    DBD_PAR.RefreshReporting();
    // The data folder's name follows the title after 20 spaces, so the user sees which data the
    // settings belong to.
    SetCaption(Caption() + std::string(20, ' ') + s.Data_Folder_Name);
    // Text boxes are locked, which leaves their content readable, while the check boxes and the
    // defaults button are disabled.
    if (read_only_) {
        SetCaption(Caption() + " (Lecture seule)");
        for (ui::TextBox* box : {&CTX_TITRESOC, &CTX_Graph_Maxjours, &CTX_Graph_Nbrfrac, &CTX_Graph_LargFrac})
            box->SetLocked(true);
        for (ui::Control* c : std::initializer_list<ui::Control*>{&BXK_PlanPrev, &BXK_VerrouTmpsSaisi, &CMD_ValDefaut})
            c->SetEnabled(false);
    }
}

// Fills only the three boxes of the graphic planning frame; the title and the check boxes keep
// their values. Nothing is stored until the window is left.
void FPARTMPS::CMD_ValDefaut_Click() {
    if (read_only_) return;
    CTX_Graph_Maxjours.SetText("5");
    CTX_Graph_Nbrfrac.SetText("2");
    // The text must use the decimal separator in force, as if the user had typed it: "1,2" where
    // the comma is used, "1.2" otherwise.
    CTX_Graph_LargFrac.SetText(Decimal_Is_Comma() ? "1,2" : "1.2");
}

// Every change is stored on leaving; the program's values follow once the row is stored.
void FPARTMPS::Cmd_Quitter_Click() {
    // Read-only mode skips both the write and the copies and just closes the window.
    if (!read_only_) {
        // Must come first: if the write fails, the window stays open and the shared values keep
        // matching the stored row.
        if (!DBD_PAR.UpdateRecord()) return;  // the data source said why; the typing stays
        Declare().Company_Title = CTX_TITRESOC.Text();
        // A box counts as ticked only at value 1; anything else gives false. The three planning
        // numbers are stored in the row but not copied here.
        Declare().Show_Planned_Hours = BXK_PlanPrev.Value() == 1;
        App_Vars().Lock_Entered_Times = BXK_VerrouTmpsSaisi.Value() == 1;
    }
    Unload();
}

}  // namespace core
