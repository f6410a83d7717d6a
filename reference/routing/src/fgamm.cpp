/*
 * Edits the operations stored for one article and variant in a grid, and writes them back as a
 * whole. Leaving a header box leads through Load_Other_Routing to Affiche_Detail, which fills the
 * grid and keeps the key, the label and a fingerprint of the stored rows. Cmd_Update_Click hands
 * the grid to Write_Routing, which compares that fingerprint again before it deletes and inserts
 * in one transaction. The section list's recordset is shared state: Seek_Section leaves it on the
 * section found, and its callers then read the label or cost from there. The article list and the
 * composer serve two article boxes, so list_caller_ must be set before the list opens.
 */
#include "routing/routing.h"
#include "routing/rules.h"

#include "app/menu.h"
#include "app/rights.h"
#include "app/scaling.h"
#include "grid/grid_edit.h"
#include "services/declare.h"
#include "services/doclinks.h"
#include "services/helpers.h"
#include "services/runtime.h"
#include "services/stock.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "korvsys/locale.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace routing {

namespace {

// Grid columns, by their fixed numbers.
enum Col : int { Num = 1, Sec = 2, Lib = 3, Prep = 4, Piece = 5, Note = 6, Cycle = 7, Days = 8, Supplier = 9,
                 // Article and Variant are hidden key columns that the code fills. The numbers
                 // follow the order of the columns in Design, and Write_Routing walks from Num to
                 // Variant, so a column added or moved must change in both places.
                 Article = 10, Variant = 11 };

// Strips spaces at both ends and leaves tabs and inner spaces alone; a text of spaces gives an
// empty one, which callers take as an empty cell.
std::string Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// Adds the separator between folder and file when the folder lacks one, so a stored folder may end
// with it or not.
std::string Path_Of(const std::string& folder, const std::string& file) {
    return (std::filesystem::path(folder) / file).string();
}

// A whole operation number the store holds (0 to 32767); nullopt for anything else.
std::optional<int> Operation_Number(const std::string& text) {
    // Trimmed first, so " 20 " reads as 20.
    const std::string t = Trim(text);
    // These tests come before std::stoi, which throws on a text without digits and on a value too
    // large for int; five digits fit. A sign or a decimal separator is refused too, so "-1" and
    // "1.5" give nullopt.
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int n = std::stoi(t);
    // Five digits can still be too many: "99999" passes the length test and stops here.
    if (n > Max_Operation_Number) return std::nullopt;
    return n;
}

// Shared by the actions that refuse to go on over unsaved edits: loading another routing,
// quitting, printing and renumbering.
const char* const Unsaved_Message = "Annulez ou enregistrez d'abord votre saisie";

// A number rounded to some decimals, without trailing zeros, with the user's separator.
std::string Number_Text(double value, int decimals) {
    // Builds a pattern such as "0.####" for four decimals, where a # shows a digit only if it
    // counts: 1.25 gives "1.25" or "1,25" by the user's separator.
    std::string text = core::Format(value, "0." + std::string(static_cast<std::size_t>(decimals), '#'));
    // The pattern holds a decimal point, so a whole value such as 2 can come back as "2," and
    // loses the bare separator here.
    if (!text.empty() && (text.back() == ',' || text.back() == '.')) text.pop_back();
    return text;
}

// A cell's text that already reads as Number_Text would give it (digits, the user's separator,
// at most those decimals, no trailing zero): the cell keeps it.
bool Shown_As_Number_Text(const std::string& text, int decimals, char separator) {
    // Stays npos until the first separator is met, which also tells a whole number from a decimal
    // one.
    std::size_t point = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A second separator fails this test and falls to the next one, which refuses it; a minus
        // sign passes in first place only.
        if (c == separator && point == std::string::npos) point = i;
        else if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0)) return false;
    }
    if (point == std::string::npos) return true;
    // With two decimals, "12,5" has d = 1 and is kept; "12,50" has d = 2 but ends in 0, so the
    // caller rewrites it as "12,5"; "12," has d = 0 and is rewritten too.
    const std::size_t d = text.size() - point - 1;
    return d >= 1 && d <= static_cast<std::size_t>(decimals) && text.back() != '0';
}

// The stored routing of an article and variant, in its order.
const char* const Routing_Query = "select * from TGAM where TGAM_CodArt = ? and TGAM_VarGam = ? order by TGAM_NumOpe";

// A routing as read, as one number: the fingerprints of its rows in their order, and their count.
// The recordset is left on its first row.
std::uint64_t Routing_Fingerprint(db::Recordset& rs) {
    // The running value goes into the next mix, so the result depends on the rows and on their
    // order.
    std::uint64_t h = 0, rows = 0;
    // No rows means no moves, and the result is then MixFingerprints(0, 0), the same value as
    // No_Routing_Fingerprint.
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext(), ++rows) h = db::MixFingerprints(h, rs.Fingerprint());
        rs.MoveFirst();
    }
    // The row count is mixed in last, so it takes part in the comparison along with the contents.
    return db::MixFingerprints(h, rows);
}

// What Routing_Fingerprint returns for a routing without rows. Cmd_Delete_Click stores it so that
// the next save expects an empty routing without having to read the table.
constexpr std::uint64_t No_Routing_Fingerprint = db::MixFingerprints(0, 0);

}  // namespace

// The names given here are the keys that Ctl looks controls up by, and the field names of the
// entry grid's columns are read back by Write_Routing to build its statements. Renaming either one
// means changing its users as well.
const ui::FormDesign& FGAMM::Design() {
    using namespace ui::design;
    // Common look of the three pick lists: they start without rows, have bold headings and are
    // protected from typing.
    static const Style panel_grid{.props = {{"MaxRows", 0}, {"HeaderFontBold", true}, {"Protect", true}}};
    // Static, so the description is built at the first call and shared by later forms; the
    // reference returned stays valid until the program ends.
    static const ui::FormDesign design =
        Window("FGAMM", "Gestion des processus opératoires (Gammes)", 12000, 8460)
            .Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .KeyPreview().Back(0xFDAD7D).Help(610)
            .Controls({
                // Read only: the save writes the routing in its own transaction.
                DataSource("DBD_GAM").Set("RecordsetType", ui::vbRSTypeSnaspShot),
                DataSource("DBD_SEC", "TSEC").Set("RecordsetType", ui::vbRSTypeTable),
                DataSource("DBD_TARTI", "select * from TARTI where TARTI_TYPE = 'F' order by TARTI_CODART"),
                DataSource("DBD_FOU", "select * from TFOU order by TFOU_CODFOURN"),

                Label("CTL_Label", {120, 165, 1200, 255}, "Code article ").Index(0).Set("BackStyle", 0),
                TextBox("CTX_CODART_PERE", {1320, 120, 2535, 315}).Tab(0).Set("MaxLength", 20),
                CommandButton("Cmd_Lst_Codart", {3870, 120, 315, 315}, "...").NoTabStop()
                    .Tip("Liste des articles (F4)"),
                TextBox("CTX_LIBART", {4290, 120, 4590, 315}).Set("Locked", true).NoTabStop().Back(0xE0FFFF),
                Label("CTL_Label", {9060, 165, 780, 255}, "Indice ").Index(1).Set("BackStyle", 0),
                TextBox("CTX_TGAM_VarGam", {9840, 120, 900, 315}).Tab(1).Set("MaxLength", 10),

                Grid("DBG_SaisieGam", {120, 570, 11640, 5790}).Tab(2).Tag("Grille de saisie").Bound("DBD_GAM")
                    .Set({{"MaxRows", 0}, {"HeaderFontBold", true}, {"DAutoSave", false}, {"EditEnterAction", 4}})
                    .Columns({
                        Column("N° op.", "TGAM_NumOpe", 4.5).Type(ui::cell::Number).Decimals(0).Align(1),
                        Column("Section (F4)", "TGAM_CodSec", 6.25).MaxLen(3),
                        Column("Libellé opération", "TGAM_LibOpe", 22).MaxLen(20),
                        Column("Temps prépa (en H/dmH)", "TGAM_TmpPrep", 8).Type(ui::cell::Number).Decimals(4),
                        Column("Temps unit (en H/dmH)", "TGAM_TmpPie", 8).Type(ui::cell::Number).Decimals(4),
                        Column("Commentaires", "TGAM_Note", 20).MaxLen(20),
                        Column("Cycle en jours", "TGAM_DureeCycle", 5.5).Type(ui::cell::Number).Decimals(2),
                        Column("Jours de retour", "TGAM_JoursCycle", 6).MaxLen(5).CharSet(3),
                        Column("Sous traitant (F4)", "TGAM_CodFourn", 10.5).MaxLen(12),
                        Column("", "TGAM_CodArt", 8).Hidden(),
                        Column("", "TGAM_VarGam", 8).Hidden(),
                    }),

                Label("CTL_Label", {120, 6510, 960, 255}, "par pas de").Index(6).Set("BackStyle", 0),
                TextBox("CTX_Pas", {1080, 6465, 615, 315}, "10").Tab(3).Set({{"MaxLength", 5}, {"Alignment", 1}}),
                CommandButton("Cmd_Renumeroter", {1800, 6435, 1695, 375}, "Renumérotation").Tab(4)
                    .Tip("Renumérotation des lignes"),
                CommandButton("Cmd_Calcul_PDR", {7965, 6435, 1695, 375}, "&Coût de revient").Tab(5)
                    .Tip("Calcul du coût de revient MO"),
                TextBox("CTX_VALMO", {9765, 6465, 1995, 315}).Set({{"Locked", true}, {"Alignment", 1}}).NoTabStop()
                    .Back(0xE0FFFF),

                Frame("Frm_Boutons_Barre", {0, 6990, 11880, 945}).Set("BorderStyle", 0).Back(0xFDAD7D),
                PictureBox("Pic_Boutons_Macro", {120, 255, 495, 405}).In("Frm_Boutons_Barre").Hidden()
                    .Back(0x00FBC2B9).Set("BorderStyle", 0),
                PressButton("TLB_MACRO", {0, 0, 495, 360}, "Macro").In("Pic_Boutons_Macro").Set("FocusOnPress", false),
                CommandButton("Cmd_Inserer", {2400, 270, 1215, 375}, "Insé&rer").In("Frm_Boutons_Barre").Tab(6)
                    .Tip("Insérer une gamme"),
                CommandButton("Cmd_Delete", {3975, 270, 1215, 375}, "&Suppr.").In("Frm_Boutons_Barre").Tab(7)
                    .Tip("Supprimer la fiche"),
                CommandButton("Cmd_Update", {5310, 270, 1215, 375}, "&Enreg.").In("Frm_Boutons_Barre").Tab(8)
                    .Tip("Enregistrer la saisie (F10)"),
                CommandButton("Cmd_Annul", {6645, 270, 1215, 375}, "A&nnul").In("Frm_Boutons_Barre").Tab(9)
                    .Tip("Annuler les modifications"),
                CommandButton("Cmd_Imprimer", {8220, 270, 1215, 375}, "&Impr").In("Frm_Boutons_Barre").Tab(10)
                    .Tip("Impression fiche de travaux"),
                CommandButton("Cmd_Quitter", {10545, 270, 1215, 375}, "&Quit").In("Frm_Boutons_Barre").Tab(11),

                // The pick lists and the insertion panel, over the grid until they are closed.
                Frame("FRM1_ListeSec", {3240, 1080, 5415, 4335}, "Liste des sections").Hidden(),
                Grid("DBG_ListeSec", {120, 285, 5175, 3450}).In("FRM1_ListeSec").Bound("DBD_SEC").Like(panel_grid)
                    .Columns({Column("Code section", "TSEC_CodSec", 9).Locked(),
                              Column("Libellé section", "TSEC_LibSec", 29).Locked()}),
                CommandButton("Cmd_Fermer_Sec", {4080, 3825, 1215, 375}, "&Fermer").In("FRM1_ListeSec")
                    .Tip("Fermer la fenêtre"),

                Frame("Frm_Fou", {840, 1080, 10200, 4335}, "Fournisseurs").Hidden(),
                Grid("DBG_FOU", {120, 285, 9960, 3450}).In("Frm_Fou").Bound("DBD_FOU").Like(panel_grid)
                    .Columns({Column("Code", "TFOU_CodFourn", 10).Locked(),
                              Column("Raison sociale", "TFOU_RSFourn", 28).Locked(),
                              Column("Ville", "TFOU_CmdeVille", 18).Locked(),
                              Column("Tél.", "TFOU_CorrTel1", 12).Locked(),
                              Column("FAX", "TFOU_CorrFAX1", 12).Locked()}),
                CommandButton("Cmd_CloseFou", {8865, 3825, 1215, 375}, "&Fermer").In("Frm_Fou")
                    .Tip("Fermer la fenêtre"),

                Frame("FRM1_ListeArti", {240, 480, 11400, 4935}).Hidden(),
                Grid("DBG_ListeArti", {120, 165, 11160, 4170}).In("FRM1_ListeArti").Bound("DBD_TARTI").Like(panel_grid)
                    .Columns({Column("Code article", "TARTI_CODART", 16).Locked(),
                              Column("Libellé", "TARTI_LIBART", 30).Locked(),
                              Column("PMP", "TARTI_PMP", 8).Type(ui::cell::Number).Decimals(2).Locked(),
                              Column("PVU1", "TARTI_PVU1", 8).Type(ui::cell::Number).Decimals(2).Locked(),
                              Column("Qte disp.", "TARTI_QTEDISP", 8).Type(ui::cell::Number).Decimals(2).Locked(),
                              Column("Unité", "TARTI_UNST_LIB", 6).Locked(),
                              Column("Type", "TARTI_TYPE", 5).Locked(),
                              Column("Sous-type", "TARTI_SOUS_TYPE", 7).Locked()}),
                CommandButton("Cmd_Fermer_Arti", {10065, 4425, 1215, 375}, "&Fermer").In("FRM1_ListeArti")
                    .Tip("Fermer la fenêtre"),

                Frame("FRM_Inserer", {2040, 2160, 7800, 1695}, "Insérer une gamme").Hidden(),
                Label("CTL_Label", {120, 375, 1200, 255}, "Code article ").Index(4).In("FRM_Inserer"),
                TextBox("CTX_CodartINS", {1320, 330, 2535, 315}).In("FRM_Inserer").Tab(12).Set("MaxLength", 20),
                CommandButton("Cmd_Lst_Gam", {3870, 330, 315, 315}, "...").In("FRM_Inserer").NoTabStop()
                    .Tip("Liste des articles (F4)"),
                TextBox("CTX_LibartIns", {4290, 330, 3390, 315}).In("FRM_Inserer").Set("Locked", true).NoTabStop()
                    .Back(0xE0FFFF),
                Label("CTL_Label", {120, 825, 1200, 255}, "Indice ").Index(5).In("FRM_Inserer"),
                TextBox("CTX_VarGamIns", {1320, 780, 900, 315}).In("FRM_Inserer").Tab(13).Set("MaxLength", 10),
                CommandButton("Cmd_OKInserer", {5145, 1200, 1215, 375}, "OK").In("FRM_Inserer").Tab(14)
                    .Tip("Insérer une gamme"),
                CommandButton("Cmd_AnnulerInserer", {6465, 1200, 1215, 375}, "A&nnuler").In("FRM_Inserer").Tab(15)
                    .Tip("Annuler"),
            });
    return design;
}

// Connects the controls to the methods. Several buttons do not act themselves: they focus a
// control and send it the key that does the work, so the mouse and the keyboard follow one path.
FGAMM::FGAMM(ui::App& app) : Form(app, Design()) {
    // The hourglass stays on through Form_Load; Form_Activate puts the normal pointer back.
    app.SetMousePointer(ui::vbHourglass);
    auto& art = Ctl<ui::TextBox>("CTX_CODART_PERE");
    art.Change = [this] { CTX_CODART_PERE_Change(); };
    art.GotFocus = [this] { CTX_CODART_PERE_GotFocus(); };
    art.KeyDown = [this](int& k, int s) { CTX_CODART_PERE_KeyDown(k, s); };
    art.KeyPress = [this](int& k) { CTX_CODART_PERE_KeyPress(k); };
    // Leaving this box goes through Article_Left, which can hold the load back, while the variant
    // box below calls Load_Other_Routing directly.
    art.LostFocus = [this] { Article_Left(); };
    auto& variant = Ctl<ui::TextBox>("CTX_TGAM_VarGam");
    variant.GotFocus = [this] { CTX_TGAM_VarGam_GotFocus(); };
    variant.KeyPress = [](int& k) {
        if (k != ui::key::Return) return;
        // Zero swallows the key. Return then acts as Tab, so the focus leaves the box and
        // LostFocus loads the routing.
        k = 0;
        core::Send_Keys("{TAB}");
    };
    variant.LostFocus = [this] { Load_Other_Routing(); };
    Ctl<ui::CommandButton>("Cmd_Lst_Codart").Click = [this] {
        auto& box = Ctl<ui::TextBox>("CTX_CODART_PERE");
        // A disabled box cannot take the focus, and the F4 sent next would go to whichever control
        // has it.
        if (!box.Enabled()) return;
        box.SetFocus();
        core::Send_Keys("{F4}");
    };

    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    grid.GotFocus = [this] { DBG_SaisieGam_GotFocus(); };
    grid.Click = [this](int c, int r) { DBG_SaisieGam_Click(c, r); };
    grid.Change = [this](int c, int r) { DBG_SaisieGam_Change(c, r); };
    // Setting cancel keeps the cursor in the cell; the handler uses it to hold a section or a
    // supplier that is not accepted.
    grid.LeaveCell = [this](int c, int r, int nc, int nr, bool& cancel) { DBG_SaisieGam_LeaveCell(c, r, nc, nr, cancel); };
    grid.KeyDown = [this](int& k, int s) { DBG_SaisieGam_KeyDown(k, s); };

    auto& sections = Ctl<ui::Grid>("DBG_ListeSec");
    sections.KeyDown = [this](int& k, int s) { DBG_ListeSec_KeyDown(k, s); };
    sections.DblClick = [this](int, int r) {
        // Row 0 holds the headings, so a double click there chooses nothing.
        if (r >= 1) Section_Chosen();
    };
    Ctl<ui::CommandButton>("Cmd_Fermer_Sec").Click = [this] {
        // The focus must be on the list before Escape is sent, since its KeyDown handler is the
        // one that closes the panel.
        Ctl<ui::Grid>("DBG_ListeSec").SetFocus();
        core::Send_Keys("{ESC}");
    };
    auto& suppliers = Ctl<ui::Grid>("DBG_FOU");
    suppliers.KeyDown = [this](int& k, int s) { DBG_FOU_KeyDown(k, s); };
    suppliers.DblClick = [this](int, int r) {
        if (r >= 1) Supplier_Chosen();
    };
    Ctl<ui::CommandButton>("Cmd_CloseFou").Click = [this] { Cmd_CloseFou_Click(); };
    auto& articles = Ctl<ui::Grid>("DBG_ListeArti");
    articles.KeyDown = [this](int& k, int s) { DBG_ListeArti_KeyDown(k, s); };
    articles.DblClick = [this](int, int r) {
        if (r >= 1) Article_Chosen();
    };
    Ctl<ui::CommandButton>("Cmd_Fermer_Arti").Click = [this] { Article_List_Closed(); };

    Ctl<ui::CommandButton>("Cmd_Update").Click = [this] { Cmd_Update_Click(); };
    Ctl<ui::CommandButton>("Cmd_Annul").Click = [this] { Cmd_Annul_Click(); };
    Ctl<ui::CommandButton>("Cmd_Delete").Click = [this] { Cmd_Delete_Click(); };
    Ctl<ui::CommandButton>("Cmd_Quitter").Click = [this] { Cmd_Quitter_Click(); };
    Ctl<ui::CommandButton>("Cmd_Imprimer").Click = [this] { Cmd_Imprimer_Click(); };
    Ctl<ui::CommandButton>("Cmd_Calcul_PDR").Click = [this] { Cmd_Calcul_PDR_Click(); };
    Ctl<ui::PressButton>("TLB_MACRO").Click = [] {
        // The macro runner may be unset, so it is tested before the call; Form_Load shows the
        // button's picture box by the same test.
        if (const auto& run = core::App_Vars().Run_Form_Macro) run();
    };

    auto& step = Ctl<ui::TextBox>("CTX_Pas");
    step.GotFocus = [] { core::Select_Active_Text(); };
    step.KeyPress = [this](int& k) { CTX_Pas_KeyPress(k); };
    step.LostFocus = [this] { CTX_Pas_LostFocus(); };
    Ctl<ui::CommandButton>("Cmd_Renumeroter").Click = [this] { Cmd_Renumeroter_Click(); };

    Ctl<ui::CommandButton>("Cmd_Inserer").Click = [this] { Cmd_Inserer_Click(); };
    auto& ins = Ctl<ui::TextBox>("CTX_CodartINS");
    ins.Change = [this] {
        // An empty code must not keep the label of the article typed before.
        if (Ctl<ui::TextBox>("CTX_CodartINS").Text().empty()) Ctl<ui::TextBox>("CTX_LibartIns").SetText("");
    };
    ins.GotFocus = [this] { CTX_CodartINS_GotFocus(); };
    ins.KeyDown = [this](int& k, int) {
        if (k == ui::key::F4) {
            // Used as a mark and not to find a control: the list's methods compare it with
            // "CTX_CODART_PERE" and take anything else as the insertion box. Its case differs from
            // the control's name without effect.
            list_caller_ = "CTX_CODARTINS";
            k = 0;
            Show_List(Ctl<ui::Frame>("FRM1_ListeArti"), Ctl<ui::Grid>("DBG_ListeArti"));
        }
    };
    ins.KeyPress = [this](int& k) { CTX_CodartINS_KeyPress(k); };
    Ctl<ui::CommandButton>("Cmd_Lst_Gam").Click = [this] {
        Ctl<ui::TextBox>("CTX_CodartINS").SetFocus();
        core::Send_Keys("{F4}");
    };
    auto& insVariant = Ctl<ui::TextBox>("CTX_VarGamIns");
    insVariant.GotFocus = [] { core::Select_Active_Text(); };
    // Return goes on to the OK button without inserting, so the insertion still needs a press of
    // that button; Escape gives the panel up.
    insVariant.KeyPress = [this](int& k) {
        if (k == ui::key::Return) {
            k = 0;
            Ctl<ui::CommandButton>("Cmd_OKInserer").SetFocus();
        } else if (k == ui::key::Escape) {
            k = 0;
            Close_Insertion();
        }
    };
    auto& ok = Ctl<ui::CommandButton>("Cmd_OKInserer");
    ok.Click = [this] { Cmd_OKInserer_Click(); };
    // Escape has to be handled here too, because the focus is on this button once the variant has
    // been entered.
    ok.KeyDown = [this](int& k, int) {
        if (k != ui::key::Escape) return;
        k = 0;
        Close_Insertion();
    };
    Ctl<ui::CommandButton>("Cmd_AnnulerInserer").Click = [this] { Close_Insertion(); };
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void FGAMM::Form_Load() {
    // Order matters here: the database paths are set before the sources are refreshed, the lists
    // are filled before their cells are formatted, and the rights come late so that the controls
    // they must not close can be opened again after them.
    core::Declare_State& s = core::Declare();
    core::Calibre_Ecran(*this, true);
    core::Allumer_Menu("CMD_M_GAMM");
    core::Set_Data_Controls(*this, Path_Of(s.Main_Db_Folder, s.Main_Db_File));
    core::Init_Séparateur(*this);
    auto& DBD_TARTI = Ctl<ui::DataSource>("DBD_TARTI");
    // Comes after Set_Data_Controls, which was given the main database's path: articles are read
    // from the stock file, and the suppliers below from the purchasing file.
    DBD_TARTI.SetDatabaseName(Path_Of(s.Stock_Db_Folder, s.Stock_Db_File));
    Ctl<ui::Frame>("FRM1_ListeSec").SetVisible(false);
    Ctl<ui::Frame>("FRM1_ListeArti").SetVisible(false);
    // No section has been typed yet, so DBG_SaisieGam_LeaveCell has no filled section cell to
    // verify.
    section_entered_ = false;
    // A code left in the exchange would otherwise be put in the first article box that takes the
    // focus.
    s.Article_Code_Exchange.clear();
    core::Ouvre_Stock();
    auto& DBD_FOU = Ctl<ui::DataSource>("DBD_FOU");
    // An empty folder stands for an installation without purchasing. The same test later turns off
    // the supplier list and the check of the suppliers typed.
    if (!s.Purchasing_Db_Folder.empty()) {
        try {
            // Opened read only, and apart from the list's own source, so that checking a typed
            // supplier does not move the list.
            supplier_table_ = s.Purchasing_Db.OpenRecordset("TFOU", db::RecordsetType::Table, {}, {.readOnly = true});
            // Seek searches through the current index, so the index has to be chosen before
            // DBG_SaisieGam_LeaveCell looks a supplier up.
            supplier_table_.SetIndex("PrimaryKey");
        } catch (const db::Error& e) {
            // The form still opens after this message. The table is then not open, and the check
            // of typed suppliers is skipped by its IsOpen test.
            app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        }
        DBD_FOU.SetDatabaseName(Path_Of(s.Purchasing_Db_Folder, s.Purchasing_Db_File));
    } else {
        DBD_FOU.SetDatabaseName("");
        // No purchasing product: its list stays empty, and says nothing.
        DBD_FOU.Error = [](int, int& response) { response = ui::vbDataErrContinue; };
    }
    // Runs once the three sources have their final paths; refreshing earlier would read from the
    // wrong file.
    for (const char* source : {"DBD_SEC", "DBD_TARTI", "DBD_FOU"}) Ctl<ui::DataSource>(source).RefreshReporting();
    auto& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
    if (DBD_SEC.HasRecordset()) {
        // The index serves the Seek calls of Seek_Section and of the letter keys in the section
        // list.
        DBD_SEC.Recordset().SetIndex("PrimaryKey");
        Ctl<ui::Grid>("DBG_ListeSec").LoadFromDataSource();
    }
    // Prices and quantities of the article list with their two decimals.
    auto& articles = Ctl<ui::Grid>("DBG_ListeArti");
    // Columns 3 to 5 are PMP, PVU1 and Qte disp. An empty cell stays empty and is not turned into
    // 0.
    for (int r = 1; r <= articles.MaxRows(); ++r)
        for (int col = 3; col <= 5; ++col)
            if (!articles.Text(col, r).empty()) articles.SetText(col, r, Number_Text(articles.NumberValue(col, r), 2));
    // Column 0 is the row heading; it is kept narrow here, and a little wider in the entry grid,
    // where it shows the ">>" mark.
    for (const char* list : {"DBG_ListeSec", "DBG_FOU", "DBG_ListeArti"}) Ctl<ui::Grid>(list).SetColWidth(0, 2);
    Ctl<ui::Grid>("DBG_SaisieGam").SetColWidth(0, 2.5);
    Ctl<ui::Grid>("DBG_SaisieGam").SetRowHeight(0, 36);  // headings on up to three lines

    // The profile's rights; the read-only mark of the menu item reaches the window the same way.
    try {
        // The result is kept in access_ for the tests made later, and the call is also given the
        // form itself, which is why some controls are set again further down.
        access_ = core::Init_Acces_controles(s.Main_Db, *this, "M_GAMM");
    } catch (const db::Error& e) {
        // Rights that could not be read count as read only, so a failure here does not open the
        // grid to changes.
        access_ = core::Access_Read_Only;
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
    }
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    if (!Writable()) {
        grid.SetEditModePermanent(false);
        grid.SetEditMode(false);
        // The cell position comes before SetLock because the lock applies to it; -1 for row and
        // column stands for the whole grid.
        grid.SetRow(-1);
        grid.SetCol(-1);
        grid.SetLock(true);
    }
    // A read-only profile must still be able to choose the routing it looks at, so both header
    // boxes are opened again after the rights were applied.
    for (const char* box : {"CTX_CODART_PERE", "CTX_TGAM_VarGam"}) {
        Ctl<ui::TextBox>(box).SetLocked(false);
        Ctl<ui::TextBox>(box).SetEnabled(true);
    }
    // Leaving the form and reloading the routing change nothing in the store, so they stay
    // available whatever the rights are.
    for (const char* button : {"Cmd_Quitter", "Cmd_Annul"}) {
        Ctl<ui::CommandButton>(button).SetVisible(true);
        Ctl<ui::CommandButton>(button).SetEnabled(true);
    }
    // Without a macro runner the button would do nothing, so its picture box stays hidden.
    Ctl<ui::PictureBox>("Pic_Boutons_Macro").SetVisible(static_cast<bool>(core::App_Vars().Run_Form_Macro));
    SetCaption(Caption() + std::string(20, ' ') + s.Data_Folder_Name);
}

// Ends the wait pointer set by the constructor and makes sure that the section records can be
// searched each time the form comes to the front.
void FGAMM::Form_Activate() {
    app().SetMousePointer(ui::vbDefault);
    auto& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
    // Seek_Section depends on this index; it is chosen again only when the recordset has none, so
    // one already set is left alone.
    if (DBD_SEC.HasRecordset() && DBD_SEC.Recordset().Index().empty()) DBD_SEC.Recordset().SetIndex("PrimaryKey");
    const core::Declare_State& s = core::Declare();
    core::Db_Hook(s.Main_Db_Folder + s.Main_Db_File, *this);
}

// The form has KeyPreview, so it sees these keys before the control that has the focus; setting
// KeyCode to 0 keeps them from reaching it.
void FGAMM::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::F10) {
        KeyCode = 0;
        Cmd_Update_Click();
    } else if (KeyCode == ui::key::F12) {
        KeyCode = 0;
        // Toggles between maximized and normal. The state reached is then kept in the
        // application's variables as the preferred one.
        SetWindowState(WindowState() == ui::vbMaximized ? ui::vbNormal : ui::vbMaximized);
        core::App_Vars().Window_State_Pref = static_cast<std::int16_t>(WindowState());
    }
}

// Undoes the Allumer_Menu call of Form_Load and must use the same menu key.
void FGAMM::Form_Unload(int&) { core::Eteindre_Menu("CMD_M_GAMM"); }

// ---------------------------------------------------------------------------------------------
// Loading

void FGAMM::Affiche_Detail() {
    // Reloads the grid from the store for the key in the header boxes. It asks nothing about
    // unsaved edits: callers check for them first, or mean to drop them.
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    auto& DBD_GAM = Ctl<ui::DataSource>("DBD_GAM");
    // Emptied first, so that an empty article or a failed read leaves no rows of the previous
    // routing on screen.
    grid.SetMaxRows(0);
    const std::string article = Ctl<ui::TextBox>("CTX_CODART_PERE").Text();
    const std::string variant = Ctl<ui::TextBox>("CTX_TGAM_VarGam").Text();
    // The key is kept before the read, so it matches the header even if the read fails.
    // Load_Other_Routing compares with it, and Write_Routing deletes under it.
    loaded_article_ = article;
    loaded_variant_ = variant;
    loaded_label_ = Ctl<ui::TextBox>("CTX_LIBART").Text();
    // A routing that could not be read is never written over: its save is refused.
    loaded_fingerprint_.reset();
    // Cleared before the early return as well, so an empty header does not leave the form marked
    // as changed.
    grid.SetChangeMade(false);
    if (article.empty()) return;
    DBD_GAM.SetRecordSource(Routing_Query, {article, variant});
    try {
        DBD_GAM.Refresh();
        // Taken from the very recordset that feeds the grid, so it describes the rows the user
        // sees, and not a later state of the table.
        if (DBD_GAM.HasRecordset()) loaded_fingerprint_ = Routing_Fingerprint(DBD_GAM.Recordset());
    } catch (const ui::Error& e) {
        app().MsgBox("Proc. Affiche_Détail,  Erreur " + std::to_string(e.Number()) + " : " + e.what());
    }
    // Times and cycles show at most the decimals their columns take.
    const char separator = sys::DecimalSeparator();
    // Cells that already read correctly are not written again. With a comma as separator, "0,2500"
    // becomes "0,25" while "0,25" is left as it is.
    for (int r = 1; r <= grid.MaxRows(); ++r)
        for (const auto& [col, decimals] : {std::pair{Prep, 4}, std::pair{Piece, 4}, std::pair{Cycle, 2}})
            if (const std::string text = grid.Text(col, r);
                !text.empty() && !Shown_As_Number_Text(text, decimals, separator))
                grid.SetText(col, r, Number_Text(grid.NumberValue(col, r), decimals));
    // The grid may have no active row after a load; the mark then goes to the first one.
    if (grid.MaxRows() >= 1) Mark_Row(grid.ActiveRow() >= 1 ? grid.ActiveRow() : 1);
    // Rewriting the times above counts as a change of the grid, and without this reset a freshly
    // loaded routing would look edited.
    grid.SetChangeMade(false);
}

// ---------------------------------------------------------------------------------------------
// Header

void FGAMM::CTX_CODART_PERE_Change() {
    // Article_Left does nothing until this is set, so passing through an untouched box loads
    // nothing.
    article_typed_ = true;
    // The cost shown was computed for the previous article.
    Ctl<ui::TextBox>("CTX_VALMO").SetText("");
    if (Ctl<ui::TextBox>("CTX_CODART_PERE").Text().empty()) Ctl<ui::TextBox>("CTX_LIBART").SetText("");
}

// An article box taking the focus back from the composer takes the code it composed (once), then
// selects its text.
void FGAMM::Take_Composed_Code(const char* box) {
    // Held by reference, so clearing it below empties the shared exchange itself, and the other
    // article box does not take the same code later.
    std::string& exchange = core::Declare().Article_Code_Exchange;
    if (!exchange.empty()) {
        // Copied before the exchange is cleared; the reference alone would give an empty text to
        // the box.
        const std::string code = exchange;
        exchange.clear();
        Ctl<ui::TextBox>(box).SetText(code);
    }
    core::Select_Active_Text();
}

// Records which box a later choice in the article list must fill, then takes the composer's code
// if one is waiting.
void FGAMM::CTX_CODART_PERE_GotFocus() {
    list_caller_ = "CTX_CODART_PERE";
    Take_Composed_Code("CTX_CODART_PERE");
}

void FGAMM::CTX_CODART_PERE_KeyDown(int& KeyCode, int) {
    auto& box = Ctl<ui::TextBox>("CTX_CODART_PERE");
    // On a locked or disabled box the key passes on unchanged, and the list stays closed.
    if (KeyCode != ui::key::F4 || !box.Enabled() || box.Locked()) return;
    list_caller_ = "CTX_CODART_PERE";
    KeyCode = 0;
    Show_List(Ctl<ui::Frame>("FRM1_ListeArti"), Ctl<ui::Grid>("DBG_ListeArti"));
}

// A family code typed in an article box: the composer takes it (a second family while it is open
// brings it to the front as it is).
bool FGAMM::Family_Code(const std::string& code) {
    // True means that the composer has taken over and the caller must stop, false that the code is
    // still to be looked up as an article. Database errors go up to the callers, which show them.
    core::Declare_State& s = core::Declare();
    // Without the family table no code counts as a family, and the caller goes on with the article
    // lookup.
    if (!s.Stock_Families.IsOpen()) return false;
    s.Stock_Families.Seek("=", {code});
    s.Stock_Db.ReleaseLocks();
    if (s.Stock_Families.NoMatch()) return false;
    // Filled before the composer is shown. It also carries the result back: the article box takes
    // what the exchange holds when it regains the focus.
    s.Article_Code_Exchange = code;
    auto& composer = app().Get<FCOMPART>();
    // Modeless, so the call returns at once, before a code has been composed; the answer cannot be
    // read here.
    composer.Show(ui::vbModeless);
    return true;
}

// Return tries the code as a family first and as an article second. The focus moves on only for a
// known article, and leaving the box is what loads the routing.
void FGAMM::CTX_CODART_PERE_KeyPress(int& KeyAscii) {
    if (KeyAscii != ui::key::Return) return;
    KeyAscii = 0;
    list_caller_ = "CTX_CODART_PERE";
    const std::string code = Ctl<ui::TextBox>("CTX_CODART_PERE").Text();
    if (code.empty()) return;
    try {
        if (Family_Code(code)) return;
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        // Stops here, since the article lookup would use the same stock database.
        return;
    }
    if (Check_Article_Code()) core::Send_Keys("{TAB}");
}

// True lets the caller move on: the code is empty or known, and a known one gets its label. False
// means that the article list has been opened near the code typed.
bool FGAMM::Check_Article_Code() {
    const std::string code = Ctl<ui::TextBox>("CTX_CODART_PERE").Text();
    if (code.empty()) return true;
    core::Declare_State& s = core::Declare();
    // A closed article table is treated like an unknown code: the list opens instead of the label
    // being filled.
    if (s.Stock_Articles.IsOpen()) {
        s.Stock_Articles.Seek("=", {code});
        s.Stock_Db.ReleaseLocks();
        if (!s.Stock_Articles.NoMatch()) {
            const db::Value label = s.Stock_Articles.Get("TARTI_LIBART");
            // An article without a label shows an empty text; reading a Null as text is avoided by
            // the test.
            Ctl<ui::TextBox>("CTX_LIBART").SetText(label.IsNull() ? std::string() : label.AsText());
            return true;
        }
    }
    app().Beep();
    Ctl<ui::TextBox>("CTX_LIBART").SetText("");
    // The list is placed before it is shown, so it opens on the first code not below the one
    // typed.
    Position_Article_List(code);
    Show_List(Ctl<ui::Frame>("FRM1_ListeArti"), Ctl<ui::Grid>("DBG_ListeArti"));
    return false;
}

// Proposes "00" for a blank variant once an article is given. The text is set before the
// selection, so typing replaces the proposal.
void FGAMM::CTX_TGAM_VarGam_GotFocus() {
    auto& variant = Ctl<ui::TextBox>("CTX_TGAM_VarGam");
    if (Trim(variant.Text()).empty() && !Ctl<ui::TextBox>("CTX_CODART_PERE").Text().empty()) {
        variant.SetText("00");
    }
    core::Select_Active_Text();
}

// Leaving the article box loads the routing once both boxes are filled; leaving the variant box
// loads it always. Only another routing than the one shown is loaded, and never over unsaved
// edits: the boxes then take back the routing shown.
void FGAMM::Article_Left() {
    // While the article list is open the choice is not finished: the focus went to the list, and a
    // load now would use the code being replaced.
    if (!article_typed_ || Ctl<ui::Frame>("FRM1_ListeArti").Visible()) return;
    // With one box still empty there is no complete key yet; leaving the variant box will load the
    // routing.
    if (Ctl<ui::TextBox>("CTX_CODART_PERE").Text().empty() || Ctl<ui::TextBox>("CTX_TGAM_VarGam").Text().empty()) return;
    Load_Other_Routing();
}

// With "A1" and "00" loaded, tabbing through the boxes does nothing. Typing "B2" loads that
// routing if the grid is clean, and puts "A1" and "00" back if it is not.
void FGAMM::Load_Other_Routing() {
    auto& art = Ctl<ui::TextBox>("CTX_CODART_PERE");
    auto& variant = Ctl<ui::TextBox>("CTX_TGAM_VarGam");
    if (art.Text() == loaded_article_ && variant.Text() == loaded_variant_) return;
    // Closes the cell being typed so that its text counts in the test for unsaved edits.
    Ctl<ui::Grid>("DBG_SaisieGam").SetEditMode(false);
    if (core::Dirty(*this)) {
        app().MsgBox(core::TRAD(Unsaved_Message));
        art.SetText(loaded_article_);
        // The saved label is set after the code, whose Change handler can empty the label.
        Ctl<ui::TextBox>("CTX_LIBART").SetText(loaded_label_);
        variant.SetText(loaded_variant_);
        return;
    }
    Affiche_Detail();
}

// ---------------------------------------------------------------------------------------------
// Entry grid

void FGAMM::Mark_Row(int row) {
    // The mark is kept in column 0, the row heading. A row outside the grid clears the old mark
    // and sets none.
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    // Headings that are already empty are not written again.
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (!grid.Text(0, r).empty()) grid.SetText(0, r, "");
    if (row >= 1 && row <= grid.MaxRows()) grid.SetText(0, row, ">>");
}

// The grid cannot be entered without an article, since its rows would have no key; the focus goes
// back to the article box.
void FGAMM::DBG_SaisieGam_GotFocus() {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    if (Ctl<ui::TextBox>("CTX_CODART_PERE").Text().empty()) {
        Ctl<ui::TextBox>("CTX_LIBART").SetText("");
        Ctl<ui::TextBox>("CTX_CODART_PERE").SetFocus();
        return;
    }
    if (grid.MaxRows() == 0) {
        // An empty routing gets one blank row to type in. If it stays without a number,
        // Cmd_Update_Click drops it.
        grid.SetMaxRows(1);
        grid.SetActiveCell(Num, 1);
    }
    Mark_Row(grid.ActiveRow() >= 1 ? grid.ActiveRow() : 1);
}

// A click on the row heading selects the whole row, which lets the Delete and Insert keys act on
// it without Shift.
void FGAMM::DBG_SaisieGam_Click(int Col, int Row) {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    if (Col == 0 && Row >= 1) {
        // Editing ends first, because the click is meant to select a row and not to type in a
        // cell.
        grid.SetEditModePermanent(false);
        grid.SetEditMode(false);
        // SelectBlock works on the corners set just before it: column 0 to the last column of the
        // one row.
        grid.SetRow(Row);
        grid.SetCol(0);
        grid.SetRow2(Row);
        grid.SetCol2(grid.MaxCols());
        grid.SetAction(ui::action::SelectBlock);
    } else {
        grid.SetAction(ui::action::DeselectBlock);
    }
    if (Row >= 1) Mark_Row(Row);
}

// Checks a number or a section as soon as its cell changes. Section_Chosen calls it too, so a
// section taken from the list goes through the same steps as a typed one.
void FGAMM::DBG_SaisieGam_Change(int Col, int Row) {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    // The labour cost depends on the rows, so a change in one of them makes the figure shown out
    // of date.
    Ctl<ui::TextBox>("CTX_VALMO").SetText("");
    if (!Writable()) return;
    const std::string number = Trim(grid.Text(Num, Row));
    if (Col == Num) {
        if (number.empty()) return;
        // "40000" or "1.5" is wiped with a beep, while " 20" is accepted since the text was
        // trimmed.
        if (!Operation_Number(number)) {
            // The store holds whole numbers from 0 to 32767.
            app().Beep();
            grid.SetText(Num, Row, "");
            return;
        }
        // The result is not used: a number used twice brings a warning, and the cell keeps it.
        Check_Operation_Number(Row);
    }
    if (Col == Sec) {
        const std::string section = Trim(grid.Text(Sec, Row));
        // A row that has neither a number nor a section is still blank and needs no list. With a
        // number, an empty section goes on, fails the lookup and opens the list.
        if (section.empty() && (number.empty() || number == "0")) return;
        // Tells DBG_SaisieGam_LeaveCell to verify this cell even though it holds a text.
        section_entered_ = true;
        if (!Seek_Section(section)) {
            grid.SetText(Sec, Row, "");
            Show_List(Ctl<ui::Frame>("FRM1_ListeSec"), Ctl<ui::Grid>("DBG_ListeSec"));
            return;
        }
        db::Recordset& rs = Ctl<ui::DataSource>("DBD_SEC").Recordset();
        // Written back as the list stores it, because DBG_SaisieGam_LeaveCell compares the cell
        // with the current record's code character by character.
        grid.SetText(Sec, Row, rs.Get("TSEC_CodSec").AsText());
        // The section's label is only a proposal: a text already typed for the operation is kept.
        if (grid.Text(Lib, Row).empty()) {
            const db::Value label = rs.Get("TSEC_LIBSEC");
            grid.SetText(Lib, Row, label.IsNull() ? std::string() : label.AsText());
        }
        grid.SetFocus();
    }
    grid.SetRowChanged(Row, true);
}

// Looks a section up exactly in the section list's records, which stay on it when found.
bool FGAMM::Seek_Section(const std::string& code) {
    // On success the caller may read the found record's fields straight away. A failed search
    // returns false and leaves the records where they were, and an empty code fails without
    // searching.
    auto& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
    if (!DBD_SEC.HasRecordset() || code.empty()) return false;
    db::Recordset& rs = DBD_SEC.Recordset();
    // There is nothing to bookmark before the first record or after the last one; the default
    // bookmark then stands for no position.
    const db::Bookmark before = rs.EOF() || rs.BOF() ? db::Bookmark{} : rs.GetBookmark();
    rs.Seek("=", {code});
    DBD_SEC.Database().ReleaseLocks();
    if (rs.NoMatch()) {
        // Without this the section list would lose its place after a mistyped code.
        if (before.id >= 0) rs.SetBookmark(before);
        return false;
    }
    return true;
}

// Stops at the first other row with the same number, warns and returns false. Hidden rows take
// part in the comparison too.
bool FGAMM::Check_Operation_Number(int row) {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    // Rounded to a whole number, so the equality test below does not fail on a tiny fraction.
    const double n = std::nearbyint(grid.NumberValue(Num, row));
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        if (r == row || grid.NumberValue(Num, r) != n) continue;
        app().Beep();
        app().MsgBox(core::TRAD("Attention !! Ce n° d'opération est déjà utilisé."), ui::vbOKOnly);
        // Brings the cursor back to the row just typed, not to the older one with the same number,
        // and keeps the current column when there is one.
        grid.SetActiveCell(grid.ActiveCol() >= 1 ? grid.ActiveCol() : Num, row);
        return false;
    }
    return true;
}

// Holds a numbered row in its section cell until the section is known, and a supplier cell once
// when the supplier is not. Rows without a number are left freely.
void FGAMM::DBG_SaisieGam_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel) {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    // Entering the supplier column starts a new visit, so a wrong code there is reported again.
    if (NewCol == Supplier) supplier_warned_ = false;
    // The focus went to a pick list, and the cell waiting for the choice has to stay the current
    // one.
    if (Ctl<ui::Frame>("FRM1_ListeSec").Visible() || Ctl<ui::Frame>("Frm_Fou").Visible()) {
        Cancel = true;
        return;
    }
    if (NewRow >= 1 && NewRow != Row) Mark_Row(NewRow);
    // A position in the headings, or past the last row after rows were removed, has no cell to
    // check.
    if (Row < 1 || Col < 1 || Row > grid.MaxRows()) return;
    const std::string number = Trim(grid.Text(Num, Row));
    if (number.empty() || number == "0") return;
    // Verified when the cell is empty or was changed since the last check. A section loaded from
    // the store and not touched passes without a lookup.
    if (Col == Sec && !Ctl<ui::Frame>("FRM1_ListeSec").Visible() &&
        (grid.Text(Sec, Row).empty() || section_entered_)) {
        // A numbered row keeps its section cell until it holds a known section.
        auto& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
        std::string current;
        // A successful Seek_Section left the records on the section typed, so its code equals the
        // cell's. After a failed one they stand elsewhere, and the cell is held.
        if (DBD_SEC.HasRecordset() && !DBD_SEC.Recordset().EOF() && !DBD_SEC.Recordset().BOF())
            current = DBD_SEC.Recordset().Get("TSEC_CodSec").AsText();
        if (grid.Text(Sec, Row).empty() || current != grid.Text(Sec, Row)) {
            app().Beep();
            Cancel = true;
            return;
        }
        // Accepted; the cell is checked again only after another change or when it is empty.
        section_entered_ = false;
    }
    // A time left empty in a numbered row becomes an explicit 0.
    if ((Col == Prep || Col == Piece) && grid.Text(Col, Row).empty()) grid.SetText(Col, Row, "0");
    if (Col == Supplier && !core::Declare().Purchasing_Db_Folder.empty() && !grid.Text(Supplier, Row).empty() &&
        supplier_table_.IsOpen()) {
        // Looked up in the separate supplier table, so the list's own position does not move.
        supplier_table_.Seek("=", {grid.Text(Supplier, Row)});
        core::Declare().Purchasing_Db.ReleaseLocks();
        // The flag limits the message to one per visit to the column. The cell is emptied as well,
        // and an empty supplier is accepted.
        if (supplier_table_.NoMatch() && !supplier_warned_) {
            supplier_warned_ = true;
            app().MsgBox(core::TRAD("Sous traitant inconnu au fichier fournisseurs"), ui::vbOKOnly);
            grid.SetText(Supplier, Row, "");
            Cancel = true;
        }
    }
}

// Adds the row commands and the pick lists to the grid's own keys. Keys that are handled are set
// to 0, the others pass through.
void FGAMM::DBG_SaisieGam_KeyDown(int& KeyCode, int Shift) {
    if (!Writable()) {
        return;
    }
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    // Delete and Insert act on whole rows only with a selected block or with Shift alone;
    // otherwise they keep their normal use inside a cell.
    const bool block = grid.IsBlockSelected() || Shift == ui::kShiftMask;
    if (KeyCode == ui::key::F4 && grid.ActiveCol() == Sec) {
        KeyCode = 0;
        Show_List(Ctl<ui::Frame>("FRM1_ListeSec"), Ctl<ui::Grid>("DBG_ListeSec"));
    } else if (KeyCode == ui::key::F4 && grid.ActiveCol() == Supplier && !core::Declare().Purchasing_Db_Folder.empty()) {
        KeyCode = 0;
        Show_List(Ctl<ui::Frame>("Frm_Fou"), Ctl<ui::Grid>("DBG_FOU"));
    } else if (KeyCode == ui::key::Delete && block) {
        KeyCode = 0;
        Delete_Rows();
        // Delete_Rows and Insert_Row drop the selection themselves, so the common ending is
        // skipped.
        return;
    } else if (KeyCode == ui::key::Insert && block) {
        KeyCode = 0;
        Insert_Row();
        return;
    } else if (KeyCode == ui::key::Down && grid.ActiveRow() == grid.MaxRows()) {
        KeyCode = 0;
        // Moving down from the last row opens a new one, so a routing can be typed without leaving
        // the keyboard.
        New_Row();
    } else if (KeyCode == ui::key::Return && grid.ActiveCol() == Note && grid.ActiveRow() == grid.MaxRows()) {
        KeyCode = 0;
        // Return in the Note column of the last row opens the next row; the cycle and supplier
        // columns after it are passed over.
        New_Row();
    }
    // Another key ends the selection, so that a later Delete does not act on a block chosen long
    // before.
    if (grid.IsBlockSelected()) grid.SetAction(ui::action::DeselectBlock);
}

// Removes the selected rows, or the active one without a selection. The store is untouched until
// the save.
void FGAMM::Delete_Rows() {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    int first = grid.ActiveRow(), last = grid.ActiveRow();
    if (grid.IsBlockSelected()) {
        // A block may have been selected upwards, so its two ends are put in order.
        first = std::min(grid.SelBlockRow(), grid.SelBlockRow2());
        last = std::max(grid.SelBlockRow(), grid.SelBlockRow2());
    }
    if (first < 1 || first > grid.MaxRows()) return;
    // A selection can reach past the last row; rows that do not exist must not be counted, since
    // the row count is lowered by that number.
    last = std::min(last, grid.MaxRows());
    const int count = last - first + 1;
    int leftmost = 1;
    while (leftmost < grid.MaxCols() && grid.IsColHidden(leftmost)) ++leftmost;
    // No question is asked for several rows when the first visible cell of the first one is empty.
    // With rows 3 to 5 selected and no number in row 3, they go at once; a single row is always
    // confirmed.
    const bool ask = !(count > 1 && grid.Text(leftmost, first).empty());
    if (!ask || app().MsgBox(core::TRAD("Confirmez-vous la suppression?"), ui::vbYesNo | ui::vbQuestion) == ui::vbYes) {
        grid.SetRedraw(false);
        // Deleting moves the following rows up, so the same index is used each time: for rows 3 to
        // 5, row 3 is deleted three times.
        for (int k = 0; k < count; ++k) {
            grid.SetRow(first);
            grid.SetAction(ui::action::DeleteRow);
        }
        // DeleteRow leaves the row count as it was, so the blank rows at the end are cut off here:
        // 8 rows less 3 gives 5.
        grid.SetMaxRows(grid.MaxRows() - count);
        // Marks the form as changed, as no remaining row shows that others were deleted.
        grid.SetChangeMade(true);
        grid.SetRedraw(true);
        if (grid.MaxRows() >= 1) {
            // After rows 6 to 8 of 8 go, min(6, 5) puts the cursor on row 5, the last one left.
            grid.SetActiveCell(Num, std::min(first, grid.MaxRows()));
            Mark_Row(grid.ActiveRow());
        }
        Ctl<ui::TextBox>("CTX_VALMO").SetText("");
    }
    grid.SetAction(ui::action::DeselectBlock);
}

// Puts a blank row at the cursor, above the current operation, and leaves the cursor in it in the
// same column.
void FGAMM::Insert_Row() {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    const int row = std::max(grid.ActiveRow(), 1);
    const int col = std::max(grid.ActiveCol(), 1);
    // The grid grows before the insertion: InsertRow pushes rows down without adding one, and the
    // last operation would fall off the end.
    grid.SetMaxRows(grid.MaxRows() + 1);
    grid.SetRow(row);
    grid.SetAction(ui::action::InsertRow);
    grid.SetActiveCell(col, row);
    Mark_Row(row);
    grid.SetChangeMade(true);
    grid.SetAction(ui::action::DeselectBlock);
}

// Opens a row after the last one, or returns to the last one if it has no number yet, so that
// blank rows do not pile up.
void FGAMM::New_Row() {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    const int last = grid.MaxRows();
    if (last >= 1 && grid.Text(Num, last).empty()) {
        grid.SetActiveCell(Num, last);
        return;
    }
    grid.SetMaxRows(last + 1);
    grid.SetActiveCell(Num, last + 1);
    Mark_Row(last + 1);
}

// ---------------------------------------------------------------------------------------------
// Pick lists

void FGAMM::Show_List(ui::Control& panel, ui::Control& grid) {
    // Brought to the front because the panels overlap the grid, and made visible before the focus
    // is set, since a hidden control cannot take it.
    panel.ZOrder(0);
    panel.SetVisible(true);
    grid.SetFocus();
}

// Takes the section from the records' current position, which the bound list shares, writes it in
// the active row and closes the panel.
void FGAMM::Section_Chosen() {
    auto& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    const int row = grid.ActiveRow();
    if (DBD_SEC.HasRecordset() && !DBD_SEC.Recordset().EOF() && !DBD_SEC.Recordset().BOF() && row >= 1) {
        grid.SetText(Sec, row, DBD_SEC.Recordset().Get("TSEC_CodSec").AsText());
        // Hidden before the change is handled: DBG_SaisieGam_LeaveCell refuses to leave a cell
        // while this panel is visible.
        Ctl<ui::Frame>("FRM1_ListeSec").SetVisible(false);
        // Called directly so that the choice also fills an empty label and is marked for the check
        // on leaving the cell.
        DBG_SaisieGam_Change(Sec, row);
        grid.SetRowChanged(row, true);
    }
    // Done again outside the test, so the panel closes as well when there was no record or no
    // active row to use.
    Ctl<ui::Frame>("FRM1_ListeSec").ZOrder(1);
    Ctl<ui::Frame>("FRM1_ListeSec").SetVisible(false);
    grid.SetFocus();
}

// Return takes the section, Escape goes back to the section cell without one, and a letter jumps
// in the list. With codes A10, C05 and D20, the key B lands on C05.
void FGAMM::DBG_ListeSec_KeyDown(int& KeyCode, int) {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        Section_Chosen();
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        Ctl<ui::Frame>("FRM1_ListeSec").SetVisible(false);
        if (grid.ActiveRow() >= 1) grid.SetActiveCell(Sec, grid.ActiveRow());
        grid.SetFocus();
    } else if (KeyCode >= 'A' && KeyCode <= 'Z') {
        auto& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
        if (!DBD_SEC.HasRecordset()) return;
        db::Recordset& rs = DBD_SEC.Recordset();
        rs.Seek(">=", {std::string(1, static_cast<char>(KeyCode))});
        DBD_SEC.Database().ReleaseLocks();
        if (rs.NoMatch()) {
            rs.MoveLast();  // past every code: the last section
        }
        // Moves the source itself to the record found, so that the list shows it and
        // Section_Chosen would take it.
        DBD_SEC.GoTo(rs.GetBookmark());
        KeyCode = 0;
    }
}

// Copies the code from the list's first column to the active row; without an active row on both
// sides it just closes the panel.
void FGAMM::Supplier_Chosen() {
    auto& list = Ctl<ui::Grid>("DBG_FOU");
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    if (list.ActiveRow() >= 1 && grid.ActiveRow() >= 1) {
        grid.SetText(Supplier, grid.ActiveRow(), list.Text(1, list.ActiveRow()));
        grid.SetRowChanged(grid.ActiveRow(), true);
    }
    Cmd_CloseFou_Click();
}

// The panel is hidden before the cursor is placed, because DBG_SaisieGam_LeaveCell holds the
// current cell while it is open.
void FGAMM::Cmd_CloseFou_Click() {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    Ctl<ui::Frame>("Frm_Fou").SetVisible(false);
    if (grid.ActiveRow() >= 1) grid.SetActiveCell(Supplier, grid.ActiveRow());
    grid.SetFocus();
}

namespace {

// The character a key of a list stands for: a letter, a digit, a keypad digit as the digit.
char List_Key(int key, bool digits) {
    // Returns 0 for a key that does not search, which the callers' conditions take as false,
    // leaving the key to the grid.
    if (key >= 'A' && key <= 'Z') return static_cast<char>(key);
    if (digits && key >= '0' && key <= '9') return static_cast<char>(key);
    // Keypad codes differ from those of the digit row: Numpad0 + 7 gives '7'.
    if (digits && key >= ui::key::Numpad0 && key <= ui::key::Numpad0 + 9) return static_cast<char>('0' + key - ui::key::Numpad0);
    return 0;
}

// Moves a list to the first record whose code starts with that character or a later one, the last
// when there is none.
void Go_To_First_From(ui::DataSource& source, const char* field, char c) {
    // An empty list has no last record to fall back on, so nothing is moved.
    if (!source.HasRecordset() || source.RecordCount() == 0) return;
    db::Recordset& rs = source.Recordset();
    // The character is passed as a parameter and the field name is joined into the condition, so
    // the name must come from the code, as it does in both callers.
    rs.FindFirst(std::string(field) + " >= ?", {std::string(1, c)});
    if (rs.NoMatch()) rs.MoveLast();
    source.GoTo(rs.GetBookmark());
}

}  // namespace

// Return takes the supplier, Escape closes the panel and leaves the cell as it was, and a letter
// or a digit jumps to the first code from there on.
void FGAMM::DBG_FOU_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        Supplier_Chosen();
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        Ctl<ui::Frame>("Frm_Fou").SetVisible(false);
        Ctl<ui::Grid>("DBG_SaisieGam").SetFocus();
    } else if (const char c = List_Key(KeyCode, true)) {
        KeyCode = 0;
        Go_To_First_From(Ctl<ui::DataSource>("DBD_FOU"), "TFOU_CodFourn", c);
    }
}

// Fills the box that asked for the list and its label, then returns to it. For the header, the
// routing is loaded later, when that box loses the focus.
void FGAMM::Article_Chosen() {
    auto& list = Ctl<ui::Grid>("DBG_ListeArti");
    const int row = list.ActiveRow();
    if (row < 1) return;
    const std::string code = list.Text(1, row), label = list.Text(2, row);
    // Article_Left does nothing while this panel is visible, so it has to be closed before the
    // focus moves on.
    Ctl<ui::Frame>("FRM1_ListeArti").SetVisible(false);
    const bool header = list_caller_ == "CTX_CODART_PERE";
    auto& box = Ctl<ui::TextBox>(header ? "CTX_CODART_PERE" : "CTX_CodartINS");
    box.SetText(code);
    // Set after the code, because the code's Change handler can clear the label.
    Ctl<ui::TextBox>(header ? "CTX_LIBART" : "CTX_LibartIns").SetText(label);
    box.SetFocus();
}

// Closes without a choice and gives the focus back to the box that opened the list; the text typed
// there stays.
void FGAMM::Article_List_Closed() {
    Ctl<ui::Frame>("FRM1_ListeArti").SetVisible(false);
    Ctl<ui::TextBox>(list_caller_ == "CTX_CODART_PERE" ? "CTX_CODART_PERE" : "CTX_CodartINS").SetFocus();
}

// Same keys as the supplier list; Escape goes through Article_List_Closed, because two boxes can
// be waiting for the focus.
void FGAMM::DBG_ListeArti_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        Article_Chosen();
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        Article_List_Closed();
    } else if (const char c = List_Key(KeyCode, true)) {
        KeyCode = 0;
        Go_To_First_From(Ctl<ui::DataSource>("DBD_TARTI"), "TARTI_CODART", c);
    }
}

// Moves to the first code not below the one typed, or to the last article when there is none. With
// A10 and C05 in the list, "B12" lands on C05.
void FGAMM::Position_Article_List(const std::string& code) {
    auto& DBD_TARTI = Ctl<ui::DataSource>("DBD_TARTI");
    if (!DBD_TARTI.HasRecordset() || DBD_TARTI.RecordCount() == 0) return;
    db::Recordset& rs = DBD_TARTI.Recordset();
    rs.FindFirst("TARTI_CODART >= ?", {code});
    if (rs.NoMatch()) rs.MoveLast();
    DBD_TARTI.GoTo(rs.GetBookmark());
}

// ---------------------------------------------------------------------------------------------
// Save, cancel, delete, quit

void FGAMM::Cmd_Update_Click() {
    // Checked here too because F10 and the renumbering call this method directly, whatever the
    // state of the button.
    if (!Writable()) return;
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    auto& art = Ctl<ui::TextBox>("CTX_CODART_PERE");
    auto& variant = Ctl<ui::TextBox>("CTX_TGAM_VarGam");
    grid.SetEditMode(false);  // what is being typed counts
    if (art.Text().empty()) {
        app().MsgBox(core::TRAD("Saisir le code article"));
        art.SetFocus();
        return;
    }
    if (variant.Text().empty()) {
        app().MsgBox(core::TRAD("Saisir l'indice variante"));
        variant.SetFocus();
        return;
    }
    app().SetMousePointer(ui::vbHourglass);
    // Its destructor restores the pointer on each way out below, including the early returns.
    struct Pointer {
        ui::App& app;
        ~Pointer() { app.SetMousePointer(ui::vbDefault); }
    } pointer{app()};

    const int last = grid.MaxRows();
    // The last row is often the blank one opened for typing. With 5 rows and no number, or 0, in
    // the fifth, 4 remain.
    if (last >= 1 && (Trim(grid.Text(Num, last)).empty() || grid.NumberValue(Num, last) == 0)) grid.SetMaxRows(last - 1);
    int counted = 0;
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        if (grid.IsRowHidden(r)) continue;
        // The hidden key columns are filled from the header here, because Write_Routing takes the
        // key of the new rows from them.
        grid.SetText(Article, r, art.Text());
        grid.SetText(Variant, r, variant.Text());
        grid.SetRowChanged(r, true);
        ++counted;
    }
    // A single operation is accepted without looking the article up; the rule below concerns
    // routings of several lines.
    if (counted > 1) {
        core::Declare_State& s = core::Declare();
        if (s.Stock_Articles.IsOpen()) {
            s.Stock_Articles.Seek("=", {art.Text()});
            s.Stock_Db.ReleaseLocks();
            if (s.Stock_Articles.NoMatch()) {
                app().MsgBox(core::TRAD("L'article ") + art.Text() + core::TRAD(" vient d'être supprimé !!!"));
                grid.SetFocus();
                return;
            }
            const db::Value subType = s.Stock_Articles.Get("TARTI_SOUS_TYPE");
            // A sub-type "FOR" allows one line at most. An article without a sub-type has no such
            // limit.
            if (!subType.IsNull() && subType.AsText() == "FOR") {
                app().MsgBox(core::TRAD("Un forfait ne peut comporter q'une seule ligne de main d'oeuvre"));
                grid.SetFocus();
                return;
            }
        }
    }
    int refused = 0;
    if (!Write_Routing(refused)) {
        // The cursor goes to the row that was refused. After a conflict the grid has been reloaded
        // and may be shorter, hence the range test; 0 names no row.
        if (refused >= 1 && refused <= grid.MaxRows()) grid.SetActiveCell(Num, refused);
        grid.SetFocus();
        return;
    }
    grid.SetChangeMade(false);
    // Read again to show the rows in stored order and to take their new fingerprint; with the old
    // one the next save would be refused as a conflict.
    Affiche_Detail();
    grid.SetFocus();
}

// One transaction: the routing the grid was loaded from goes, the grid's rows come in under the
// header's article and variant. A refused row rolls everything back; its number is given back.
// A routing another program changed since the grid read it is refused, never written over: the
// grid then shows it as it is stored.
bool FGAMM::Write_Routing(int& refused_row) {
    // Returns true once the transaction is committed. Otherwise the message has been shown, and
    // refused_row is the row being written or 0 when the failure belongs to none.
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    db::Database& database = core::Declare().Main_Db;
    refused_row = 0;
    // Opened before the stored rows are read, so that the comparison, the deletion and the
    // insertions belong to one transaction.
    database.BeginTrans();
    try {
        {
            // Kept in its own block so that this recordset is gone before its rows are deleted.
            db::Recordset stored =
                database.OpenRecordset(Routing_Query, db::RecordsetType::Snapshot, {loaded_article_, loaded_variant_});
            // A load that failed left no fingerprint, and that is refused like a routing that was
            // changed.
            if (!loaded_fingerprint_ || Routing_Fingerprint(stored) != *loaded_fingerprint_)
                throw db::WriteConflictError();
        }
        // Deletes under the key loaded, while the new rows carry the header's key from their
        // Article and Variant cells.
        database.Execute("DELETE FROM TGAM WHERE TGAM_CodArt = ? AND TGAM_VarGam = ?", {loaded_article_, loaded_variant_});
        // Each row is added with the fields it fills; the others take their defaults. The table's
        // constraints refuse what the field cannot hold, as a recordset's Update would.
        if (field_types_.empty()) {
            // Read at the first save and kept in the form for the later ones. Names and types
            // share one index, which is the column number less Num.
            const db::TableDef table = database.GetTableDef("TGAM");
            for (int c = Num; c <= Variant; ++c) {
                field_names_.push_back(grid.ColDataField(c));
                const db::FieldDef* def = table.FindField(field_names_.back());
                // A column that is not found in the table is treated as text.
                field_types_.push_back(def ? def->type : db::FieldType::Text);
            }
        }
        // Eleven columns: 11 - 1 + 1.
        constexpr std::size_t fields = Variant - Num + 1;
        std::vector<std::string> texts(fields);
        std::vector<db::Value> values;
        // The statement of each set of filled fields, made once.
        std::vector<std::pair<unsigned, std::string>> statements;
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            if (grid.IsRowHidden(r)) continue;
            bool content = false;
            for (std::size_t i = 0; i < fields; ++i) {
                texts[i] = grid.Text(Num + static_cast<int>(i), r);
                // The indexes up to Supplier - Num = 8 are the typed columns. The two key columns
                // are left out, since the save fills them and they would make a blank row look
                // used.
                if (i <= Supplier - Num && !texts[i].empty()) content = true;
            }
            if (!content) continue;
            // Set before the values are converted, so that a failure in the conversion or in the
            // insertion names this row.
            refused_row = r;
            unsigned filled = 0;
            values.clear();
            for (std::size_t i = 0; i < fields; ++i) {
                db::Value value = ui::ToFieldValue(texts[i], field_types_[i]);
                // A cell without a value is left out of the statement, which lets the table's
                // default apply instead of a Null.
                if (value.IsNull()) continue;
                // One bit per column. Number, section, label and the two keys give 1 + 2 + 4 + 512
                // + 1024 = 1543, and the rows that fill the same cells share one statement.
                filled |= 1u << i;
                values.push_back(std::move(value));
            }
            auto statement = std::find_if(statements.begin(), statements.end(),
                                          [&](const auto& s) { return s.first == filled; });
            // First row with this set of cells: the names and the marks are built in column order,
            // the same order in which the values were collected.
            if (statement == statements.end()) {
                std::string names, marks;
                for (std::size_t i = 0; i < fields; ++i) {
                    // The shift is done before the &, so this tests bit i.
                    if (!(filled & 1u << i)) continue;
                    names += (names.empty() ? "" : ", ") + field_names_[i];
                    marks += marks.empty() ? "?" : ", ?";
                }
                statement = statements.emplace(statements.end(), filled,
                                               "INSERT INTO TGAM (" + names + ") VALUES (" + marks + ")");
            }
            database.Execute(statement->second, values);
        }
        // The rows are all in; if the commit fails, no single row is to blame.
        refused_row = 0;
        database.CommitTrans();
    } catch (const db::Error& e) {
        try {
            // A failing rollback is ignored, so that the message below reports the error that
            // stopped the save.
            database.Rollback();
        } catch (const db::Error&) {
        }
        if (e.Number() == db::err::WriteConflict) {
            app().MsgBox(e.Description(), ui::vbExclamation);
            // Shows the stored routing and takes its fingerprint. The edits in the grid are
            // replaced, and a later save starts from what is stored now.
            Affiche_Detail();
            return false;
        }
        // Here the grid keeps what was typed, so the user can correct the refused row and save
        // again.
        app().MsgBox(ui::EditErrorMessage(ui::EditErrorCode(e.Number())));
        return false;
    }
    return true;
}

// Drops the edits by reading the routing again. Cmd_Renumeroter_Click uses it as well to take back
// numbers that were not confirmed.
void FGAMM::Cmd_Annul_Click() {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    // Ends the editing first, so a cell still open cannot put its text into the reloaded grid.
    grid.SetEditMode(false);
    Affiche_Detail();
    grid.SetChangeMade(false);
    grid.SetFocus();
}

// Empties the routing of the key in the header boxes, directly in the store and without waiting
// for a save.
void FGAMM::Cmd_Delete_Click() {
    auto& art = Ctl<ui::TextBox>("CTX_CODART_PERE");
    if (art.Text().empty()) {
        art.SetFocus();
        return;
    }
    if (!Writable()) return;
    // Any answer but yes leaves the routing alone.
    if (app().MsgBox(core::TRAD("Confirmez la remise à blanc de la gamme"), ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    try {
        core::Declare().Main_Db.Execute("DELETE FROM TGAM WHERE TGAM_CODART = ? AND TGAM_VARGAM = ?",
                                        {art.Text(), Ctl<ui::TextBox>("CTX_TGAM_VarGam").Text()});
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    // Reached only after the deletion succeeded; on an error the rows stay on screen as they stay
    // in the store.
    grid.SetMaxRows(0);
    grid.SetChangeMade(false);
    // The form's state is set by hand instead of reading the table again: this key is loaded and
    // has no rows. New rows can then be typed and saved without a conflict.
    loaded_article_ = art.Text();
    loaded_variant_ = Ctl<ui::TextBox>("CTX_TGAM_VarGam").Text();
    loaded_fingerprint_ = No_Routing_Fingerprint;
}

void FGAMM::Cmd_Quitter_Click() {
    // Closes the cell being typed, so that its text counts as an unsaved edit.
    Ctl<ui::Grid>("DBG_SaisieGam").SetEditMode(false);
    if (core::Dirty(*this)) {
        app().MsgBox(core::TRAD(Unsaved_Message));
        return;
    }
    // The grids are freed from their sources while the form still exists; Unload comes last.
    core::Clear_Row_Source(*this);
    Unload();
}

// ---------------------------------------------------------------------------------------------
// Print

void FGAMM::Cmd_Imprimer_Click() {
    // Taken before the try block because the handler needs it to drop the document.
    ui::Printer& printer = app().GetPrinter();
    try {
        Print_Listing();
    } catch (const std::exception& e) {
        // What was sent is dropped: a listing cut short is no listing.
        try {
            printer.KillDoc();
        } catch (const std::exception&) {
        }
        std::string description = e.what();
        // A database error keeps its text in Description; for another exception what() is shown.
        if (const auto* d = dynamic_cast<const db::Error*>(&e)) description = d->Description();
        app().MsgBox(description, ui::vbOKOnly);
    }
}

// Prints the rows of the grid, and therefore refuses unsaved edits: the paper must match the
// store. Errors are left to Cmd_Imprimer_Click, which cancels the document.
void FGAMM::Print_Listing() {
    auto& art = Ctl<ui::TextBox>("CTX_CODART_PERE");
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    if (art.Text().empty()) {
        art.SetFocus();
        return;
    }
    grid.SetEditMode(false);
    if (core::Dirty(*this)) {
        grid.SetFocus();
        app().MsgBox(core::TRAD(Unsaved_Message), ui::vbOKOnly);
        return;
    }
    // No operation was read for this routing, so no page is started.
    if (Ctl<ui::DataSource>("DBD_GAM").RecordCount() == 0) {
        art.SetFocus();
        return;
    }
    ui::Printer& printer = app().GetPrinter();
    // A fixed-width font, so that columns padded with spaces line up under the heading.
    ui::Font font{"Courier New", 10};
    printer.SetFont(font);
    printer.SetOrientation(2);
    printer.Print("  Date " + core::Format(core::Today(), sys::ShortDateFormat()));
    printer.Print("");
    printer.Print("");
    font.Bold = font.Underline = true;
    // Changes are made on the local font and reach the printer through the SetFont after them; the
    // lines printed next use that style.
    printer.SetFont(font);
    printer.Print("LISTE DES ELEMENTS DE GAMME");
    printer.Print("");
    printer.Print("");
    font.Underline = false;
    printer.SetFont(font);
    printer.Print("ARTICLE : " + art.Text() + " - " + Ctl<ui::TextBox>("CTX_LIBART").Text());
    printer.Print("INDICE  : " + Ctl<ui::TextBox>("CTX_TGAM_VarGam").Text());
    printer.Print("");
    font.Underline = true;
    printer.SetFont(font);
    printer.Print(Listing_Heading());
    font.Underline = font.Bold = false;
    printer.SetFont(font);
    printer.Print(" ");
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        // The listing ends at the first row without a number, even if numbered rows follow.
        if (Trim(grid.Text(Num, r)).empty()) break;
        Listing_Operation op{grid.Text(Num, r), grid.Text(Sec, r), grid.Text(Lib, r), grid.NumberValue(Prep, r),
                             grid.NumberValue(Piece, r), grid.NumberValue(Cycle, r), grid.Text(Note, r)};
        // Stays when the lookup fails, so an operation whose section no longer exists is still
        // printed.
        std::string label = "?? section inconnue";
        // Moves the section records to the row's section, which is where the label is read from.
        if (Seek_Section(Trim(op.section))) {
            const db::Value v = Ctl<ui::DataSource>("DBD_SEC").Recordset().Get("TSEC_LIBSEC");
            label = v.IsNull() ? std::string() : v.AsText();
        }
        printer.Print(Listing_Line(op, label));
    }
    grid.SetFocus();
    printer.NewPage();
    printer.EndDoc();
}

// ---------------------------------------------------------------------------------------------
// Labour cost

void FGAMM::Cmd_Calcul_PDR_Click() {
    // The cost is computed from what the grid shows, so edits not yet saved count. The result is
    // only displayed, and it is cleared as soon as a row changes.
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    auto& result = Ctl<ui::TextBox>("CTX_VALMO");
    const std::string answer = app().InputBox(core::TRAD("Pour une quantité fabriquée de  "), " ", "1");
    const std::optional<double> quantity = Leading_Number(answer);
    // The old figure is left in place here, as nothing has been computed yet.
    if (!quantity) {
        app().MsgBox(core::TRAD("La valeur entrée n'est pas numérique "));
        return;
    }
    // Emptied before the calculation, so that a failure does not leave a figure for another
    // quantity on screen.
    result.SetText("");
    try {
        std::vector<Cost_Row> rows;
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            const std::string section = Trim(grid.Text(Sec, r));
            // A row without a section has no hourly cost to apply and is left out.
            if (section.empty()) continue;
            // A time that is empty or cannot be read counts as 0 and does not stop the
            // calculation.
            rows.push_back({section, Leading_Number(grid.Text(Prep, r)).value_or(0),
                            Leading_Number(grid.Text(Piece, r)).value_or(0)});
        }
        // Gives Labour_Cost the hourly cost of a section: nullopt says that it does not exist and
        // leads to missing_section, while a cost left Null raises an error.
        const Cost_Result cost = Labour_Cost(rows, *quantity, [this](const std::string& section) -> std::optional<double> {
            if (!Seek_Section(section)) return std::nullopt;
            const db::Value v = Ctl<ui::DataSource>("DBD_SEC").Recordset().Get("TSEC_CoutHRevient");
            // Thrown as a database error so that the handler below shows it; taking a Null as 0
            // would give a total that is too low without saying so.
            if (v.IsNull()) throw db::Error(94, "Utilisation incorrecte de Null (TSEC_CoutHRevient)");
            return v.AsDouble();
        });
        if (!cost.missing_section.empty()) {
            app().MsgBox(core::TRAD("Erreur interne : La section ") + cost.missing_section + core::TRAD(" n'existe plus !"));
            return;
        }
        result.SetText(core::Format(cost.total, "# ### ##0.00"));
    } catch (const db::Error& e) {
        app().MsgBox(core::TRAD("Procédure calcul coût de revient main d'oeuvre : ") + e.Description());
    }
}

// ---------------------------------------------------------------------------------------------
// Renumbering

void FGAMM::CTX_Pas_KeyPress(int& KeyAscii) {
    // Return completes the entry and moves to the button without renumbering yet; the other keys
    // are replaced by what the numeric filter returns.
    auto& step = Ctl<ui::TextBox>("CTX_Pas");
    if (KeyAscii == ui::key::Return) {
        KeyAscii = 0;
        if (step.Text().empty()) step.SetText("10");
        Ctl<ui::CommandButton>("Cmd_Renumeroter").SetFocus();
        return;
    }
    KeyAscii = core::Numeric_Key_Filter(static_cast<std::int16_t>(KeyAscii), 0);
}

namespace {
// The step typed: a whole number from 1 to 32767.
std::optional<int> Step_Of(const std::string& text) {
    try {
        const double v = core::Text_To_Double(text);
        // The upper test is against 32768, before the fraction is dropped, so 32767.5 gives 32767.
        // 12.7 gives 12, and 0.5 is refused because it would become 0.
        if (v < 1 || v >= Max_Operation_Number + 1.0) return std::nullopt;
        return static_cast<int>(v);
    } catch (const core::Runtime_Error&) {
        return std::nullopt;
    }
}
}  // namespace

// An empty step becomes 10. One that cannot be used is reported, replaced by 10, and the focus
// returns to the box.
void FGAMM::CTX_Pas_LostFocus() {
    auto& step = Ctl<ui::TextBox>("CTX_Pas");
    if (step.Text().empty()) step.SetText("10");
    if (!Step_Of(step.Text())) {
        app().MsgBox(core::TRAD("Saisie incorrecte."));
        step.SetText("10");
        step.SetFocus();
    }
}

// Shows the new numbers in the grid first, asks for confirmation, then saves them or reloads the
// old ones.
void FGAMM::Cmd_Renumeroter_Click() {
    auto& step_box = Ctl<ui::TextBox>("CTX_Pas");
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    if (step_box.Text().empty()) step_box.SetText("10");
    if (Ctl<ui::TextBox>("CTX_CODART_PERE").Text().empty()) {
        Ctl<ui::TextBox>("CTX_CODART_PERE").SetFocus();
        return;
    }
    if (!Writable()) return;
    grid.SetEditMode(false);
    // A refusal below reloads the routing and would take other edits with it, so the grid must be
    // saved before it is renumbered.
    if (core::Dirty(*this)) {
        grid.SetFocus();
        app().MsgBox(core::TRAD(Unsaved_Message));
        return;
    }
    std::vector<Renumber_Row> rows;
    // Tells Renumber which rows are hidden and which have a section; one entry per grid row, so
    // the answers can be matched by position.
    for (int r = 1; r <= grid.MaxRows(); ++r) rows.push_back({grid.IsRowHidden(r), !Trim(grid.Text(Sec, r)).empty()});
    const std::optional<int> step = Step_Of(step_box.Text());
    // Either a step that cannot be used or a refusal by Renumber ends in the same message.
    const auto numbers = step ? Renumber(rows, *step) : std::nullopt;
    if (!numbers) {
        app().MsgBox(core::TRAD("Saisie incorrecte."));
        step_box.SetText("10");
        step_box.SetFocus();
        return;
    }
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        // Grid rows count from 1 and the results from 0. A row without a result keeps the number
        // it has.
        const auto& n = (*numbers)[static_cast<std::size_t>(r - 1)];
        if (!n) continue;
        grid.SetText(Num, r, std::to_string(*n));
        grid.SetRowChanged(r, true);
    }
    grid.SetFocus();
    // Closing the question without OK counts as a refusal.
    if (app().MsgBox(core::TRAD("Confirmez la renumérotation des n° d'opération."), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK) {
        Cmd_Annul_Click();
        return;
    }
    // The save deletes the stored rows and writes the new numbers in one transaction: no stored
    // number is ever left half renumbered.
    Cmd_Update_Click();
}

// ---------------------------------------------------------------------------------------------
// Insertion of another routing

void FGAMM::Cmd_Inserer_Click() {
    // The rows to insert take the key of the header's article, so one must be given before the
    // panel opens.
    if (Ctl<ui::TextBox>("CTX_CODART_PERE").Text().empty()) {
        Ctl<ui::TextBox>("CTX_CODART_PERE").SetFocus();
        return;
    }
    auto& panel = Ctl<ui::Frame>("FRM_Inserer");
    panel.ZOrder(0);
    panel.SetVisible(true);
    // Emptying the code also clears the label, through the Change handler set in the constructor.
    Ctl<ui::TextBox>("CTX_CodartINS").SetText("");
    Ctl<ui::TextBox>("CTX_CodartINS").SetFocus();
}

// Takes a composed code, as the header box does. list_caller_ is left alone here; F4 and Return
// set it before the list can open.
void FGAMM::CTX_CodartINS_GotFocus() { Take_Composed_Code("CTX_CodartINS"); }

// Escape closes the panel. Return tries a family and then an article; a known article gets its
// label and the focus goes to the variant, an unknown one opens the list.
void FGAMM::CTX_CodartINS_KeyPress(int& KeyAscii) {
    if (KeyAscii == ui::key::Escape) {
        KeyAscii = 0;
        Close_Insertion();
        return;
    }
    if (KeyAscii != ui::key::Return) return;
    KeyAscii = 0;
    // Set before the lookups, since an unknown code ends in the list, and its choice has to come
    // back to this box.
    list_caller_ = "CTX_CODARTINS";
    const std::string code = Ctl<ui::TextBox>("CTX_CodartINS").Text();
    if (code.empty()) return;
    try {
        if (Family_Code(code)) return;
        core::Declare_State& s = core::Declare();
        if (s.Stock_Articles.IsOpen()) {
            s.Stock_Articles.Seek("=", {code});
            s.Stock_Db.ReleaseLocks();
            if (!s.Stock_Articles.NoMatch()) {
                const db::Value label = s.Stock_Articles.Get("TARTI_LIBART");
                Ctl<ui::TextBox>("CTX_LibartIns").SetText(label.IsNull() ? std::string() : label.AsText());
                Ctl<ui::TextBox>("CTX_VarGamIns").SetText("00");
                Ctl<ui::TextBox>("CTX_VarGamIns").SetFocus();
                return;
            }
        }
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    // Reached when the code is unknown or the article table is not open.
    app().Beep();
    Ctl<ui::TextBox>("CTX_LibartIns").SetText("");
    Position_Article_List(code);
    Show_List(Ctl<ui::Frame>("FRM1_ListeArti"), Ctl<ui::Grid>("DBG_ListeArti"));
}

// Hides the panel without clearing its boxes; Cmd_Inserer_Click empties the code when it opens the
// panel again.
void FGAMM::Close_Insertion() {
    Ctl<ui::Frame>("FRM_Inserer").SetVisible(false);
    Ctl<ui::Grid>("DBG_SaisieGam").SetFocus();
}

// Copies the stored operations of another routing above the current row, with numbers that fit
// between the rows around it. They stay in the grid until the save writes them.
void FGAMM::Cmd_OKInserer_Click() {
    auto& grid = Ctl<ui::Grid>("DBG_SaisieGam");
    auto& code_box = Ctl<ui::TextBox>("CTX_CodartINS");
    auto& variant_box = Ctl<ui::TextBox>("CTX_VarGamIns");
    grid.SetFocus();
    if (code_box.Text().empty()) {
        app().Beep();
        code_box.SetFocus();
        return;
    }
    if (variant_box.Text().empty()) {
        app().Beep();
        variant_box.SetFocus();
        return;
    }
    if (!Writable()) {
        Close_Insertion();
        return;
    }
    // Copied once, so the query and the messages use the same code even if the box changes.
    const std::string code = code_box.Text();
    try {
        db::Recordset rs = core::Declare().Main_Db.OpenRecordset(
            "select * from TGAM where TGAM_Codart = ? and TGAM_VarGam = ? order by TGAM_NumOpe", db::RecordsetType::Snapshot,
            {code, variant_box.Text()});
        if (rs.RecordCount() == 0) {
            code_box.SetFocus();
            app().MsgBox(core::TRAD("L'article ") + code + core::TRAD(" n'a pas de gamme."));
            grid.SetChangeMade(true);
            Close_Insertion();
            return;
        }
        rs.MoveLast();
        const int n = static_cast<int>(rs.RecordCount());
        if (app().MsgBox(core::TRAD("Vous allez incorporer ") + std::to_string(n) + core::TRAD(" d'opérations devant la ligne courante."),
                         ui::vbOKCancel | ui::vbQuestion) != ui::vbOK) {
            Close_Insertion();
            return;
        }
        const int cur = std::max(grid.ActiveRow(), 1);
        // The numbers must fit between the row above and the current one. With the cursor on row
        // 3, numbered 30, and row 2 numbered 20, c is 30 and previous is 20; on row 1, previous is
        // 0.
        const int c = static_cast<int>(grid.NumberValue(Num, cur));
        const int previous = cur > 1 ? static_cast<int>(grid.NumberValue(Num, cur - 1)) : 0;
        const auto numbers = Insertion_Numbers(c, previous, cur == 1, n);
        // Checked before the first row goes in, so a lack of free numbers leaves the grid as it
        // was.
        if (!numbers) {
            app().Beep();
            app().MsgBox(core::TRAD("Le nombre de n° d'opération disponible est insuffisant pour contenir ") + "\n\r" +
                         core::TRAD("les éléments de gamme de l'article <") + code + "> (" + std::to_string(n) +
                         core::TRAD(" ligne(s))."));
            Close_Insertion();
            return;
        }
        // Both helpers read the record that rs stands on when they are called. A Null becomes an
        // empty text here and 0 in the numeric one.
        auto text = [&](const char* field) {
            const db::Value v = rs.Get(field);
            return v.IsNull() ? std::string() : v.AsText();
        };
        auto number = [&](const char* field, int decimals) {
            const db::Value v = rs.Get(field);
            return Number_Text(v.IsNull() ? 0.0 : v.AsDouble(), decimals);
        };
        // In an empty grid the insertion needs a row to push down. That blank row ends up last,
        // and the save drops it.
        if (grid.MaxRows() == 0) grid.SetMaxRows(1);
        int k = n;
        // Read backwards, because each row goes in at the same place and pushes the earlier ones
        // down. With three operations k runs 2, 1, 0, the first one ends on top, and the numbers
        // rise downwards.
        for (rs.MoveLast(); !rs.BOF(); rs.MovePrevious()) {
            --k;
            // Room is made first, or the insertion would push the last row out of the grid.
            grid.SetMaxRows(grid.MaxRows() + 1);
            grid.SetRow(cur);
            grid.SetAction(ui::action::InsertRow);
            // The copy belongs to the routing on screen, so it takes the header's key and not the
            // one it was read under.
            grid.SetText(Article, cur, Ctl<ui::TextBox>("CTX_CODART_PERE").Text());
            grid.SetText(Variant, cur, Ctl<ui::TextBox>("CTX_TGAM_VarGam").Text());
            grid.SetText(Num, cur, std::to_string((*numbers)[static_cast<std::size_t>(k)]));
            grid.SetText(Sec, cur, text("TGAM_CodSec"));
            grid.SetText(Lib, cur, text("TGAM_LibOpe"));
            grid.SetText(Prep, cur, number("TGAM_TmpPrep", 4));
            grid.SetText(Piece, cur, number("TGAM_TmpPie", 4));
            grid.SetText(Note, cur, text("TGAM_Note"));
            grid.SetText(Cycle, cur, number("TGAM_DureeCycle", 2));
            grid.SetText(Days, cur, text("TGAM_JoursCycle"));
            grid.SetText(Supplier, cur, text("TGAM_CodFourn"));
            grid.SetRowChanged(cur, true);
        }
        // The cursor goes to the first of the inserted operations.
        grid.SetActiveCell(Num, cur);
        Mark_Row(cur);
    } catch (const db::Error& e) {
        app().MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
    }
    // Reached after an error too, when some of the rows may already be in the grid and must count
    // as unsaved.
    grid.SetChangeMade(true);
    Ctl<ui::TextBox>("CTX_VALMO").SetText("");
    Close_Insertion();
}

}  // namespace routing
