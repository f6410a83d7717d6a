// Access keys: Alt with the letter a caption marks with "&" does what a click on the control does,
// for each kind of control, and what the platform does when the key is shared, hidden, disabled
// or the menu bar's; sent by program, a menu bar's letter opens its menu.
#include <gtest/gtest.h>

#include "ui/design.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

using ui::testing::Driver;

const ui::FormDesign& Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("FCLES", "Touches", 9000, 6000)
            .Controls({
                Menu("M_FICHIER", "&Fichier"),
                Menu("M_QUITTER", "&Quitter").In("M_FICHIER"),
                Menu("M_AIDE", "&Aide").Hidden(),
                Menu("M_GRISE", "&Grisé").Set("Enabled", false),
                TextBox("CTX_CODE", {120, 120, 1500, 315}).Tab(0),
                Label("LBL_NOM", {120, 600, 1000, 255}, "&Nom").Tab(1),
                TextBox("CTX_NOM", {1200, 600, 1500, 315}).Tab(2),
                Frame("FRA_PERIODE", {120, 1000, 3000, 900}, "Période").Tab(3),
                OptionButton("OPT", {120, 240, 2000, 255}, "&Jour").In("FRA_PERIODE").Index(0).Tab(4),
                OptionButton("OPT", {120, 540, 2000, 255}, "&Mois...").In("FRA_PERIODE").Index(1).Tab(5),
                CheckBox("CHK_CLOS", {120, 2000, 2000, 255}, "&Clos").Tab(6),
                CommandButton("Cmd_OK", {120, 2400, 1200, 375}, "&Valider").Tab(7),
                CommandButton("Cmd_TAXES", {1400, 2400, 1200, 375}, "Prix && &Taxes").Tab(8),
                CommandButton("Cmd_FERMER", {2700, 2400, 1200, 375}, "&Fermer").Tab(9),
                CommandButton("Cmd_SUIV", {120, 2900, 1200, 375}, "&Suivant").Tab(10),
                CommandButton("Cmd_STOP", {1400, 2900, 1200, 375}, "&Stop").Tab(11),
                CommandButton("Cmd_OFF", {2700, 2900, 1200, 375}, "&Effacer").Tab(12).Set("Enabled", false),
                CommandButton("Cmd_HID", {4000, 2900, 1200, 375}, "&Hors").Tab(13).Hidden(),
                Label("LBL_PLUS", {120, 3400, 1000, 255}, "&Plus").Tab(14).Set("UseMnemonic", false),
                TextBox("CTX_PLUS", {1200, 3400, 1500, 315}).Tab(15),
                PressButton("TLB_OUTIL", {4000, 120, 495, 360}, "&Outil").Set("FocusOnPress", false),
            });
    return design;
}

// The window with a log of what its controls did.
struct Keys : ::testing::Test {
    ui::App app;
    Driver d{app};
    ui::Form* f = nullptr;
    std::string log;

    void SetUp() override {
        f = &app.FormFromDesign(Design());
        for (ui::Control* c : f->Controls()) {
            const std::string name = c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "");
            auto note = [this, name](const char* what) { log += (log.empty() ? "" : " ") + std::string(what) + name; };
            if (auto* b = dynamic_cast<ui::CommandButton*>(c)) b->Click = [=] { note("click "); };
            if (auto* b = dynamic_cast<ui::PressButton*>(c)) b->Click = [=] { note("click "); };
            if (auto* b = dynamic_cast<ui::CheckBox*>(c)) b->Click = [=] { note("click "); };
            if (auto* b = dynamic_cast<ui::OptionButton*>(c)) b->Click = [=] { note("click "); };
            if (auto* m = dynamic_cast<ui::Menu*>(c)) m->Click = [=] { note("click "); };
        }
        f->Ctl<ui::TextBox>("CTX_CODE").LostFocus = [this] { log += (log.empty() ? "" : " ") + std::string("left CTX_CODE"); };
        f->Show();
    }
};

TEST_F(Keys, AnAccessKeyDoesWhatAClickDoesForEachKind) {
    struct Case {
        const char* keys;  // typed in the code box
        const char* focus;
        const char* log;
        const char* code;   // the code box's text after
    };
    const Case cases[] = {
        {"%m", "OPT(1)", "left CTX_CODE click OPT(1)", ""},  // an option button is chosen
        {"%j", "OPT(0)", "left CTX_CODE click OPT(0)", ""},
        {"%c", "CHK_CLOS", "left CTX_CODE click CHK_CLOS", ""},  // a check box toggles
        {"%c%c", "CHK_CLOS", "left CTX_CODE click CHK_CLOS click CHK_CLOS", ""},
        {"%v", "Cmd_OK", "left CTX_CODE click Cmd_OK", ""},  // a button is pressed
        {"%t", "Cmd_TAXES", "left CTX_CODE click Cmd_TAXES", ""},  // "&&" is a plain "&"
        {"%o", "CTX_CODE", "click TLB_OUTIL", ""},  // a tool button leaves the focus where it was
        {"%n", "CTX_NOM", "left CTX_CODE", ""},  // a label sends the focus to the control after it
        // Several controls share the key: the focus goes from one to the next, nothing is pressed.
        {"%s", "Cmd_SUIV", "left CTX_CODE", ""},
        {"%s%s", "Cmd_STOP", "left CTX_CODE", ""},
        {"%s%s%s", "Cmd_SUIV", "left CTX_CODE", ""},
        // Nothing answers: disabled, hidden, a label that shows its "&", a key no caption marks,
        // and the menu bar's title (the button that shares its letter is not pressed).
        {"%e", "CTX_CODE", "", ""},
        {"%h", "CTX_CODE", "", ""},
        {"%p", "CTX_CODE", "", ""},
        {"%x", "CTX_CODE", "", ""},
        {"%f", "CTX_CODE", "", ""},
        {"m", "CTX_CODE", "", "m"},  // without Alt a letter is typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (auto* o : f->Array("OPT")) static_cast<ui::OptionButton*>(o)->SetValue(false);
        f->Ctl<ui::CheckBox>("CHK_CLOS").SetValue(0);
        d.Focus("CTX_CODE");
        f->Ctl<ui::TextBox>("CTX_CODE").SetText("");
        log.clear();
        d.Keys(c.keys);
        EXPECT_EQ(d.FocusName(), c.focus);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(d.Text("CTX_CODE"), c.code);
    }
}

TEST_F(Keys, TheControlsStateAfterItsAccessKey) {
    d.Keys("%m");
    EXPECT_TRUE(d.Get<ui::OptionButton>("OPT(1)").Value());
    d.Keys("%j");
    EXPECT_TRUE(d.Get<ui::OptionButton>("OPT(0)").Value());
    EXPECT_FALSE(d.Get<ui::OptionButton>("OPT(1)").Value());
    d.Keys("%c");
    EXPECT_EQ(d.Get<ui::CheckBox>("CHK_CLOS").Value(), 1);
    d.Keys("%c");
    EXPECT_EQ(d.Get<ui::CheckBox>("CHK_CLOS").Value(), 0);
    // The key goes no further: left to the view only when no control has it (the menu bar's).
    EXPECT_EQ(app.DeliverKey({'V', ui::kAltMask, 0}), 0);
    EXPECT_EQ(app.DeliverKey({'F', ui::kAltMask, 0}), 'F');
    EXPECT_TRUE(app.IsAccessKey({'M', ui::kAltMask, 0}));
    EXPECT_FALSE(app.IsAccessKey({'M', ui::kAltMask | ui::kCtrlMask, 0}));
    EXPECT_FALSE(app.IsAccessKey({'F', ui::kAltMask, 0}));
}

// A KeyDown handler that takes the key first keeps it from the control.
TEST_F(Keys, AHandlerThatSwallowsTheKeyKeepsItFromTheControl) {
    f->Ctl<ui::TextBox>("CTX_CODE").KeyDown = [](int& KeyCode, int Shift) {
        if (KeyCode == 'V' && Shift == ui::kAltMask) KeyCode = 0;
    };
    d.Keys("%v");
    EXPECT_EQ(d.FocusName(), "CTX_CODE");
    EXPECT_EQ(log, "");
}

// What the window system is asked for when keys are sent by program: the titles to drop down, and
// the keys a menu in use takes.
struct MenuSide : ui::AppObserver {
    std::string opened;
    bool inUse = false;  // once a title is open, its menu takes the keys
    std::string taken;
    bool KeyToMenu(const ui::KeyStroke& k) override {
        if (inUse) taken += static_cast<char>(k.keyCode);
        return inUse;
    }
    void OpenMenuTitle(ui::Menu& title) override {
        opened += (opened.empty() ? "" : " ") + title.Parent().Name() + "." + title.Name();
        inUse = true;
    }
};

// A second window, without a menu bar, shown over the first.
const ui::FormDesign& OtherDesign() {
    using namespace ui::design;
    static const ui::FormDesign design = Window("FAUTRE", "Autre", 6000, 3000).Controls({
        TextBox("CTX_AUTRE", {120, 120, 1500, 315}).Tab(0),
        CommandButton("Cmd_VALIDER", {120, 600, 1200, 375}, "&Valider").Tab(1),
    });
    return design;
}

// Alt with a letter sent by program that no control takes opens the menu of that letter: the
// active window's own, else the main window's (the first loaded) unless a modal window holds the
// keys; the keys after it go to the open menu. From the keyboard the window system does this.
TEST_F(Keys, AnAltLetterSentByProgramThatNoControlTakesOpensTheMenuOfThatLetter) {
    MenuSide menus;
    app.SetObserver(&menus);
    bool swallow = false;
    f->Ctl<ui::TextBox>("CTX_CODE").KeyDown = [&](int& KeyCode, int) {
        if (swallow) KeyCode = 0;
    };
    struct Case {
        const char* where;  // the window active: "main", "other", "modal" (the other shown modal)
        const char* keys;
        const char* opened;
        const char* taken;
        const char* log;
    };
    const Case cases[] = {
        {"main", "%f", "FCLES.M_FICHIER", "", ""},
        {"main", "%fq", "FCLES.M_FICHIER", "Q", ""},  // the item's letter goes to the open menu
        {"main", "%v", "", "", "left CTX_CODE click Cmd_OK"},  // a control's key stays the control's
        {"main", "%x", "", "", ""},                    // no title has it
        {"main", "%a", "", "", ""},                    // hidden title
        {"main", "%g", "", "", ""},                    // disabled title
        {"main", "^f", "", "", ""},                    // Ctrl is no menu key
        {"swallowed", "%f", "", "", ""},               // a KeyDown handler took it
        {"other", "%f", "FCLES.M_FICHIER", "", ""},    // the main window's menu
        {"other", "%v", "", "", "click FAUTRE.Cmd_VALIDER"},
        {"modal", "%f", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.keys);
        menus = {};
        const std::string where = c.where;
        swallow = where == "swallowed";
        d.Focus("FCLES.CTX_CODE");
        log.clear();
        if (where == "main" || where == "swallowed") {
            d.Keys(c.keys);
        } else {
            ui::Form& other = app.FormFromDesign(OtherDesign());
            other.Ctl<ui::CommandButton>("Cmd_VALIDER").Click = [&] { log += "click FAUTRE.Cmd_VALIDER"; };
            auto send = [&](Driver& m) {
                log.clear();
                m.Keys(c.keys);
            };
            if (where == "other") {
                app.Dispatch([&] { other.Show(); });
                send(d);
            } else {
                d.OnModal("FAUTRE", [&](Driver& m) {
                    send(m);
                    m.Active().Hide();
                });
                app.Dispatch([&] { other.Show(ui::vbModal); });
            }
            app.Dispatch([&] { other.Unload(); });
        }
        EXPECT_EQ(menus.opened, c.opened);
        EXPECT_EQ(menus.taken, c.taken);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(f->Ctl<ui::TextBox>("CTX_CODE").Text(), "");
    }
    // From the keyboard the window system opens the menu before the window sees the key.
    menus = {};
    d.Focus("FCLES.CTX_CODE").Press('F', ui::kAltMask);
    EXPECT_EQ(menus.opened, "");
    app.SetObserver(nullptr);
}

}  // namespace
