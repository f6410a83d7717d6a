// Editing in a text box with the keyboard: the caret, the selection made with Shift and Ctrl+A,
// and the window's key events that run before the box acts.
#include <gtest/gtest.h>

#include "ui/design.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

using ui::testing::Driver;

class FNOM : public ui::Form {
public:
    explicit FNOM(ui::App& app)
        : Form(app, ui::design::Window("FNOM", "Nom", 4000, 2000)
                        .Controls({ui::design::TextBox("CTX_NOM", {100, 100, 2000, 285}).Tab(0),
                                   ui::design::TextBox("CTX_GARDE", {100, 500, 2000, 285}).Tab(1)})) {
        // The second box keeps Shift+Home and Ctrl+A from the box, as a window's handlers may.
        CTX_GARDE.KeyDown = [](int& KeyCode, int Shift) {
            if (KeyCode == ui::key::Home && Shift == ui::kShiftMask) KeyCode = 0;
        };
        CTX_GARDE.KeyPress = [](int& KeyAscii) {
            if (KeyAscii == 1) KeyAscii = 0;
        };
    }
    ui::TextBox& CTX_NOM = Ctl<ui::TextBox>("CTX_NOM");
    ui::TextBox& CTX_GARDE = Ctl<ui::TextBox>("CTX_GARDE");
};

// The window shown, the first box focused.
class TextBoxKeys : public ::testing::Test {
protected:
    void SetUp() override { w.Show(); }
    ui::App app;
    Driver d{app};
    FNOM& w = app.Get<FNOM>();
};

TEST_F(TextBoxKeys, ShiftAndCtrlASelectFromTheCaret) {
    struct Case {
        const char* keys;
        int caret;  // where the caret stands in "Durand" before the keys
        int selStart, selLength;
    };
    const Case cases[] = {
        {"+{HOME}", 6, 0, 6},
        {"+{END}", 0, 0, 6},
        {"+{LEFT}+{LEFT}", 4, 2, 2},
        {"+{RIGHT}+{RIGHT}+{LEFT}", 2, 2, 1},
        {"+{RIGHT}+{LEFT}+{LEFT}", 3, 2, 1},     // back past where the selection began
        {"+{LEFT}+{LEFT}+{END}", 3, 3, 3},       // End from the other side of where it began
        {"+{RIGHT}+{RIGHT}+{HOME}", 2, 0, 2},
        {"+{LEFT}", 0, 0, 0},
        {"+{RIGHT}", 6, 6, 0},
        {"^a", 3, 0, 6},
        {"+{LEFT}+{LEFT}{HOME}", 4, 0, 0},       // without Shift the caret moves alone
        {"+{END}{END}", 2, 6, 0},
    };
    for (const Case& c : cases) {
        w.CTX_NOM.SetText("Durand");
        w.CTX_NOM.SetSelStart(c.caret);
        d.Focus("CTX_NOM").Keys(c.keys);
        EXPECT_EQ(w.CTX_NOM.SelStart(), c.selStart) << c.keys << " from " << c.caret;
        EXPECT_EQ(w.CTX_NOM.SelLength(), c.selLength) << c.keys << " from " << c.caret;
        EXPECT_EQ(w.CTX_NOM.Text(), "Durand") << c.keys;
    }
}

TEST_F(TextBoxKeys, TheSelectionIsWhatTheNextKeyReplaces) {
    d.Type("CTX_NOM", "Durand").Keys("+{HOME}Martin");
    EXPECT_EQ(d.Text("CTX_NOM"), "Martin");
    d.Keys("{LEFT}{LEFT}+{END}{DEL}");
    EXPECT_EQ(d.Text("CTX_NOM"), "Mart");
    d.Keys("^aLéa");
    EXPECT_EQ(d.Text("CTX_NOM"), "Léa");
    // A selection set by code extends from its end.
    w.CTX_NOM.SetSelStart(0);
    w.CTX_NOM.SetSelLength(1);
    d.Keys("+{RIGHT}");
    EXPECT_EQ(w.CTX_NOM.SelText(), "Lé");
    // Shift+Delete without a selection deletes the next character, as Delete does.
    d.Keys("{HOME}+{DEL}");
    EXPECT_EQ(d.Text("CTX_NOM"), "éa");
}

TEST_F(TextBoxKeys, TheWindowsKeyEventsRunFirstAndMayCancel) {
    d.Type("CTX_GARDE", "Durand").Keys("+{HOME}");
    EXPECT_EQ(w.CTX_GARDE.SelStart(), 6);
    EXPECT_EQ(w.CTX_GARDE.SelLength(), 0);
    d.Keys("^a");
    EXPECT_EQ(w.CTX_GARDE.SelLength(), 0);
    d.Keys("+{LEFT}");  // not cancelled
    EXPECT_EQ(w.CTX_GARDE.SelText(), "d");
}

}  // namespace
