// The administration driven from the main menu of a started program, as a person would: the
// settings change the company title; a profile made in the rights editor, given a password and a
// read-only item, logs in at the next start with that right; a macro recorded in the editor plays
// from the main menu's button; the release notes show.
#include "printed.h"
#include "site.h"

#include "admin/admin.h"
#include "app/rights.h"
#include "fixtures/fixtures.h"

namespace app_test {

using ui::testing::Driver;

using admin_test::Printed_Window;
using admin_test::Printed_Windows;

class Roads : public Small_Site {
protected:
    void SetUp() override {
        Small_Site::SetUp();
        Usual_Site();
        Fresh_Program();
    }
    // The program started again on the same site: the state of the last run is gone.
    void Fresh_Program() {
        End_Model();
        Start_Model();
        core::Wire_Administration();
    }
    core::MENUTMPS& Menu() { return app->Get<core::MENUTMPS>(); }
    void Choose(const char* item) {
        app->Dispatch([&] { Menu().Choose(item); });
    }
    void Quit() {
        app->Dispatch([&] { core::Quit_Program(); });
        ASSERT_TRUE(app->Ended());
    }
};

TEST_F(Roads, TheSettingsChangeTheCompanyTitle) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::Declare().Company_Title, "");
    driver->OnModal("FPARTMPS", [](Driver& d) {
        d.Type("CTX_TITRESOC", "Carrosserie du Val").Click("Cmd_Quitter");
    });
    Choose("M_PARAM");
    driver->Verify();
    EXPECT_EQ(core::Declare().Company_Title, "Carrosserie du Val");
    Quit();
    Fresh_Program();
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::Declare().Company_Title, "Carrosserie du Val");  // read at the next start
}

TEST_F(Roads, AProfileMadeInTheEditorLogsInAtTheNextStartWithItsRights) {
    ASSERT_TRUE(Start());  // no profile yet: no login
    Choose("M_SECUR");
    Driver& d = *driver;
    EXPECT_EQ(d.Active().Name(), "F_INIMDP");
    d.ExpectInputBox("Nom du profil", std::string("bureau"));
    d.Click("Cmd_ADD");
    // A password of its own, after the default one.
    d.GoToCell("DBG_MDP", 2, 1).Press(ui::key::Return);
    d.TypeInCell("DBG_MDP", 1, 2, "pont").GoToCell("DBG_MDP", 2, 2);
    // The general settings read only.
    auto& rights = d.Get<ui::Grid>("DBG_AUT");
    int row = 0;
    for (int r = 1; r <= rights.MaxRows(); ++r)
        if (rights.Text(3, r) == "M_PARAM") row = r;
    ASSERT_NE(row, 0);
    d.TypeInCell("DBG_AUT", 2, row, "1").GoToCell("DBG_AUT", 2, row - 1);
    d.Click("Cmd_Quitter");
    Quit();

    Fresh_Program();
    driver->OnModal("F_MDP", [](Driver& m) {
        m.Type("CTX_MDP_PROFIL", "bureau").Press(ui::key::Return);
        m.Type("CTX_MDP_PSWD", "PONT").Press(ui::key::Return);
    });
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::App_Vars().Current_Profile, "BUREAU");
    EXPECT_TRUE(core::Menu_Item_Read_Only("M_PARAM"));
    EXPECT_FALSE(core::Menu_Item_Read_Only("M_MACROS"));
    driver->OnModal("FPARTMPS", [](Driver& m) {
        EXPECT_NE(m.Active().Caption().find("(Lecture seule)"), std::string::npos);
        EXPECT_FALSE(m.Enabled("CMD_ValDefaut"));
        m.Click("Cmd_Quitter");
    });
    Choose("M_PARAM");
    driver->Verify();
}

TEST_F(Roads, AMacroRecordedInTheEditorPlaysFromTheMainMenusButton) {
    ASSERT_TRUE(Start());
    Driver& d = *driver;
    EXPECT_TRUE(Menu().Find("Pic_Boutons_Macro")->Visible());
    d.Click("MENUTMPS.TLB_MACRO");  // no macro yet: nothing
    EXPECT_TRUE(Printed_Windows(*app).empty());
    Choose("M_MACROS");
    d.Click("Cmd_ADD").Type("CTX_NOMMACRO", "Imprimer le menu").Type("CTX_FORNAME", "MENUTMPS");
    d.Type("CTX_DETMACRO", "[ImpEcran]").Click("Cmd_Update").Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FMACRO", false), nullptr);
    app->Dispatch([&] { app->Activate(Menu()); });
    d.Click("MENUTMPS.TLB_MACRO");
    EXPECT_EQ(Printed_Windows(*app), (std::vector<Printed_Window>{{"MENUTMPS", true}}));
    EXPECT_EQ(app->GetPrinter().Orientation(), 1);
}

TEST_F(Roads, TheReleaseNotesShow) {
    fs::create_directories(root / "MALTRESO");
    {
        auto n = fixtures::CreateDatabase(root / "MALTRESO" / "EvolutionV95.MDB", fixtures::ReleaseNotesTables());
        n.Execute("INSERT INTO TNUMAPPLI VALUES (6, 'KORVATEL')");
        n.Execute("INSERT INTO TEVOLUTION VALUES (6, 95, #11/20/2023#, 'Import des pointages')");
    }
    ASSERT_TRUE(Start());
    driver->OnModal("F_EVOLUTION", [](Driver& m) {
        EXPECT_EQ(m.Active().Caption(), "Evolutions KORVATEL");
        EXPECT_NE(m.Text("CTX_EVOLUTION").find("Révision 95\t(20/11/2023)"), std::string::npos);
        m.Active().Unload();
    });
    Choose("M_INFOS");
    driver->Verify();
}

}  // namespace app_test
