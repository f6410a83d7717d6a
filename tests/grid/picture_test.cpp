// The dialogs and the pickers drawn through the Qt view on the offscreen platform, each over the
// host window where it opens; the grid printed to PDF through the view's printer.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "datepicker/datepicker.h"
#include "grid/dialogs.h"
#include "grid/grid_sql.h"
#include "grid/toolbar.h"
#include "host.h"
#include "support/support.h"
#include "korvsys/clock.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;
using gridtest::FHOST;

struct Pictures : ::testing::Test {
    support::TempDir temp{"gpic"};
    fs::path dir = temp.path();
    std::string out = std::string(KORV_TEST_OUTPUT) + "/";
    sys::FixedClock clock{{2030, 3, 14, 9, 0, 0}};
    ui::App app;
    int argc = 1;
    char name[16] = "grid_pictures";
    char* argv[2] = {name, nullptr};

    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KORV_SCREEN_TWIPS", "12000x9000", 1);  // the host fills the screen
        sys::SetCurrentClock(&clock);
        core::Declare().Child_Form_Top = 0;
        core::Declare().Child_Form_Height = 9000;
        gridtest::Make_Hours_Database(dir / "DURVINAS.mdb");
        FHOST::Database() = (dir / "DURVINAS.mdb").string();
    }
    void TearDown() override {
        sys::SetCurrentClock(nullptr);
    }
    // The window drawn over the host at its place, as the screen shows them; the window's own picture.
    QImage Over_Host(qtview::View& view, ui::Form& host, ui::Form& top, const std::string& file) {
        EXPECT_TRUE(view.Snapshot(host, out + "tmp_host.png"));
        EXPECT_TRUE(view.Snapshot(top, out + "tmp_top.png"));
        QImage screen(out.c_str() + QString("tmp_host.png"));
        QImage window(out.c_str() + QString("tmp_top.png"));
        QPainter p(&screen);
        p.drawImage(QPoint(static_cast<int>((top.Left() - host.Left()) / 15), static_cast<int>((top.Top() - host.Top()) / 15)),
                    window);
        p.end();
        EXPECT_TRUE(screen.save(QString::fromStdString(out + file)));
        return window;
    }
    // The colour at a point of a window's client area (twips) in its own picture.
    static unsigned At(const QImage& window, ui::Form& f, double x, double y) {
        const int border = (window.width() - int(f.ScaleWidth() / 15)) / 2;
        const int title = window.height() - int(f.ScaleHeight() / 15) - 2 * border;
        return window.pixel(border + int(x / 15), border + title + int(y / 15)) & 0xFFFFFFu;
    }
};

TEST_F(Pictures, DialogsAndPickersOverTheHost) {
    qtview::Application qt(argc, argv, app);
    qtview::View& view = qt.view();
    auto& host = app.Get<FHOST>();
    app.Dispatch([&] { host.Show(); });
    view.ProcessEvents();
    auto& grid = host.Ctl<ui::Grid>("DBG_HEU");
    app.Dispatch([&] { grid.UserClickCell(8, 2); });

    core::Grid_Dialog_Block& b = core::Grid_Dialog();
    b.Grid_Dialog_Header = "Notes";
    b.Grid_Dialog_Field = "THEU_Notes";
    b.Grid_Dialog_Cell_Type = ui::cell::Edit;
    app.Dispatch([&] {
        auto& f = app.Get<core::FCHERCHE>();
        f.Load();
        f.Ctl<ui::TextBox>("CTX3_CHERCHE").SetText("l'aile");
        Over_Host(view, host, f, "snapshot_fcherche.png");
        f.Unload();
        auto& c = app.Get<core::FCLASSE>();
        c.Load();
        Over_Host(view, host, c, "snapshot_fclasse.png");
        c.Unload();
        auto& s = app.Get<core::FSELECT>();
        s.Load();
        s.Ctl<ui::ComboBox>("DBC3_SELECTION").SetListIndex(core::Select_Contains);
        s.Ctl<ui::TextBox>("CTX3_SELECTION").SetText("Reprise");
        const QImage select = Over_Host(view, host, s, "snapshot_fselect.png");
        // The column named, the condition and the value shown, each in its box on the dialog's back.
        EXPECT_EQ(s.Caption(), "Sélection sur [Notes]");
        EXPECT_EQ(s.Ctl<ui::ComboBox>("DBC3_SELECTION").Text(), "Contient");
        EXPECT_EQ(At(select, s, 2280 + 2295 - 60, 240 + 150), 0xEEEEEEu);  // the value's box, right of its text
        EXPECT_EQ(At(select, s, 2200, 600), At(select, s, 300, 1000));     // the back, under the boxes and beside a button
        EXPECT_NE(At(select, s, 2200, 600), 0xEEEEEEu);
        EXPECT_NE(At(select, s, 2280 + 2295 - 60, 240 + 150), At(select, s, 2200, 600));
        s.Unload();
    });

    // The pickers beside the date box in the frame of the tab, and beside the one near the bottom.
    app.Dispatch([&] {
        host.Ctl<ui::TextBox>("CTX_DATE1").SetFocus();
        auto& p = app.Get<core::F_CALENDAR>();
        p.Load();
        p.Ctl<ui::CalendarControl>("CAL").SetDate(2030, 3, 14);
        Over_Host(view, host, p, "snapshot_f_calendar.png");
        p.Unload();
        host.Ctl<ui::TextBox>("CTX_DATE3").SetText("05/11/2029");
        host.Ctl<ui::TextBox>("CTX_DATE3").SetFocus();
        auto& m = app.Get<core::F_CALENDAR2>();
        m.Load();
        m.Ctl<ui::CalendarControl>("CAL").SetDate(2029, 11, 5);
        Over_Host(view, host, m, "snapshot_f_calendar2.png");
        m.Unload();
    });
    fs::remove(out + "tmp_host.png");
    fs::remove(out + "tmp_top.png");
}

TEST_F(Pictures, TheGridPrintsToPdf) {
    const std::string pdf = out + "grid_print.pdf";
    fs::remove(pdf);
    ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
    qtview::Application qt(argc, argv, app);
    auto& host = app.Get<FHOST>();
    app.Dispatch([&] { host.Show(); });
    app.Dispatch([&] { host.Ctl<ui::CommandButton>("Cmd_ToolBar", core::Op_Print).UserClick(); });
    ::unsetenv("KORV_PRINT_TO_PDF");
    std::ifstream f(pdf, std::ios::binary);
    std::string head(4, '\0');
    f.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    EXPECT_EQ(host.Tag(), "***");
}

}  // namespace

// Fontconfig keeps the patterns of the fonts Qt substitutes (MS Sans Serif, Arial) until the process
// ends; they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
