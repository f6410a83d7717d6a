// The design of FSAI: 13125 by 9540 twips, light cyan, fixed border, no title-bar buttons. The
// list of operations in progress fills the top, the entry frame lies below it, the button bar
// along the bottom edge; the operator and section lists float over the list, hidden.
#include "terminal/fsai.h"

#include "ui/design.h"

namespace terminal {

namespace {

using namespace ui::design;

constexpr ui::Color kCyan = 0xFFFFC0;
constexpr ui::Color kLightYellow = 0x80FFFF;
constexpr ui::Color kEntryGrey = 0xEEEEEE;
constexpr ui::Color kTotalGrey = 0xE5E5E5;
constexpr ui::Color kRed = 0x0000FF;

const ui::Font kBold{"MS Sans Serif", 9.75, true};
const ui::Font kList{"MS Sans Serif", 9.75, false};

// The captions of the entry frame, right-aligned against their boxes.
const Style kCaption{.font = ui::Font{"Arial", 11.25, false}, .props = {{"Alignment", 1}, {"BackStyle", 0}}};
// The boxes the operator types in.
const Style kEntry{.font = ui::Font{"MS Sans Serif", 12, true}, .props = {{"BackColor", kEntryGrey}}};
// What a code stands for: red text, no border, on the frame's colour, never typed in.
const ui::Font kShownFont{"Arial", 12, true};
const Style kShown{.font = kShownFont,
                   .props = {{"Locked", true}, {"ForeColor", kRed}, {"BackColor", kCyan}, {"BorderStyle", 0}, {"TabStop", false}}};
const Style kButton{.font = kBold, .props = {{"TabStop", false}}};
// The operator and section lists.
const Style kListFrame{.font = kBold, .props = {{"Visible", false}, {"BackColor", kLightYellow}}};
const Style kListGrid{.font = kList, .props = {{"TabStop", false}}};

ColumnLine Shown_Column(std::string header, std::string field, double width) {
    return Column(std::move(header), std::move(field), width).Locked();
}

ui::FormDesign Make() {
    return Window("FSAI", "Pointage des heures", 13125, 9540)
        .Back(kCyan).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton()
        .StartUp(ui::StartUpPosition::CenterScreen).Font({"MS Sans Serif", 8.25, false})
        .Controls({
            DataSource("DBD_SAI"),
            DataSource("DBD_OPE"),
            DataSource("DBD_SEC"),
            Grid("DBG_SAI", {0, 0, 13005, 6375}).Font(kList).Bound("DBD_SAI").NoTabStop()
                .Set({{"HeaderFontName", kBold.Name}, {"HeaderFontSize", kBold.Size}, {"HeaderFontBold", true}})
                .Columns({Shown_Column("Code", "CODOPE", 6), Shown_Column("Nom", "TOPE_NOMOPE", 17),
                          Shown_Column("Prénom", "TOPE_PRENOM", 14), Shown_Column("Date début", "DATDEB", 12),
                          Shown_Column("Heure début", "HEUDEB", 11), Shown_Column("Aff./OF", "AFFOF", 12),
                          Shown_Column("Code MO", "CODSEC", 9), Shown_Column("Site", "", 17)}),

            Frame("Frm_sai", {60, 6435, 12885, 1980}, "Saisie de début et fin d'opération").Font(kBold).Back(kCyan),
            // First line: the operator, the list button, the name, the day's total.
            Label("CTL_CODOPE", {120, 345, 3840, 330}, "Code opérateur").In("Frm_sai").Like(kCaption),
            TextBox("CTX_CODOPE", {4080, 270, 1140, 435}).In("Frm_sai").Tab(0).Set("MaxLength", 4).Like(kEntry),
            CommandButton("CMD_ListeOPE", {5250, 270, 375, 435}, "...").In("Frm_sai").Like(kButton),
            TextBox("CTX_OPE", {5700, 270, 3660, 435}).In("Frm_sai").Like(kShown),
            Label("CTL_TotHeu", {9420, 345, 1560, 330}, "Total heures").In("Frm_sai").Like(kCaption).Hidden(),
            TextBox("CTX_TotHeu", {11040, 270, 1320, 435}).In("Frm_sai").Font(kShownFont)
                .Set({{"Locked", true}, {"ForeColor", kRed}, {"BackColor", kTotalGrey}, {"Alignment", 1}, {"TabStop", false}})
                .Hidden(),
            // Second line: the number and the client or standard job.
            Label("CTL_AFFOF1", {120, 885, 3840, 330}, "N° Affaire / OF / Evènement non prod.").In("Frm_sai").Like(kCaption),
            TextBox("CTX_AFFOF", {4080, 810, 1800, 435}).In("Frm_sai").Tab(1).Set("MaxLength", 8).Like(kEntry),
            TextBox("CTX_CLIENT", {6000, 810, 6360, 435}).In("Frm_sai").Like(kShown),
            // Third line: the section, the list button, the label.
            Label("CTL_SEC", {120, 1425, 3840, 330}, "Code main d'oeuvre").In("Frm_sai").Like(kCaption),
            TextBox("CTX_CODSEC", {4080, 1350, 780, 435}).In("Frm_sai").Tab(2).Set("MaxLength", 3).Like(kEntry),
            CommandButton("CMD_ListeSEC", {4890, 1350, 375, 435}, "...").In("Frm_sai").Like(kButton),
            TextBox("CTX_SEC", {5400, 1350, 4200, 435}).In("Frm_sai").Like(kShown),

            // The lists, over the list of operations.
            Frame("FRM1_OPE", {6840, 120, 6000, 5400}, "Choix opérateur").Like(kListFrame),
            Grid("DBG_OPE", {120, 360, 5760, 4440}).In("FRM1_OPE").Bound("DBD_OPE").Like(kListGrid)
                .Columns({Shown_Column("Code", "TOPE_CodOpe", 8), Shown_Column("Nom", "TOPE_NomOpe", 18),
                          Shown_Column("Prénom", "TOPE_Prenom", 15)}),
            PressButton("Cmd_Fermer_OPE", {4440, 4890, 1440, 390}, "&Fermer").In("FRM1_OPE").Like(kButton)
                .Tip("Fermer la fenêtre"),
            Frame("FRM1_SEC", {6840, 120, 6000, 5400}, "Liste des sections").Like(kListFrame),
            Grid("DBG_SEC", {120, 360, 5760, 4440}).In("FRM1_SEC").Bound("DBD_SEC").Like(kListGrid)
                .Columns({Shown_Column("Code", "TSEC_CodSec", 8), Shown_Column("Libellé", "TSEC_LibSec", 30)}),
            PressButton("Cmd_Fermer_SEC", {4440, 4890, 1440, 390}, "&Fermer").In("FRM1_SEC").Like(kButton)
                .Tip("Fermer la fenêtre"),

            // The button bar.
            PictureBox("Frm_Boutons_Barre", {0, 8445, 13005, 570}).Set("BorderStyle", 0).NoTabStop(),
            PressButton("CMD_REFRESH", {120, 75, 1800, 420}, "Ac&tualiser").In("Frm_Boutons_Barre").Like(kButton)
                .Tip("Actualiser l'affichage"),
            PressButton("Cmd_Cloturer", {2040, 75, 2520, 420}, "Clôturer la journée").In("Frm_Boutons_Barre")
                .Like(kButton).Tip("Clôturer toutes les opérations en cours"),
            PressButton("Cmd_Close", {11085, 75, 1800, 420}, "&Quit").In("Frm_Boutons_Barre").Like(kButton),
        });
}

}  // namespace

const ui::FormDesign& FSAI::Design() {
    static const ui::FormDesign design = Make();
    return design;
}

}  // namespace terminal
