// Screen scaling of a window under the main menu.
#include "app/scaling.h"

#include "services/runtime.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

namespace {

// The window as designed, 12000 × 8000 twips, with a control for each scaling rule checked below.
// Cmd_A's left of -74000 is 1000 less the 75000 that keeps a hidden tab's control out of sight,
// and DBG_FULL is just wide enough for two columns of 10 units plus 250 twips.
ui::FormDesign Scaled_Window() {
    using namespace ui::design;
    return Window("FSCALE", "", 12000, 8000).Controls({
        Label("LBL_A", {6000, 1000, 1200, 255}),
        Label("ZLBL", {6000, 1000, 1200, 255}),
        TextBox("CTX_A", {600, 2000, 1200, 315}).Set("ScrollBars", 0),
        CommandButton("Cmd_A", {-74000, 3000, 1000, 375}),
        PressButton("Cmd_P", {2000, 3000, 1000, 375}),
        Grid("DBG_FULL", {0, 4000, 250 + 10 * ui::kTwipsPerColumnUnit * 2, 2000}),
        Grid("DBG_SPARE", {0, 6000, 8000, 1000}),
    });
}

class Scaling : public ::testing::Test {
protected:
    // The main menu (first loaded) and the window being scaled.
    ui::Form& Prepare(double screenW, double screenH, double menuW) {
        app.GetScreen().Width = screenW;
        app.GetScreen().Height = screenH;
        // The menu is loaded before the window because the scaling depends on it: its width over
        // the window's gives the factor, and its height of 1245 gives the window's top, 1246.
        app.FormFromDesign(ui::design::Window("MENUTMPS", "", menuW, 1245)).Load();
        ui::Form& f = app.FormFromDesign(Scaled_Window());
        f.Load();
        for (const char* g : {"DBG_FULL", "DBG_SPARE"}) {
            auto& grid = f.Ctl<ui::Grid>(g);
            grid.SetMaxCols(2);
            // Column 0 is closed so that columns 1 and 2 alone take up the width: they fill
            // DBG_FULL and leave room in DBG_SPARE.
            grid.SetColWidth(0, 0);
            grid.SetColWidth(1, 10);
            grid.SetColWidth(2, 10);
        }
        return f;
    }
    ui::App app{"KORVATEL"};
};

TEST_F(Scaling, Screen1024By768) {
    ui::Form& f = Prepare(15360, 11520, 12915);
    EXPECT_EQ(core::Calibre_Ecran(f), ui::vbNormal);
    const double r = 12915.0 / 12000.0;
    EXPECT_DOUBLE_EQ(r, 1.07625);
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), 1246);
    EXPECT_EQ(f.Width(), 12915);
    EXPECT_DOUBLE_EQ(f.Height(), 8000 * r);

    auto& label = *f.Find("LBL_A");
    EXPECT_DOUBLE_EQ(label.Left(), 6457.5);
    EXPECT_DOUBLE_EQ(label.Top(), 1000 * r);
    EXPECT_DOUBLE_EQ(label.Width(), 1200 * r);
    EXPECT_DOUBLE_EQ(label.GetFont().Size, 8.25 * r);

    auto& z = *f.Find("ZLBL");  // left alone
    EXPECT_EQ(z.Left(), 6000);
    EXPECT_EQ(z.Width(), 1200);
    EXPECT_EQ(z.GetFont().Size, 8.25);

    auto& text = *f.Find("CTX_A");  // a single-line box keeps its height
    EXPECT_EQ(text.Height(), 315);
    EXPECT_DOUBLE_EQ(text.Width(), 1200 * r);

    auto& hidden = *f.Find("Cmd_A");  // on a hidden tab: scaled inside its tab, still out of sight
    EXPECT_DOUBLE_EQ(hidden.Left(), 1000 * r - 75000);

    auto& press = *f.Find("Cmd_P");  // keeps its size, centred in its enlarged place
    EXPECT_EQ(press.Width(), 1000);
    EXPECT_EQ(press.Top(), 3000);
    // 2000 × 1.07625 = 2152.5 for the enlarged place, plus half of the 76.25 twips that place
    // gained, gives 2190.625.
    EXPECT_DOUBLE_EQ(press.Left(), 2000 * r + 1000 * (r - 1) / 2);

    auto& full = f.Ctl<ui::Grid>("DBG_FULL");  // columns fill the enlarged grid
    // The 250 twips beside the columns do not grow, so the columns take up all the width the grid
    // gained.
    const double filled = (full.ColWidth(1) + full.ColWidth(2)) * ui::kTwipsPerColumnUnit;
    EXPECT_NEAR(filled, full.Width() - 250, 1e-6);
    auto& spare = f.Ctl<ui::Grid>("DBG_SPARE");  // room to spare: widened by r
    EXPECT_DOUBLE_EQ(spare.ColWidth(1), 10 * r);
    // 1.07625 × 10000 = 10762.5 is kept as the whole number 10762, behind a leading blank.
    EXPECT_EQ(spare.Text(0, 0), " 10762");  // the factor, in ten-thousandths
}

TEST_F(Scaling, WideScreenReducesTheFactor) {
    ui::Form& f = Prepare(28800, 16200, 28800 - 2445);  // 1920 × 1080
    core::Calibre_Ecran(f);
    // 26355 / 12000 wide, reduced by the screen's 16:9 against 4:3: 2.19625 × 0.75 = 1.6471875.
    EXPECT_DOUBLE_EQ(f.Find("LBL_A")->Left(), 9883.125);
    EXPECT_DOUBLE_EQ(f.Find("LBL_A")->Width(), 1976.625);
    // The reduced factor is for the controls; the window itself still takes the menu's full 26355
    // twips.
    EXPECT_EQ(f.Width(), 28800 - 2445);
}

TEST_F(Scaling, NothingChangesOnTheDesignScreenOrForAWideWindow) {
    ui::Form& f = Prepare(12000, 9000, 12000);
    EXPECT_EQ(core::Calibre_Ecran(f), 0);
    EXPECT_EQ(f.Find("LBL_A")->Left(), 6000);

    // With another height this is no longer the design screen, so the window's own state decides
    // the result. The width goes back to 12000 before the window is minimised, so that -2 can come
    // only from the minimised state.
    app.GetScreen().Height = 11520;
    f.SetWidth(13000);
    EXPECT_EQ(core::Calibre_Ecran(f), -1);
    f.SetWidth(12000);
    f.SetWindowState(ui::vbMinimized);
    EXPECT_EQ(core::Calibre_Ecran(f), -2);
    EXPECT_EQ(f.Find("LBL_A")->Left(), 6000);
}

}  // namespace
