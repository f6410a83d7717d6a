// The design of FHEU: 12015 by 8550 twips, blue-grey, fixed border, no title-bar buttons. The
// date line along the top with the detail button, the toolbar and the operator total; the sheet
// with the hours grid below it; the pick lists and the two payroll-event frames lie behind the
// sheet until they are brought in front of it; the bottom line holds the F5 reminder, the event
// buttons and Quit.
#include "hours/fheu.h"

#include "ui/design.h"

namespace hours {

namespace {

using namespace ui::design;
namespace c = ui::cell;

// Colours are written blue-green-red, high byte first, as kLightYellow shows: 0x80FFFF is blue 80,
// green FF, red FF. So 0xFDAD7D is blue FD, green AD, red 7D. A value copied from an RGB tool has
// to have its outer bytes swapped. This one also backs the picture boxes and the sheet's frame,
// which therefore do not stand out from the window.
constexpr ui::Color kWindow = 0xFDAD7D;
// Shared by the pick-list frames and the bars under them, so that a list brought in front reads as
// one yellow panel over the sheet.
constexpr ui::Color kLightYellow = 0x80FFFF;
// Blue FE, green E4, red E0: a pale blue for the operator total, which has no tab stop and is
// written by the code.
constexpr ui::Color kTotal = 0xFEE4E0;
// The two payroll-event frames have different colours, grey for the day and green for the period,
// so the user can tell an entry for every operator from an entry for one.
constexpr ui::Color kDayFrame = 0xE0E0E0;
constexpr ui::Color kPeriodFrame = 0xC0FFC0;
constexpr ui::Color kDateBox = 0xE9EBE9;

// Has to stay above the styles that copy it: constants of one file are initialised in the order
// they are written, and a style placed higher would copy a font not yet built.
const ui::Font kBold{"Arial", 8.25, true};
const ui::Font kDateFont{"Arial", 12, true};
const ui::Font kBoxFont{"Arial", 9.75, true};

// A style gathers the settings that several controls share and is applied with Like. A setting
// changed here reaches all four pick-list frames; one changed on a single frame below does not
// reach the others.
const Style kListFrame{.font = kBold, .props = {{"BackColor", kLightYellow}}};
// Pick-list grids take no tab stop: the lists lie behind the sheet most of the time, and Tab would
// otherwise carry the cursor into a grid the user cannot see. The code gives them the focus when
// it shows them.
const Style kListGrid{.font = kBold, .props = {{"TabStop", false}}};
const Style kCloseBar{.font = kBold, .props = {{"BackColor", kLightYellow}, {"BorderStyle", 0}}};
// For the typed dates of the two event frames, CTX_JOUR, CTX_DATDEB and CTX_DATFIN. The sheet's
// own date box does not use it and takes the larger kDateFont.
const Style kDateBoxStyle{.font = kBoxFont, .props = {{"BackColor", kDateBox}}};

// A column the user can read but not type in. An empty field name leaves the column unbound: the
// last six columns of DBG_HEU are made this way and get their text from FHEU::DBG_HEU_DataFill and
// FHEU::Cell_Changed. The line is returned so that a caller can chain more settings, such as Type
// or Hidden.
ColumnLine Shown(std::string header, std::string field, double width) {
    return Column(std::move(header), std::move(field), width).Locked();
}

// The position counts from the corner of the container, not of the window, so one rectangle serves
// every bar: 45 + 330 = 375 fits in a bar 450 high. The container is given by name and has to
// match a PictureBox of the design. The caller may chain more settings, as Cmd_Fermer_ListeAff
// does with its tag.
ControlLine Close_Button(std::string name, std::string container) {
    return CommandButton(std::move(name), {120, 45, 1200, 330}, "&Fermer").In(std::move(container)).Tip("Fermer la fenêtre");
}

// Rectangles are left, top, width and height in twips, counted from the container: CTX_Date starts
// at 780 and is 1560 wide, so UpDown1 begins at 2340. Controls refer to each other by name (In,
// Bound, RowSource); a renamed control has to be renamed in each of these places too.
ui::FormDesign Make() {
    // The inside has to hold everything below: the sheet ends at 60 + 11815 = 11875 across, and
    // Pic_Barre at 7320 + 540 = 7860 down. Moving either one outwards means enlarging the window
    // as well.
    WindowLine w = Window("FHEU", "Relevés des temps", 12015, 8550);
    // With no control box the window has no closing cross, so Cmd_Quitter in the bottom bar is the
    // way out that the design offers. KeyPreview lets the form see a key before the control that
    // has the focus does.
    w.Back(kWindow).Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
        .KeyPreview().Help(643).Font(kBold);
    // The order of the DBG_HEU columns is a contract: the grid code reaches them by number, with
    // the entry in 1 to 8 and the display texts in 9 to 14. A column is inserted or moved only
    // together with the col constants. The event and planned columns start locked;
    // FHEU::DBG_HEU_GotFocus opens the event column for users who may write. FRM1_OPE, FRM1_SEC
    // and FRM1_AFF are not hidden, so only their place behind the sheet conceals them; each has to
    // stay inside its rectangle (FRM1_AFF spans 300 to 11500 across, the sheet 60 to 11875).
    w.Controls({
        DataSource("DBD_HEU"),
        DataSource("DBD_OPE", "select * from TOPE where TOPE_ACTIF = true order by TOPE_CODOPE")
            .Set({{"ReadOnly", true}}),
        DataSource("DBD_SEC", "TSEC").Set({{"RecordsetType", ui::vbRSTypeTable}, {"ReadOnly", true}}),
        DataSource("DBD_EVP", "TEVP").Set({{"RecordsetType", ui::vbRSTypeTable}, {"ReadOnly", true}}),
        // The job and order lists are read when the list is first brought up (FHEU::Open_Job_Lists).
        DataSource("DBD_AFF").Set({{"RecordsetType", ui::vbRSTypeSnaspShot}, {"ReadOnly", true}}),
        DataSource("DBD_OFA").Set({{"ReadOnly", true}}),

        // The date line.
        Label("Label1", {120, 165, 600, 300}, "Date:").Font(kDateFont).Set("BackStyle", 0),
        TextBox("CTX_Date", {780, 105, 1560, 405}).Font(kDateFont).Tab(0).Set("MaxLength", 10),
        UpDown("UpDown1", {2340, 105, 255, 405}).NoTabStop(),
        CommandButton("Cmd_Cal_Date", {2640, 105, 405, 405}, "...").Tip("Appel calendrier").NoTabStop(),
        CommandButton("Cmd_AFFAIRE", {3180, 105, 1935, 405}, "&Détail Affaire/OF").Tag("Détail Affaire/OF").Tab(2),
        PictureBox("Pic_Boutons_ToolBar", {5250, 105, 3030, 405}).Back(kWindow).Set("BorderStyle", 0),
        PressButton("Cmd_ToolBar", {0, 0, 600, 405}, "Sél.").Index(0).In("Pic_Boutons_ToolBar").Tip("Sélection"),
        PressButton("Cmd_ToolBar", {606, 0, 600, 405}, "Rech.").Index(1).In("Pic_Boutons_ToolBar").Tip("Recherche"),
        PressButton("Cmd_ToolBar", {1212, 0, 600, 405}, "Tri").Index(2).In("Pic_Boutons_ToolBar").Tip("Tri"),
        PressButton("Cmd_ToolBar", {1818, 0, 600, 405}, "Impr.").Index(3).In("Pic_Boutons_ToolBar").Tip("Imprimer"),
        PressButton("Cmd_ToolBar", {2424, 0, 600, 405}, "Excel").Index(4).In("Pic_Boutons_ToolBar")
            .Tip("Exporter vers Excel"),
        Label("Label2", {8400, 180, 1440, 285}, "Total opérateur :").Set({{"BackStyle", 0}, {"Alignment", 1}}),
        TextBox("CTX_TOTOPE", {9900, 120, 1140, 375}).Back(kTotal).NoTabStop().Set("Alignment", 2),
        PictureBox("Pic_Boutons_Macro", {11220, 105, 495, 405}).Hidden().Back(kWindow).Set("BorderStyle", 0),
        PressButton("TLB_MACRO", {0, 0, 495, 405}, "Macro").In("Pic_Boutons_Macro").Tip("Macros")
            .Set("FocusOnPress", false),

        // The sheet: the hours of the day.
        Frame("FRM1_Feuille", {60, 600, 11815, 6705}).Back(kWindow).Set("BorderStyle", 0),
        Grid("DBG_HEU", {0, 0, 11615, 6645}).In("FRM1_Feuille").Bound("DBD_HEU").Tip("Saisie des heures").Tab(1)
            .Font(kBold).Set({{"MaxRows", 1}, {"EditEnterAction", 0}})
            .Columns({
                Column("Opér.", "THEU_CodOpe", 5.62).MaxLen(4),
                Column("Section", "THEU_CodSec", 6.75).MaxLen(3),
                Column("Affaire ou OF", "THEU_NumAff", 8.12).MaxLen(8),
                Column("Nb.heures réalisées", "THEU_NbrHRea", 8.5).Type(c::Float).Decimals(2).Align(1),
                Column("Evenem. paye", "THEU_EvenPaye", 7.62).MaxLen(4).Locked(),
                Column("Nbr heures planifiées", "THEU_NbrHPlan", 8.75).Type(c::Float).Decimals(2).Align(1).Locked(),
                Column("Date", "THEU_Date", 0).MaxLen(10).Hidden(),
                Column("Observations", "THEU_Notes", 19.75).MaxLen(50),
                Shown("Nom opérateur", "", 16).MaxLen(36),
                Shown("Libellé section", "", 12).MaxLen(20),
                Shown("Client/Affaire", "", 13.5).MaxLen(60),
                Shown("Contre marque", "", 12.62).MaxLen(60),
                Shown("Travaux", "", 26.12).MaxLen(60),
                Shown("Etat Affaire", "", 15.62).MaxLen(60),
            }),

        // The bottom line.
        Label("CTL_ToucheF5", {120, 7470, 3000, 285}, "Recopie ligne précédente : F5").Set("BackStyle", 0),
        CommandButton("Cmd_Jour", {3600, 7380, 1500, 420}, "&Journée")
            .Tip("Saisie d'un évènement sur une journée pour tous les salariés")
            .Tag("Saisie d'un évènement sur une journée (pour tous)").Tab(3),
        CommandButton("Cmd_Periode", {5220, 7380, 1500, 420}, "&Période")
            .Tip("Saisie d'un évènement sur toute une période pour un salarié")
            .Tag("Saisie d'un évènement sur toute une période pour un salarié").Tab(4),
        PictureBox("Pic_Barre", {9900, 7320, 1980, 540}).Back(kWindow).Set("BorderStyle", 0),
        CommandButton("Cmd_Quitter", {240, 60, 1500, 420}, "&Quit").In("Pic_Barre").Tab(5),

        // The pick lists, behind the sheet until F4 brings one in front.
        Frame("FRM1_OPE", {600, 1200, 7200, 4200}, "Liste des opérateurs").Like(kListFrame),
        Grid("DBG_OPE", {60, 240, 7080, 3420}).In("FRM1_OPE").Bound("DBD_OPE").Like(kListGrid)
            .Columns({Shown("Code", "TOPE_CodOpe", 6), Shown("Nom", "TOPE_NomOpe", 18), Shown("Prénom", "TOPE_Prenom", 14),
                      Shown("Notes", "TOPE_Notes", 16)}),
        PictureBox("Bar_OPE", {60, 3690, 7080, 450}).In("FRM1_OPE").Like(kCloseBar),
        Close_Button("Cmd_Fermer_Ope", "Bar_OPE"),

        Frame("FRM1_SEC", {1200, 1500, 6000, 4200}, "Liste des sections").Like(kListFrame),
        Grid("DBG_SEC", {60, 240, 5880, 3420}).In("FRM1_SEC").Bound("DBD_SEC").Like(kListGrid)
            .Columns({Shown("Code", "TSEC_CodSec", 7), Shown("Libellé", "TSEC_LibSec", 30)}),
        PictureBox("Bar_SEC", {60, 3690, 5880, 450}).In("FRM1_SEC").Like(kCloseBar),
        Close_Button("Cmd_Fermer_Tamiro", "Bar_SEC"),

        Frame("FRM1_AFF", {300, 900, 11200, 5400}, "Liste des Affaires/OFs").Like(kListFrame),
        TabSet("SST_AffOF", {60, 240, 11080, 360}).In("FRM1_AFF").Set("Tabs", 2).NoTabStop(),
        Grid("DBG_AFF", {60, 600, 11080, 4260}).In("FRM1_AFF").Bound("DBD_AFF").Like(kListGrid)
            .Columns({Shown("N° aff.", "TAFF_NumAff", 8), Shown("Client", "TAFF_NomClient", 20),
                      Shown("Marque", "TAFF_NatVeh", 12), Shown("Immat.", "TAFF_Immatr", 10),
                      Shown("*", "TAFF_Etat", 3), Shown("Contremarque", "TAFF_CM", 14),
                      Shown("Opération", "TAFF_LibOPE", 22)}),
        Grid("DBG_OFA", {60, 600, 11080, 4260}).In("FRM1_AFF").Bound("DBD_OFA").Like(kListGrid).Tip("Liste des OF")
            .Hidden()
            .Columns({Shown("N° d'OF", "TOFA_NumOF", 9), Shown("Date", "TOFA_Date", 10).Type(c::Date),
                      Shown("Code article", "TOFA_CodArt", 18), Shown("Var. GAM.", "TOFA_VarGam", 8).Hidden(),
                      Shown("Qte", "TOFA_Qte", 8).Type(c::Float).Decimals(2).Align(1), Shown("Imputation", "TOFA_IMPUT", 12),
                      Shown("Etat", "TOFA_EtatCloture", 6), Shown("Sél.", "", 4).Type(c::CheckBox).Hidden(),
                      Shown("", "", 4).Hidden(), Shown("", "", 4).Hidden(), Shown("", "", 4).Hidden(),
                      Shown("", "TOFA_User1", 10).Hidden(), Shown("", "TOFA_User2", 10).Hidden()}),
        PictureBox("Bar_AFF", {60, 4890, 11080, 450}).In("FRM1_AFF").Like(kCloseBar),
        Close_Button("Cmd_Fermer_ListeAff", "Bar_AFF").Tag("Créer"),

        Frame("FRM1_EVP", {2400, 1500, 6000, 4200}, "Evénements de paye").Like(kListFrame).Hidden(),
        Grid("DBG_EVP", {60, 240, 5880, 3420}).In("FRM1_EVP").Bound("DBD_EVP").Like(kListGrid)
            .Columns({Shown("Code", "TEVP_Code", 7), Shown("Libellé", "TEVP_Libelle", 30)}),
        PictureBox("Bar_EVP", {60, 3690, 5880, 450}).In("FRM1_EVP").Like(kCloseBar),
        Close_Button("Cmd_Fermer_EVP", "Bar_EVP"),

        // A payroll event on a day, for every operator.
        Frame("Frm_Jour", {2400, 1800, 6600, 2400}, "Saisie d'un évènement sur une journér pour tous")
            .Back(kDayFrame).Hidden(),
        Label("Label7", {240, 480, 1400, 285}, "Evènement").In("Frm_Jour").Set("BackStyle", 0),
        DataCombo("DBC_EVPJour", {1740, 420, 3600, 345}).In("Frm_Jour").Tab(6)
            .Columns({Column("Code", "TEVP_Code", 800), Column("Libellé", "TEVP_Libelle", 2600)})
            .Set("RowSource", "DBD_EVP"),
        Label("Label10", {240, 1020, 1400, 285}, "Journée").In("Frm_Jour").Set("BackStyle", 0),
        TextBox("CTX_JOUR", {1740, 960, 1560, 375}).In("Frm_Jour").Like(kDateBoxStyle).Tab(7).Set("MaxLength", 10),
        CommandButton("Cmd_Cal_Jour", {3360, 960, 405, 375}, "...").In("Frm_Jour").Tip("Appel calendrier").NoTabStop(),
        CommandButton("Cmd_OKJour", {1740, 1680, 1300, 420}, "OK").In("Frm_Jour").Tab(8),
        CommandButton("Cmd_FermerJour", {3240, 1680, 1300, 420}, "&Fermer").In("Frm_Jour").Tip("Fermer la fenêtre")
            .Tag("Créer").Tab(9),

        // A payroll event over a period, for one operator.
        Frame("Frm_Periode", {900, 900, 10200, 5700}, "Saisie d'un évènement sur une période pour un salarié")
            .Back(kPeriodFrame).Hidden(),
        Label("Label5", {240, 420, 1400, 285}, "Opérateur").In("Frm_Periode").Set("BackStyle", 0),
        DataCombo("DBC_OPE", {1740, 360, 3900, 345}).In("Frm_Periode").Tab(10)
            .Columns({Column("Code", "TOPE_CodOpe", 700), Column("Nom", "TOPE_NomOpe", 1700),
                      Column("Prénom", "TOPE_Prenom", 1500)})
            .Set("RowSource", "DBD_OPE"),
        TextBox("CTX_CodOpe", {5760, 360, 700, 345}).In("Frm_Periode").Bound("DBD_OPE", "TOPE_CodOpe").NoTabStop()
            .Set("Locked", true),
        Grid("DBG_Oper_Periode", {240, 900, 5340, 4500}).In("Frm_Periode").Bound("DBD_OPE").NoTabStop()
            .Columns({Shown("Code", "TOPE_CodOpe", 6), Shown("Nom", "TOPE_NomOpe", 17), Shown("Prénom", "TOPE_Prenom", 14),
                      Shown("Notes", "TOPE_Notes", 14).Hidden()}),
        Label("Label6", {5760, 960, 1620, 285}, "Evènement").In("Frm_Periode").Set("BackStyle", 0),
        DataCombo("DBC_EVP", {7440, 900, 2580, 345}).In("Frm_Periode").Tab(11)
            .Columns({Column("Code", "TEVP_Code", 700), Column("Libellé", "TEVP_Libelle", 2000)})
            .Set("RowSource", "DBD_EVP"),
        Label("Label3", {5760, 1500, 1620, 285}, "Début de période").In("Frm_Periode").Set("BackStyle", 0),
        TextBox("CTX_DATDEB", {7440, 1440, 1560, 375}).In("Frm_Periode").Like(kDateBoxStyle).Tab(12)
            .Set("MaxLength", 10),
        CommandButton("Cmd_Cal_DatDeb", {9060, 1440, 405, 375}, "...").In("Frm_Periode").Tip("Appel calendrier")
            .NoTabStop(),
        Label("Label4", {5760, 2040, 1620, 285}, "Fin de période").In("Frm_Periode").Set("BackStyle", 0),
        TextBox("CTX_DATFIN", {7440, 1980, 1560, 375}).In("Frm_Periode").Like(kDateBoxStyle).Tab(13)
            .Set("MaxLength", 10),
        CommandButton("Cmd_Cal_DatFin", {9060, 1980, 405, 375}, "...").In("Frm_Periode").Tip("Appel calendrier")
            .NoTabStop(),
        Grid("DBG_SELECT", {5760, 2520, 4320, 2280}).In("Frm_Periode").NoTabStop().Hidden()
            .Set("DisplayRowHeaders", false)
            .Columns({Shown("Jour", "", 13).MaxLen(10), Shown("Date", "", 14.62).Type(c::Date),
                      Column("", "", 3.62).Type(c::CheckBox)}),
        CommandButton("Cmd_OKPeriode", {5760, 5010, 1300, 420}, "OK").In("Frm_Periode").Tab(14),
        CommandButton("Cmd_FermerPeriod", {7380, 5010, 1300, 420}, "&Fermer").In("Frm_Periode")
            .Tip("Fermer la fenêtre").Tag("Créer").Tab(15),
    });
    // The chained WindowLine becomes a FormDesign on return. Grid column widths above are small
    // figures such as 5.62, while those of a DataCombo are on the scale of its rectangle: 700 +
    // 1700 + 1500 fills the 3900 of DBC_OPE. Tab numbers run from 0 to 15 without a gap, so a
    // control added in the middle shifts those after it.
    return w;
}

}  // namespace

// Hands out one shared design by reference; it is const, so a caller that needs a variant has to
// work on a copy.
const ui::FormDesign& FHEU::Design() {
    // Built at the first call and kept until the program ends; later calls skip Make. The first
    // call has to come once the fonts and styles of this file are initialised, so not from a
    // static initialiser in another file.
    static const ui::FormDesign design = Make();
    return design;
}

}  // namespace hours
