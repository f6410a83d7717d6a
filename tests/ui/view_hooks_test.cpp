// What the view relies on: the close mode, the menu bar's height, the modal flag when shown,
// the start-up position, block selection by the mouse, cell positions without headers.
#include <gtest/gtest.h>

#include "ui/design.h"
#include "ui/ui.h"

namespace {


class FCLOSE : public ui::Form {
public:
    explicit FCLOSE(ui::App& app) : Form(app, Design()) {}
    // Static, so that a test can take the description and alter it before a form is built from it.
    // The grid must stay third in the list: the header font test reaches it as controls[2].
    static ui::FormDesign Design() {
        using namespace ui::design;
        return Window("FCLOSE", "", 4000, 3000)
            .Border(ui::BorderStyle::FixedSingle).StartUp(ui::StartUpPosition::CenterScreen)
            .Controls({
                Menu("M_FICHIER", "&Fichier"),
                Menu("M_QUITTER", "&Quitter").In("M_FICHIER"),
                Grid("DBG", {0, 0, 4000, 2000}).Set({{"MaxCols", 3}, {"MaxRows", 5}}),
            });
    }
    void Form_QueryUnload(int&, int UnloadMode) override { mode = UnloadMode; }
    // Keeps -1 until an unload is asked for, which tells "never asked" from a mode received.
    int mode = -1;
};

struct Seen : ui::AppObserver {
    void FormShown(ui::Form&, bool modal) override { shownModal = modal; }
    bool shownModal = false;
};

// Takes the place of a loop waiting for the user: it unloads the form at once, as its control menu
// would, so that a modal Show returns within the test.
struct CloseAtOnce : ui::ModalLoop {
    void Run(ui::Form& f) override { f.Unload(ui::vbFormControlMenu); }
};

TEST(ViewHooks, CloseModeMenuBarModalFlagAndPlacement) {
    ui::App app;
    Seen seen;
    CloseAtOnce loop;
    app.SetObserver(&seen);
    app.SetModalLoop(&loop);

    auto& f = app.Get<FCLOSE>();
    f.Load();
    EXPECT_DOUBLE_EQ(f.Left(), (app.GetScreen().Width - 4000) / 2);
    EXPECT_DOUBLE_EQ(f.Top(), (app.GetScreen().Height - 3000) / 2);
    // M_FICHIER is the only top-level menu, M_QUITTER being inside it. Hiding it therefore removes
    // the whole bar, and the client height grows by exactly the bar's height.
    const double withMenu = f.ScaleHeight();
    f.Ctl<ui::Menu>("M_FICHIER").SetVisible(false);
    EXPECT_DOUBLE_EQ(f.ScaleHeight() - withMenu, ui::kMenuBarHeight);

    // Runs CloseAtOnce before returning, so the checks below see the form already unloaded. The
    // object itself outlives the unload, and its mode can still be read.
    f.Show(ui::vbModal);
    EXPECT_TRUE(seen.shownModal);
    EXPECT_EQ(f.mode, ui::vbFormControlMenu);
    EXPECT_TRUE(f.IsUnloaded());
}

TEST(ViewHooks, MouseBlockKeepsAddressingAndHiddenHeadersTakeNoRoom) {
    ui::App app;
    auto& f = app.Get<FCLOSE>();
    f.Load();
    auto& g = f.Ctl<ui::Grid>("DBG");
    // The addressed cell, column 2 and row 3, is neither corner of the block selected next, so a
    // selection that moved the addressing to a corner would show.
    g.SetCol(2);
    g.SetRow(3);
    g.UserSelectBlock(1, 1, 3, 2);
    EXPECT_TRUE(g.IsBlockSelected());
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 3);

    // Checked to be above 0 first; otherwise the 0 expected once the headers are hidden would
    // prove nothing.
    const double withHeaders = g.CellPosition(1, 1).x;
    EXPECT_GT(withHeaders, 0);
    g.SetProp("DisplayRowHeaders", false);
    g.SetProp("DisplayColHeaders", false);
    EXPECT_DOUBLE_EQ(g.CellPosition(1, 1).x, 0);
    EXPECT_DOUBLE_EQ(g.CellPosition(1, 1).y, 0);
}

}  // namespace

namespace {

TEST(ViewHooks, HeadersTakeTheDesignsHeaderFont) {
    ui::App app;
    // Design() returns a new description by value, so the name and font changes stay in this test.
    ui::FormDesign d = FCLOSE::Design();
    d.name = "FHEAD";
    d.controls[2].props.push_back({"HeaderFontName", "MS Sans Serif"});
    d.controls[2].props.push_back({"HeaderFontSize", 9.75});
    d.controls[2].props.push_back({"HeaderFontBold", true});
    auto& f = app.FormFromDesign(d);
    f.Load();
    auto& g = f.Ctl<ui::Grid>("DBG");
    // Index 0 is the header: (2, 0) is the head of column 2 and (0, 3) the head of row 3, so both
    // kinds of header are covered.
    EXPECT_TRUE(g.FontAt(2, 0).Bold);
    EXPECT_EQ(g.FontAt(2, 0).Name, "MS Sans Serif");
    EXPECT_DOUBLE_EQ(g.FontAt(0, 3).Size, 9.75);
    EXPECT_FALSE(g.FontAt(2, 3).Bold);  // cells keep the grid's own font
}

}  // namespace

namespace {

class FSIZED : public ui::Form {
public:
    FSIZED(ui::App& app, ui::BorderStyle style, bool titleBar)
        : Form(app, [&] {
              // Built inside a lambda because the title bar is removed only on demand, and the
              // base class needs the finished design before the constructor's body runs.
              ui::design::WindowLine d = ui::design::Window("FSIZED", "", 4000, 3000).Border(style);
              if (!titleBar) d.NoTitleBar();
              return d;
          }()) {}
    void Form_Resize() override { ++resizes; }
    int resizes = 0;
};

}  // namespace

// The window system's frame measured by the view: each window keeps its client area, its outer
// size takes the real frame; a window shown hears of it as a resize.
TEST(ViewHooks, TheWindowSystemsFrameKeepsTheClientArea) {
    struct Case {
        const char* name;
        ui::BorderStyle style;
        bool titleBar;
        double width, height;  // outer size under the frame below
    };
    const ui::Frame_Metrics frame{.Top = 300, .ToolTop = 240, .Left = 15, .Right = 30, .Bottom = 75};
    // Outer size is client area plus frame. Sizable: 3880 + 15 + 30 = 3925 wide and 2475 + 300 +
    // 75 = 2850 high. The tool window takes ToolTop instead of Top: 2595 + 240 + 75 = 2910.
    // Without a border no frame is added, and the design's 4000 x 3000 stays.
    const Case cases[] = {
        {"sizable", ui::BorderStyle::Sizable, true, 3925, 2850},       // client 3880 x 2475
        {"tool", ui::BorderStyle::FixedToolWindow, true, 3925, 2910},  // client 3880 x 2595
        {"no title bar", ui::BorderStyle::FixedSingle, false, 3925, 2970},
        {"no border", ui::BorderStyle::None, true, 4000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::App app;
        // Both windows exist before the frame is set, one shown and one only loaded, since both
        // must be resized but only the shown one is told.
        FSIZED shown(app, c.style, c.titleBar), hidden(app, c.style, c.titleBar);
        shown.Show();
        hidden.Load();
        const double clientWidth = shown.ScaleWidth(), clientHeight = shown.ScaleHeight();
        // Counted after Show, so that a resize raised by showing the window is not taken for one
        // caused by the frame.
        const int resizes = shown.resizes;
        app.SetFrame(frame);
        for (FSIZED* f : {&shown, &hidden}) {
            EXPECT_DOUBLE_EQ(f->Width(), c.width);
            EXPECT_DOUBLE_EQ(f->Height(), c.height);
            EXPECT_DOUBLE_EQ(f->ScaleWidth(), clientWidth);
            EXPECT_DOUBLE_EQ(f->ScaleHeight(), clientHeight);
        }
        // A borderless window keeps its outer size and hears nothing; the other styles get exactly
        // one resize.
        EXPECT_EQ(shown.resizes, resizes + (c.style == ui::BorderStyle::None ? 0 : 1));
        EXPECT_EQ(hidden.resizes, 0);
        // A window made afterwards is sized by the same frame.
        FSIZED later(app, c.style, c.titleBar);
        EXPECT_DOUBLE_EQ(later.Height(), c.height);
    }
}
