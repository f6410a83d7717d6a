// FHEUPLAN's floating frames: the job, operator and section lists of the entry grid, the row
// detail frames, the cell information frame, the floating row header, the operator choice, the
// drag marker and the board's pop-up menu. Each lies hidden until its handler brings it in front.
#include "design_parts.h"

namespace planning {

namespace {

using namespace ui::design;
namespace c = ui::cell;

// The default of kListFrame. Of the three pick lists just the operators' keeps it; the section and
// job frames name their own colour after Like(kListFrame), which is how the lists are told apart.
constexpr ui::Color kLightYellow = 0x80FFFF;
// Given to Frm_DetAff, to its inner panel Pic_DetAff_FRMOF and to their locked boxes, so that
// values read as text on the frame. The panel's edge would show if its colour differed.
constexpr ui::Color kJobFrame = 0xFEE4E0;
// Common to the section and operator details, which share one layout: name on top, grid in the
// middle, total and strip below.
constexpr ui::Color kLoadFrame = 0xFBCAB5;
// Sets the information strip apart from the board above it. The strip's own boxes are white,
// except CTX_INFO_GRAPH_CHARGE.
constexpr ui::Color kInfo = 0xC0FFFF;
// Has two unrelated uses: the CTX_INFO_GRAPH_CHARGE box, and the floating row header with its text
// box. A change made for one shows in the other.
constexpr ui::Color kLoadBox = 0xE1FDFD;
// Background of the operator choice alone.
constexpr ui::Color kChoice = 0xC0C0C0;
// Reaches the screen through Strip, so all the button strips change together. The selection frame
// has a constant of its own with the same value.
constexpr ui::Color kStrip = 0xE0E0E0;
// Repeats the font of the same name in fheuplan_design.cpp; both are local to their file, so they
// neither clash nor follow each other.
const ui::Font kBold{"Arial", 8.25, true};
// Larger than kBold so that a list's title stands out from its rows, which kListGrid sets back to
// kBold.
const ui::Font kListFont{"Arial", 9.75, true};
// Font and default colour only: position, title and Hidden() stay with each frame, and a frame
// that leaves out Hidden() would be on view from the start.
const Style kListFrame{.font = kListFont, .props = {{"BackColor", kLightYellow}}};
// SingleSelect makes a click choose a whole row, as suits a list from which one record is picked.
// Tab skips the grid, so focus has to be given to it by code or by the mouse.
const Style kListGrid{.font = kBold, .props = {{"TabStop", false}, {"OperationMode", ui::op_mode::SingleSelect}}};
// Used by Caption, whose labels stand on frames of several colours; being transparent, they need
// no colour argument.
const Style kClear{.props = {{"BackStyle", 0}}};
// MaxRows 0 opens the grid empty. The detail grids have no Bound() and their columns name no
// field, so rows and values must be put in by code; the pick lists, by contrast, get theirs from a
// data source. Tab stops are left alone here, unlike in kListGrid.
const Style kDetailGrid{.font = kBold,
                        .props = {{"OperationMode", ui::op_mode::SingleSelect}, {"MaxRows", 0}, {"DisplayRowHeaders", false}}};
// The locked, centred, bold total boxes of the detail frames.
const Style kTotal{.font = kBold, .props = {{"Locked", true}, {"Alignment", 2}, {"TabStop", false}}};

// A column the user can read but not change. An empty field name means that the data source does
// not fill the column, as with "Notes" in the operator list. DBG_SELECT's "Affecté" is built with
// Column instead, because its check box has to accept clicks.
ColumnLine Shown(std::string header, std::string field, double width) {
    // The strings arrive by value and are moved on, so they must not be read again after this
    // call.
    return Column(std::move(header), std::move(field), width).Locked();
}

// A detail frame's box: locked, bold, in the frame's colour.
ControlLine Box(std::string name, Rect at, std::string container, ui::Color back) {
    // Locked stops typing but still lets code set the text and the user select it. Totals are not
    // built with Box: they need kTotal's centring, and three of them turn TabStop back on after
    // Like(kTotal), which leaves each detail frame one box that Tab can reach.
    return TextBox(std::move(name), at).In(std::move(container)).Font(kBold).Back(back).NoTabStop().Set("Locked", true);
}

// The text comes before the container, and both are strings: swapping them compiles, yet puts the
// label in a container named after its caption. Box takes the container in that third place, so
// take care when turning one into the other.
ControlLine Caption(std::string name, Rect at, std::string text, std::string container) {
    // No font or tab setting is needed, as a label never takes the focus.
    return Label(std::move(name), at, std::move(text)).In(std::move(container)).Like(kClear);
}

// The strip along a frame's bottom edge and its "&Fermer" button.
ControlLine Strip(std::string name, Rect at, std::string container) {
    // The height must leave room for the button, which ends at 60 + 360 = 420; the strips here are
    // 450 or 480 high. The caller gives the position, for instance 3690 + 450 = 4140 in the
    // 4200-high operator list, which leaves a margin of 60.
    return PictureBox(std::move(name), at).In(std::move(container)).Back(kStrip).Set("BorderStyle", 0);
}
// The second argument is the strip's name, not the frame's, so Strip and Close are written as a
// pair. Each button still has its own name, since its click handler must know which frame to hide.
ControlLine Close(std::string name, std::string strip) {
    // The place counts from the strip: in FRM1_OPE, whose strip is at 60, 3690, the button lands
    // at 180, 3750. The operator choice has no strip, so its "&Fermer" is written out with its own
    // position.
    return CommandButton(std::move(name), {120, 60, 1200, 360}, "&Fermer").In(std::move(strip)).Tip("Fermer la fenêtre");
}

}  // namespace

// Extends the caller's builder in place, so it is meant to be called once per design: a second
// call would add the same names again. Frm_plangraph and the three list sources have to be defined
// by the caller.
void Add_Editing_Controls(WindowLine& w) {
    // The pick lists name no container and so lie on the window, able to cover the entry sheet;
    // the other frames belong to Frm_plangraph and disappear with it. Pic_pointer must stay there
    // too, because the mouse code places it from the board grid's own Left and Top. Frm_info_graph
    // starts at 7110, just where the board grid ends (1170 + 5940), and covers the buttons at
    // 7230. Pic_DetAff_FRMOF is hidden separately, so showing Frm_DetAff does not reveal it.
    // M_AffectOpe is hidden from the menu bar, as a right click opens it through PopupMenu.
    w.Controls({
        // The pick lists of the entry grid.
        Frame("FRM1_OPE", {600, 1200, 9900, 4200}, "Liste des opérateurs").Like(kListFrame).Hidden(),
        Grid("DBG_OPE", {60, 300, 9780, 3360}).In("FRM1_OPE").Bound("DBD_OPE").Like(kListGrid)
            .Set("DisplayRowHeaders", false)
            .Columns({Shown("Code", "TOPE_CodOpe", 6), Shown("Nom", "TOPE_NomOpe", 24.12),
                      Shown("Prénom", "TOPE_Prenom", 18.62), Shown("Notes", "", 30.37)}),
        Strip("Bar_OPE", {60, 3690, 9780, 450}, "FRM1_OPE"),
        Close("Cmd_Fermer_Ope", "Bar_OPE"),
        Frame("FRM1_SEC", {1200, 1500, 6000, 4200}, "Liste des sections").Like(kListFrame).Back(0x808000).Hidden(),
        Grid("DBG_SEC", {60, 300, 5880, 3360}).In("FRM1_SEC").Bound("DBD_SEC").Like(kListGrid)
            .Set("DisplayRowHeaders", false)
            .Columns({Shown("Code", "TSEC_CodSec", 7), Shown("Libellé", "TSEC_LibSec", 26.62)}),
        Strip("Bar_SEC", {60, 3690, 5880, 450}, "FRM1_SEC"),
        Close("Cmd_Fermer_Sec", "Bar_SEC"),
        Frame("FRM1_AFF", {300, 900, 8400, 5400}, "Liste des affaires").Like(kListFrame).Back(0xFFFFC0).Hidden(),
        Grid("DBG_AFF", {60, 300, 8280, 4560}).In("FRM1_AFF").Bound("DBD_AFF").Like(kListGrid)
            .Set("DisplayRowHeaders", false)
            .Columns({Shown("N° aff.", "TAFF_NumAff", 9.37), Shown("Client", "TAFF_NomClient", 19.5),
                      Shown("Immat.", "TAFF_Immatr", 14.12), Shown("*", "TAFF_Etat", 3.75)}),
        Strip("Bar_AFF", {60, 4890, 8280, 450}, "FRM1_AFF"),
        Close("Cmd_Fermer_Aff", "Bar_AFF"),

        // The job or order detail of a row, over the board.
        Frame("Frm_DetAff", {3060, 0, 6615, 7695}).In("Frm_plangraph").Back(kJobFrame).Font(kBold).Hidden(),
        Caption("CTL_DetAff_Numaff", {120, 180, 1500, 255}, "Affaire", "Frm_DetAff"),
        Box("CTX_DetAff_Numaff", {1680, 120, 1300, 315}, "Frm_DetAff", kJobFrame),
        Caption("CTL_DetAff_Nomclient", {120, 540, 1500, 255}, "Client", "Frm_DetAff"),
        Box("CTX_DetAff_Nomclient", {1680, 480, 4700, 315}, "Frm_DetAff", kJobFrame),
        Caption("CTL_DetAff_DebFab", {120, 900, 1500, 255}, "Début prévu le", "Frm_DetAff"),
        Box("CTX_DetAff_DebFab", {1680, 840, 1300, 315}, "Frm_DetAff", kJobFrame),
        Caption("CTL_DetAff_FinFab", {3240, 900, 1500, 255}, "Fin prévue le", "Frm_DetAff"),
        Box("CTX_DetAff_FinFab", {4800, 840, 1300, 315}, "Frm_DetAff", kJobFrame),
        PictureBox("Pic_DetAff_FRMOF", {60, 1200, 6480, 1500}).In("Frm_DetAff").Back(kJobFrame).Set("BorderStyle", 0)
            .Hidden(),
        Caption("CTL_DetAff_NumOF", {60, 60, 1500, 255}, "OF", "Pic_DetAff_FRMOF"),
        Box("CTX_DetAff_NumOF", {1620, 0, 1300, 315}, "Pic_DetAff_FRMOF", kJobFrame),
        Caption("CTL_DetAff_Qte", {3180, 60, 1700, 255}, "Quantité prévue", "Pic_DetAff_FRMOF"),
        Box("CTX_DetAff_Qte", {4920, 0, 1100, 315}, "Pic_DetAff_FRMOF", kJobFrame),
        Caption("CTL_DetAff_CODART", {60, 420, 1500, 255}, "Article", "Pic_DetAff_FRMOF"),
        Box("CTX_DetAff_CODART", {1620, 360, 1600, 315}, "Pic_DetAff_FRMOF", kJobFrame),
        Box("CTX_DetAff_Libart", {3300, 360, 3100, 315}, "Pic_DetAff_FRMOF", kJobFrame),
        Caption("CTL_DetAff_DatDispoMat", {60, 780, 1900, 255}, "Matière disponible le ", "Pic_DetAff_FRMOF"),
        Box("CTX_DetAff_DatDispoMat", {2040, 720, 1300, 315}, "Pic_DetAff_FRMOF", kJobFrame),
        Caption("CTL_DetAff_QteFab", {60, 1140, 2300, 255}, "Quantité déjà fabriquée", "Pic_DetAff_FRMOF"),
        Box("CTX_DetAff_QteFab", {2400, 1080, 1100, 315}, "Pic_DetAff_FRMOF", kJobFrame),
        Grid("DBG_DetAFF", {60, 2760, 6480, 3720}).In("Frm_DetAff").Like(kDetailGrid)
            .Columns({Shown("Date", "", 10), Shown("Section", "", 6), Shown("", "", 16),
                      Shown("Heures prévues", "", 12).Align(1)}),
        Caption("CTL_DetAff_Reel", {120, 6600, 1300, 255}, "Temps passé", "Frm_DetAff"),
        TextBox("CTX_DetAff_Reel", {1440, 6540, 1300, 315}).In("Frm_DetAff").Like(kTotal).Back(kJobFrame),
        Caption("CTL_DetAff_TotH", {3000, 6600, 2000, 255}, "Temps prévu (futur)", "Frm_DetAff"),
        TextBox("CTX_DetAff_TotH", {5040, 6540, 1300, 315}).In("Frm_DetAff").Like(kTotal).Back(kJobFrame)
            .Set("TabStop", true),
        Strip("Bar_DetAff", {0, 7020, 6615, 480}, "Frm_DetAff"),
        Close("Cmd_Fermer_DetAff", "Bar_DetAff"),

        // The section detail of a row.
        Frame("Frm_DetSec", {2520, 0, 7335, 7335}).In("Frm_plangraph").Back(kLoadFrame).Font(kBold).Hidden(),
        Caption("CTL_DetSec_LibSec", {120, 180, 1000, 255}, "Section", "Frm_DetSec"),
        Box("CTX_DetSec_LibSec", {1140, 120, 3600, 315}, "Frm_DetSec", kLoadFrame),
        Grid("DBG_DetSec", {60, 540, 7200, 5640}).In("Frm_DetSec").Like(kDetailGrid)
            .Columns({Shown("Date", "", 10), Shown("Affaire/OF", "", 10), Shown("Heures prévues", "", 12).Align(1),
                      Shown("Client", "", 22)}),
        Caption("CTL_CapaJour", {120, 6300, 1300, 255}, "Capacité jour", "Frm_DetSec"),
        TextBox("CTX_CapaJour", {1440, 6300, 1000, 255}).In("Frm_DetSec").Font(kBold).Back(kLoadFrame).NoTabStop()
            .Set({{"Locked", true}, {"BorderStyle", 0}}),
        Caption("CTL_DetSec_TotH", {4200, 6300, 700, 255}, "Total", "Frm_DetSec"),
        TextBox("CTX_DetSec_TotH", {4920, 6240, 1300, 315}).In("Frm_DetSec").Like(kTotal).Back(kLoadFrame)
            .Set("TabStop", true),
        Strip("Bar_DetSec", {0, 6780, 7335, 480}, "Frm_DetSec"),
        Close("Cmd_Fermer_DetSec", "Bar_DetSec"),

        // The operator detail of a row.
        Frame("Frm_DetOper", {3060, 0, 7995, 7335}).In("Frm_plangraph").Back(kLoadFrame).Font(kBold).Hidden(),
        Caption("CTL_DetOper_NOM", {120, 180, 1000, 255}, "Nom", "Frm_DetOper"),
        Box("CTX_DetOper_NOM", {1140, 120, 3600, 315}, "Frm_DetOper", kLoadFrame),
        Grid("DBG_DetOper", {60, 540, 7860, 5640}).In("Frm_DetOper").Like(kDetailGrid)
            .Columns({Shown("Date", "", 10), Shown("Affaire/OF", "", 10), Shown("Heures prévues", "", 12).Align(1),
                      Shown("Client", "", 26)}),
        Caption("CTL_Detoper_TotH", {4860, 6300, 700, 255}, "Total", "Frm_DetOper"),
        TextBox("CTX_Detoper_TotH", {5580, 6240, 1300, 315}).In("Frm_DetOper").Like(kTotal).Back(kLoadFrame)
            .Set("TabStop", true),
        Strip("Bar_DetOper", {0, 6780, 7995, 480}, "Frm_DetOper"),
        Close("Cmd_Fermer_DetOper", "Bar_DetOper"),

        // The cell information strip, over the board's bottom button bar.
        Frame("Frm_info_graph", {0, 7110, 11880, 600}).In("Frm_plangraph").Back(kInfo).Font(kBold).Hidden(),
        Caption("CTL_INFO_GRAPH_NUMAFF", {60, 180, 700, 255}, "Affaire", "Frm_info_graph"),
        Box("CTX_INFO_GRAPH_NUMAFF", {780, 120, 1000, 315}, "Frm_info_graph", 0xFFFFFF),
        Caption("CTL_INFO_GRAPH_SecOper", {1860, 180, 700, 255}, "Section", "Frm_info_graph"),
        Box("CTX_INFO_GRAPH_LIBSEC", {2580, 120, 2700, 315}, "Frm_info_graph", 0xFFFFFF),
        Caption("CTL_INFO_GRAPH_CAPA", {5340, 180, 480, 255}, "Capa", "Frm_info_graph"),
        Box("CTX_INFO_GRAPH_CAPA", {5820, 120, 700, 315}, "Frm_info_graph", 0xFFFFFF),
        Caption("Label3", {6600, 180, 480, 255}, "Date", "Frm_info_graph"),
        Box("CTX_INFO_GRAPH_DATE", {7080, 120, 700, 315}, "Frm_info_graph", 0xFFFFFF),
        Caption("Label23", {7860, 180, 1620, 255}, "Heures planifiées", "Frm_info_graph"),
        Box("CTX_INFO_GRAPH_DUREE", {9480, 120, 900, 315}, "Frm_info_graph", 0xFFFFFF),
        Box("CTX_INFO_GRAPH_CHARGE", {10500, 120, 1200, 315}, "Frm_info_graph", kLoadBox),

        // The full text of a row header, while the mouse rests on it.
        Frame("Frm_detail", {60, 1200, 3600, 1200}).In("Frm_plangraph").Back(kLoadBox).Font(kBold).Hidden(),
        TextBox("CTX_DETAIL", {60, 60, 3480, 1080}).In("Frm_detail").Font(kBold).Back(kLoadBox).NoTabStop()
            .Set({{"MultiLine", true}, {"Locked", true}}),

        // The operator choice of a period's unassigned hours.
        Frame("Frm_ChoixOpe", {2400, 1200, 7320, 5040}, "Choix opérateur").In("Frm_plangraph").Back(kChoice)
            .Font(kBold).Hidden(),
        Grid("DBG_SELECT", {60, 300, 7200, 4080}).In("Frm_ChoixOpe").Bound("DBD_OPE").Font(kBold)
            .Set({{"DisplayRowHeaders", false}, {"DAutoSave", false}})
            .Columns({Shown("Code", "TOPE_CodOpe", 6), Shown("Nom", "TOPE_NomOpe", 16), Shown("Prénom", "TOPE_Prenom", 12),
                      Column("Affecté", "", 7).Type(c::CheckBox),
                      Column("%", "", 7).Type(c::Float).Decimals(2).Align(1).Locked(), Shown("", "", 3)}),
        CommandButton("Cmd_OkChoixOpe", {4380, 4500, 1300, 420}, "OK").In("Frm_ChoixOpe"),
        CommandButton("Cmd_Fermer_ChoixOpe", {5820, 4500, 1300, 420}, "&Fermer").In("Frm_ChoixOpe")
            .Tip("Fermer la fenêtre"),

        // The marker a dragged bar moves with.
        PictureBox("Pic_pointer", {0, 0, 15, 240}).In("Frm_plangraph").Back(0x808080).Set("BorderStyle", 0).Hidden(),

        // The pop-up menu of a planned cell of the job-and-section tab.
        Menu("M_AffectOpe", "Choix opérateur").Hidden(),
        Menu("M_ChoixOpe", "Choisir un opérateur").In("M_AffectOpe"),
        Menu("M_SupprPeriod", "Supprimer la période").In("M_AffectOpe"),
        Menu("M_AllongePeriod", "Rallonger la période").In("M_AffectOpe"),
    });
}

}  // namespace planning
