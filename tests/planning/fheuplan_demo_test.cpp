// The planning window on the demo site, opened as the program opens it (login, main menu): the
// workshop profile reads the board only, and nothing is written either way.
#include "planning/fheuplan.h"

#include "admin/admin.h"
#include "app/app_state.h"
#include "app/menu.h"
#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "services/declare.h"
#include "support/program.h"
#include "support/support.h"
#include "ui/testing/driver.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using ui::testing::Driver;

namespace {

// Built on the first call and then shared, so each test works on its own copy and its writes never
// reach the template. The date is the same day as the fixture's clock.
support::DemoSiteTemplate& Template() {
    static support::DemoSiteTemplate site(db::Date::FromYmd(2026, 3, 11), true);
    return site;
}

class Demo_Board : public ::testing::Test, protected support::Program {
protected:
    sys::FixedClock clock{{2026, 3, 11, 9, 0, 0}};
    support::TempDir root{"board_demo"};
    // Held by pointer because the folder can only be entered once SetUp has copied the site into
    // root.
    std::unique_ptr<support::CurrentFolder> folder;

    void SetUp() override {
        sys::SetCurrentClock(&clock);
        Template().CopyTo(root.path());
        folder = std::make_unique<support::CurrentFolder>(root / "work");
        Reset_Core();
    }
    void TearDown() override {
        // The model ends while its clock and working folder are still in place; the folder is left
        // before root, a member, is destroyed.
        End_Model();
        folder.reset();
        sys::SetCurrentClock(nullptr);
    }
    // The login answers are registered before the menu is shown, since Show brings up the modal
    // F_MDP and would otherwise wait on it. A failed ASSERT here leaves Open only, not the calling
    // test.
    void Open(const char* profile, const char* password) {
        Start_Model();
        core::Wire_Administration();
        planning::Wire_Planning();
        driver->OnModal("F_MDP", [=](Driver& m) {
            m.Type("CTX_MDP_PROFIL", profile).Press(ui::key::Return);
            m.Type("CTX_MDP_PSWD", password).Press(ui::key::Return);
        });
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Show(); });
        ASSERT_FALSE(app->Ended());
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
        ASSERT_EQ(driver->Active().Name(), "FHEUPLAN");
    }
    // Counts through its own connection to the file, so it works before Open has started the
    // model.
    long Hours() {
        auto database = db::Database::Open(root / "DATA" / make_site::kProductionFile);
        return static_cast<long>(database.OpenRecordset("SELECT count(*) FROM THEU").Get(0).AsInt());
    }
};

TEST_F(Demo_Board, TheWorkshopProfileReadsTheBoardOnly) {
    const long before = Hours();
    Open("ATELIER", "TOUR");
    auto& w = app->Get<planning::FHEUPLAN>();
    EXPECT_NE(w.Caption().find("Gestion manuelle du planning (Lecture seule)"), std::string::npos) << w.Caption();
    EXPECT_NE(w.Access(), 2);
    EXPECT_GT(w.Ctl<ui::Grid>("DBG_PLANGRAPH").MaxRows(), 10);
    driver->DoubleClickCell("DBG_Entete_Graph", 1, 1);
    ui::Grid& heup = w.Ctl<ui::Grid>("DBG_HEUP");
    // Row 1 must exist for the typing below to prove anything.
    ASSERT_GT(heup.MaxRows(), 0);
    driver->TypeInCell("DBG_HEUP", 4, 1, "99");
    EXPECT_NE(heup.Text(4, 1), "99");  // locked
    driver->Click("Cmd_Quitter");
    // Counted after the window is closed, so a write made on leaving would show too.
    EXPECT_EQ(Hours(), before);
}

}  // namespace
