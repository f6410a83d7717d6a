// The general settings window and the release-notes viewer.
#include "production.h"

#include "admin/parameters.h"
#include "admin/release_notes.h"
#include "fixtures/fixtures.h"
#include "korvsys/system.h"

namespace admin_test {

using ui::testing::Driver;

// Opens the settings window on the test database and compares three places: the boxes of the
// window, the TPAR row and the values the running program uses.
class Settings : public Production {
protected:
    core::FPARTMPS& Open(bool readOnly = false) {
        auto& w = app->Get<core::FPARTMPS>();
        w.Set_Read_Only(readOnly);
        app->Dispatch([&] { w.Show(ui::vbModeless); });  // modal in the program; modeless lets the test act
        return w;
    }
    // Opens the table anew at each call, so the value is the one stored and not the one shown in
    // the window.
    db::Value Par(const char* field) { return Db().OpenRecordset("TPAR").Get(field); }
};

TEST_F(Settings, EditedValuesAreStoredOnLeavingAndReachTheProgram) {
    // Both flags start as False, so that ticking their boxes below is a change that can be seen in
    // the row and in the program.
    Db().Execute("UPDATE TPAR SET TPAR_TITRESOC = 'Atelier', TPAR_PlanPrev = False, TPAR_VerrouTempsSaisi = False");
    Open();
    EXPECT_EQ(d().Active().Caption(), "Gestion des paramètres généraux" + std::string(20, ' ') + "DATA");
    EXPECT_EQ(d().Text("CTX_TITRESOC"), "Atelier");
    EXPECT_EQ(d().Text("CTX_Graph_LargFrac"), "1,2");  // the user's separator
    EXPECT_EQ(d().FocusName(), "CTX_TITRESOC");
    d().Type("CTX_TITRESOC", "Carrosserie d'Anjou").Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "BXK_PlanPrev");  // Enter moves on
    d().Tick("BXK_PlanPrev").Tick("BXK_VerrouTmpsSaisi");
    d().Type("CTX_Graph_Maxjours", "1x2");  // letters refused by the key filter
    EXPECT_EQ(d().Text("CTX_Graph_Maxjours"), "12");
    // The comma is dropped by the filter as the letter was, so "3,5" becomes 35 and not 3 or 4.
    d().Type("CTX_Graph_Nbrfrac", "3,5");  // whole numbers only
    EXPECT_EQ(d().Text("CTX_Graph_Nbrfrac"), "35");
    d().Type("CTX_Graph_LargFrac", "2,5");
    // The typing is still in the window alone: the program's values change when Quit has stored
    // the row.
    EXPECT_EQ(core::Declare().Company_Title, "");  // nothing before leaving
    d().Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FPARTMPS", false), nullptr);
    EXPECT_EQ(Par("TPAR_TITRESOC").AsText(), "Carrosserie d'Anjou");
    EXPECT_TRUE(Par("TPAR_PlanPrev").AsBool());
    EXPECT_TRUE(Par("TPAR_VerrouTempsSaisi").AsBool());
    EXPECT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 12);
    EXPECT_EQ(Par("TPAR_Graph_NbrFrac").AsInt(), 35);
    // The box takes the user's comma and the field gets the number 2.5.
    EXPECT_DOUBLE_EQ(Par("TPAR_Graph_LargFrac").AsDouble(), 2.5);
    EXPECT_EQ(core::Declare().Company_Title, "Carrosserie d'Anjou");
    EXPECT_TRUE(core::Declare().Show_Planned_Hours);
    EXPECT_TRUE(core::App_Vars().Lock_Entered_Times);
    // Opened again: the stored values; the defaults button then Quit stores 5, 2 and 1.2.
    Open();
    // The window was unloaded by Quit, so this one is filled from the stored row.
    EXPECT_EQ(d().Text("CTX_Graph_Maxjours"), "12");
    // The button fills the boxes; the row still holds the earlier values until Quit stores them.
    d().Click("CMD_ValDefaut");
    EXPECT_EQ(d().Text("CTX_Graph_LargFrac"), "1,2");
    d().Click("Cmd_Quitter");
    EXPECT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 5);
    EXPECT_EQ(Par("TPAR_Graph_NbrFrac").AsInt(), 2);
    EXPECT_DOUBLE_EQ(Par("TPAR_Graph_LargFrac").AsDouble(), 1.2);
}

TEST_F(Settings, ARowTheDatabaseRefusesKeepsTheWindowAndTheProgramsValues) {
    // A recognisable value, to show that a refused save leaves the program's own copy alone.
    core::Declare().Company_Title = "Avant";
    Open();
    d().Type("CTX_TITRESOC", "Après");
    // A pasted text gets past the key filter; the data source refuses it.
    app->Dispatch([&] { d().Get<ui::TextBox>("CTX_Graph_Maxjours").SetText("1,2,3"); });
    // The box must quote the refused text, so that the user can find it among the fields.
    d().ExpectMsgBox("1,2,3");
    d().Click("Cmd_Quitter");
    EXPECT_NE(app->FormByName("FPARTMPS", false), nullptr);
    EXPECT_EQ(d().Text("CTX_TITRESOC"), "Après");
    EXPECT_EQ(core::Declare().Company_Title, "Avant");
    // The title was valid, but the row is stored as a whole or not at all, so it stays null along
    // with the refused number.
    EXPECT_EQ(Par("TPAR_TITRESOC").IsNull(), true);
    // Mending the number is enough: the title typed earlier is still in its box and goes in with
    // the same save.
    d().Type("CTX_Graph_Maxjours", "7").Click("Cmd_Quitter");
    EXPECT_EQ(core::Declare().Company_Title, "Après");
    EXPECT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 7);
}

// A number of days beyond what the field holds is refused on Quit with the field named; the
// window stays open with the typing, and nothing is stored until it is mended.
TEST_F(Settings, ANumberBeyondTheFieldIsRefusedOnQuit) {
    Open();
    // Five digits pass the key filter, which looks at characters and not at size, so the refusal
    // comes when the row is stored.
    d().Type("CTX_Graph_Maxjours", "99999");
    d().ExpectMsgBox("Dépassement de capacité du champ numérique (champ 'TPAR_Graph_Maxjours').");
    d().Click("Cmd_Quitter");
    // An assertion and not an expectation, because the lines below read and type in the window.
    ASSERT_NE(app->FormByName("FPARTMPS", false), nullptr);
    EXPECT_EQ(d().Text("CTX_Graph_Maxjours"), "99999");
    // 5 is the value from before the typing, so the refused number left the row as it was.
    EXPECT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 5);
    d().Type("CTX_Graph_Maxjours", "365").Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FPARTMPS", false), nullptr);
    EXPECT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 365);
}

// Another program changes the settings while the window is open: what was typed is refused on Quit
// with 3197, the window stays and shows the stored values, and nothing is written over; typed again
// over them, it is stored beside the other program's change.
TEST_F(Settings, SettingsAnotherProgramChangedMeanwhileAreNotWrittenOver) {
    Open();
    // Typed before the other program writes: the window has read the row by now and has a change
    // of its own waiting.
    d().Type("CTX_TITRESOC", "Ici");
    // The same database file that the window has open, reached by a separate program, so that the
    // change comes from outside this process.
    const std::string file = (dir / "DATA" / "DURVINAS.mdb").string();
    support::Peer::Output({"exec", file, "UPDATE TPAR SET TPAR_Graph_Maxjours = 9"});
    // Makes sure that the other program's change has landed; without it the Quit below would
    // succeed and the test would prove nothing.
    ASSERT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 9);
    d().ExpectMsgBox("L'enregistrement a été modifié par un autre utilisateur depuis sa lecture");
    d().Click("Cmd_Quitter");
    ASSERT_NE(app->FormByName("FPARTMPS", false), nullptr);
    EXPECT_TRUE(Par("TPAR_TITRESOC").IsNull());
    // The boxes now hold the row as read again: the other program's 9, and an empty title in place
    // of "Ici". The next save therefore starts from current values and isn't refused.
    EXPECT_EQ(d().Text("CTX_Graph_Maxjours"), "9");
    EXPECT_EQ(d().Text("CTX_TITRESOC"), "");
    d().Type("CTX_TITRESOC", "Ici").Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FPARTMPS", false), nullptr);
    EXPECT_EQ(Par("TPAR_TITRESOC").AsText(), "Ici");
    EXPECT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 9);
}

TEST_F(Settings, ReadOnlyWritesNothing) {
    Open(true);
    EXPECT_NE(d().Active().Caption().find("(Lecture seule)"), std::string::npos);
    EXPECT_TRUE(d().Get<ui::TextBox>("CTX_TITRESOC").Locked());
    for (const char* c : {"BXK_PlanPrev", "BXK_VerrouTmpsSaisi", "CMD_ValDefaut"}) EXPECT_FALSE(d().Enabled(c)) << c;
    // Typing into the locked boxes and leaving must close the window without a message and without
    // a write.
    d().Type("CTX_TITRESOC", "Autre").Type("CTX_Graph_Maxjours", "9").Click("Cmd_Quitter");
    EXPECT_EQ(app->FormByName("FPARTMPS", false), nullptr);
    EXPECT_TRUE(Par("TPAR_TITRESOC").IsNull());
    EXPECT_EQ(Par("TPAR_Graph_Maxjours").AsInt(), 5);
    // The program's values aren't refreshed from the boxes either.
    EXPECT_EQ(core::Declare().Company_Title, "");
}

// ---------------------------------------------------------------------------------------------

TEST(Release_Notes, CommandLineAndText) {
    struct Case {
        const char* line;
        std::optional<long> module;
    };
    // Slashes are dropped wherever they stand and outer spaces are ignored, so "//1/2" gives 12.
    // What remains must be digits alone: a sign, a word or an empty rest gives no module, and so
    // does a number that is too long, such as the eleven digits of the last case.
    const Case cases[] = {{"3", 3}, {"/3", 3}, {"/99", 99}, {"//1/2", 12}, {" /6 ", 6},
                          {"abc", std::nullopt}, {"/", std::nullopt}, {"6 OR 1=1", std::nullopt}, {"-1", std::nullopt},
                          {"99999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(core::Module_Of_Command_Line(c.line), c.module) << c.line;

    const std::string dashes(72, '-');
    const std::vector<core::Release_Note> notes = {
        {96, db::Date::FromYmd(2024, 3, 5), "  Saisie des temps : F4 ouvre la liste. "},
        {96, db::Date::FromYmd(2024, 3, 5), "Planning : couleurs de charge"},
        {95, db::Date::FromYmd(2023, 11, 20), "Import des pointages"},
    };
    // Notes that follow each other with the same revision share one heading, so the two of 96
    // stand under a single one and 95 opens its own. Each text is trimmed and followed by a blank
    // line, and the order is that of the list given.
    EXPECT_EQ(core::Compose_Release_Notes(notes),
              dashes + "\r\nRévision 96\t(05/03/2024)\r\n" + dashes + "\r\n" +
                  "Saisie des temps : F4 ouvre la liste.\r\n\r\nPlanning : couleurs de charge\r\n\r\n" +
                  dashes + "\r\nRévision 95\t(20/11/2023)\r\n" + dashes + "\r\nImport des pointages\r\n\r\n");
    EXPECT_EQ(core::Compose_Release_Notes({}), "");
}

class Release_Notes_Window : public Production {
protected:
    void SetUp() override {
        // The base goes first, since it prepares the folder and the program values that are then
        // adjusted here.
        Production::SetUp();
        // 6 is the number under which Notes registers KORVATEL, the module shown when the command
        // line names none.
        core::Declare().App_Code = 6;
        core::Declare().Drive_Folders.defaultFolder = dir.string() + "/";
        sys::SetCommandLine(0, nullptr);
    }
    void TearDown() override {
        // The command line is shared by the whole process, so it is emptied again for the tests
        // that follow.
        sys::SetCommandLine(0, nullptr);
        Production::TearDown();
    }
    // Builds the release-notes database where the window looks for it, under MALTRESO in the
    // default folder. Dates between # signs are month first, so #03/05/2024# is shown as
    // 05/03/2024. Revision 95 is inserted before 96, so the newest-first order can't come from the
    // order of insertion.
    void Notes() {
        fs::create_directories(dir / "MALTRESO");
        auto n = fixtures::CreateDatabase(dir / "MALTRESO" / "EvolutionV95.MDB", fixtures::ReleaseNotesTables());
        n.Execute("INSERT INTO TNUMAPPLI VALUES (1, 'FARNOLIS')");
        n.Execute("INSERT INTO TNUMAPPLI VALUES (6, 'KORVATEL')");
        n.Execute("INSERT INTO TNUMAPPLI VALUES (99, 'Outils')");
        n.Execute("INSERT INTO TEVOLUTION VALUES (6, 95, #11/20/2023#, 'Import des pointages')");
        n.Execute("INSERT INTO TEVOLUTION VALUES (6, 96, #03/05/2024#, 'Planning')");
        n.Execute("INSERT INTO TEVOLUTION VALUES (1, 10, #01/02/2024#, 'Lots')");
        n.Execute("INSERT INTO TEVOLUTION VALUES (99, 1, #01/02/2024#, 'Outils 1')");
    }
    void Start(const char* line) {
        const char* argv[] = {"korvatel", line};
        // A null line counts the program name alone, as when the program is started without an
        // argument.
        sys::SetCommandLine(line ? 2 : 1, argv);
        app->Dispatch([&] { app->Get<core::F_EVOLUTION>().Show(); });
    }
    std::string Text() { return d().Text("CTX_EVOLUTION"); }
};

TEST_F(Release_Notes_Window, ShowsTheModuleOfTheProgramOrOfTheCommandLine) {
    Notes();
    Start(nullptr);
    EXPECT_EQ(d().Active().Caption(), "Evolutions KORVATEL");
    EXPECT_FALSE(d().Visible("FRM_Choix"));
    EXPECT_NE(Text().find("Révision 96\t(05/03/2024)"), std::string::npos);
    EXPECT_LT(Text().find("Révision 96"), Text().find("Révision 95"));  // newest first
    EXPECT_EQ(Text().find("Lots"), std::string::npos);
    // Unloaded so that the next Start opens the window anew and reads its own command line.
    app->Dispatch([&] { app->Get<core::F_EVOLUTION>().Unload(); });

    Start("/99");
    EXPECT_EQ(d().Active().Caption(), "Evolutions Outils");
    EXPECT_FALSE(d().Visible("FRM_Choix"));  // a command line always hides the chooser
    EXPECT_NE(Text().find("Outils 1"), std::string::npos);
    app->Dispatch([&] { app->Get<core::F_EVOLUTION>().Unload(); });

    Start("/7");  // no such module: the list's first name, no notes
    EXPECT_EQ(d().Active().Caption(), "Evolutions FARNOLIS");
    EXPECT_EQ(Text(), "");
}

TEST_F(Release_Notes_Window, ABadCommandLineOrNoFileShowsNothingAndSaysWhy) {
    Notes();
    // The message quotes the command line as given, and no module is shown in its place.
    d().ExpectMsgBox("\"6 or 1=1\"");
    Start("6 or 1=1");
    EXPECT_EQ(Text(), "");
    app->Dispatch([&] { app->Get<core::F_EVOLUTION>().Unload(); });
    // Removed after the unload, so that the next Start has to look for the file again and finds it
    // missing.
    fs::remove(dir / "MALTRESO" / "EvolutionV95.MDB");
    d().ExpectMsgBox("EvolutionV95.MDB est introuvable");
    Start(nullptr);
    EXPECT_EQ(Text(), "");
    EXPECT_NE(app->FormByName("F_EVOLUTION", false), nullptr);  // the program goes on
}

}  // namespace admin_test
