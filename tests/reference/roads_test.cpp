// The reference tables from the main menu of a program started on a copy of the demo site, as a
// person would use them: as ADMIN an operator, a section whose imputation comes from the list, an
// event (a duplicate refused), a period and a day of the calendar are added and stored; as ATELIER
// the operators, sections and events are shown read only and nothing is written.
#include "tables/tables.h"

#include "app/menu.h"
#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "support/program.h"
#include "support/support.h"
#include "ui/testing/driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using ui::testing::Driver;

const db::Date kToday = db::Date::FromYmd(2024, 3, 13);  // a Wednesday

// The demo site with its two profiles.
support::DemoSiteTemplate& Template() {
    static support::DemoSiteTemplate site(kToday, true);
    return site;
}

class Roads : public ::testing::Test, protected support::Program {
protected:
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        Template().CopyTo(root);
        folder = std::make_unique<support::CurrentFolder>(root / "work");
        sys::SetCurrentClock(&clock);
        clock.Set({2024, 3, 13, 9, 0, 0});
        Reset_Core();
        Start_Model();
        reference::Wire_Reference_Tables();
    }
    void TearDown() override {
        if (driver) driver->Verify();
        End_Model();
        sys::SetCurrentClock(nullptr);
        folder.reset();
    }
    // The program started, the profile logged in.
    void Start(const char* profile, const char* password) {
        d().OnModal("F_MDP", [&](Driver& m) {
            m.Type("CTX_MDP_PROFIL", profile).Press(ui::key::Return);
            m.Type("CTX_MDP_PSWD", password).Press(ui::key::Return);
        });
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Show(); });
        ASSERT_FALSE(app->Ended());
        ASSERT_EQ(core::App_Vars().Current_Profile, profile);
    }
    void Choose(const char* item) {
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose(item); });
    }
    Driver& d() { return *driver; }
    db::Database Prod() { return db::Database::Open(root / "DATA" / make_site::kProductionFile); }
    long Count(const std::string& sql, const std::vector<db::Value>& params = {}) {
        return Prod().OpenRecordset(sql, db::RecordsetType::Snapshot, params).RecordCount();
    }
    // The last row of a grid, then a new one after it with the cursor in its first column.
    void New_Row(const char* grid) {
        d().GoToCell(grid, 1, d().Get<ui::Grid>(grid).MaxRows()).Press(ui::key::Down);
    }

    support::TempDir dir{"reference_road"};
    fs::path root = dir.path();
    std::unique_ptr<support::CurrentFolder> folder;
    sys::FixedClock clock;
};

TEST_F(Roads, AnAdministratorAddsToEachTable) {
    Start("ADMIN", "CLEF");
    auto* menu = app->FormByName("MENUTMPS", false);

    Choose("M_OPE");
    EXPECT_EQ(d().Active().Name(), "FOPE");
    EXPECT_TRUE(menu->Find("CMD_M_OPE")->Visible());
    New_Row("DBG_TOPE");
    d().Type("NOUV").Press(ui::key::Tab).Type("Nouveau").Press(ui::key::Tab).Type("Jules").Click("Cmd_Quitter");
    EXPECT_EQ(Count("SELECT * FROM TOPE WHERE TOPE_CodOpe = 'NOUV' AND TOPE_Prenom = 'Jules'"), 1);
    EXPECT_FALSE(menu->Find("CMD_M_OPE")->Visible());

    Choose("M_SEC");
    New_Row("DBG_TSEC");
    d().Type("CAR").Press(ui::key::Tab).Type("Carrosserie");
    const int row = d().Get<ui::Grid>("DBG_TSEC").ActiveRow();
    d().GoToCell("DBG_TSEC", 8, row).Type("SOU").Press(ui::key::F4);
    EXPECT_TRUE(d().Visible("FRM1_ListeImput"));
    d().Press(ui::key::Return);
    EXPECT_EQ(d().Cell("DBG_TSEC", 8, row), "SOUSTR");
    d().Click("Cmd_Quitter");
    EXPECT_EQ(Count("SELECT * FROM TSEC WHERE TSEC_CodSec = 'CAR' AND TSEC_Imput = 'SOUSTR' AND TSEC_capa = 0"), 1);

    Choose("M_TAB_EVP");
    New_Row("DBG_TEVP");
    d().Type("CP").ExpectMsgBox("Ce code existe déjà ! ").Press(ui::key::Tab);
    d().Type("VIS").Press(ui::key::Tab).Type("Visite médicale").Click("Cmd_Quitter");
    EXPECT_EQ(Count("SELECT * FROM TEVP WHERE TEVP_Code = 'VIS'"), 1);
    EXPECT_EQ(Count("SELECT * FROM TEVP WHERE TEVP_Code = 'CP'"), 1);

    // The calendar: a week after its last day, and the Sunday before today.
    db::Date end;
    {
        auto rs = Prod().OpenRecordset("SELECT Max(TCAL_DATE) AS Fin FROM TCAL", db::RecordsetType::Snapshot);
        end = rs["Fin"].AsDate();
    }
    const long before = Count("SELECT * FROM TCAL");
    d().OnModal("FCAL", [&](Driver& m) {
        const db::Date last = end.AddDays(7);
        m.Type("CTX_DATFIN", std::to_string(last.Day()) + "/" + std::to_string(last.Month()) + "/" + std::to_string(last.Year()));
        m.ExpectMsgBox("Confirmez-vous l'ajout au calendrier", ui::vbYes).Click("Cmd_Ajouter");
        m.Type("CTX_JOURNEE", "10/03/2024").ExpectMsgBox("Confirmez-vous l'ajout au calendrier", ui::vbYes);
        m.Click("Cmd_AjouterJour").Click("Cmd_Quitter");
    });
    Choose("M_CAL");
    EXPECT_EQ(Count("SELECT * FROM TCAL") - before, 5 + 1);  // Monday to Friday, and the Sunday
    EXPECT_EQ(Count("SELECT * FROM TCAL WHERE TCAL_DATE = #03/10/2024# AND TCAL_LIB = 'Dim' AND TCAL_TxActiv = 0"), 1);
}

TEST_F(Roads, TheWorkshopSeesTheTablesReadOnly) {
    Start("ATELIER", "TOUR");
    const long operators = Count("SELECT * FROM TOPE"), sections = Count("SELECT * FROM TSEC"),
               events = Count("SELECT * FROM TEVP");
    const struct {
        const char* item;
        const char* grid;
        const char* caption;  // how the caption begins
    } windows[] = {{"M_OPE", "DBG_TOPE", "Table des opérateurs   "},
                   {"M_SEC", "DBG_TSEC", "Table des sections   "},
                   {"M_TAB_EVP", "DBG_TEVP", "Table des évènements spéciaux (Lecture seule)   "}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.item);
        Choose(w.item);
        EXPECT_EQ(d().Active().Caption().rfind(w.caption, 0), 0u) << d().Active().Caption();
        EXPECT_TRUE(static_cast<reference::Table_Editor&>(d().Active()).Read_Only());
        const auto& g = d().Get<ui::Grid>(w.grid);
        const std::string first = g.Text(2, 2);
        d().TypeInCell(w.grid, 2, 2, "Changé").ClickCell(w.grid, 0, 2).Press(ui::key::Delete);
        EXPECT_EQ(g.Text(2, 2), first);
        const int rows = g.MaxRows();
        New_Row(w.grid);
        EXPECT_EQ(g.MaxRows(), rows);
        d().Type("XX").Click("Cmd_Quitter");
    }
    EXPECT_EQ(Count("SELECT * FROM TOPE"), operators);
    EXPECT_EQ(Count("SELECT * FROM TSEC"), sections);
    EXPECT_EQ(Count("SELECT * FROM TEVP"), events);
    EXPECT_EQ(Count("SELECT * FROM TOPE WHERE TOPE_NomOpe = 'Changé' OR TOPE_Prenom = 'Changé'"), 0);
    EXPECT_EQ(Count("SELECT * FROM TSEC WHERE TSEC_LibSec = 'Changé'"), 0);
    EXPECT_EQ(Count("SELECT * FROM TEVP WHERE TEVP_Libelle = 'Changé'"), 0);
}

}  // namespace
