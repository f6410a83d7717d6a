// A window's texts translated in place, through a site with a language chosen.
#include "services/databases.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"
#include "services/trad.h"
#include "services/translate_form.h"

#include "fixtures/fixtures.h"
#include "schema/schema.h"
#include "support/support.h"
#include "ui/design.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace core;

namespace {

class Translated_Site : public ::testing::Test {
protected:
    void SetUp() override {
        root = site.Root();
        Reset_Declare();
        Host().Message = [this](const std::string& text, const std::string&) { messages.push_back(text); };
        Declare().App_Code = Code_Korvatel;
        // The one code needed here, 3, has its row among the paths given just below.
        Declare().Needed_Codes = {3, 0, 0, 0, 0};
        site.Paths({{3, "DURVINAS.mdb", site.Data()}, {6, "DURVINAS.mdb", site.Data()}});
        schema::CreateProductionDatabase(site.Production());
        auto trad = fixtures::CreateDatabase(root / "DATA" / "BDTRAD.MDB", fixtures::TranslationTables());
        // Each pair is a French text and its translation in T_TRAD4, the column that LANGUE=4
        // selects. "Quitter" is stored as windows-1250 bytes read as Latin-1: ³ is byte B3, which
        // that code page reads as ł, and ¹ is byte B9, read as ą, giving "Wyłącz".
        for (auto [fr, other] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Base de données", "Baza danych"}, {"Quitter", "Wy\u00b3\u00b9cz"}, {"Opérateurs", "Operatorzy"}})
            trad.Execute("INSERT INTO TTRAD (T_VALEUR, T_TRAD4) VALUES (?, ?)", {fr, other});
        trad.Close();
    }
    // The message handler captures this fixture, so the host services are replaced before it goes.
    void TearDown() override {
        Reset_Declare();
        Host() = Host_Services{};
    }
    // The order matters: the settings are written first, then the local parameters, the paths and
    // the databases are read in turn. The stream is a temporary, so the file is flushed and closed
    // before Init_Params_Locaux runs.
    void Start(const std::string& settings) {
        std::ofstream(root / "MALTRESO.ini", std::ios::binary) << settings;
        Init_Params_Locaux();
        Init_Path();
        ASSERT_TRUE(Ouverture_Bases());
        // The text after << is evaluated only on failure, so front() is never called on an empty
        // list.
        ASSERT_TRUE(messages.empty()) << messages.front();
    }
    // One control for each case: a text with spaces around it, an empty one, a lone dash, a text
    // box, and a grid with one titled and one untitled column.
    static ui::FormDesign Design() {
        using namespace ui::design;
        return Window("FTEST", "Opérateurs", 12000, 9000).Controls({
            Label("LBL", {}, "  Base de données "),
            Label("LBL_VIDE", {}),
            CommandButton("CMD", {}, "Quitter"),
            Frame("FRA", {}, "Quitter"),
            Menu("MNU_SEP", "-"),
            Menu("MNU", "Quitter"),
            TextBox("TXT", {}, "Base de données"),
            Grid("GRD", {}).Columns({Column("Opérateurs", "", 8), Column("", "", 8)}),
        });
    }

    support::SmallSite site;
    // Declared after site, whose work folder it needs; destroyed before it, so the current folder
    // is restored before the site is removed.
    support::CurrentFolder folder{site.Work()};
    fs::path root;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(Translated_Site, WindowTextsAndFontsFollowTheLanguage) {
    Start("LANGUE=4\r\nCHARSET=238\r\nFONT=Tahoma\r\nCODEPAGE=windows-1250\r\n");
    ui::App app;
    ui::Form& f = app.FormFromDesign(Design());
    Translate_Form(f);
    EXPECT_EQ(f.Caption(), "Operatorzy");
    // The table's key has no spaces: the two in front and the one behind are kept around the
    // translation.
    EXPECT_EQ(f.Find("LBL")->Caption(), "  Baza danych ");
    EXPECT_EQ(f.Find("LBL_VIDE")->Caption(), "");
    EXPECT_EQ(f.Find("CMD")->Caption(), "Wyłącz");     // through the code page
    EXPECT_EQ(f.Find("FRA")->Caption(), "Wy\u00b3\u00b9cz");  // frames: as stored
    EXPECT_EQ(f.Find("MNU_SEP")->Caption(), "-");
    EXPECT_EQ(f.Find("MNU")->Caption(), "Wyłącz");
    EXPECT_EQ(f.Find("TXT")->Text(), "Base de données");  // a text box's text is data
    EXPECT_EQ(f.Find("LBL")->GetFont().Name, "Tahoma");
    EXPECT_EQ(f.Find("LBL")->GetFont().Charset, 238);
    EXPECT_EQ(f.Find("TXT")->GetFont().Name, "Tahoma");
    auto& grid = dynamic_cast<ui::Grid&>(*f.Find("GRD"));
    // Column first, then row: row 0 holds the titles, and the first designed column is number 1.
    EXPECT_EQ(grid.Text(1, 0), "Operatorzy");
    EXPECT_EQ(grid.Text(2, 0), "");
    EXPECT_EQ(grid.FontAt(1, 0).Name, "Tahoma");
    // A text without a row in the table comes back unchanged.
    EXPECT_EQ(TRAD("Texte absent"), "Texte absent");
}

TEST_F(Translated_Site, NoLanguageLeavesTheWindowAsDesigned) {
    // No LANGUE line, yet a font and a character set are given: they must have no effect on their
    // own.
    Start("CHARSET=238\r\nFONT=Tahoma\r\n");
    ui::App app;
    ui::Form& f = app.FormFromDesign(Design());
    // Copied before the call, so that the comparison is with the designed font.
    const std::string font = f.Find("LBL")->GetFont().Name;
    Translate_Form(f);
    EXPECT_EQ(f.Caption(), "Opérateurs");
    EXPECT_EQ(f.Find("CMD")->Caption(), "Quitter");
    EXPECT_EQ(f.Find("LBL")->GetFont().Name, font);
}

TEST(Connected_Host, HourglassWhileAStatementWaitsForALock) {
    // Outside the inner block, so that both databases are closed before their folder is removed.
    support::TempDir dir("hourglass");
    {
        // Two connections of this program to one file: HELD.MDB itself, and OTHER.MDB's attachment.
        auto held = support::DatabaseWithTable(dir / "HELD.MDB", {"T", {support::Num("A")}, {}});
        auto other = db::Database::Create(dir / "OTHER.MDB");
        const std::string alias = other.Attach(dir / "HELD.MDB");

        struct Pointer_Watch : ui::AppObserver {
            std::vector<int> seen;
            std::function<void()> on_hourglass;
            void MousePointerChanged(int v) override {
                seen.push_back(v);
                if (v == ui::vbHourglass && on_hourglass) on_hourglass();
            }
        } watch;
        ui::App app;
        // Set before the first pointer change, so that the arrow is the first value seen.
        app.SetObserver(&watch);
        Connect_Host_To_App();
        app.SetMousePointer(ui::vbArrow);  // the program's own pointer, given back after the wait

        // The uncommitted insert holds the write lock on HELD.MDB that the other connection needs.
        held.BeginTrans();
        held.Execute("INSERT INTO T (A) VALUES (1)");
        // Everything runs on one thread, so the lock can only be released from inside the wait, by
        // this callback.
        watch.on_hourglass = [&] { held.Rollback(); };  // the lock goes once the hourglass shows
        other.Execute("INSERT INTO [" + alias + "].T (A) VALUES (2)");
        EXPECT_EQ(watch.seen, (std::vector<int>{ui::vbArrow, ui::vbHourglass, ui::vbArrow}));
        // Row 1 went with the rollback, so the only row left is the 2 that waited.
        EXPECT_EQ(held.OpenRecordset("SELECT A FROM T", db::RecordsetType::Snapshot).Get("A").AsInt(), 2);

        // The hook and the host services are global and outlive this block, so they are cleared
        // while app and watch still exist.
        db::SetLockWaitHook({});
        Host() = Host_Services{};
        app.SetObserver(nullptr);
    }
}
