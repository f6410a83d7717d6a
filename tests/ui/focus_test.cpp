// Focus, tab order, keys and the Send_Keys queue, dialogs, modal windows and timers.
#include <gtest/gtest.h>

#include "ui/testing/driver.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {

using ui::testing::Driver;

// Tab indexes don't follow the order of declaration: CTX_C has 7 and CTX_B has 8 though CTX_B is
// declared first, so a walk in declaration order would fail the tab order test. Between CTX_A (0)
// and CTX_C stand the controls Tab has to pass over: a hidden box, a disabled one, one that is no
// tab stop, a label, and a frame whose being disabled also rules out the box inside it.
ui::FormDesign EntryDesign() {
    using namespace ui::design;
    return Window("FSAISIE", "Saisie", 6000, 4000).Controls({
        TextBox("CTX_A", {100, 100, 1000, 285}).Tab(0),
        TextBox("CTX_HIDDEN", {}).Tab(1).Hidden(),
        TextBox("CTX_OFF", {}).Tab(2).Disabled(),
        TextBox("CTX_NOSTOP", {}).Tab(3).NoTabStop(),
        Label("LBL_B", {}, "B").Tab(4),
        Frame("FRA", {}).Tab(5).Disabled(),
        TextBox("CTX_INFRAME", {}).In("FRA").Tab(6),
        TextBox("CTX_B", {}).Tab(8).Set("MaxLength", 4),
        TextBox("CTX_C", {}).Tab(7),
        CommandButton("Cmd_Ok", {}, "&OK").Tab(9),
        Timer("TMR", 1000),
        Label("LBL_TICKS", {}, "0"),
    });
}

// Records what the tests check: focus events as text in log, the rest as counters. Tests may
// assign another handler to a control; it replaces the one set in the constructor, so with
// Cmd_Ok.Click or TMR.Tick replaced, clicks or ticks no longer moves.
class FSAISIE : public ui::Form {
public:
    // The base class gets the design first, then the reference members find their controls by
    // name, and only then does this body run; that is why it can already use Cmd_Ok, TMR and
    // CTX_A. A control renamed in EntryDesign must be renamed in those members too.
    explicit FSAISIE(ui::App& app) : Form(app, EntryDesign()) {
        // Only these three boxes write to log. A move from CTX_A to Cmd_Ok therefore shows as
        // "-CTX_A" alone, with no entry for the button.
        for (auto* name : {"CTX_A", "CTX_B", "CTX_C"}) {
            auto& t = Ctl<ui::TextBox>(name);
            t.GotFocus = [this, name] { log += std::string("+") + name; };
            t.LostFocus = [this, name] { log += std::string("-") + name; };
            // The key arrives by reference, so what the handler leaves in k is what the box
            // receives: 0 drops the character, another value replaces it.
            t.KeyPress = [this, &t](int& k) {
                if (k == 13) {
                    k = 0;
                    this->app().SendKeys("{TAB}");
                    // Read straight after SendKeys, to show whether the Tab was handled at once or
                    // queued. It stays empty as long as no Enter reaches one of these handlers,
                    // which another test relies on.
                    focusDuringHandler = this->app().ActiveControl()->Name();
                } else if (k == 'x' && &t == &CTX_A) {
                    k = 0;  // swallowed
                } else if (k >= 'a' && k <= 'z' && t.Name() == "CTX_C") {
                    // Lower and upper case ASCII letters lie 32 apart: 'a' is 97 and becomes 65,
                    // 'A'. The range test leaves digits alone, so "ab1" gives "AB1".
                    k -= 32;  // changed: upper case
                }
            };
        }
        Cmd_Ok.Click = [this] { ++clicks; };
        TMR.Tick = [this] { LBL_TICKS.SetCaption(std::to_string(++ticks)); };
    }
    void Form_Activate() override { ++activations; }
    // F12 toggles between maximized and normal, then the key code is cleared. A control has the
    // focus in the test that presses it, so the form hears the key only through
    // SetKeyPreview(true).
    void Form_KeyDown(int& KeyCode, int) override {
        if (KeyCode == ui::key::F12) {
            SetWindowState(WindowState() == ui::vbMaximized ? ui::vbNormal : ui::vbMaximized);
            KeyCode = 0;
        }
    }
    std::string log, focusDuringHandler;
    int clicks = 0, ticks = 0, activations = 0;
    ui::CommandButton& Cmd_Ok = Ctl<ui::CommandButton>("Cmd_Ok");
    ui::Timer& TMR = Ctl<ui::Timer>("TMR");
    ui::Label& LBL_TICKS = Ctl<ui::Label>("LBL_TICKS");
    ui::TextBox& CTX_A = Ctl<ui::TextBox>("CTX_A");
};

ui::FormDesign ChildDesign() {
    using namespace ui::design;
    // Cmd_OK is the default button: Enter typed in CTX_VALEUR clicks it. The script of the modal
    // test closes the form that way.
    return Window("FCHOIX", "", 12000, 9000).Controls({
        TextBox("CTX_VALEUR", {}),
        CommandButton("Cmd_OK", {}, "OK").Set("Default", true),
    });
}

class FCHOIX : public ui::Form {
public:
    explicit FCHOIX(ui::App& app) : Form(app, ChildDesign()) {
        // Hides instead of unloading, because the caller still reads CTX_VALEUR after its modal
        // Show has returned. Unloading is left to the caller.
        Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Hide(); };
    }
};

TEST(Focus, TabOrderSkipsHiddenDisabledAndNonStops) {
    ui::App app;
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    w.Show();
    std::vector<std::string> order;
    for (auto* c : w.TabOrder()) order.push_back(c->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"CTX_A", "CTX_C", "CTX_B", "Cmd_Ok"}));
    EXPECT_EQ(d.FocusName(), "CTX_A");
    d.Keys("{TAB}");
    EXPECT_EQ(d.FocusName(), "CTX_C");
    d.Keys("+{TAB}");
    EXPECT_EQ(d.FocusName(), "CTX_A");
    d.Keys("+{TAB}");  // wraps to the last
    EXPECT_EQ(d.FocusName(), "Cmd_Ok");
    // One pair per move: Show gives "+CTX_A", Tab "-CTX_A+CTX_C", Shift+Tab "-CTX_C+CTX_A", and
    // the wrap to the button just "-CTX_A".
    EXPECT_EQ(w.log, "+CTX_A-CTX_A+CTX_C-CTX_C+CTX_A-CTX_A");
}

TEST(Focus, EnterSendsTabAfterTheHandlerReturns) {
    ui::App app;
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    w.Show();
    // Enter runs the KeyPress handler of CTX_A, which drops the character and queues a Tab. The
    // Tab is handled once the handler is done and moves to CTX_C, the next stop by tab index.
    d.Type("CTX_A", "abc").Press(ui::key::Return);
    EXPECT_EQ(w.focusDuringHandler, "CTX_A");  // the queued Tab waited for the handler
    EXPECT_EQ(d.FocusName(), "CTX_C");
    EXPECT_EQ(d.Text("CTX_A"), "abc");
    // Type replaces what the box held: the result is "ab", not "abcab".
    d.Type("CTX_A", "axb");  // 'x' swallowed by KeyPress
    EXPECT_EQ(d.Text("CTX_A"), "ab");
    d.Type("CTX_C", "ab1");  // KeyPress changes the character
    EXPECT_EQ(d.Text("CTX_C"), "AB1");
    d.Type("CTX_B", "123456");  // MaxLength 4
    EXPECT_EQ(d.Text("CTX_B"), "1234");
    // The two beeps are for '5' and '6', refused once CTX_B holds its four characters. The
    // swallowed 'x' makes none.
    EXPECT_EQ(d.Beeps(), 2);
}

TEST(Focus, AKeyWhoseKeyDownMovesTheFocusKeepsItsCharacterWithTheControlThatHadIt) {
    ui::App app;
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    w.Show();
    // Enter in CTX_C closes "its list": the focus goes back to CTX_A, which must not see that Enter.
    w.Ctl<ui::TextBox>("CTX_C").KeyDown = [&](int& k, int) {
        if (k != ui::key::Return) return;
        // Clearing the code in KeyDown doesn't hold back the character: KeyPress still gets its
        // 13, and the test counts it.
        k = 0;
        w.Ctl<ui::TextBox>("CTX_A").SetFocus();
    };
    int enters = 0;
    // Takes the place of the constructor's handler, so an Enter here is counted and queues no Tab.
    // CTX_A keeps its own handler: had the character gone there, focusDuringHandler would be set
    // and the focus would have moved on.
    w.Ctl<ui::TextBox>("CTX_C").KeyPress = [&](int& k) { enters += k == 13; };
    d.Focus("CTX_C").Press(ui::key::Return);
    EXPECT_EQ(enters, 1);                // the character went with its key
    EXPECT_EQ(d.FocusName(), "CTX_A");  // CTX_A's Enter would have sent a Tab on to CTX_C
    EXPECT_EQ(w.focusDuringHandler, "");
    // Without a move, the character reaches the focused box as before.
    d.Focus("CTX_A").Type("z");
    EXPECT_EQ(d.Text("CTX_A"), "z");
}

TEST(Focus, KeyPreviewSeesKeysFirst) {
    ui::App app;
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    w.SetKeyPreview(true);
    w.Show();
    d.Press(ui::key::F12);
    EXPECT_EQ(w.WindowState(), ui::vbMaximized);
    d.Press(ui::key::F12);
    EXPECT_EQ(w.WindowState(), ui::vbNormal);
}

TEST(Dialogs, MessageBoxesAreScriptedAndFireNoFocusEvents) {
    ui::App app("KORVATEL");
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    w.Show();
    std::string before = w.log;
    int acts = w.activations;
    // The answers are scripted before the boxes open, in the order they open. Part of the prompt
    // is enough to match, and std::nullopt stands for a cancelled input box.
    d.ExpectMsgBox("Confirmez", ui::vbNo).ExpectInputBox("Nombre", "3").ExpectInputBox("Autre", std::nullopt);
    int answer = 0;
    // Starts as "x" so that the empty string of a cancelled box can be told from a variable never
    // assigned.
    std::string input, cancelled = "x";
    app.Dispatch([&] {
        answer = app.MsgBox("Confirmez-vous la suppression?", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        input = app.InputBox("Nombre de copies", " ", "1");
        cancelled = app.InputBox("Autre");
    });
    EXPECT_EQ(answer, ui::vbNo);
    EXPECT_EQ(input, "3");
    EXPECT_EQ(cancelled, "");
    EXPECT_EQ(d.Boxes().at(0).title, "KORVATEL");  // default title: the program's name
    EXPECT_EQ(d.Boxes().at(1).title, " ");
    EXPECT_EQ(w.log, before);
    EXPECT_EQ(w.activations, acts);
    d.Verify();
}

// A box is no change of window: the window system's activations are not the model's while it is
// open, nor after it until the user acts (a window manager hands the activation to another window
// as the box goes, gives it back, and may pass it on again).
TEST(Dialogs, TheWindowSystemsActivationsAroundABoxAreNotTheModels) {
    ui::App app("KORVATEL");
    Driver d(app);
    auto& other = app.Get<FCHOIX>();
    other.Show();
    auto& w = app.Get<FSAISIE>();
    w.Show();
    const std::string before = w.log;
    const int acts = w.activations;
    {
        // The box counts as open for the lifetime of this object, hence the inner block. While it
        // lives, an activation by the window system is turned down with false.
        ui::App::Box_Shown box(app);  // a common dialog of the view, open
        EXPECT_FALSE(app.WindowSystemActivated(other));
    }
    d.ExpectMsgBox("Saisie refusée");
    app.Dispatch([&] { app.MsgBox("Saisie refusée"); });
    d.WindowManagerActivates("FCHOIX").WindowManagerActivates("FSAISIE").WindowManagerActivates("FCHOIX");
    EXPECT_EQ(app.ActiveForm(), &w);
    EXPECT_EQ(d.FocusName(), "CTX_A");
    EXPECT_EQ(w.log, before);
    EXPECT_EQ(w.activations, acts);
    // The user's next act ends the wait: the window system's choices are the model's again.
    d.Type("b").WindowManagerActivates("FCHOIX");
    EXPECT_EQ(app.ActiveForm(), &other);
    // FCHOIX logs nothing, so leaving CTX_A is the one new entry. Had the activations before the
    // typing counted, there would be more.
    EXPECT_EQ(w.log, before + "-CTX_A");
    d.WindowManagerActivates("FSAISIE");
    EXPECT_EQ(w.activations, acts + 1);
    d.Verify();
}

// Three ways to fail: no box scripted, a scripted text that doesn't match, and a scripted answer
// the box has no button for.
TEST(Dialogs, AnUnexpectedBoxFailsTheTest) {
    ui::App app;
    Driver d(app);
    EXPECT_THROW(app.MsgBox("Surprise"), ui::testing::Failure);
    d.ExpectMsgBox("Autre chose");
    EXPECT_THROW(app.MsgBox("Surprise"), ui::testing::Failure);
    d.ExpectMsgBox("Question", ui::vbYes);
    EXPECT_THROW(app.MsgBox("Question"), ui::testing::Failure);  // OK only: no Yes button
}

TEST(Modal, ShowReturnsWhenTheChildHidesAndTheOwnerIsActivatedAgain) {
    ui::App app;
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    w.Show();
    d.Focus("CTX_C");
    std::string answer;
    w.Cmd_Ok.Click = [&] {
        auto& child = app.Get<FCHOIX>();
        child.Show(ui::vbModal);
        // The text can still be read because the child is only hidden. The Unload after it takes
        // the child off the list of forms, which leaves one.
        answer = child.Ctl<ui::TextBox>("CTX_VALEUR").Text();
        child.Unload();
    };
    // Has to be registered before the click: the modal Show runs inside the Click handler and
    // doesn't return until this script has made the child hide.
    d.OnModal("FCHOIX", [](Driver& m) { m.Type("CTX_VALEUR", "42").Press(ui::key::Return); });
    int acts = w.activations;
    w.log.clear();
    d.Click("Cmd_Ok");
    EXPECT_EQ(answer, "42");
    EXPECT_EQ(app.ActiveForm(), &w);
    EXPECT_EQ(w.activations, acts + 1);
    EXPECT_EQ(w.log, "-CTX_C");  // the button took the focus before the child opened
    EXPECT_EQ(app.Forms().size(), 1u);
    d.Verify();
}

TEST(Modal, AModalLeftOpenByItsScriptFails) {
    ui::App app;
    Driver d(app);
    d.OnModal("FCHOIX", [](Driver&) {});
    // The empty script never hides the form, so nothing would let Show return; the driver throws
    // instead of waiting.
    EXPECT_THROW(app.Dispatch([&] { app.Get<FCHOIX>().Show(ui::vbModal); }), ui::testing::Failure);
}

TEST(Windows, ProgramWideInstancesAndLoadOrder) {
    ui::App app;
    Driver d(app);
    auto& a = app.Get<FSAISIE>();
    EXPECT_EQ(&a, &app.Get<FSAISIE>());
    // Get makes the instance, Show loads it. Forms() lists loaded forms only, in the order they
    // were loaded.
    EXPECT_TRUE(app.Forms().empty());  // made, not loaded
    a.Show();
    app.Get<FCHOIX>().Show();
    ASSERT_EQ(app.Forms().size(), 2u);
    EXPECT_EQ(app.Forms()[0]->Name(), "FSAISIE");
    EXPECT_EQ(app.Forms()[1]->Name(), "FCHOIX");
    EXPECT_EQ(app.ActiveForm()->Name(), "FCHOIX");
    app.Dispatch([&] { a.Unload(); });
    ASSERT_EQ(app.Forms().size(), 1u);
    auto& again = app.Get<FSAISIE>();  // a fresh instance after unload
    EXPECT_FALSE(again.IsLoaded());
    EXPECT_EQ(again.Ctl<ui::TextBox>("CTX_A").Text(), "");
}

TEST(Timers, TickOnTheDriversClockFromLoadToUnload) {
    ui::App app;
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    d.AdvanceClock(5000);
    EXPECT_EQ(w.ticks, 0);  // not loaded yet
    w.Show();
    d.AdvanceClock(999);
    EXPECT_EQ(w.ticks, 0);
    // 999 + 2500 = 3499 ms since loading, so the ticks at 1000, 2000 and 3000 have fired.
    d.AdvanceClock(2500);
    EXPECT_EQ(w.ticks, 3);
    EXPECT_EQ(d.Caption("LBL_TICKS"), "3");
    w.TMR.SetEnabled(false);
    d.AdvanceClock(5000);
    EXPECT_EQ(w.ticks, 3);
    w.TMR.SetEnabled(true);
    // The 5000 ms spent disabled are not made up for: one more interval gives one more tick, 4 and
    // not 9.
    d.AdvanceClock(1000);
    EXPECT_EQ(w.ticks, 4);
}

TEST(Events, DoEventsDoesNotReenterTheRunningHandler) {
    ui::App app;
    Driver d(app);
    auto& w = app.Get<FSAISIE>();
    w.Show();
    int depth = 0, maxDepth = 0, ticks = 0;
    w.TMR.Tick = [&] {
        ++ticks;
        // Depth is raised before it is compared, so a tick run from inside DoEvents would give 2.
        maxDepth = std::max(maxDepth, ++depth);
        app.SendKeys("z");
        d.clock().Advance(5000);  // more ticks fall due while this one runs
        app.DoEvents();
        --depth;
    };
    d.AdvanceClock(1000);
    EXPECT_EQ(maxDepth, 1);
    // Each tick queues one 'z' for the focused CTX_A, whose KeyPress lets it through. The number
    // of ticks isn't fixed here; the text only has to be as long as that number, so no key is lost
    // or doubled.
    EXPECT_EQ(d.Text("CTX_A"), std::string(static_cast<size_t>(ticks), 'z'));
}

TEST(Events, OptionButtonsAreExclusiveAndCheckBoxesTick) {
    using namespace ui::design;
    const ui::FormDesign design = Window("FOPT", "", 12000, 9000).Controls({
        OptionButton("OPT", {}).Index(0),
        OptionButton("OPT", {}).Index(1),
        CheckBox("CHK", {}),
    });
    ui::App app;
    Driver d(app);
    auto& f = app.FormFromDesign(design);
    std::vector<int> clicked;
    // The index is copied into each handler because c changes with every pass. The cast holds as
    // long as the controls named OPT are all option buttons.
    for (auto* c : f.Array("OPT"))
        static_cast<ui::OptionButton*>(c)->Click = [&clicked, i = c->Index()] { clicked.push_back(i); };
    f.Show();
    d.Click("OPT(1)").Click("OPT(0)").Tick("CHK");
    // Two clicks, two entries: the button switched off by its neighbour fires no Click of its own.
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
    EXPECT_TRUE(d.Get<ui::OptionButton>("OPT(0)").Value());
    EXPECT_FALSE(d.Get<ui::OptionButton>("OPT(1)").Value());
    EXPECT_EQ(d.Get<ui::CheckBox>("CHK").Value(), 1);
}

}  // namespace
