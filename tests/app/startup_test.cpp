// The start-up of the office program over small sites: its failure paths, the caption, the
// parameters it reads, the main menu's geometry and the welcome window.
#include "site.h"

#include "app/menu.h"
#include "app/password.h"
#include "app/version.h"

#include <fstream>

namespace app_test {

namespace {

using Site_Maker = std::function<void(Small_Site&)>;

}  // namespace

// Adds to the small site a way to change the version stored in the production database, which the
// start-up compares with the program's own.
class Startup : public Small_Site {
public:
    // Call it after Usual_Site, since the production database must exist. The handle closes on
    // return, before the start-up reads the file.
    void Version(const db::Value& v) {
        auto d = Open_Production();
        d.Execute("UPDATE TPAR SET TPAR_Ver = ?", {v});
    }
};

// Each case breaks a fresh site in one way, then checks the messages, their number and the exit
// status together, so that a start-up failing for some other reason does not pass.
TEST_F(Startup, FailurePathsEndTheProgramAfterTheirMessages) {
    struct Case {
        const char* name;
        std::function<void(Startup&)> make;
        std::vector<std::string> messages;
    };
    const std::string ours = core::Version_Text(core::This_Version());
    const Case cases[] = {
        {"no row for this program",
         [](Startup& s) {
             // The production database is created here so that the absent row alone stops the
             // start-up. The next case does the reverse: it adds row 6 but creates no file.
             s.Paths({{3, "DURVINAS.mdb", s.Data()}});
             schema::CreateProductionDatabase(s.Production());
         },
         {"Description de l'application non reconnue"}},
        {"its file missing",
         [](Startup& s) { s.Paths({{3, "DURVINAS.mdb", s.Data()}, {6, "DURVINAS.mdb", s.Data()}}); },
         {"DURVINAS.mdb introuvable."}},
        {"paths table empty", [](Startup& s) { s.Paths({}); },
         {"La table TPATH est vide", "n'a pu être ouverte !"}},
        {"older database",
         [](Startup& s) {
             s.Usual_Site();
             s.Version("9.4");
         },
         {"Ce programme est en version " + ours + " et la base de données en version 9.4"}},
        {"version with a blank",
         [&](Startup& s) {
             // The stored text differs from the program's version by one trailing blank and is
             // still refused, so the comparison must not trim.
             s.Usual_Site();
             s.Version(ours + " ");
         },
         {"et la base de données en version " + ours + " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so that site is taken down before a new one is
        // made. The last case's site is left to the framework's own TearDown.
        TearDown();
        SetUp();
        c.make(*this);
        // The boxes come up during Start, so their answers are queued before it. The count of
        // boxes afterwards catches one too many.
        for (const std::string& m : c.messages) driver->ExpectMsgBox(m);
        EXPECT_FALSE(Start());
        driver->Verify();
        EXPECT_EQ(driver->Boxes().size(), c.messages.size());
        EXPECT_EQ(app->ExitStatus(), core::Exit_Failed);
    }
}

TEST_F(Startup, AStructureUpgradeEndsTheProgramAsItShould) {
    Usual_Site();
    int upgrades = 0;
    // The hook answers true on its first call only. True means the structure was changed, and the
    // program then ends with Exit_Done, which tells this planned end from a failure.
    core::App_Vars().Update_Data_Structure = [&] { return ++upgrades == 1; };
    EXPECT_FALSE(Start());
    EXPECT_EQ(app->ExitStatus(), core::Exit_Done);
    // The next start finds nothing to add and goes on.
    TearDown();
    SetUp();
    Usual_Site();
    // SetUp resets the core's state, so the hook is set again. The counter belongs to the test and
    // carries on from 1, which makes this call answer false.
    core::App_Vars().Update_Data_Structure = [&] { return ++upgrades == 1; };
    EXPECT_TRUE(Start());
    EXPECT_EQ(upgrades, 2);
}

TEST_F(Startup, WithoutProfilesTheMenuOpensWithTheWelcomeWindowUnderIt) {
    Usual_Site();
    {
        auto d = Open_Production();
        // Nulls exercise the defaults: a null version is let through, a null title reads as empty
        // and null hours become 7.5. The block closes the handle before the start-up.
        d.Execute("UPDATE TPAR SET TPAR_Ver = NULL, TPAR_TITRESOC = NULL, TPAR_HoraireTheo = NULL, "
                  "TPAR_VerrouTempsSaisi = True");
    }
    app->GetScreen().Width = 15360;  // 1024 × 768
    app->GetScreen().Height = 11520;
    ASSERT_TRUE(Start());
    driver->Verify();

    auto& menu = app->Get<core::MENUTMPS>();
    EXPECT_EQ(menu.Caption(), "KORVATEL   V9.5.16" + std::string(26, ' ') + "DATA");
    // On this screen the menu leaves 2445 twips of the width free: 15360 - 2445 = 12915.
    EXPECT_EQ(menu.Width(), 15360 - 2445);
    EXPECT_EQ(menu.Top(), 0);
    auto& pic = menu.Ctl<ui::PictureBox>("Pic_Boutons_Macro");
    EXPECT_EQ(pic.Left(), menu.ScaleWidth() - pic.Width() - 75);  // whole, inside the borders
    EXPECT_FALSE(pic.Visible());  // no macro runner wired

    const core::Declare_State& s = core::Declare();
    EXPECT_EQ(s.Company_Title, "");
    EXPECT_EQ(s.Theoretical_Hours, 7.5);
    EXPECT_TRUE(core::App_Vars().Lock_Entered_Times);
    // Without any profile row no login is asked for: the profile is "*" and all rights are given.
    EXPECT_TRUE(core::App_Vars().All_Rights);
    EXPECT_EQ(core::App_Vars().Current_Profile, "*");
    EXPECT_EQ(s.Child_Form_Top, static_cast<std::int32_t>(menu.Height() + 1));

    auto forms = app->Forms();
    ASSERT_EQ(forms.size(), 2u);
    ui::Form& welcome = *forms[1];
    EXPECT_EQ(welcome.Name(), "FAcceuil");
    EXPECT_TRUE(welcome.Visible());
    EXPECT_EQ(welcome.Top(), menu.Height() + 1);
    EXPECT_EQ(welcome.Width(), menu.Width());
    EXPECT_EQ(welcome.Height(), 11520 - menu.Height());
    EXPECT_GT(s.Child_Form_Height, 0);

    // The scratch table of the load analysis has its key.
    auto def = s.Local_Db.GetTableDef("TMP_CHA");
    // The key must hold exactly these two fields in this order; only the case of their names is
    // free.
    const db::IndexDef* key = def.FindIndex("PrimaryKey");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->primary);
    ASSERT_EQ(key->fields.size(), 2u);
    EXPECT_TRUE(ui::EqualsNoCase(key->fields[0], "TCHA_CodSec"));
    EXPECT_TRUE(ui::EqualsNoCase(key->fields[1], "TCHA_date"));
}

// The window system's frame is measured by the view once a window is on the screen: before the
// start-up (a window shown earlier), while the login is shown, or only once the strip itself is.
// Whenever it comes, the area and the welcome window start one twip under the strip's real height:
// its client area (1245 - 525 designed) with the real frame (300 + 75).
TEST_F(Startup, TheWelcomeWindowAndTheAreaSitUnderTheStripsRealHeight) {
    // Only Top and Bottom count in the strip's height: 1245 - 525 = 720 of client area, plus 300 +
    // 75, makes 1095, and the area starts at 1096.
    const ui::Frame_Metrics frame{.Top = 300, .ToolTop = 240, .Left = 15, .Right = 15, .Bottom = 75};
    enum When { Before, DuringLogin, After };
    for (When when : {Before, DuringLogin, After}) {
        SCOPED_TRACE(when);
        TearDown();
        SetUp();
        Usual_Site();
        app->GetScreen().Width = 15360;
        app->GetScreen().Height = 11520;
        if (when == Before) app->SetFrame(frame);
        if (when == DuringLogin) {
            // A profile row is what brings up the login. The password is stored encoded, while the
            // handler below types it plain.
            Open_Production().Execute("INSERT INTO TZPR2 (TZPR_PROFIL, TZPR_MDP, TZPR_NOTE) VALUES (?, ?, ' ')",
                                      {"ATELIER", core::Encode_Password("TOUR")});
            // The handler is set before Start because the login is modal: Start cannot return
            // until it is answered. The frame is set first, so the menu's start-up goes on with
            // the real measures.
            driver->OnModal("F_MDP", [&](ui::testing::Driver& d) {
                d.app().SetFrame(frame);
                d.Type("CTX_MDP_PROFIL", "ATELIER").Press(ui::key::Return);
                d.Type("CTX_MDP_PSWD", "TOUR").Press(ui::key::Return);
            });
        }
        ASSERT_TRUE(Start());
        // Here the strip and the welcome window are already placed by the designed measures, so
        // setting the frame has to place them again.
        if (when == After) app->Dispatch([&] { app->SetFrame(frame); });
        auto& menu = app->Get<core::MENUTMPS>();
        auto& welcome = app->Get<core::FAcceuil>();
        EXPECT_EQ(menu.Height(), 1095);
        EXPECT_EQ(welcome.Top(), 1096);
        EXPECT_EQ(welcome.Height(), 11520 - 1095);
        EXPECT_EQ(core::Declare().Child_Form_Top, 1096);
    }
}

// No screen size is set, so the model's own 12000 × 9000 applies. The menu then takes the full
// width, without the 2445 twips left free on the larger screen, and the area starts at 0 instead
// of one twip under the menu.
TEST_F(Startup, DesignScreenKeepsTheAreaAtTheTop) {
    Usual_Site();
    ASSERT_TRUE(Start());
    auto& menu = app->Get<core::MENUTMPS>();
    EXPECT_EQ(menu.Width(), 12000);
    EXPECT_EQ(core::Declare().Child_Form_Top, 0);
    EXPECT_EQ(core::Declare().Child_Form_Height, 9000);
    EXPECT_EQ(core::Declare().Company_Title, "");  // the seed's title is Null
}

TEST_F(Startup, TheWelcomePictureOfTheSettingsWhenItCanBeRead) {
    struct Case {
        const char* name;
        const char* file;  // in DATA, named by MIRETMPS
        bool readable;
    };
    const Case cases[] = {
        {"a picture", "atelier.jpg", true},
        {"text named as a picture", "not_a_picture.png", false},
        {"no such file", "missing.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Usual_Site();
        const fs::path picture = root / "DATA" / c.file;
        {
            // The stream lives in its own block so that the settings are written out and closed
            // before Start reads them.
            std::ofstream ini(root / "MALTRESO.ini");
            ini << "MIRE=ON\r\nMIRETMPS=\"" << picture.string() << "\"\r\n";
        }
        // The readable file is a copy of the design picture, so only the path tells which of the
        // two was loaded. The string_view makes the test compare the text of the names rather than
        // pointers; for missing.png nothing is written.
        if (c.readable) fs::copy_file(core::Welcome_Design_Picture(), picture);
        else if (std::string_view(c.file) != "missing.png") std::ofstream(picture) << "this is text";
        ASSERT_TRUE(Start());
        auto& image = app->Get<core::FAcceuil>().Ctl<ui::Image>("Img_acceuil");
        // A file that is absent or is no picture gives way to the design picture, and the image
        // stays visible in each case.
        EXPECT_EQ(image.Picture(), c.readable ? picture.string() : core::Welcome_Design_Picture());
        EXPECT_TRUE(image.Visible());
    }
}

TEST(Caption, VersionAndDataFolder) {
    struct Case {
        int revision;
        const char* shown;
    };
    // The revision is shown as two digits, padded with a zero and cut to the last two: 7 gives 07,
    // 0 gives 00 and 123 gives 23.
    for (Case c : {Case{16, "V9.5.16"}, Case{7, "V9.5.07"}, Case{123, "V9.5.23"}, Case{0, "V9.5.00"}}) {
        const std::string caption = core::Compose_Caption("KORVATEL", {9, 5, c.revision}, "DATA");
        EXPECT_EQ(caption, std::string("KORVATEL   ") + c.shown + std::string(26, ' ') + "DATA") << c.revision;
    }
}

}  // namespace app_test
