// Opening the stock product's tables over small stock databases.
#include "services/declare.h"
#include "services/host.h"
#include "services/stock.h"
#include "support/support.h"

#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the opening of the stock product against small databases built in a temporary folder. A
// test usually calls Make to create the file and enter its location in the shared record
// core::Declare(), then calls Ouvre_Stock and checks the tables, parameters and messages it leaves
// behind. Both that record and core::Host() outlive a test, so each test starts with a reset
// record and a message hook filling shown, and ends with both put back. Make must come before
// Ouvre_Stock, since without it no stock product is configured.
class Stock : public ::testing::Test {
protected:
    // Declared before dir: members are initialised in declaration order, and dir takes its path
    // from this one.
    support::TempDir temp{"stock"};
    fs::path dir = temp.path();
    std::vector<std::string> shown;

    void SetUp() override {
        core::Reset_Declare();
        // The hook keeps a pointer to this fixture, which is why TearDown has to replace it before
        // the object is destroyed.
        core::Host().Message = [this](const std::string& text, const std::string&) { shown.push_back(text); };
    }
    void TearDown() override {
        core::Reset_Declare();
        core::Host() = core::Host_Services{};
    }
    // A stock database of the suite's tables, less those named; the stock product configured.
    db::Database Make(const std::vector<std::string>& without = {}) {
        std::vector<db::TableDef> tables;
        // Names are compared letter for letter. A misspelt name in without leaves the full set of
        // tables, and the test would then run against a complete database.
        for (const auto& t : fixtures::StockTables())
            if (std::find(without.begin(), without.end(), t.name) == without.end()) tables.push_back(t);
        auto d = fixtures::CreateDatabase(dir / "FARNOLIS.mdb", tables);
        core::Declare().Stock_Db_Folder = dir.string() + "/";
        core::Declare().Stock_Db_File = "FARNOLIS.mdb";
        // The handle comes back open so that the caller can insert rows. Callers that want the
        // file closed before Ouvre_Stock put it in a block.
        return d;
    }
    // Leaves out Stock_Lots, whose opening depends on the lot setting. False means at least one of
    // the four is closed, not that all are.
    static bool Tables_Open() {
        const auto& s = core::Declare();
        return s.Stock_Articles.IsOpen() && s.Stock_Families.IsOpen() && s.Stock_Family_Details.IsOpen() &&
               s.Stock_Movements.IsOpen();
    }
};

// Make is not called, so the record has no stock folder or file. Two calls must give two messages:
// the refusal is repeated, not remembered.
TEST_F(Stock, NoStockProductSaysSoAtEveryCall) {
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(core::Ouvre_Stock());
    EXPECT_EQ(shown, std::vector<std::string>(2, "Cette fonction ne peut pas fonctionner sans FARNOLIS"));
    EXPECT_FALSE(core::Declare().Stock_Articles.IsOpen());
}

TEST_F(Stock, OpensOnceReadsTheParametersOnceAndSeeksArticles) {
    auto d = Make();
    // The values go in by column order: two labels, the decimals, lots off, several locations on.
    // The checks on the record below follow from this row.
    d.Execute("INSERT INTO TPARA VALUES ('Chantier', 'Client', 2, False, True)");
    d.Execute("INSERT INTO TARTI (TARTI_CODART, TARTI_LIBART) VALUES ('TOLE-2MM', 'Tôle de 2 mm')");
    // One row is enough to turn Stock_Has_Sites on; an existing but empty TSite leaves it off, as
    // the next test shows.
    d.Execute("INSERT INTO TSite VALUES ('TOURS')");
    ASSERT_TRUE(core::Ouvre_Stock());
    EXPECT_TRUE(shown.empty());
    auto& s = core::Declare();
    EXPECT_TRUE(Tables_Open());
    EXPECT_FALSE(s.Stock_Lots.IsOpen());
    EXPECT_EQ(s.Stock_Decimals, 2);
    EXPECT_EQ(s.Stock_Label_1, "Chantier");
    EXPECT_EQ(s.Stock_Label_2, "Client");
    EXPECT_FALSE(s.Stock_Lot_Management);
    EXPECT_TRUE(s.Stock_Multi_Location);
    EXPECT_TRUE(s.Stock_Has_Sites);
    s.Stock_Articles.Seek("=", {"TOLE-2MM"});
    // Stops here when the article is not found, because Get needs a current record.
    ASSERT_FALSE(s.Stock_Articles.NoMatch());
    EXPECT_EQ(s.Stock_Articles.Get("TARTI_LIBART").AsText(), "Tôle de 2 mm");
    // A second call reads nothing again.
    d.Execute("UPDATE TPARA SET TPARA_NBRDEC = 4");
    EXPECT_TRUE(core::Ouvre_Stock());
    // TPARA holds 4 by now, so a second reading would show up here.
    EXPECT_EQ(s.Stock_Decimals, 2);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Stock, NullParametersKeepTheDefaults) {
    auto d = Make();
    d.Execute("INSERT INTO TPARA (TPARA_LABIMP1, TPARA_NBRDEC, TPARA_GestLots, TPARA_MultiEmpl) VALUES (NULL, NULL, NULL, False)");
    // An older value is planted to tell two outcomes apart: a Null label must overwrite it with
    // empty text, while Null decimals leave the default of 3.
    core::Declare().Stock_Label_1 = "ancien";
    EXPECT_TRUE(core::Ouvre_Stock());
    auto& s = core::Declare();
    EXPECT_EQ(s.Stock_Decimals, 3);
    EXPECT_EQ(s.Stock_Label_1, "");
    EXPECT_EQ(s.Stock_Label_2, "");
    EXPECT_FALSE(s.Stock_Lot_Management);  // a Yes/No field reads No when nothing was stored
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(s.Stock_Has_Sites);  // TSite is there and empty
}

// Separates the tables whose absence is only reported (TPARA, TSite) from those that make the
// opening fail. TARTIS belongs to the second group only when lots are on.
TEST_F(Stock, MissingTables) {
    struct Case {
        const char* what;
        std::vector<std::string> without;
        bool lots;
        bool result;
        // Looked for as a part of the last message, so a table name alone is enough where the full
        // text is not fixed.
        std::string last;  // the last message; "" none
    };
    const Case cases[] = {
        {"no TPARA: reported, the defaults stay", {"TPARA"}, false, true, "TPARA"},
        {"lots off: TARTIS is not opened", {"TARTIS"}, false, true, ""},
        {"lots on without TARTIS", {"TARTIS"}, true, false,
         "La gestion du stock par lots est demandée,\rmais la table des lots est inaccessible !"},
        {"no TSite: reported, the tables are open", {"TSite"}, false, true, "TSite"},
        {"no TFAM", {"TFAM"}, false, false, "L'ouverture du fichier des familles d'articles n'a pu se faire normalement"},
        {"no TFAM_DETAIL", {"TFAM_DETAIL"}, false, false,
         "L'ouverture du fichier des familles d'articles n'a pu se faire normalement"},
        {"no TMVTS", {"TMVTS"}, false, false, "L'ouverture du fichier des mouvements de stock n'a pu se faire normalement"},
        {"no TARTI", {"TARTI"}, false, false, "L'ouverture du fichier ARTICLES n'a pu se faire normalement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset the tables opened by the previous case would still count as open, and
        // the call would read nothing new.
        core::Reset_Declare();
        shown.clear();
        // Each case creates the same file name, so the folder is emptied first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            auto d = Make(c.without);
            // The case without TPARA has nowhere to store the lot setting and runs on the
            // defaults.
            if (d.HasTable("TPARA")) d.Execute("INSERT INTO TPARA (TPARA_NBRDEC, TPARA_GestLots, TPARA_MultiEmpl) VALUES (3, ?, False)", {c.lots});
        }
        EXPECT_EQ(core::Ouvre_Stock(), c.result);
        // The result and the state of the tables must agree: a missing TPARA or TSite gives a
        // message, yet True and open tables.
        EXPECT_EQ(Tables_Open(), c.result);
        EXPECT_EQ(core::Declare().Stock_Lots.IsOpen(), c.result && c.lots);
        if (c.last.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown.back().find(c.last), std::string::npos) << shown.back();
        }
    }
}

// A failed first opening leaves nothing half open: once the table is there, the next call opens
// every table.
TEST_F(Stock, AFailedStepThenANewCallStartsAgain) {
    {
        // TFAM_DETAIL is missing while TARTI and TFAM are there, so the two checks after the
        // failed call show that neither of those stays open.
        auto d = Make({"TFAM_DETAIL"});
        d.Execute("INSERT INTO TPARA (TPARA_NBRDEC, TPARA_GestLots, TPARA_MultiEmpl) VALUES (1, False, False)");
    }
    EXPECT_FALSE(core::Ouvre_Stock());
    EXPECT_FALSE(core::Declare().Stock_Articles.IsOpen());
    EXPECT_FALSE(core::Declare().Stock_Families.IsOpen());
    {
        auto d = db::Database::Open(dir / "FARNOLIS.mdb");
        d.CreateTable(*fixtures::FindTable(fixtures::StockTables(), "TFAM_DETAIL"));
        // Changed from 1 to 2 between the calls, to show which opening supplied the decimals.
        d.Execute("UPDATE TPARA SET TPARA_NBRDEC = 2");
    }
    // Drops the message of the failed call, so that the last check covers the second call alone.
    shown.clear();
    EXPECT_TRUE(core::Ouvre_Stock());
    EXPECT_TRUE(Tables_Open());
    EXPECT_EQ(core::Declare().Stock_Decimals, 2);  // read at the opening that succeeded
    EXPECT_TRUE(shown.empty());
}

}  // namespace
