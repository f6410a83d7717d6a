// The login window against the profiles of a small site, and the menu rights it applies.
#include "site.h"

#include "app/login.h"
#include "app/menu.h"
#include "app/password.h"
#include "app/rights.h"

namespace app_test {

// Runs the whole start-up against a small site and drives the login window that opens inside it.
// SetUp adds the profile ATELIER with two passwords and four menu rights. A test first registers
// what to do in F_MDP and then calls Start, because the window is modal and Start returns only
// once it is closed. The outcome is then read from the result of Start, the shared App_Vars, the
// exit status and the menu.
class Login : public Small_Site {
protected:
    void SetUp() override {
        // The base version is replaced by this override, so it has to be called by name, and
        // before the site's database can be opened.
        Small_Site::SetUp();
        Usual_Site();
        auto d = Open_Production();
        d.Execute("INSERT INTO TZPR2 (TZPR_PROFIL, TZPR_MDP, TZPR_NOTE) VALUES (?, ?, ' ')",
                  {"ATELIER", core::Encode_Password("TOUR")});
        // A second row for the same profile: TOUR and BANC must both open it, so the check cannot
        // stop at the first row.
        d.Execute("INSERT INTO TZPR2 (TZPR_PROFIL, TZPR_MDP, TZPR_NOTE) VALUES (?, ?, 'second')",
                  {"ATELIER", core::Encode_Password("BANC")});
        // Access 0 hides the item, 1 marks it "*RO*" and 2 leaves it as it is; the first test
        // checks one item for each.
        d.Execute("INSERT INTO TZMN2 (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES ('ATELIER', 'M_SECUR', 0)");
        d.Execute("INSERT INTO TZMN2 (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES ('ATELIER', 'M_TAB_EVP', 1)");
        d.Execute("INSERT INTO TZMN2 (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES ('ATELIER', 'M_OPE', 2)");
        // Written in small letters on purpose: it matches no item, so M_SEC stays visible despite
        // the 0.
        d.Execute("INSERT INTO TZMN2 (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES ('ATELIER', 'm_sec', 0)");
    }
    // One identification: profile confirmed with Enter, then the password and Enter.
    static void Identify(ui::testing::Driver& d, const char* profile, const char* password) {
        // Enter has to come before the password: it looks the profile up, and an unknown one
        // leaves the password box locked.
        d.Type("CTX_MDP_PROFIL", profile).Press(ui::key::Return);
        d.Type("CTX_MDP_PSWD", password).Press(ui::key::Return);
    }
    ui::Form& Menu() { return app->Get<core::MENUTMPS>(); }
};

TEST_F(Login, RightPasswordInAnyCaseLetsInAndAppliesTheMenuRights) {
    driver->OnModal("F_MDP", [](ui::testing::Driver& d) {
        EXPECT_EQ(d.Active().Caption(), "Module KORVATEL");
        // The small letters are accepted and match BANC, the second row, although Is_Password_Text
        // on its own refuses small letters.
        Identify(d, "atelier", "banc");
    });
    ASSERT_TRUE(Start());
    driver->Verify();
    EXPECT_TRUE(driver->Boxes().empty());
    const core::App_State& vars = core::App_Vars();
    EXPECT_TRUE(vars.Logged_In);
    EXPECT_FALSE(vars.All_Rights);
    EXPECT_EQ(vars.Current_Profile, "ATELIER");  // upper-cased by Enter

    EXPECT_FALSE(Menu().Find("M_SECUR")->Visible());
    EXPECT_EQ(Menu().Find("M_TAB_EVP")->Tag(), "*RO*");
    // This lookup takes the name in any case, unlike the rights rows.
    EXPECT_TRUE(core::Menu_Item_Read_Only("m_tab_evp"));
    EXPECT_TRUE(Menu().Find("M_OPE")->Visible());
    EXPECT_EQ(Menu().Find("M_OPE")->Tag(), "");
    EXPECT_TRUE(Menu().Find("M_SEC")->Visible());  // names are matched letter for letter
}

TEST_F(Login, ThreeWrongIdentificationsEndTheProgram) {
    driver->OnModal("F_MDP", [](ui::testing::Driver& d) {
        d.ExpectMsgBox("4 lettres majuscules pour le mot de passe !");
        // The digit breaks the required form, so the text is refused before any comparison and the
        // count does not move: Label3 stays empty.
        Identify(d, "ATELIER", "TO1R");  // not a try
        EXPECT_EQ(d.Text("Label3"), "");
        d.ExpectMsgBox("Identification incorrecte");
        // From here on the texts have the right form and count: the first two failures announce
        // tries 2 and 3, the third closes the door with another message.
        Identify(d, "ATELIER", "ROUT");
        EXPECT_EQ(d.Text("Label3"), " 2ème essai");
        EXPECT_EQ(d.Text("CTX_MDP_PSWD"), "");
        d.ExpectMsgBox("Identification incorrecte");
        Identify(d, "ATELIER", "TOUS");
        EXPECT_EQ(d.Text("Label3"), " 3ème essai");
        d.ExpectMsgBox("Accès refusé");
        Identify(d, "ATELIER", "ZZZZ");
    });
    EXPECT_FALSE(Start());
    driver->Verify();
    EXPECT_EQ(app->ExitStatus(), core::Exit_Failed);
    EXPECT_FALSE(core::App_Vars().Logged_In);
    EXPECT_EQ(app->Get<core::MENUTMPS>().Caption(), "KORVATEL");
}

// The limit falls on the third failure, not on the third try: a right password after two wrong
// ones still lets in.
TEST_F(Login, TwoWrongThenRightLetsIn) {
    driver->OnModal("F_MDP", [](ui::testing::Driver& d) {
        d.ExpectMsgBox("Identification incorrecte").ExpectMsgBox("Identification incorrecte");
        Identify(d, "ATELIER", "AAAA");
        Identify(d, "ATELIER", "BBBB");
        Identify(d, "ATELIER", "TOUR");
    });
    EXPECT_TRUE(Start());
}

TEST_F(Login, UnknownProfileLocksThePasswordBox) {
    driver->OnModal("F_MDP", [](ui::testing::Driver& d) {
        d.Type("CTX_MDP_PROFIL", "nobody").Press(ui::key::Return);
        EXPECT_EQ(d.Text("CTL_MSG"), "Profil inconnu !!");
        EXPECT_EQ(d.FocusName(), "CTX_MDP_PROFIL");
        EXPECT_TRUE(d.Get<ui::TextBox>("CTX_MDP_PSWD").Locked());
        // Typing in the profile box clears the message at once, without waiting for Enter.
        d.Type("CTX_MDP_PROFIL", "x");
        EXPECT_EQ(d.Text("CTL_MSG"), "");
        // The window has to be left somehow, or Start would not return.
        d.Click("Cmd_Abandon");
    });
    EXPECT_FALSE(Start());
}

TEST_F(Login, AbandonEndsWithoutAMessage) {
    driver->OnModal("F_MDP", [](ui::testing::Driver& d) {
        d.Type("CTX_MDP_PROFIL", "ATELIER");
        d.Click("Cmd_Abandon");
    });
    EXPECT_FALSE(Start());
    driver->Verify();
    EXPECT_TRUE(driver->Boxes().empty());
    // Abandoning ends with the same status as a refusal; only the absence of a message tells them
    // apart.
    EXPECT_EQ(app->ExitStatus(), core::Exit_Failed);
    EXPECT_EQ(app->Get<core::MENUTMPS>().Caption(), "KORVATEL");
}

TEST_F(Login, UnreadableRightsRefuseTheLogin) {
    // The table goes while the profile and its password stay valid, so the refusal can only come
    // from the rights. A profile whose rights cannot be read must not get in with a full menu.
    Open_Production().DropTable("TZMN2");
    driver->OnModal("F_MDP", [](ui::testing::Driver& d) {
        d.ExpectMsgBox("Les droits du profil n'ont pas pu être lus");
        Identify(d, "ATELIER", "TOUR");
    });
    EXPECT_FALSE(Start());
    driver->Verify();
    EXPECT_FALSE(core::App_Vars().Logged_In);
}

// "*" is handled as an ordinary name: its own row makes M_OPE read-only and All_Rights stays off.
TEST_F(Login, AProfileNamedStarGetsNoSpecialRights) {
    {
        auto d = Open_Production();
        d.Execute("INSERT INTO TZPR2 (TZPR_PROFIL, TZPR_MDP, TZPR_NOTE) VALUES ('*', ?, ' ')",
                  {core::Encode_Password("ETOI")});
        d.Execute("INSERT INTO TZMN2 (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES ('*', 'M_OPE', 1)");
    }
    driver->OnModal("F_MDP", [](ui::testing::Driver& d) { Identify(d, "*", "ETOI"); });
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::App_Vars().Current_Profile, "*");
    EXPECT_FALSE(core::App_Vars().All_Rights);
    EXPECT_TRUE(core::Menu_Item_Read_Only("M_OPE"));
}

TEST(Password, StoredAsSaltedHashAndCheckedThroughIt) {
    const std::string a = core::Encode_Password("TOUR"), b = core::Encode_Password("TOUR");
    EXPECT_NE(a, b);  // salted
    EXPECT_EQ(a.find("TOUR"), std::string::npos);
    EXPECT_LE(a.size(), static_cast<std::size_t>(core::Password_Hash_Size));
    EXPECT_TRUE(core::Password_Matches(a, "TOUR"));
    EXPECT_TRUE(core::Password_Matches(b, "TOUR"));
    EXPECT_FALSE(core::Password_Matches(a, "TOUS"));
    // An empty stored value matches no password here. Encode_Password returns that same empty text
    // for input it refuses.
    EXPECT_FALSE(core::Password_Matches("", "TOUR"));
    EXPECT_FALSE(core::Password_Matches("1234567", "TOUR"));  // an old numeric code
    // In turn: empty, too short, too long, small letters, a digit, a space, and an accented
    // capital. Only four plain capitals pass.
    for (const char* bad : {"", "ABC", "ABCDE", "abcd", "AB1D", "AB D", "ÉTAU"}) {
        EXPECT_FALSE(core::Is_Password_Text(bad)) << bad;
        EXPECT_EQ(core::Encode_Password(bad), "") << bad;
    }
}

}  // namespace app_test
