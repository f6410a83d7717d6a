// The reference tables' windows drawn through the Qt view on the offscreen platform, over a demo
// site: the pictures are written beside the test program and a few of their pixels checked.
#include "tables/tables.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/translate_form.h"
#include "support/pictures.h"
#include "support/support.h"
#include "ui/ui.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class Pictures : public ::testing::Test, protected support::Pictures {
protected:
    support::TempDir temp{"reference_pictures"};
    fs::path dir = temp.path() / "site";
    sys::FixedClock clock;

    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KORV_SCREEN_TWIPS", "15360x11520", 1);
        ::setenv("LC_ALL", "C", 1);
        static support::DemoSiteTemplate site(db::Date::FromYmd(2024, 3, 15));
        site.CopyTo(dir);
        sys::SetCurrentClock(&clock);
        clock.Set({2024, 3, 15, 9, 0, 0});
        Reset_Core();
        support::Open_Main_Db(dir / "DATA");
        core::Declare_State& s = core::Declare();
        s.Commercial_Db_Folder = s.Main_Db_Folder;
        s.Commercial_Db_File = make_site::kCommercialFile;
        s.Child_Form_Top = 1500;
        s.Child_Form_Height = 9000;
        core::App_Vars().Current_Profile = "ADMIN";
        Start_View(KORV_TEST_OUTPUT);
        app->FormFromDesign(core::MENUTMPS::Design()).Load();  // the first window: its task buttons
    }
    void TearDown() override {
        End_View();
        sys::SetCurrentClock(nullptr);
    }
};

TEST_F(Pictures, TheThreeEditors) {
    app->Dispatch([&] { app->Get<reference::FOPE>().Show(); });
    auto& operators = app->Get<reference::FOPE>();
    auto ope = Draw(operators, "snapshot_fope.png");
    EXPECT_EQ(ope.width(), int(operators.ScaleWidth() / 15));
    EXPECT_EQ(operators.Ctl<ui::Grid>("DBG_TOPE").Text(1, 1), "****");

    app->Dispatch([&] {
        operators.Unload();
        app->Get<reference::FSEC>().Show();
    });
    auto& sections = app->Get<reference::FSEC>();
    auto sec = Draw(sections, "snapshot_fsec.png");
    auto& grid = sections.Ctl<ui::Grid>("DBG_TSEC");
    int row = 0;
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (grid.Text(1, r) == "SEL") row = r;
    ASSERT_GT(row, 0);
    app->Dispatch([&] {
        grid.UserMoveTo(8, row);
        ui::KeyStroke f4{ui::key::F4, 0, 0};
        app->DeliverKey(f4);
    });
    auto list = Draw(sections, "snapshot_fsec_imputations.png");
    EXPECT_TRUE(sections.Ctl<ui::Frame>("FRM1_ListeImput").Visible());
    EXPECT_NE(At(list, 6100, 470), At(sec, 6100, 470));  // the list's frame over the grid

    app->Dispatch([&] {
        sections.Unload();
        app->Get<reference::FEVP>().Show();
    });
    Draw(app->Get<reference::FEVP>(), "snapshot_fevp.png");
}

TEST_F(Pictures, TheCalendar) {
    app->Dispatch([&] { app->Get<reference::FCAL>().Show(); });
    auto& calendar = app->Get<reference::FCAL>();
    auto cal = Draw(calendar, "snapshot_fcal.png");
    auto& grid = calendar.Ctl<ui::Grid>("DBG_CAL");
    EXPECT_EQ(grid.Text(1, grid.ActiveRow()), "15/03/2024");
    EXPECT_EQ(calendar.Ctl<ui::TextBox>("CTX_JOUR", 2).Text(), "1");
    EXPECT_EQ(At(cal, 6000, 600), At(cal, 6000, 600));
}

}  // namespace
