// The hours entry drawn through the Qt view on the offscreen platform: a day with its rows, an open
// pick list, each payroll-event frame, and the two detail windows. The pictures go to
// $KORV_SNAPSHOT_DIR (or the temporary folder) as FHEU*.png for a person to look at.
#include "hours/fheu.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "support/support.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(Hours_View, DrawsTheWindowItsListsFramesAndDetails) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C", 1);
    support::TempDir root("fheu_view");
    support::MakeDemoSite(root.path(), db::Date::FromYmd(2024, 3, 12));
    support::CurrentFolder folder(root / "work");
    const char* dir = std::getenv("KORV_SNAPSHOT_DIR");
    const fs::path out = dir && *dir ? fs::path(dir) : fs::temp_directory_path();
    {
        ui::App app("KORVATEL");
        int argc = 1;
        char name[] = "korvatel";
        char* argv[] = {name, nullptr};
        qtview::Application qt(argc, argv, app);
        core::Connect_Host_To_App();
        hours::Wire_Hours_Entry();
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
        ASSERT_FALSE(app.Ended());
        core::Declare_State& s = core::Declare();
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_TMPS_MAN"); });
        ASSERT_FALSE(app.Ended());
        auto& w = app.Get<hours::FHEU>();
        auto shot = [&](ui::Form& f, const char* file) {
            qt.view().ProcessEvents();
            EXPECT_TRUE(qt.view().Snapshot(f, (out / file).string())) << file;
            QImage image((out / file).string().c_str());
            EXPECT_GT(image.width(), 400) << file;
        };
        app.Dispatch([&] {
            w.Ctl<ui::TextBox>("CTX_Date").SetFocus();
            w.Ctl<ui::TextBox>("CTX_Date").SetText("11/03/2024");
            w.Ctl<ui::Grid>("DBG_HEU").SetFocus();
        });
        app.DoEvents();
        auto& grid = w.Ctl<ui::Grid>("DBG_HEU");
        ASSERT_GT(grid.MaxRows(), 10);
        app.Dispatch([&] { grid.UserClickCell(1, 3); });
        shot(w, "FHEU.png");
        auto* gridWidget = qtview::ControlWidget(qt.view(), grid);
        ASSERT_NE(gridWidget, nullptr);
        EXPECT_TRUE(gridWidget->isVisible());

        // F4 in the number column: the jobs list in front of the sheet.
        app.Dispatch([&] { grid.UserClickCell(3, 3); });
        app.Dispatch([&] { app.DeliverKey({.keyCode = ui::key::F4}); });
        EXPECT_TRUE(qtview::ControlWidget(qt.view(), w.Ctl<ui::Grid>("DBG_AFF"))->isVisible());
        shot(w, "FHEU_liste.png");
        app.Dispatch([&] { app.DeliverKey({.keyCode = ui::key::Escape}); });

        app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_Jour").Click(); });
        shot(w, "FHEU_jour.png");
        app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_FermerJour").Click(); });
        app.Dispatch([&] {
            w.Ctl<ui::CommandButton>("Cmd_Periode").Click();
            w.Ctl<ui::TextBox>("CTX_DATDEB").SetFocus();
            w.Ctl<ui::TextBox>("CTX_DATDEB").SetText("08/03/2024");
            w.Ctl<ui::TextBox>("CTX_DATFIN").SetFocus();
            w.Ctl<ui::TextBox>("CTX_DATFIN").SetText("12/03/2024");
            w.Ctl<ui::DataCombo>("DBC_OPE").SetFocus();
        });
        app.DoEvents();
        EXPECT_EQ(w.Ctl<ui::Grid>("DBG_SELECT").MaxRows(), 5);
        shot(w, "FHEU_periode.png");
        app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_FermerPeriod").Click(); });

        // The detail windows, shown without waiting for them to close.
        s.Current_Job_Number = "D1000";
        app.Dispatch([&] { app.Get<hours::FHEUAFF>().Show(); });
        shot(app.Get<hours::FHEUAFF>(), "FHEUAFF.png");
        EXPECT_EQ(app.Get<hours::FHEUAFF>().Ctl<ui::TextBox>("CTX_AFF_NomClient").Text(), "Ambulances du Centre");
        app.Dispatch([&] { app.Get<hours::FHEUAFF>().Unload(); });
        s.Current_Job_Number = "240001";
        app.Dispatch([&] { app.Get<hours::FHEUOF>().Show(); });
        shot(app.Get<hours::FHEUOF>(), "FHEUOF.png");
        EXPECT_EQ(app.Get<hours::FHEUOF>().Ctl<ui::TextBox>("CTX_IMPUT").Text(), "S0105");
        app.Dispatch([&] { app.Get<hours::FHEUOF>().Unload(); });
    }
    core::Reset_Declare();
    core::Reset_App_Vars();
    core::Host() = core::Host_Services{};
}

// fontconfig keeps the patterns it has read until the process ends, past the leak check.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
