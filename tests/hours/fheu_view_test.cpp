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
#include "support/boxes.h"
#include "support/pictures.h"
#include "support/support.h"
#include "services/translate_form.h"
#include "make_site/make_site.h"
#include "ui/ui.h"
#include "terminal_peer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The hours entry opened from the main menu on a day typed into its date, the focus then in its
// grid; none when the program ended on the way.
hours::FHEU* Open_Day(ui::App& app, const char* day) {
    hours::Wire_Hours_Entry();
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
    if (app.Ended()) return nullptr;
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_TMPS_MAN"); });
    auto& w = app.Get<hours::FHEU>();
    app.Dispatch([&] {
        w.Ctl<ui::TextBox>("CTX_Date").SetFocus();
        w.Ctl<ui::TextBox>("CTX_Date").SetText(day);
        w.Ctl<ui::Grid>("DBG_HEU").SetFocus();
    });
    app.DoEvents();
    return &w;
}

}  // namespace

TEST(Hours_View, DrawsTheWindowItsListsFramesAndDetails) {
    support::Offscreen_Environment();
    support::TempDir root("fheu_view");
    support::MakeDemoSite(root.path(), db::Date::FromYmd(2024, 3, 12));
    support::CurrentFolder folder(root / "work");
    const fs::path out = support::Snapshot_Folder(fs::temp_directory_path());
    {
        support::View_Program program;
        ui::App& app = program.app;
        qtview::Application& qt = program.qt;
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

// A message box is no change of window. A blocked job typed into a new row, through the view with
// keys sent to the widgets, under a window manager that passes the activation around as the box
// goes: no focus event on the grid, the number cell emptied and active again, the row and the row
// above kept, and the next keys complete the row, which is stored.
TEST(Hours_View, ABlockedJobEmptiesItsCellAndKeepsItsRow) {
    support::Offscreen_Environment();
    support::TempDir root("fheu_road");
    support::MakeDemoSite(root.path(), db::Date::FromYmd(2024, 3, 12));
    support::CurrentFolder folder(root / "work");
    {
        support::View_Program program;
        ui::App& app = program.app;
        qtview::Application& qt = program.qt;
        hours::FHEU* opened = Open_Day(app, "11/03/2024");
        ASSERT_TRUE(opened);
        auto& w = *opened;
        auto& grid = w.Ctl<ui::Grid>("DBG_HEU");
        const int last = grid.MaxRows();
        ASSERT_GT(last, 1);
        QWidget* window = qtview::WindowWidget(qt.view(), w);
        QWidget* gridWidget = qtview::ControlWidget(qt.view(), grid);
        app.Dispatch([&] { grid.UserClickCell(1, last); });
        ASSERT_TRUE(support::Wait_For([&] { return QApplication::focusWidget() == gridWidget; }));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Down));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Down));
        const int row = last + 1;
        ASSERT_EQ(grid.MaxRows(), row);
        app.Dispatch([&] { grid.UserClickCell(1, row); });
        const std::vector<std::string> above = [&] {
            std::vector<std::string> texts;
            for (int c = 1; c <= grid.MaxCols(); ++c) texts.push_back(grid.Text(c, last));
            return texts;
        }();
        ASSERT_TRUE(support::Type_Keys("MART"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Right));
        ASSERT_TRUE(support::Type_Keys("MON"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Right));
        int lost = 0;  // the box raises no focus event on the grid
        grid.LostFocus = [&] { ++lost; };
        {
            // As the box goes the window manager hands the activation to the main menu, back to the
            // hours entry, then on to the welcome window.
            ui::Form* welcome = app.FormByName("FAcceuil", false);
            ASSERT_TRUE(welcome && welcome->Visible());
            support::Box_Answers boxes({qtview::WindowWidget(qt.view(), app.Get<core::MENUTMPS>()), window,
                                        qtview::WindowWidget(qt.view(), *welcome)},
                                       &app);
            ASSERT_TRUE(support::Type_Keys("C1000"));
            ASSERT_TRUE(support::Press_Key(Qt::Key_Right));
            qt.view().ProcessEvents();
            EXPECT_TRUE(support::Wait_For([&] { return QApplication::activeWindow() == window; }));
            qt.view().ProcessEvents();
            EXPECT_EQ(boxes.Texts(),
                      std::vector<std::string>{"L'état d'avancement de l'affaire ne permet pas d'effectuer cette opération"});
        }
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(app.ActiveForm(), &w);
        EXPECT_EQ(app.ActiveControl(), &grid);
        EXPECT_EQ(QApplication::focusWidget(), gridWidget);
        ASSERT_EQ(grid.MaxRows(), row);
        EXPECT_EQ(grid.ActiveRow(), row);
        EXPECT_EQ(grid.ActiveCol(), 3);
        EXPECT_EQ(grid.Text(1, row), "MART");
        EXPECT_EQ(grid.Text(2, row), "MON");
        EXPECT_EQ(grid.Text(3, row), "");
        for (int c = 1; c <= grid.MaxCols(); ++c) EXPECT_EQ(grid.Text(c, last), above[static_cast<std::size_t>(c - 1)]) << c;
        // The next keys complete the row; leaving it stores it.
        support::Box_Answers none({}, &app);
        ASSERT_TRUE(support::Type_Keys("L1000"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Right));
        ASSERT_TRUE(support::Type_Keys("2"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Up));
        EXPECT_EQ(none.Texts(), std::vector<std::string>{});
        auto prod = db::Database::Open(root / "DATA" / "DURVINAS.mdb");
        auto rs = prod.OpenRecordset("SELECT THEU_NbrHRea FROM THEU WHERE THEU_Date = ? AND THEU_CodOpe = 'MART' "
                                     "AND THEU_NumAff = 'L1000' AND THEU_CodSec = 'MON'",
                                     db::RecordsetType::Snapshot, {db::Date::FromYmd(2024, 3, 11)});
        ASSERT_FALSE(rs.EOF());
        EXPECT_EQ(rs.Get(0).AsDouble(), 2.0);
        for (int c = 1; c <= grid.MaxCols(); ++c) EXPECT_EQ(grid.Text(c, last), above[static_cast<std::size_t>(c - 1)]) << c;
    }
    core::Reset_Declare();
    core::Reset_App_Vars();
    core::Host() = core::Host_Services{};
}

// Through the view, keys sent where the keyboard's go: while the day is open the terminal closes an
// operation into one of its rows; the notes then typed in that row and Down bring up the refusal in
// a message box, answered as a person answers it. The row shows what the terminal booked and THEU
// keeps it; the keys reach the grid again, and notes typed over the stored row are written.
TEST(Hours_View, ARowTheTerminalBookedMeanwhileIsRefusedThroughTheMessageBox) {
    support::Offscreen_Environment();
    support::TempDir root("fheu_conflict");
    support::MakeDemoSite(root.path(), db::Date::FromYmd(2024, 3, 12));
    const fs::path file = root / "DATA" / make_site::kProductionFile;
    const db::Date day = db::Date::FromYmd(2023, 1, 10);
    auto stored = [&] {
        auto d = db::Database::Open(file);
        auto rs = d.OpenRecordset("SELECT THEU_NbrHRea, THEU_Notes FROM THEU WHERE THEU_Date = ? AND THEU_CodOpe = 'BERN'",
                                  db::RecordsetType::Snapshot, {day});
        return rs.EOF() ? std::string("none") : rs.Get(0).AsText() + "|" + rs.Get(1).AsText();
    };
    {
        auto d = db::Database::Open(file);
        d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, "
                  "THEU_Notes, THEU_Cloture) VALUES (?, 'BERN', '240001', 'MEC', 2.75, 0, '07:30-10:15', False)",
                  {day});
        d.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, "
                  "THEU_Cloture) VALUES (?, 'DUPO', 'A1000', 'TOL', 3, 0, False)",
                  {day});
        d.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES ('BERN', '240001', 'MEC', ?, ?)",
                  {day, db::Date::FromTime(22, 43, 0)});
    }
    support::CurrentFolder folder(root / "work");
    {
        support::View_Program program;
        ui::App& app = program.app;
        qtview::Application& qt = program.qt;
        hours::FHEU* opened = Open_Day(app, "10/01/2023");
        ASSERT_TRUE(opened);
        auto& w = *opened;
        auto& grid = w.Ctl<ui::Grid>("DBG_HEU");
        ASSERT_GE(grid.MaxRows(), 2);
        ASSERT_EQ(grid.Text(1, 1), "BERN");
        QWidget* gridWidget = qtview::ControlWidget(qt.view(), grid);
        app.Dispatch([&] { grid.UserClickCell(8, 1); });
        ASSERT_TRUE(support::Wait_For([&] { return QApplication::focusWidget() == gridWidget; }));

        ASSERT_EQ(Terminal({"close", file.string(), "BERN", "240001", "MEC", "2023-01-10", "22:43", "22:44"}), 0);
        const std::string booked = stored();
        ASSERT_EQ(booked, "2.76|07:30-10:15  22:43-22:44");
        {
            support::Box_Answers boxes({}, &app);
            ASSERT_TRUE(support::Type_Keys("OK chef"));
            ASSERT_TRUE(support::Press_Key(Qt::Key_Down));
            qt.view().ProcessEvents();
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_NE(boxes.Texts()[0].find("modifié par un autre utilisateur"), std::string::npos) << boxes.Texts()[0];
        }
        EXPECT_EQ(stored(), booked);
        EXPECT_EQ(grid.ActiveRow(), 1);
        EXPECT_EQ(grid.Text(8, 1), "07:30-10:15  22:43-22:44");
        EXPECT_DOUBLE_EQ(grid.NumberValue(4, 1), 2.76);

        // The keys reach the grid again: typed over the stored row, the notes are written.
        support::Box_Answers none({}, &app);
        ASSERT_TRUE(support::Type_Keys("OK chef"));
        EXPECT_EQ(grid.Text(8, 1), "OK chef");
        ASSERT_TRUE(support::Press_Key(Qt::Key_Down));
        qt.view().ProcessEvents();
        EXPECT_EQ(none.Texts(), std::vector<std::string>{});
        EXPECT_EQ(grid.ActiveRow(), 2);
        EXPECT_EQ(stored(), "2.76|OK chef");
        app.Dispatch([&] { w.Unload(); });
    }
    core::Reset_Declare();
    core::Reset_App_Vars();
    core::Host() = core::Host_Services{};
}

// fontconfig keeps the patterns it has read until the process ends, past the leak check.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
