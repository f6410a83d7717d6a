/*
 * Enlarges a form and its controls to the width of the main menu, taken as the first open form.
 * One factor is computed from the widths, reduced on wide screens, then applied to each control's
 * position, size and font according to its kind. Each change runs in its own guarded step, so a
 * control lacking one property still gets the others. The order within a control matters, since
 * later steps rely on sizes read before or after earlier ones.
 */
#include "app/scaling.h"

#include "services/runtime.h"
#include "ui/ui.h"

#include <cmath>
#include <string>

namespace core {

namespace {

// Only the name is put in capitals, so the prefix must be given in capitals.
bool Starts_No_Case(const std::string& name, std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

// Runs one change; a property the control lacks, or any other failure, skips it.
template <class F>
void Step(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

void Scale_Font(ui::Control& c, double r) { c.SetFontSize(c.GetFont().Size * r); }

void Scale_Grid_Columns(ui::Grid& g, double w0, double r) {
    double units = 0;
    for (int col = 0; col <= g.MaxCols(); ++col)
        if (!g.IsColHidden(col)) units += g.ColWidth(col);
    const double total = units * ui::kTwipsPerColumnUnit;
    if (total <= 0) return;
    // w0 is the grid's width before scaling. Columns that filled it are fitted to the new width,
    // others just follow r: with w0 5250, columns totalling 5000 give a ratio of 1 and are fitted,
    // while columns totalling 2500 give 2 and use r.
    const double f = (w0 - 250) / total < 1.01 ? (g.Width() - 250) / total : r;
    if (f <= 1) return;
    for (int col = 0; col <= g.MaxCols(); ++col)
        if (!g.IsColHidden(col)) g.SetColWidth(col, g.ColWidth(col) * f);
    const int oldCol = g.Col(), oldRow = g.Row();
    const bool oldBlock = g.BlockMode();
    g.SetBlockMode(false);
    g.SetCol(0);
    g.SetRow(0);
    g.SetCellFontSize(36);
    // The applied factor is left in cell 0,0 as a whole number, 1.25 becoming 12500. The current
    // cell and block mode are restored afterwards.
    g.SetText(Str(Int(f * 10000)));
    g.SetCol(oldCol);
    g.SetRow(oldRow);
    g.SetBlockMode(oldBlock);
}

void Scale_Control(ui::Control& c, double r) {
    using ui::Kind;
    const Kind k = c.GetKind();
    const std::string& name = c.Name();
    const bool menuOrList = k == Kind::Menu || k == Kind::ImageList;
    const bool press = k == Kind::PressButton;
    const bool picPanel = Starts_No_Case(name, "PIC_BOUTONS");
    const bool frmPanel = Starts_No_Case(name, "FRM_BOUTONS");
    auto* text = dynamic_cast<ui::TextBox*>(&c);
    const bool scrolled = text && text->ScrollBars() != 0;

    if (k == Kind::CheckBox || k == Kind::OptionButton) Step([&] { Scale_Font(c, r); });
    double w0 = c.Width();
    if (!menuOrList && !press) {
        Step([&] {
            if (picPanel) return;
            // This panel keeps its height, so it is centred in the space it would have filled: top
            // 1000, height 400 and r 1.5 give 1500 + 100 = 1600.
            if (frmPanel) c.SetTop(c.Top() * r + c.Height() * (r - 1) / 2);
            else c.SetTop(c.Top() * r);
        });
    }
    w0 = c.Width();
    if (!menuOrList) {
        Step([&] {
            // A control shifted 75000 to the left has its real position scaled and the shift kept:
            // -74000 at r 1.5 becomes -73500, where plain scaling would give -111000.
            if (c.Left() <= -500) c.SetLeft((c.Left() + 75000) * r - 75000);
            else if (press) c.SetLeft(c.Left() * r + c.Width() * (r - 1) / 2);
            else c.SetLeft(c.Left() * r);
        });
    }
    // A text box without scroll bars is not stretched here; its height can still change with its
    // font further down.
    if (!menuOrList && k != Kind::ComboBox && !press && !picPanel && !frmPanel && (!text || scrolled))
        Step([&] { c.SetHeight(c.Height() * r); });
    if (!menuOrList && !press) {
        Step([&] { c.SetWidth(c.Width() * r); });
        if (auto* lc = dynamic_cast<ui::ListCombo*>(&c)) {
            Step([&] {
                for (int i = 0; i < lc->ColumnCount(); ++i) lc->SetColumnWidth(i, lc->ColumnWidth(i) * r);
            });
            Step([&] { lc->SetListWidth(lc->ListWidth() * r); });
        }
    }
    double h0 = 0;
    if (k == Kind::TextBox || k == Kind::Label || k == Kind::CommandButton || k == Kind::Frame ||
        k == Kind::ComboBox || k == Kind::ListCombo) {
        h0 = c.Height();
        Step([&] { Scale_Font(c, r); });
        if (auto* lc = dynamic_cast<ui::ListCombo*>(&c)) {
            Step([&] {
                ui::Font f = lc->ToolTipFont();
                f.Size *= r;
                lc->SetToolTipFont(f);
            });
            Step([&] { lc->SetRowHeight(lc->RowHeight() * r); });
        }
    }
    // Keeps the bottom edge in place when the new font changed the box's height: growing from 300
    // to 360 moves the top up by 60.
    if (text && !scrolled && h0 > 0) Step([&] { c.SetTop(c.Top() + (h0 - c.Height())); });
    if (auto* g = dynamic_cast<ui::Grid*>(&c)) Step([&] { Scale_Grid_Columns(*g, w0, r); });
    if (auto* tabs = dynamic_cast<ui::TabSet*>(&c)) Step([&] { tabs->SetTabHeight(tabs->TabHeight() * r); });
}

}  // namespace

// Gives 0 when the screen needs no scaling, -2 for a minimized form, -1 when no usable factor
// exists, and otherwise the window state.
std::int16_t Calibre_Ecran(ui::Form& form, bool /*flag*/) {
    ui::App& app = form.app();
    const ui::Screen& screen = app.GetScreen();
    if (screen.Height == 9000) return 0;
    if (form.WindowState() == ui::vbMinimized) return -2;
    const auto forms = app.Forms();
    if (forms.empty() || form.Width() <= 0) return -1;
    const ui::Form& menu = *forms.front();
    const double mw = menu.Width(), mh = menu.Height();
    double r = mw / form.Width();
    if (r < 1) return -1;
    // On a screen wider than 4:3 the height limits the factor: at 16:9 it is multiplied by 0.75,
    // so 1.6 becomes 1.2. The form itself still takes the menu's full width.
    if (static_cast<float>(screen.Height) / static_cast<float>(screen.Width) < 0.75f)
        r = screen.Height * r * 4 / (3 * screen.Width);
    Step([&] { form.Move(0, mh + 1, mw, form.Height() * r); });
    if (r == 1) return static_cast<std::int16_t>(form.WindowState());
    for (ui::Control* c : form.Controls()) {
        // A name starting with a capital Z exempts the control from scaling.
        if (!c->Name().empty() && c->Name().front() == 'Z') continue;
        Scale_Control(*c, r);
    }
    return static_cast<std::int16_t>(form.WindowState());
}

}  // namespace core
