// FSAI drawn through the Qt view on the offscreen platform, as the operator sees it: an operator
// typed, the day total shown, the list of operations in progress filled. The picture is written to
// $KORV_SNAPSHOT_DIR (or the temporary folder) as FSAI.png for a person to look at.
#include "terminal/fsai.h"
#include "terminal/terminal_state.h"

#include "korvsys/clock.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "support/support.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(Terminal_View, DrawsTheWindowReadably) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C", 1);  // the decimal comma
    support::TempDir root("fsai_view");
    support::MakeDemoSite(root.path(), db::Date::FromYmd(2024, 3, 12));
    support::CurrentFolder folder(root / "work");
    sys::FixedClock clock({2024, 3, 12, 15, 10, 0});
    sys::SetCurrentClock(&clock);
    {
        ui::App app("PALUSK");
        int argc = 1;
        char name[] = "palusk";
        char* argv[] = {name, nullptr};
        qtview::Application qt(argc, argv, app);
        core::Connect_Host_To_App();
        app.Dispatch([&] { app.Get<terminal::FSAI>().Show(); });
        ASSERT_FALSE(app.Ended());
        auto& w = app.Get<terminal::FSAI>();
        // The first operator of the list, typed as at the terminal.
        auto& ops = w.Ctl<ui::DataSource>("DBD_OPE");
        ASSERT_GT(ops.RecordCount(), 0);
        ops.Recordset().MoveFirst();
        const std::string code = ops.Recordset().Get("TOPE_CodOpe").AsText();
        app.Dispatch([&] {
            auto& box = w.Ctl<ui::TextBox>("CTX_CODOPE");
            box.SetText(code);
            int key = ui::key::Return;
            box.KeyDown(key, 0);
        });
        qt.view().ProcessEvents();
        const char* dir = std::getenv("KORV_SNAPSHOT_DIR");
        const fs::path png = fs::path(dir && *dir ? dir : fs::temp_directory_path().string()) / "FSAI.png";
        ASSERT_TRUE(qt.view().Snapshot(w, png.string()));

        // What the operator reads: the name and the day's hours in their boxes (2.75 hours booked
        // on the 12th, and 3 on a closed row of a planned period), the list of every row of TPALUSK, ending with the operations begun today.
        EXPECT_EQ(code, "BERN");
        auto text = [&](const char* box) {
            auto* edit = qobject_cast<QLineEdit*>(qtview::ControlWidget(qt.view(), w.Ctl<ui::TextBox>(box)));
            return edit && edit->isVisible() ? edit->text() : QString("(not shown)");
        };
        EXPECT_EQ(text("CTX_OPE"), "Bernard Luc");
        EXPECT_EQ(text("CTX_TotHeu"), "5,75");
        auto& list = w.Ctl<ui::Grid>("DBG_SAI");
        ASSERT_EQ(list.MaxRows(), 44);
        EXPECT_EQ(list.Text(1, 41), "ROBE");
        EXPECT_EQ(list.Text(6, 41), "D1000");
        EXPECT_EQ(list.Text(1, 44), "DURA");
        EXPECT_EQ(list.Text(6, 44), "*FOR");

        // The picture shows them: dark text inside the two boxes, and in the list's last rows.
        const fs::path bare = png.parent_path() / "FSAI_client.png";
        ASSERT_TRUE(qt.view().Snapshot(w, bare.string(), false));
        const QImage img(QString::fromStdString(bare.string()));
        ASSERT_FALSE(img.isNull());
        auto inked = [&](QWidget* widget, QRect part) {
            const QRect area = part.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) dark += qGray(img.pixel(x, y)) < 100;
            return dark;
        };
        for (const char* box : {"CTX_OPE", "CTX_TotHeu"}) {
            QWidget* widget = qtview::ControlWidget(qt.view(), w.Ctl<ui::TextBox>(box));
            EXPECT_GT(inked(widget, widget->rect().adjusted(3, 3, -3, -3)), 20) << box;
        }
        QWidget* grid = qtview::ControlWidget(qt.view(), list);
        EXPECT_GT(inked(grid, QRect(2, grid->height() - 60, grid->width() / 2, 50)), 100);
    }
    sys::SetCurrentClock(nullptr);
    terminal::Reset_Terminal();
    core::Reset_Declare();
    core::Host() = core::Host_Services{};
}
