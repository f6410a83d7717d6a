// The main menu and the welcome window drawn through the Qt view on the offscreen platform, on a
// 1024 × 768 screen, after a start on a small site.
#include "site.h"

#include "app/login.h"
#include "app/menu.h"
#include "qtview/view.h"

#include <cstdlib>

namespace app_test {

TEST_F(Small_Site, MainMenuAndWelcomeWindowDrawn) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KORV_SCREEN_TWIPS", "15360x11520", 1);
    int argc = 1;
    char name[] = "test_app_picture";
    char* argv[] = {name, nullptr};
    driver.reset();  // the view answers the boxes from here on
    Usual_Site();
    {
        auto d = Open_Production();
        d.Execute("UPDATE TPAR SET TPAR_TITRESOC = 'Carrosserie Industrielle du Val de Loire'");
    }
    qtview::Application qt(argc, argv, *app);
    ASSERT_TRUE(Start());
    qt.view().ProcessEvents();
    const std::string out = std::string(KORV_TEST_OUTPUT) + "/";
    auto& menu = app->Get<core::MENUTMPS>();
    EXPECT_TRUE(qt.view().Snapshot(menu, out + "snapshot_menutmps.png"));
    EXPECT_TRUE(qt.view().Snapshot(app->Get<core::FAcceuil>(), out + "snapshot_facceuil.png"));
    EXPECT_TRUE(std::filesystem::exists(out + "snapshot_menutmps.png"));
    // The login window, as a site with profiles shows it.
    app->Dispatch([&] {
        auto& login = app->Get<core::F_MDP>();
        login.Load();
        login.Find("CTX_MDP_PROFIL")->SetText("ATELIER");
        login.Find("Label3")->SetCaption(" 2ème essai");
        EXPECT_TRUE(qt.view().Snapshot(login, out + "snapshot_f_mdp.png"));
        login.Unload();
    });
    app->Dispatch([&] { core::Quit_Program(); });
    EXPECT_TRUE(app->Ended());
}

}  // namespace app_test
