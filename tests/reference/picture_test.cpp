// The reference tables' windows drawn through the Qt view on the offscreen platform, over a demo
// site: the pictures are written beside the test program and a few of their pixels checked.
#include "tables/tables.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/translate_form.h"
#include "support/boxes.h"
#include "support/pictures.h"
#include "support/support.h"
#include "ui/ui.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test gets its own copy of the site and its own view. The members are built in the order
// declared, so temp must stay before dir, whose path is taken from it.
class Pictures : public ::testing::Test, protected support::Pictures {
protected:
    support::TempDir temp{"reference_pictures"};
    fs::path dir = temp.path() / "site";
    sys::FixedClock clock;

    // The environment is set before the view starts, since Qt reads its platform name when the
    // application object is built. The screen of 15360x11520 twips is 1024x768 pixels at 15 twips
    // a pixel.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KORV_SCREEN_TWIPS", "15360x11520", 1);
        ::setenv("LC_ALL", "C", 1);
        // Being static, the template is built once for the test process and copied for each test,
        // so what one test writes never reaches the next. Its date is the day the clock is set to
        // below.
        static support::DemoSiteTemplate site(db::Date::FromYmd(2024, 3, 15));
        site.CopyTo(dir);
        sys::SetCurrentClock(&clock);
        clock.Set({2024, 3, 15, 9, 0, 0});
        Reset_Core();
        support::Open_Main_Db(dir / "DATA");
        core::Declare_State& s = core::Declare();
        // The folder is copied from the main database's, so this comes after Open_Main_Db.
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
        // The current clock points to a member of this fixture; it is cleared before that member
        // is destroyed, and after the view has ended.
        sys::SetCurrentClock(nullptr);
    }
};

TEST_F(Pictures, TheThreeEditors) {
    app->Dispatch([&] { app->Get<reference::FOPE>().Show(); });
    auto& operators = app->Get<reference::FOPE>();
    auto ope = Draw(operators, "snapshot_fope.png");
    // Form measures are in twips and the image's in pixels, 15 twips to one: a width of 9000 gives
    // 600.
    EXPECT_EQ(ope.width(), int(operators.ScaleWidth() / 15));
    EXPECT_EQ(operators.Ctl<ui::Grid>("DBG_TOPE").Text(1, 1), "****");

    app->Dispatch([&] {
        operators.Unload();
        app->Get<reference::FSEC>().Show();
    });
    auto& sections = app->Get<reference::FSEC>();
    auto sec = Draw(sections, "snapshot_fsec.png");
    auto& grid = sections.Ctl<ui::Grid>("DBG_TSEC");
    // Grid rows count from 1 here, so 0 stands for a row not found and stops the test below before
    // a key is sent to the wrong place.
    int row = 0;
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (grid.Text(1, r) == "SEL") row = r;
    ASSERT_GT(row, 0);
    app->Dispatch([&] {
        // F4 acts on the current cell, so the cursor is put on column 8 of the SEL row first; the
        // key then opens the list of imputations.
        grid.UserMoveTo(8, row);
        ui::KeyStroke f4{ui::key::F4, 0, 0};
        app->DeliverKey(f4);
    });
    auto list = Draw(sections, "snapshot_fsec_imputations.png");
    EXPECT_TRUE(sections.Ctl<ui::Frame>("FRM1_ListeImput").Visible());
    // The same point, in twips, is compared in the pictures taken before and after F4; sec must
    // therefore be drawn while the list is still closed.
    EXPECT_NE(At(list, 6100, 470), At(sec, 6100, 470));  // the list's frame over the grid

    app->Dispatch([&] {
        sections.Unload();
        app->Get<reference::FEVP>().Show();
    });
    Draw(app->Get<reference::FEVP>(), "snapshot_fevp.png");
}

// The mouse on a row number, pressed with or without Shift, moved while pressed.
void Mouse(QWidget* port, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Qt reports no button as the cause of a move, though the left one is still held, and leaves
    // the released button out of those held. A drag is recognised from these two values.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), port->mapToGlobal(QPointF(at)), button, held, mods);
    // sendEvent delivers at once and does not take ownership, so an event on the stack is enough.
    QApplication::sendEvent(port, &e);
}

TEST_F(Pictures, TheCalendar) {
    app->Dispatch([&] { app->Get<reference::FCAL>().Show(); });
    auto& calendar = app->Get<reference::FCAL>();
    Draw(calendar, "snapshot_fcal.png");
    auto& grid = calendar.Ctl<ui::Grid>("DBG_CAL");
    // The active row is the day the fixed clock gives.
    EXPECT_EQ(grid.Text(1, grid.ActiveRow()), "15/03/2024");
    EXPECT_EQ(calendar.Ctl<ui::TextBox>("CTX_JOUR", 2).Text(), "1");

    // Several days selected over their row numbers: dragged, then with Shift+click.
    QWidget* port = static_cast<QAbstractScrollArea*>(qtview::ControlWidget(qt->view(), grid))->viewport();
    // The centre of a row's number, column 0, in viewport pixels: a cell at x 0 and 600 twips wide
    // gives 300 / 15 = 20.
    const auto number = [&](int row) {
        const ui::CellRect r = grid.CellPosition(0, row);
        return QPoint(int((r.x + r.width / 2) / 15), int((r.y + r.height / 2) / 15));
    };
    const int top = grid.TopRow();
    Mouse(port, QEvent::MouseButtonPress, number(top + 2));
    Mouse(port, QEvent::MouseMove, number(top + 3));
    Mouse(port, QEvent::MouseMove, number(top + 5));
    Mouse(port, QEvent::MouseButtonRelease, number(top + 5));
    ASSERT_TRUE(grid.IsBlockSelected());
    // The block's two ends are compared by their minimum and maximum, so the check does not depend
    // on which end the grid keeps first.
    EXPECT_EQ(std::min(grid.SelBlockRow(), grid.SelBlockRow2()), top + 2);
    EXPECT_EQ(std::max(grid.SelBlockRow(), grid.SelBlockRow2()), top + 5);
    const QImage dragged = Draw(calendar, "snapshot_fcal_rows.png");
    // The point lies 45 twips, 3 pixels, inside the cell's right edge at mid-height. Cell
    // positions are relative to the grid, so its Left and Top are added to reach the window's
    // picture.
    const auto date = [&](const QImage& image, int row) {  // the weekday's cell, beside the active one
        const ui::CellRect r = grid.CellPosition(2, row);
        return At(image, grid.Left() + r.x + r.width - 45, grid.Top() + r.y + r.height / 2);
    };
    // The rows selected are drawn selected, the others not.
    EXPECT_EQ(date(dragged, top + 2), date(dragged, top + 5));
    // Rows top + 7, beyond the block, and top + 1, just above it, must both differ from a selected
    // row.
    EXPECT_NE(date(dragged, top + 2), date(dragged, top + 7));
    EXPECT_NE(date(dragged, top + 1), date(dragged, top + 2));

    // A plain click replaces the dragged block with one row, which then is the fixed end for the
    // Shift+click: top + 7 to top + 9.
    Mouse(port, QEvent::MouseButtonPress, number(top + 7));
    Mouse(port, QEvent::MouseButtonRelease, number(top + 7));
    EXPECT_EQ(grid.SelBlockRow(), top + 7);
    EXPECT_EQ(grid.SelBlockRow2(), top + 7);
    Mouse(port, QEvent::MouseButtonPress, number(top + 9), Qt::ShiftModifier);
    Mouse(port, QEvent::MouseButtonRelease, number(top + 9), Qt::ShiftModifier);
    EXPECT_EQ(grid.SelBlockRow(), top + 7);
    EXPECT_EQ(grid.SelBlockRow2(), top + 9);
    const QImage shifted = Draw(calendar, "snapshot_fcal_shift.png");
    // Colours are compared across the two pictures: top + 9 now has the selected colour that top +
    // 2 had, and top + 2 has lost it.
    EXPECT_EQ(date(shifted, top + 9), date(dragged, top + 2));
    EXPECT_NE(date(shifted, top + 2), date(dragged, top + 2));
}


// The operators' editor through the view, with the mouse on the grid and keys sent to it: Insert on
// DURA's row (selected by its number) gives an empty row in its place, where the code typed is a new
// operator while DURA keeps its code and hours; Delete on the protected row, from one of its cells,
// changes nothing of it.
TEST_F(Pictures, InsertAndDeleteInTheOperatorsThroughTheView) {
    app->Dispatch([&] { app->Get<reference::FOPE>().Show(); });
    auto& operators = app->Get<reference::FOPE>();
    auto& grid = operators.Ctl<ui::Grid>("DBG_TOPE");
    QWidget* widget = qtview::ControlWidget(qt->view(), grid);
    QWidget* port = static_cast<QAbstractScrollArea*>(widget)->viewport();
    const auto at = [&](int col, int row) {
        const ui::CellRect r = grid.CellPosition(col, row);
        return QPoint(int((r.x + r.width / 2) / 15), int((r.y + r.height / 2) / 15));
    };
    // Pending events are processed after the release, so that the next step sees the click's full
    // effect.
    const auto click = [&](int col, int row) {
        Mouse(port, QEvent::MouseButtonPress, at(col, row));
        Mouse(port, QEvent::MouseButtonRelease, at(col, row));
        qt->view().ProcessEvents();
    };
    int dura = 0;
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (grid.Text(1, r) == "DURA") dura = r;
    // Row 1 is the protected operator's, so DURA must be found below it; 0 would mean it was not
    // found.
    ASSERT_GT(dura, 1);
    db::Database& d = core::Declare().Main_Db;
    // A new snapshot is opened at each call, so a count taken after the keys includes what they
    // stored.
    const auto count = [&](const char* sql) {
        return d.OpenRecordset(sql, db::RecordsetType::Snapshot).Get(0).AsInt();
    };
    const auto hours = count("SELECT COUNT(*) FROM THEU WHERE THEU_CodOpe = 'DURA'");
    const auto operators_before = count("SELECT COUNT(*) FROM TOPE");

    click(0, dura);
    // The keys that follow are meant for the grid, so its widget must hold the focus first.
    ASSERT_TRUE(support::Wait_For([&] { return QApplication::focusWidget() == widget; }));
    // No answers are prepared. The object lives to the end of the test, so its empty list of texts
    // covers the insertion as well as the deletion.
    support::Box_Answers none({}, app.get());
    ASSERT_TRUE(support::Press_Key(Qt::Key_Insert));
    EXPECT_EQ(grid.ActiveRow(), dura);
    EXPECT_EQ(grid.Text(1, dura), "");
    EXPECT_EQ(grid.Text(1, dura + 1), "DURA");
    ASSERT_TRUE(support::Type_Keys("NEWO"));
    ASSERT_TRUE(support::Press_Key(Qt::Key_Tab));
    ASSERT_TRUE(support::Type_Keys("Nouveau"));
    // Down leaves the new row, after which it must be in the table.
    ASSERT_TRUE(support::Press_Key(Qt::Key_Down));
    qt->view().ProcessEvents();
    // One more operator with DURA still present shows an addition; a renamed DURA would leave the
    // total as it was.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOPE"), operators_before + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOPE WHERE TOPE_CodOpe = 'DURA'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOPE WHERE TOPE_CodOpe = 'NEWO' AND TOPE_NomOpe = 'Nouveau'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM THEU WHERE THEU_CodOpe = 'DURA'"), hours);

    ASSERT_EQ(grid.Text(1, 1), "****");
    // All the fields of the protected row as one text, with Null as ~ to tell it from an empty
    // text: A, Null and empty give "A|~||".
    const auto whole = [&] {
        auto rs = d.OpenRecordset("SELECT * FROM TOPE WHERE TOPE_CodOpe = '****'", db::RecordsetType::Snapshot);
        std::string all;
        for (int i = 0; i < rs.FieldCount(); ++i) all += (rs.Get(i).IsNull() ? "~" : rs.Get(i).AsText()) + "|";
        return all;
    };
    const std::string before = whole();
    // The cursor is first put in a cell of the row, then the row is selected by its number, before
    // Delete is pressed.
    click(2, 1);
    click(0, 1);
    ASSERT_TRUE(support::Press_Key(Qt::Key_Delete));
    // Moving to another row gives any change left pending on the protected one the chance to be
    // stored before it is compared.
    click(2, 3);
    EXPECT_EQ(none.Texts(), std::vector<std::string>{});  // no question asked
    EXPECT_EQ(whole(), before);
    EXPECT_EQ(grid.Text(1, 1), "****");
    app->Dispatch([&] { operators.Unload(); });
}

}  // namespace
