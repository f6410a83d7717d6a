// The design of FHEUPLAN: 12120 by 8730 twips, fixed border, no title-bar buttons, keys seen by
// the window first. The tab strip and the board frame (start date, scroll and zoom buttons, the
// week row, the day header and the board grid, the help labels and the board's buttons) lie over
// the entry sheet (date line, the planned-hours grid, "&Graphe" and "&Quit"). The selection frame
// floats over the board. The frames and lists of the editing half are added by
// Add_Editing_Controls (fheuplan_design_edit.cpp).
#include "planning/fheuplan.h"

#include "design_parts.h"
#include "ui/design.h"

namespace planning {

namespace {

using namespace ui::design;
namespace c = ui::cell;

// Shared by the window and the borderless Frm_plangraph, so the board frame merges with the window
// around it. Give the two different values and the frame's outline appears.
constexpr ui::Color kWindow = 0xFDAD7D;
// Colours FRM1_Feuille and the locked CTX_NOMOPE, which therefore reads as text lying on the sheet
// rather than as a box to fill in. FRM1_AFF in the editing half repeats this value as a literal
// and does not follow a change made here.
constexpr ui::Color kSheet = 0xFFFFC0;
// Used for Frm_Select and for the two borderless picture boxes inside it. The boxes group the
// criteria under their check box without showing as separate panels.
constexpr ui::Color kSelect = 0xE0E0E0;
constexpr ui::Color kHint = 0x800000;

// Serves the window, the board grid and, through kSelectBox, the criteria boxes. The editing half
// has its own kBold in its own unnamed namespace, so a new size has to be set in both places.
const ui::Font kBold{"Arial", 8.25, true};
const ui::Font kDateFont{"Arial", 12, true};
// Keeps the operator name above the entry grid in the same type as the grid's cells. kNavButton
// spells out the same font for itself and is not affected by a change here.
const ui::Font kBoxFont{"Arial", 9.75, true};

// BackStyle 0 makes a label transparent, so one style suits labels on the sheet, the board and the
// selection frame, whatever the colour beneath.
const Style kClear{.props = {{"BackStyle", 0}}};
// For the scroll and zoom buttons, whose captions are just signs such as "<<" and "+".
const Style kNavButton{.font = ui::Font{"Arial", 9.75, true}};
// White on the grey of Frm_Select marks the boxes that accept typing. MaxLength stays with each
// box because the limits differ, from 5 for CTX_Sel_Imput to 20 for CTX_Sel_Codart.
const Style kSelectBox{.font = kBold, .props = {{"BackColor", 0xFFFFFF}}};

// Builds the whole description in one pass: window properties, then this half's controls, then the
// editing half. Controls are tied together by name: In() gives the container and Bound() the data
// source, so a renamed frame or source must be renamed in each string that refers to it, in both
// halves. Positions count from the container's corner: CTX_SEL_CODCLI at 1440 inside Pic_Sel_AFF,
// itself at 120, stands 1560 from the left of Frm_Select.
ui::FormDesign Make() {
    // The size has to hold two layers of equal extent. The sheet runs from 60 to 60 + 8100 = 8160
    // down the window; the tab strip ends at 60 + 345 = 405, where the board frame starts, and 405
    // + 7755 is 8160 again. Strip and board together thus hide the sheet completely, and changing
    // one height alone would let a band of it show.
    WindowLine w = Window("FHEUPLAN", "Gestion manuelle du planning", 12120, 8730);
    // The fixed border goes with the absolute positions below, which are not recomputed for
    // another size. KeyPreview gives the window's key handler each key before the focused control
    // gets it, so a form-wide key can work from any box. With no control box, the two "&Quit"
    // buttons are the visible ways out.
    w.Back(kWindow).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
        .KeyPreview().Font(kBold);
    // The three board grids must stay aligned. The week row ends at 450 + 300 = 750, where the day
    // header starts, and that ends at 1170, where the board starts. Their right edges meet too:
    // 2495 + 9325 and 60 + 11760 both give 11820, and the 2435 twips left over belong to the
    // board's row headers. Column counts all derive from kBoardColumns. DragSelectsBlock is off
    // because dragging moves a bar. DBD_HEUP's "where false" yields the columns without any row.
    // Tab numbers run 0 to 4 on the sheet, 10 to 20 on the board and 30 to 46 in the criteria.
    w.Controls({
        DataSource("DBD_HEUP", "select * from THEU where false;"),
        DataSource("DBD_SEC", "TSEC").Set({{"RecordsetType", ui::vbRSTypeTable}, {"ReadOnly", true}}),
        DataSource("DBD_OPE", "select * from TOPE where TOPE_Actif = true order by TOPE_CODOPE").Set({{"ReadOnly", true}}),
        DataSource("DBD_AFF", "select *  from TAFF  where TAFF_Etat <> \"S\" order by TAFF_NumAff desc;")
            .Set({{"ReadOnly", true}}),

        // ---- The entry sheet: planned hours of one date. ----
        Frame("FRM1_Feuille", {60, 60, 11880, 8100}).Back(kSheet).Set("BorderStyle", 0),
        Label("Label1", {120, 165, 660, 300}, "Date:").In("FRM1_Feuille").Font(kDateFont).Like(kClear),
        TextBox("CTX_Date", {780, 105, 1560, 405}).In("FRM1_Feuille").Font(kDateFont).Back(0xFFFFFF).Tab(0)
            .Set("MaxLength", 10),
        CommandButton("Cmd_Cal_Date", {2400, 105, 405, 405}, "...").In("FRM1_Feuille").Tip("Appel calendrier")
            .NoTabStop(),
        TextBox("CTX_NOMOPE", {2940, 105, 3000, 405}).In("FRM1_Feuille").Font(kBoxFont).Back(kSheet).Fore(0)
            .NoTabStop().Set("Locked", true),
        Label("CTL_F4", {6060, 180, 2160, 255}, "F4: Consulter les listes").In("FRM1_Feuille").Fore(kHint).Like(kClear),
        CommandButton("Cmd_AFFAIRE", {8400, 105, 1935, 405}, "&Détail Affaire/OF").In("FRM1_Feuille")
            .Tag("Détail Affaire/OF").Tab(2).Disabled(),
        Grid("DBG_HEUP", {120, 600, 11640, 6840}).In("FRM1_Feuille").Bound("DBD_HEUP").Tag("Grille de saisie").Tab(1)
            .Font(kBoxFont).Set({{"MaxRows", 0}, {"EditEnterAction", 0}})
            .Columns({
                Column("Opér.", "THEU_CodOpe", 5.5).MaxLen(4),
                Column("Section", "THEU_CodSec", 6.75).MaxLen(3),
                Column("N° aff.", "THEU_NumAff", 10).MaxLen(8).Upper(),
                Column("Nb.heures planifiées", "THEU_NbrHPlan", 9).Type(c::Float).Decimals(2).Align(1),
                Column("Notes", "THEU_Notes", 31.62).MaxLen(50),
                Column("Date", "THEU_Date", 0).MaxLen(10).Hidden(),
                Column("Nom opérateur", "", 16.12).Locked(),
                Column("Libellé section", "", 16.12).Locked(),
            }),
        CommandButton("Cmd_VisuGraph", {8160, 7560, 1620, 420}, "&Graphe").In("FRM1_Feuille")
            .Tip("Visualisation graphique").Tab(3),
        CommandButton("Cmd_Quitter", {9960, 7560, 1620, 420}, "&Quit").In("FRM1_Feuille").Tab(4),

        // ---- The board. ----
        TabSet("SST_PlanGraph", {60, 60, 11880, 345})
            .Tabs({" Synthèse affaires/OF", " Détail affaires/OF", "Charge par section", "Charge par opérateur"})
            .NoTabStop(),
        Frame("Frm_plangraph", {60, 405, 11880, 7755}).Back(kWindow).Set("BorderStyle", 0),
        Label("CTL_DatDebGraph", {60, 105, 1200, 255}, "Date de début").In("Frm_plangraph").Like(kClear),
        TextBox("CTX_DatDebGraph", {1260, 60, 1290, 330}).In("Frm_plangraph").Back(0xFFFFFF).Tab(10)
            .Set("MaxLength", 10),
        Label("CTL_ParMois", {2760, 105, 780, 255}, "par mois").In("Frm_plangraph").Like(kClear),
        CommandButton("Cmd_mois_back", {3540, 60, 450, 330}, "<<").In("Frm_plangraph").Like(kNavButton).Tab(11),
        CommandButton("Cmd_mois_fwd", {4000, 60, 450, 330}, ">>").In("Frm_plangraph").Like(kNavButton).Tab(12),
        Label("CTL_ParSemaine", {4620, 105, 1000, 255}, "par semaine").In("Frm_plangraph").Like(kClear),
        CommandButton("Cmd_sem_back", {5640, 60, 450, 330}, "<").In("Frm_plangraph").Like(kNavButton).Tab(13),
        CommandButton("Cmd_sem_fwd", {6100, 60, 450, 330}, ">").In("Frm_plangraph").Like(kNavButton).Tab(14),
        Label("CTL_Zoom", {6780, 105, 600, 255}, "Zoom").In("Frm_plangraph").Like(kClear),
        CommandButton("CMD_ZOOM", {7380, 60, 450, 330}, "+").Index(0).In("Frm_plangraph").Like(kNavButton).Tab(15),
        CommandButton("CMD_ZOOM", {7840, 60, 450, 330}, "-").Index(1).In("Frm_plangraph").Like(kNavButton).Tab(16),
        Grid("DBG_SEM", {2495, 450, 9325, 300}).In("Frm_plangraph").NoTabStop()
            .Set({{"MaxRows", 1}, {"MaxCols", Week_Columns(kBoardColumns)}, {"DisplayRowHeaders", false},
                  {"DisplayColHeaders", false}, {"ScrollBars", 0}, {"GridShowVert", true}, {"ColHeaderDisplay", 0}}),
        Grid("DBG_Entete_Graph", {2495, 750, 9325, 420}).In("Frm_plangraph").NoTabStop()
            .Set({{"MaxRows", 2}, {"MaxCols", kBoardColumns}, {"DisplayRowHeaders", false}, {"DisplayColHeaders", false},
                  {"ScrollBars", 0}, {"ColHeaderDisplay", 0}, {"OperationMode", ui::op_mode::Read}}),
        Grid("DBG_PLANGRAPH", {60, 1170, 11760, 5940}).In("Frm_plangraph").Font(kBold).Tab(17)
            .Set({{"MaxRows", 0}, {"MaxCols", kBoardColumns}, {"ScrollBars", 2}, {"ColHeaderDisplay", 0},
                  {"RowHeaderDisplay", 0}, {"DragSelectsBlock", false}}),
        Label("CTL_AideF5", {60, 7170, 5400, 255}, "F5 pour afficher le détail d'une cellule").In("Frm_plangraph")
            .Like(kClear),
        Label("CTL_AideDblClic", {60, 7440, 5400, 255}, "Double clic sur un entête de ligne : Détail Affaire/section")
            .In("Frm_plangraph").Like(kClear),
        CommandButton("Cmd_Select", {6600, 7230, 1500, 420}, "&Select").In("Frm_plangraph").Tab(18),
        CommandButton("CMD_REFRESH", {8220, 7230, 1500, 420}, "&Recaler").In("Frm_plangraph").Tab(19).Disabled(),
        CommandButton("Cmd_Close_Graph", {10260, 7230, 1500, 420}, "&Quit").In("Frm_plangraph").Tab(20),

        // ---- The selection criteria, over the board. ----
        Frame("Frm_Select", {2280, 1380, 7560, 5340}, "Critères de sélection").Back(kSelect).Hidden(),
        CheckBox("CHK_Sel_Aff", {120, 300, 3480, 285}, "Affaires sur mesure").In("Frm_Select").Tab(30)
            .Set("Value", 1),
        PictureBox("Pic_Sel_AFF", {120, 600, 3480, 3480}).In("Frm_Select").Back(kSelect).Set("BorderStyle", 0),
        Label("CTL_Sel_Client", {0, 60, 1380, 255}, "Client").In("Pic_Sel_AFF").Like(kClear),
        TextBox("CTX_SEL_CODCLI", {1440, 0, 1800, 315}).In("Pic_Sel_AFF").Like(kSelectBox).Tab(31).Set("MaxLength", 12),
        Label("CTL_Sel_CM", {0, 480, 1380, 255}, "Contremarque").In("Pic_Sel_AFF").Like(kClear),
        TextBox("CTX_SEL_CM", {1440, 420, 1800, 315}).In("Pic_Sel_AFF").Like(kSelectBox).Tab(32).Set("MaxLength", 12),
        CheckBox("CHK_Sel_Neuf", {0, 900, 3300, 255}, "Neuf seulement").In("Pic_Sel_AFF").Tab(33),
        CheckBox("CHK_Sel_Repar", {0, 1230, 3300, 255}, "Réparations seulement").In("Pic_Sel_AFF").Tab(34),
        Label("CTL_Sel_AffUser1", {0, 1620, 3300, 255}).In("Pic_Sel_AFF").Like(kClear).Hidden(),
        TextBox("CTX_Sel_AffUser1", {0, 1890, 3240, 315}).In("Pic_Sel_AFF").Like(kSelectBox).Tab(35)
            .Set("MaxLength", 20).Hidden(),
        Label("CTL_Sel_AffUser2", {0, 2340, 3300, 255}).In("Pic_Sel_AFF").Like(kClear).Hidden(),
        TextBox("CTX_Sel_AffUser2", {0, 2610, 3240, 315}).In("Pic_Sel_AFF").Like(kSelectBox).Tab(36)
            .Set("MaxLength", 20).Hidden(),
        CheckBox("CHK_Sel_OF", {3840, 300, 3480, 285}, "Fabications standard (OF)").In("Frm_Select").Tab(37)
            .Set("Value", 1),
        PictureBox("Pic_Sel_OF", {3840, 600, 3600, 1380}).In("Frm_Select").Back(kSelect).Set("BorderStyle", 0),
        Label("CTL_Sel_Codart", {0, 60, 1200, 255}, "Article").In("Pic_Sel_OF").Like(kClear),
        TextBox("CTX_Sel_Codart", {1260, 0, 2280, 315}).In("Pic_Sel_OF").Like(kSelectBox).Tab(38).Set("MaxLength", 20),
        Label("CTL_Sel_Imput", {0, 480, 1200, 255}, "Affaire").In("Pic_Sel_OF").Like(kClear),
        TextBox("CTX_Sel_Imput", {1260, 420, 1000, 315}).In("Pic_Sel_OF").Like(kSelectBox).Tab(39).Set("MaxLength", 5),
        Label("CTL_Sel_CLIOF", {0, 900, 1200, 255}, "Client").In("Pic_Sel_OF").Like(kClear),
        TextBox("CTX_Sel_CLIOF", {1260, 840, 1800, 315}).In("Pic_Sel_OF").Like(kSelectBox).Tab(40).Set("MaxLength", 12),
        Label("CTL_Sel_Datdeb", {120, 4260, 1920, 255}, "Début des travaux du ").In("Frm_Select").Like(kClear),
        TextBox("CTX_Sel_MinDatdeb", {2040, 4200, 1260, 315}).In("Frm_Select").Like(kSelectBox).Tab(41)
            .Set("MaxLength", 10),
        Label("CTL_Sel_Datdeb_au", {3360, 4260, 360, 255}, "au").In("Frm_Select").Like(kClear),
        TextBox("CTX_Sel_MaxDatdeb", {3720, 4200, 1260, 315}).In("Frm_Select").Like(kSelectBox).Tab(42)
            .Set("MaxLength", 10),
        Label("CTL_Sel_Datfin", {120, 4680, 1920, 255}, "Fin des travaux du ").In("Frm_Select").Like(kClear),
        TextBox("CTX_Sel_MinDatfin", {2040, 4620, 1260, 315}).In("Frm_Select").Like(kSelectBox).Tab(43)
            .Set("MaxLength", 10),
        Label("CTL_Sel_Datfin_au", {3360, 4680, 360, 255}, "au").In("Frm_Select").Like(kClear),
        TextBox("CTX_Sel_MaxDatfin", {3720, 4620, 1260, 315}).In("Frm_Select").Like(kSelectBox).Tab(44)
            .Set("MaxLength", 10),
        CommandButton("Cmd_Sel_OK", {5700, 4140, 1500, 420}, "OK").In("Frm_Select").Tab(45),
        CommandButton("Cmd_FermerSelect", {5700, 4680, 1500, 420}, "&Fermer").In("Frm_Select")
            .Tip("Fermer la fenêtre").Tab(46),
    });
    // Must run before w is returned, and relies on names given above: its detail frames sit in
    // Frm_plangraph and its lists are bound to DBD_OPE, DBD_SEC and DBD_AFF.
    Add_Editing_Controls(w);
    // The builder is converted to the plain FormDesign here; controls added to a WindowLine after
    // this point would not reach the design.
    return w;
}

}  // namespace

// Hands out one shared, read-only description. Make reads the fonts and styles defined at
// namespace scope, so the first call belongs in running code, not in the initialiser of a global
// in another source file.
const ui::FormDesign& FHEUPLAN::Design() {
    // Built on the first call and kept; the language guarantees a single construction even when
    // threads arrive together. If Make throws, nothing is kept and the next call builds again.
    static const ui::FormDesign design = Make();
    // The reference stays valid until the program's static objects are destroyed, so callers need
    // no copy.
    return design;
}

}  // namespace planning
