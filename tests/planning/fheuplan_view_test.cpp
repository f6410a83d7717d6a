// The planning window drawn through the Qt view on the offscreen platform, on the demo site: the
// four tabs, the selection frame and the entry sheet of a day. The pictures go to
// $KORV_SNAPSHOT_DIR (or the temporary folder) as FHEUPLAN*.png for a person to look at; a few
// pixels are read back against the colours the board holds.
#include "planning/fheuplan.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "korvsys/clock.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "support/pictures.h"
#include "support/support.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(Planning_View, DrawsTheFourTabsTheSelectionAndTheEntrySheet) {
    support::Offscreen_Environment();
    support::TempDir root("fheuplan_view");
    const db::Date today = db::Date::FromYmd(2026, 3, 11);
    support::MakeDemoSite(root.path(), today);
    support::CurrentFolder folder(root / "work");
    const fs::path out = support::Snapshot_Folder(fs::temp_directory_path());
    sys::FixedClock clock{{2026, 3, 11, 9, 0, 0}};
    sys::SetCurrentClock(&clock);
    {
        support::View_Program program;
        ui::App& app = program.app;
        qtview::Application& qt = program.qt;
        planning::Wire_Planning();
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
        ASSERT_FALSE(app.Ended());
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
        ASSERT_FALSE(app.Ended());
        auto& w = app.Get<planning::FHEUPLAN>();
        auto& board = w.Ctl<ui::Grid>("DBG_PLANGRAPH");
        auto shot = [&](const char* file) {
            qt.view().ProcessEvents();
            EXPECT_TRUE(qt.view().Snapshot(w, (out / file).string())) << file;
            return QImage((out / file).string().c_str());
        };
        // The colour drawn at the middle of a board cell.
        auto pixel = [&](const QImage& img, int col, int row) {
            ui::CellRect r = board.CellPosition(col, row);
            return img.pixelColor(static_cast<int>((r.x + r.width / 2) / 15), static_cast<int>((r.y + r.height / 2) / 15))
                .name()
                .toStdString();
        };
        auto grab = [&] {
            auto* area = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(qt.view(), board));
            return area->viewport()->grab().toImage();
        };
        ASSERT_GT(board.MaxRows(), 4) << "the demo plans hours from today on";
        QImage tab0 = shot("FHEUPLAN_0.png");
        EXPECT_GT(tab0.width(), 700);
        // A cell of each kind the board holds, drawn in its own colour.
        const QImage img0 = grab();
        int seen = 0;
        for (int r = 1; r <= board.MaxRows(); ++r)
            for (int c = 1; c <= 20; ++c) {
                const ui::Color back = board.BackColorAt(c, r);
                if ((back == planning::colour::Black || back == planning::colour::Silver) && board.Text(c, r).empty() &&
                    board.RowHeight(r) >= 9 && board.CellPosition(c, r).visible &&
                    board.CellPosition(c, r).y + board.CellPosition(c, r).height < board.Height() - 400) {
                    EXPECT_EQ(pixel(img0, c, r), qtview::ToQColor(back).name().toStdString()) << c << "," << r;
                    ++seen;
                }
            }
        EXPECT_GT(seen, 10);
        for (int tab = 1; tab <= 3; ++tab) {
            app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(tab); });
            shot(("FHEUPLAN_" + std::to_string(tab) + ".png").c_str());
        }
        // Tab 3: the header cell of a Sunday is silver.
        int sunday = 1;
        while (w.Start_Date().AddDays(sunday - 1).Weekday() != 1) ++sunday;
        app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(2); });
        ASSERT_GT(board.CellPosition(sunday, 0).height, 0);
        EXPECT_EQ(pixel(grab(), sunday, 0), "#c0c0c0");
        app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(0); });
        app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_Select").Click(); });
        shot("FHEUPLAN_select.png");
        app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_FermerSelect").Click(); });
        // A double click on today's column of the day header: the entry sheet of that day.
        app.Dispatch([&] { w.Ctl<ui::Grid>("DBG_Entete_Graph").UserDblClickCell(1, 1); });
        app.DoEvents();
        EXPECT_EQ(w.Ctl<ui::TextBox>("CTX_Date").Text(), "11/03/2026");
        EXPECT_GT(w.Ctl<ui::Grid>("DBG_HEUP").MaxRows(), 0);
        shot("FHEUPLAN_feuille.png");
        app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_Quitter").Click(); });
    }
    sys::SetCurrentClock(nullptr);
}

// The font library keeps a cache for the process's life: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
