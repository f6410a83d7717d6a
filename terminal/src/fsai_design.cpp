// The design of FSAI: 13125 by 9540 twips, light cyan, fixed border, no title-bar buttons. The
// list of operations in progress fills the top, the entry frame lies below it, the button bar
// along the bottom edge; the operator and section lists float over the list, hidden.
#include "terminal/fsai.h"

namespace terminal {

namespace {

using ui::ColumnDesign;
using ui::ControlDesign;
using ui::Font;
using ui::Kind;

constexpr ui::Color kCyan = 0xFFFFC0;
constexpr ui::Color kLightYellow = 0x80FFFF;
constexpr ui::Color kEntryGrey = 0xEEEEEE;
constexpr ui::Color kTotalGrey = 0xE5E5E5;
constexpr ui::Color kRed = 0x0000FF;

const Font kLabelFont{"Arial", 11.25, false};
const Font kEntryFont{"MS Sans Serif", 12, true};
const Font kShownFont{"Arial", 12, true};
const Font kHeaderFont{"MS Sans Serif", 9.75, true};
const Font kButtonFont{"MS Sans Serif", 9.75, true};

ControlDesign Design_Of(Kind kind, std::string name) {
    ControlDesign c;
    c.kind = kind;
    c.name = std::move(name);
    return c;
}

ControlDesign Label(std::string name, std::string container, double left, double top, double width,
                    std::string caption) {
    ControlDesign c = Design_Of(Kind::Label, std::move(name));
    c.container = std::move(container);
    c.left = left, c.top = top, c.width = width, c.height = 330;
    c.caption = std::move(caption);
    c.font = kLabelFont;
    c.props = {{"Alignment", 1}, {"BackStyle", 0}};
    return c;
}

ControlDesign Entry(std::string name, double left, double top, double width, int maxLength, int tab) {
    ControlDesign c = Design_Of(Kind::TextBox, std::move(name));
    c.container = "Frm_sai";
    c.left = left, c.top = top, c.width = width, c.height = 435;
    c.font = kEntryFont;
    c.tabIndex = tab;
    c.props = {{"MaxLength", maxLength}, {"BackColor", kEntryGrey}};
    return c;
}

// A locked display box: red text, no border, on the frame's colour.
ControlDesign Shown(std::string name, double left, double top, double width) {
    ControlDesign c = Design_Of(Kind::TextBox, std::move(name));
    c.container = "Frm_sai";
    c.left = left, c.top = top, c.width = width, c.height = 435;
    c.font = kShownFont;
    c.props = {{"Locked", true}, {"ForeColor", kRed}, {"BackColor", kCyan}, {"BorderStyle", 0}, {"TabStop", false}};
    return c;
}

ControlDesign Button(Kind kind, std::string name, std::string container, double left, double top, double width,
                     double height, std::string caption, std::string toolTip = {}) {
    ControlDesign c = Design_Of(kind, std::move(name));
    c.container = std::move(container);
    c.left = left, c.top = top, c.width = width, c.height = height;
    c.caption = std::move(caption);
    c.font = kButtonFont;
    c.props = {{"TabStop", false}};
    if (!toolTip.empty()) c.props.emplace_back("ToolTipText", toolTip);
    return c;
}

ControlDesign Source(std::string name) {
    ControlDesign c = Design_Of(Kind::DataSource, std::move(name));
    c.left = 0, c.top = 0, c.width = 1200, c.height = 300;
    c.props = {{"Visible", false}};
    return c;
}

ControlDesign List_Frame(std::string name, std::string caption) {
    ControlDesign c = Design_Of(Kind::Frame, std::move(name));
    c.left = 6840, c.top = 120, c.width = 6000, c.height = 5400;
    c.caption = std::move(caption);
    c.font = kButtonFont;
    c.props = {{"Visible", false}, {"BackColor", kLightYellow}};
    return c;
}

ControlDesign List_Grid(std::string name, std::string frame, std::string source, std::vector<ColumnDesign> columns) {
    ControlDesign c = Design_Of(Kind::Grid, std::move(name));
    c.container = std::move(frame);
    c.left = 120, c.top = 360, c.width = 5760, c.height = 4440;
    c.font = Font{"MS Sans Serif", 9.75, false};
    c.columns = std::move(columns);
    c.props = {{"DataSource", source}, {"TabStop", false}};
    return c;
}

ColumnDesign Column(std::string header, std::string field, double width) {
    ColumnDesign col;
    col.header = std::move(header);
    col.dataField = std::move(field);
    col.width = width;
    col.locked = true;
    return col;
}

ui::FormDesign Make() {
    ui::FormDesign d;
    d.name = "FSAI";
    d.caption = "Pointage des heures";
    d.width = 13125;
    d.height = 9540;
    d.backColor = kCyan;
    d.borderStyle = ui::BorderStyle::FixedSingle;
    d.controlBox = false;
    d.minButton = false;
    d.maxButton = false;
    d.startUpPosition = ui::StartUpPosition::CenterScreen;
    d.font = Font{"MS Sans Serif", 8.25, false};

    auto& c = d.controls;
    c.push_back(Source("DBD_SAI"));
    c.push_back(Source("DBD_OPE"));
    c.push_back(Source("DBD_SEC"));

    {
        ControlDesign g = Design_Of(Kind::Grid, "DBG_SAI");
        g.left = 0, g.top = 0, g.width = 13005, g.height = 6375;
        g.font = Font{"MS Sans Serif", 9.75, false};
        g.columns = {Column("Code", "CODOPE", 6),         Column("Nom", "TOPE_NOMOPE", 17),
                     Column("Prénom", "TOPE_PRENOM", 14), Column("Date début", "DATDEB", 12),
                     Column("Heure début", "HEUDEB", 11), Column("Aff./OF", "AFFOF", 12),
                     Column("Code MO", "CODSEC", 9),      Column("Site", "", 17)};
        g.props = {{"DataSource", "DBD_SAI"}, {"TabStop", false}, {"HeaderFontName", kHeaderFont.Name},
                   {"HeaderFontSize", kHeaderFont.Size}, {"HeaderFontBold", true}};
        c.push_back(std::move(g));
    }

    {
        ControlDesign f = Design_Of(Kind::Frame, "Frm_sai");
        f.left = 60, f.top = 6435, f.width = 12885, f.height = 1980;
        f.caption = "Saisie de début et fin d'opération";
        f.font = kButtonFont;
        f.props = {{"BackColor", kCyan}};
        c.push_back(std::move(f));
    }
    // First line: the operator, the list button, the name, the day's total.
    c.push_back(Label("CTL_CODOPE", "Frm_sai", 120, 345, 3840, "Code opérateur"));
    c.push_back(Entry("CTX_CODOPE", 4080, 270, 1140, 4, 0));
    c.push_back(Button(Kind::CommandButton, "CMD_ListeOPE", "Frm_sai", 5250, 270, 375, 435, "..."));
    c.push_back(Shown("CTX_OPE", 5700, 270, 3660));
    {
        ControlDesign l = Label("CTL_TotHeu", "Frm_sai", 9420, 345, 1560, "Total heures");
        l.props.emplace_back("Visible", false);
        c.push_back(std::move(l));
        ControlDesign t = Shown("CTX_TotHeu", 11040, 270, 1320);
        t.props = {{"Locked", true}, {"ForeColor", kRed}, {"BackColor", kTotalGrey}, {"Alignment", 1},
                   {"TabStop", false}, {"Visible", false}};
        c.push_back(std::move(t));
    }
    // Second line: the number and the client or standard job.
    c.push_back(Label("CTL_AFFOF1", "Frm_sai", 120, 885, 3840, "N° Affaire / OF / Evènement non prod."));
    c.push_back(Entry("CTX_AFFOF", 4080, 810, 1800, 8, 1));
    c.push_back(Shown("CTX_CLIENT", 6000, 810, 6360));
    // Third line: the section, the list button, the label.
    c.push_back(Label("CTL_SEC", "Frm_sai", 120, 1425, 3840, "Code main d'oeuvre"));
    c.push_back(Entry("CTX_CODSEC", 4080, 1350, 780, 3, 2));
    c.push_back(Button(Kind::CommandButton, "CMD_ListeSEC", "Frm_sai", 4890, 1350, 375, 435, "..."));
    c.push_back(Shown("CTX_SEC", 5400, 1350, 4200));

    // The lists, over the list of operations.
    c.push_back(List_Frame("FRM1_OPE", "Choix opérateur"));
    c.push_back(List_Grid("DBG_OPE", "FRM1_OPE", "DBD_OPE",
                          {Column("Code", "TOPE_CodOpe", 8), Column("Nom", "TOPE_NomOpe", 18),
                           Column("Prénom", "TOPE_Prenom", 15)}));
    c.push_back(Button(Kind::PressButton, "Cmd_Fermer_OPE", "FRM1_OPE", 4440, 4890, 1440, 390, "&Fermer",
                       "Fermer la fenêtre"));
    c.push_back(List_Frame("FRM1_SEC", "Liste des sections"));
    c.push_back(List_Grid("DBG_SEC", "FRM1_SEC", "DBD_SEC",
                          {Column("Code", "TSEC_CodSec", 8), Column("Libellé", "TSEC_LibSec", 30)}));
    c.push_back(Button(Kind::PressButton, "Cmd_Fermer_SEC", "FRM1_SEC", 4440, 4890, 1440, 390, "&Fermer",
                       "Fermer la fenêtre"));

    // The button bar.
    {
        ControlDesign bar = Design_Of(Kind::PictureBox, "Frm_Boutons_Barre");
        bar.left = 0, bar.top = 8445, bar.width = 13005, bar.height = 570;
        bar.props = {{"BorderStyle", 0}, {"TabStop", false}};
        c.push_back(std::move(bar));
    }
    c.push_back(Button(Kind::PressButton, "CMD_REFRESH", "Frm_Boutons_Barre", 120, 75, 1800, 420, "Ac&tualiser",
                       "Actualiser l'affichage"));
    c.push_back(Button(Kind::PressButton, "Cmd_Cloturer", "Frm_Boutons_Barre", 2040, 75, 2520, 420,
                       "Clôturer la journée", "Clôturer toutes les opérations en cours"));
    c.push_back(Button(Kind::PressButton, "Cmd_Close", "Frm_Boutons_Barre", 11085, 75, 1800, 420, "&Quit"));
    return d;
}

}  // namespace

const ui::FormDesign& FSAI::Design() {
    static const ui::FormDesign design = Make();
    return design;
}

}  // namespace terminal
