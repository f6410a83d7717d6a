// The main menu after start-up: windows hung on its items, task buttons, the read-only mark
// handed over, the end of the program.
#include "site.h"

#include "app/menu.h"
#include "ui/design.h"

namespace app_test {

namespace {

// A modeless window with a task button, as the editors are written.
template <int N>
class FEDIT : public ui::Form {
public:
    explicit FEDIT(ui::App& app) : Form(app, Design()) {}
    static const ui::FormDesign& Design() {
        static const ui::FormDesign d = ui::design::Window(N == 1 ? "FOPE" : "FSEC", "", 6000, 4000);
        return d;
    }
    static inline int unloads = 0;

private:
    const char* Button() const { return N == 1 ? "CMD_M_OPE" : "CMD_M_SEC"; }
    void Form_Load() override { core::Allumer_Menu(Button()); }
    void Form_Unload(int&) override {
        ++unloads;
        core::Eteindre_Menu(Button());
    }
};
using FOPE = FEDIT<1>;
using FSEC = FEDIT<2>;

}  // namespace

class Main_Menu : public Small_Site {
protected:
    void SetUp() override {
        Small_Site::SetUp();
        FOPE::unloads = FSEC::unloads = 0;
        core::Wire_Menu_Item("M_OPE", [](ui::App& a, const core::Menu_Request& r) { a.Get<FOPE>().Show(r.mode); });
        core::Wire_Menu_Item("M_SEC", [](ui::App& a, const core::Menu_Request& r) { a.Get<FSEC>().Show(r.mode); });
    }
    ui::Control& Button(const char* name) { return *app->Get<core::MENUTMPS>().Find(name); }
};

TEST_F(Main_Menu, TaskButtonsShowExactlyWhileTheirWindowIsLoaded) {
    Usual_Site();
    ASSERT_TRUE(Start());
    ui::Control& ope = Button("CMD_M_OPE");
    ui::Control& sec = Button("CMD_M_SEC");
    EXPECT_FALSE(ope.Visible());

    driver->ChooseMenu("MENUTMPS.M_OPE");
    EXPECT_TRUE(ope.Visible());
    EXPECT_EQ(ope.Left(), 45);
    driver->ChooseMenu("MENUTMPS.M_SEC");
    EXPECT_TRUE(sec.Visible());
    EXPECT_EQ(sec.Left(), 45 + 1260 + 45);

    driver->ChooseMenu("MENUTMPS.M_OPE");  // already open: brought forward only
    EXPECT_EQ(ope.Left(), 45);
    EXPECT_EQ(app->Forms().size(), 4u);

    app->Dispatch([&] { app->Get<FOPE>().Unload(); });
    EXPECT_FALSE(ope.Visible());
    EXPECT_EQ(sec.Left(), 45);

    driver->Click("MENUTMPS.CMD_M_SEC");  // the button runs its item
    EXPECT_EQ(app->Forms().size(), 3u);
}

TEST_F(Main_Menu, F12TogglesTheStripOnlyWhileTheWindowItselfHasTheFocus) {
    Usual_Site();
    ASSERT_TRUE(Start());
    auto& menu = app->Get<core::MENUTMPS>();
    ASSERT_EQ(app->ActiveForm(), &menu);
    ASSERT_EQ(app->ActiveControl(), nullptr);  // no task button shown: nothing else can have it

    driver->Press(ui::key::F12);
    EXPECT_EQ(menu.WindowState(), ui::vbMaximized);
    EXPECT_EQ(core::App_Vars().Window_State_Pref, ui::vbMaximized);
    driver->Press(ui::key::F11).Press(ui::key::F10);
    EXPECT_EQ(menu.WindowState(), ui::vbMaximized);
    driver->Press(ui::key::F12);
    EXPECT_EQ(menu.WindowState(), ui::vbNormal);
    EXPECT_EQ(core::App_Vars().Window_State_Pref, ui::vbNormal);

    // A task button with the focus takes the key: the window does not preview it.
    driver->ChooseMenu("MENUTMPS.M_OPE");
    app->Dispatch([&] { app->Activate(menu); });
    driver->Focus("MENUTMPS.CMD_M_OPE");
    ASSERT_EQ(driver->FocusName(), "CMD_M_OPE");
    driver->Press(ui::key::F12);
    EXPECT_EQ(menu.WindowState(), ui::vbNormal);
}

// The macro panel, shown when the program runs macros, holds a button that never takes the focus:
// the panel does not take it either, and F12 reaches the window (the demo's "Agrandir le menu"
// macro is that key).
TEST_F(Main_Menu, F12TogglesTheStripWithTheMacroPanelShown) {
    Usual_Site();
    int runs = 0;
    core::App_Vars().Run_Form_Macro = [&] { ++runs; };
    ASSERT_TRUE(Start());
    auto& menu = app->Get<core::MENUTMPS>();
    ASSERT_TRUE(menu.Find("Pic_Boutons_Macro")->Visible());
    EXPECT_EQ(app->ActiveControl(), nullptr);
    driver->Press(ui::key::F12);
    EXPECT_EQ(menu.WindowState(), ui::vbMaximized);
    driver->Press(ui::key::Tab).Press(ui::key::F12);
    EXPECT_EQ(menu.WindowState(), ui::vbNormal);
    driver->Click("MENUTMPS.TLB_MACRO");
    EXPECT_EQ(runs, 1);
    driver->Press(ui::key::F12);
    EXPECT_EQ(menu.WindowState(), ui::vbMaximized);
}

TEST_F(Main_Menu, ItemsHandTheirReadOnlyMarkAndModeToTheirWindow) {
    Usual_Site(false);
    ASSERT_TRUE(Start());
    std::vector<core::Menu_Request> seen;
    for (const char* item : {"M_TAB_EVP", "M_CAL"})
        core::Wire_Menu_Item(item, [&](ui::App&, const core::Menu_Request& r) { seen.push_back(r); });
    app->Get<core::MENUTMPS>().Find("M_TAB_EVP")->SetTag("*RO*");
    driver->ChooseMenu("MENUTMPS.M_TAB_EVP").ChooseMenu("MENUTMPS.M_CAL");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].item, "M_TAB_EVP");
    EXPECT_TRUE(seen[0].read_only);
    EXPECT_EQ(seen[0].mode, ui::vbModeless);
    EXPECT_FALSE(seen[1].read_only);
    EXPECT_EQ(seen[1].mode, ui::vbModal);

    // Without the stock product the routing editor cannot open; an item not wired yet says so.
    driver->ExpectMsgBox("Cette fonction ne peut pas fonctionner sans FARNOLIS");
    driver->ChooseMenu("MENUTMPS.M_GAMM");
    driver->ExpectMsgBox("n'est pas disponible");
    driver->ChooseMenu("MENUTMPS.M_PARAM");
    driver->Verify();
}

TEST_F(Main_Menu, QuitGivesEachWindowItsUnloadHandlingThenEnds) {
    Usual_Site();
    ASSERT_TRUE(Start());
    driver->ChooseMenu("MENUTMPS.M_OPE").ChooseMenu("MENUTMPS.M_SEC");
    driver->ChooseMenu("MENUTMPS.M_QUIT");
    EXPECT_TRUE(app->Ended());
    EXPECT_EQ(app->ExitStatus(), core::Exit_Done);
    EXPECT_EQ(FOPE::unloads, 1);
    EXPECT_EQ(FSEC::unloads, 1);
}

TEST_F(Main_Menu, MinimisingAndRestoringTogether) {
    Usual_Site();
    ASSERT_TRUE(Start());
    driver->ChooseMenu("MENUTMPS.M_OPE");
    auto& menu = app->Get<core::MENUTMPS>();
    auto& ope = app->Get<FOPE>();
    ope.SetWindowState(ui::vbMaximized);
    app->Dispatch([&] { menu.SetWindowState(ui::vbMinimized); });
    EXPECT_EQ(menu.WindowState(), ui::vbNormal);  // not while a window is maximised
    EXPECT_EQ(ope.WindowState(), ui::vbMaximized);

    ope.SetWindowState(ui::vbNormal);
    app->Dispatch([&] { menu.SetWindowState(ui::vbMinimized); });
    EXPECT_EQ(ope.WindowState(), ui::vbMinimized);
    app->Dispatch([&] { menu.SetWindowState(ui::vbNormal); });
    EXPECT_EQ(ope.WindowState(), ui::vbNormal);
}

}  // namespace app_test
