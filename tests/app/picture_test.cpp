// The main menu and the welcome window drawn through the Qt view on the offscreen platform, on a
// 1024 × 768 screen, after a start on a small site.
#include "site.h"

#include "app/login.h"
#include "app/menu.h"
#include "qtview/qt.h"
#include "qtview/view.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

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
    auto& welcome = app->Get<core::FAcceuil>();
    ASSERT_TRUE(qt.view().Snapshot(menu, out + "snapshot_menutmps.png"));
    ASSERT_TRUE(qt.view().Snapshot(welcome, out + "snapshot_facceuil.png"));

    // The strip: its caption, the titles of its menu bar, no task button yet.
    QWidget* strip = qtview::WindowWidget(qt.view(), menu);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->windowTitle().toStdString(), "KORVATEL   V9.5.16" + std::string(26, ' ') + "DATA");
    QStringList titles;
    for (QAction* a : strip->findChild<QMenuBar*>()->actions())
        if (a->isVisible()) titles << a->text().trimmed();
    EXPECT_EQ(titles, (QStringList{"Gestion du &planning", "&Suivi des temps", "&Etats et statistiques",
                                   "&Tables de base", QString::fromUtf8("&Sécurité"), "I&nformations", "&Quitter"}));
    EXPECT_FALSE(qtview::ControlWidget(qt.view(), *menu.Find("CMD_M_OPE"))->isVisible());
    const QImage stripImage(QString::fromStdString(out + "snapshot_menutmps.png"));
    EXPECT_EQ(stripImage.width(), qRound(menu.Width() / 15));
    EXPECT_EQ(stripImage.height(), qRound(menu.Height() / 15));

    // The welcome window shows its picture: the white letters of the name and the coloured bars
    // stand out of the dark blue the window has without it.
    ASSERT_TRUE(qt.view().Snapshot(welcome, out + "snapshot_facceuil_client.png", false));
    const QImage welcomeImage(QString::fromStdString(out + "snapshot_facceuil_client.png"));
    ASSERT_FALSE(welcomeImage.isNull());
    int bright = 0;
    for (int y = 0; y < welcomeImage.height(); ++y)
        for (int x = 0; x < welcomeImage.width(); ++x) bright += qGray(welcomeImage.pixel(x, y)) > 200;
    EXPECT_GT(bright, 2000);

    // The login window, as a site with profiles shows it.
    app->Dispatch([&] {
        auto& login = app->Get<core::F_MDP>();
        login.Load();
        login.Find("CTX_MDP_PROFIL")->SetText("ATELIER");
        login.Find("Label3")->SetCaption(" 2ème essai");
        ASSERT_TRUE(qt.view().Snapshot(login, out + "snapshot_f_mdp.png"));
        auto* profile = qobject_cast<QLineEdit*>(qtview::ControlWidget(qt.view(), *login.Find("CTX_MDP_PROFIL")));
        auto* tries = qobject_cast<QLabel*>(qtview::ControlWidget(qt.view(), *login.Find("Label3")));
        ASSERT_TRUE(profile && tries);
        EXPECT_EQ(profile->text(), "ATELIER");
        EXPECT_EQ(tries->text(), QString::fromUtf8(" 2ème essai"));
        EXPECT_EQ(qtview::WindowWidget(qt.view(), login)->windowTitle(), "Module KORVATEL");
        login.Unload();
    });
    app->Dispatch([&] { core::Quit_Program(); });
    EXPECT_TRUE(app->Ended());
}

}  // namespace app_test
