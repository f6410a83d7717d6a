/*
 * Builds an article code from the segments defined for a family. Form_Load takes the family code
 * from Article_Code_Exchange and shows one box per segment, keeping its kind, length and decimals
 * in hidden boxes of the same index. Enter checks a box and moves on, and leaving a changed box
 * rebuilds the suffix in CTX_SUITE_CODE. Only OK writes to Article_Code_Exchange; closing with
 * Escape leaves the family code there.
 */
#include "routing/routing.h"
#include "routing/rules.h"

#include "app/menu.h"
#include "services/declare.h"
#include "services/stock.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "services/ui_helpers.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace routing {

namespace {
// The initial size of changed_ in routing.h and the tab positions 10 and 11 of the buttons follow
// from this number and must change with it.
constexpr int Segments = 10;
constexpr double Line_Top = 660, Line_Height = 405;

std::string Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// A number kept as text in a hidden box: an empty text counts as 0.
int Number_Of(const std::string& text) {
    // stoi reads leading digits, so "12x" gives 12; a text with none, or a number too large for an
    // int, throws and gives 0.
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}
}  // namespace

const ui::FormDesign& FCOMPART::Design() {
    using namespace ui::design;
    // A lambda, because the segment rows are added in a loop. Row i starts at 660 + 405 x i, so
    // the last one starts at 4305 and ends at 4650, above the buttons at 4890.
    static const ui::FormDesign design = [] {
        WindowLine f = Window("FCOMPART", "Composition du code article", 7275, 6150);
        f.Border(ui::BorderStyle::FixedSingle).NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar().KeyPreview()
            .Back(0xEC6B0D).Font({"Arial", 9.75, true});
        f.Controls({
            Label("CTL_CODFAM", {120, 165, 1455, 255}, "Code article").Fore(ui::kWhite).Set("BackStyle", 0),
            TextBox("CTX_CODFAM", {1620, 120, 1335, 345}).Back(0xC0FFFF)
                .Set({{"Locked", true}, {"Alignment", 1}}).NoTabStop(),
            TextBox("CTX_SUITE_CODE", {2955, 120, 4080, 345}).NoTabStop(),
        });
        for (int i = 0; i < Segments; ++i) {
            const double top = Line_Top + i * Line_Height;
            f.Controls({
                Label("CTL_ARG", {120, top + 45, 3375, 255}).Index(i).Fore(ui::kWhite)
                    .Set({{"Alignment", 1}, {"BackStyle", 0}}),
                TextBox("CTX_ARG", {3600, top, 2535, 345}).Index(i).Tab(i).Hidden(),
                TextBox("CTX_TYPE", {6240, top, 255, 345}).Index(i).Hidden().NoTabStop(),
                TextBox("CTX_LONG", {6495, top, 255, 345}).Index(i).Hidden().NoTabStop(),
                TextBox("CTX_NBRDEC", {6750, top, 255, 345}).Index(i).Hidden().NoTabStop(),
            });
        }
        f.Controls({
            CommandButton("Cmd_OK", {2280, 4890, 1455, 420}, "&OK").Tab(10).Tip("Accepter le code article"),
            CommandButton("Cmd_Annuler", {3855, 4890, 1455, 420}, "A&nnuler").Tab(11).Tip("Annuler la saisie"),
            CommandButton("Cmd_Fermer", {5430, 4890, 1455, 420}, "&Fermer").NoTabStop().Tip("Fermer la fenêtre"),
        });
        return f;
    }();
    return design;
}

FCOMPART::FCOMPART(ui::App& app) : Form(app, Design()) {
    for (int i = 0; i < Segments; ++i) {
        auto& box = Ctl<ui::TextBox>("CTX_ARG", i);
        box.GotFocus = [this, i] { CTX_ARG_GotFocus(i); };
        box.KeyPress = [this, i](int& k) { CTX_ARG_KeyPress(i, k); };
        box.LostFocus = [this, i] { CTX_ARG_LostFocus(i); };
        box.Change = [this, i] { changed_[static_cast<std::size_t>(i)] = true; };
    }
    Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Cmd_OK_Click(); };
    Ctl<ui::CommandButton>("Cmd_Annuler").Click = [this] { Cmd_Annuler_Click(); };
    // Ends up in Form_KeyDown as if Escape had been pressed, so closing without a code has a
    // single path.
    Ctl<ui::CommandButton>("Cmd_Fermer").Click = [] { core::Send_Keys("{ESC}"); };
}

void FCOMPART::Form_Load() {
    core::Child_Form_Position(*this);
    core::Declare_State& s = core::Declare();
    const std::string family = s.Article_Code_Exchange;
    try {
        core::Ouvre_Stock();
        db::Recordset& details = s.Stock_Family_Details;
        if (!details.IsOpen()) return;
        details.Seek(">=", {family});
        s.Stock_Db.ReleaseLocks();
        // ">=" stops at the family's first segment, but also at a later family when this one has
        // none; comparing the code tells the two apart.
        if (details.NoMatch() || details.Get("TFAM_DETAIL_CODE").AsText() != family) {
            app().MsgBox(core::TRAD("La définition du code article n'a pas été saisie pour la famille ") + family);
            return;
        }
        Ctl<ui::TextBox>("CTX_CODFAM").SetText(family);
        int free = 0;
        // A family has ten segments at most: the window shows the first ten.
        for (int i = 0; i < Segments && !details.EOF() && details.Get("TFAM_DETAIL_CODE").AsText() == family; ++i) {
            auto text = [&](const char* field) {
                const db::Value v = details.Get(field);
                return v.IsNull() ? std::string() : v.AsText();
            };
            auto& box = Ctl<ui::TextBox>("CTX_ARG", i);
            box.SetVisible(true);
            const std::string kind = text("TFAM_DETAIL_TYPE");
            Ctl<ui::TextBox>("CTX_TYPE", i).SetText(kind);
            Ctl<ui::TextBox>("CTX_LONG", i).SetText(text("TFAM_DETAIL_LONG"));
            Ctl<ui::TextBox>("CTX_NBRDEC", i).SetText(text("TFAM_DETAIL_NBRDEC"));
            // Kind "K" is fixed text: the title itself is the segment's value, so it goes into the
            // locked box instead of the label.
            if (kind == "K") {
                box.SetText(text("TFAM_DETAIL_TITRE"));
                box.SetLocked(true);
                box.SetTabStop(false);
            } else {
                Ctl<ui::Label>("CTL_ARG", i).SetCaption(text("TFAM_DETAIL_TITRE"));
                ++free;
            }
            details.MoveNext();
        }
        // With fixed segments only, nothing is typed in a box, so no LostFocus would build the
        // suffix.
        if (free == 0) Build_Code_Suffix();
        // Filling the boxes above can raise Change; clearing the flags afterwards leaves them to
        // mark later edits only.
        changed_.assign(Segments, false);
        core::Translate_Form(*this);
    } catch (const db::Error& e) {
        app().MsgBox("Proc. FCOMPART/form_load : " + e.Description() + " (" + std::to_string(e.Number()) + ")");
    }
}

void FCOMPART::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::Escape) return;
    KeyCode = 0;
    Unload();  // the family code stays in the hand-over
}

void FCOMPART::Build_Code_Suffix() {
    std::string code;
    for (int i = 0; i < Segments; ++i) {
        auto& box = Ctl<ui::TextBox>("CTX_ARG", i);
        // Boxes are shown from index 0 without gaps, so the first hidden one ends the code. "AB",
        // " 12 " and "X" give "AB12X".
        if (!box.Visible()) break;
        code += Trim(box.Text());
    }
    Ctl<ui::TextBox>("CTX_SUITE_CODE").SetText(code);
}

void FCOMPART::CTX_ARG_GotFocus(int i) {
    // Taking away the tab stop covers only the Tab key; this passes the focus on when it arrives
    // by a click or SetFocus.
    if (Ctl<ui::TextBox>("CTX_TYPE", i).Text() == "K") core::Send_Keys("{TAB}");
}

void FCOMPART::CTX_ARG_LostFocus(int i) {
    // An unchanged box leaves the suffix alone, which keeps anything typed directly into
    // CTX_SUITE_CODE, a box that is not locked.
    if (changed_[static_cast<std::size_t>(i)]) Build_Code_Suffix();
}

void FCOMPART::CTX_ARG_KeyPress(int i, int& KeyAscii) {
    if (KeyAscii != ui::key::Return) return;
    KeyAscii = 0;
    auto& box = Ctl<ui::TextBox>("CTX_ARG", i);
    const std::string length = Ctl<ui::TextBox>("CTX_LONG", i).Text();
    const std::string decimals = Ctl<ui::TextBox>("CTX_NBRDEC", i).Text();
    const Segment_Check check =
        Check_Segment(Ctl<ui::TextBox>("CTX_TYPE", i).Text(), Number_Of(length), Number_Of(decimals), box.Text());
    // The completed text goes back before the outcome is looked at: kind "N" with length 5 and no
    // decimals turns "12" into "00012".
    if (check.text != box.Text()) box.SetText(check.text);
    std::string message;
    switch (check.outcome) {
    // Moving on with Tab makes the box lose the focus, which in turn rebuilds the suffix if the
    // box was changed.
    case Segment_Check::Next: core::Send_Keys("{TAB}"); return;
    case Segment_Check::Wrong_Length:
        message = core::TRAD("Longueur obligatoire : ") + length + core::TRAD(" caractères");
        break;
    case Segment_Check::Not_Numeric: message = core::TRAD("Champ numérique (chiffres ou .)"); break;
    case Segment_Check::Too_Many_Decimals:
        message = core::TRAD("Maximum ") + decimals + core::TRAD(" décimales");
        break;
    case Segment_Check::Whole_Expected: message = core::TRAD("Un nombre entier est attendu"); break;
    case Segment_Check::Too_Long:
        message = core::TRAD("Longueur limitée à ") + length + core::TRAD(" (chiffres ou .)");
        break;
    }
    app().MsgBox(message, ui::vbOKOnly);
}

void FCOMPART::Cmd_OK_Click() {
    core::Declare().Article_Code_Exchange =
        Ctl<ui::TextBox>("CTX_CODFAM").Text() + Ctl<ui::TextBox>("CTX_SUITE_CODE").Text();
    Unload();
}

// Starts the entry over without closing: typed segments are emptied, fixed ones keep their text,
// and the hand-over is not touched.
void FCOMPART::Cmd_Annuler_Click() {
    for (int i = 0; i < Segments; ++i) {
        auto& box = Ctl<ui::TextBox>("CTX_ARG", i);
        if (!box.Visible()) break;
        if (Ctl<ui::TextBox>("CTX_TYPE", i).Text() != "K") box.SetText("");
    }
    // If the first segment is fixed, its GotFocus passes the focus on to the next control.
    if (Ctl<ui::TextBox>("CTX_ARG", 0).Visible()) Ctl<ui::TextBox>("CTX_ARG", 0).SetFocus();
}

}  // namespace routing
