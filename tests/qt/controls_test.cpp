// The view's other duties through real widgets: menus and pop-up menus, the grid's mouse in
// twips with a floating marker, block selection and grids scrolled together, timers, window state,
// the hourglass, printing.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <vector>

#include "qtview/qt.h"
#include "qtview/view.h"
#include "wait_for.h"
#include "support/support.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {


void Mouse(QWidget* w, QEvent::Type t, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(t, QPointF(at), w->mapToGlobal(QPointF(at)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

ui::FormDesign MenuDesign() {
    using namespace ui::design;
    return Window("FMENU", "Menus", 6000, 3000).Controls({
        Menu("M_FICHIER", "&Fichier"),
        Menu("M_OUVRIR", "&Ouvrir").In("M_FICHIER"),
        Menu("M_SEP", "-").In("M_FICHIER"),
        Menu("M_EXPORT", "&Exporter").In("M_FICHIER"),
        Menu("M_EXCEL", "E&xcel").In("M_EXPORT"),
        Menu("M_QUITTER", "&Quitter").In("M_FICHIER"),
        Menu("M_POPUP", "Pop").Hidden(),
        Menu("M_SUPPRIMER", "&Supprimer").In("M_POPUP"),
        Menu("M_DECALER", "&Décaler").In("M_POPUP"),
        TextBox("CTX_A", {120, 120, 1200, 300}),
    });
}

TEST(QtControls, MenuBarSubmenusSeparatorsAndPopupMenus) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(MenuDesign());
    int quit = 0, excel = 0, removed = 0;
    f.Ctl<ui::Menu>("M_QUITTER").Click = [&] { ++quit; };
    f.Ctl<ui::Menu>("M_EXCEL").Click = [&] { ++excel; };
    f.Ctl<ui::Menu>("M_SUPPRIMER").Click = [&] { ++removed; };
    f.Show();
    view.ProcessEvents();
    QWidget* top = qtview::WindowWidget(view, f);
    auto* bar = top->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QStringList shown;
    for (QAction* a : bar->actions())
        if (a->isVisible()) shown << a->text();
    EXPECT_EQ(shown, QStringList{"&Fichier"}) << "the pop-up menu's title stays out of the bar";
    QMenu* file = bar->actions().front()->menu();
    ASSERT_TRUE(file);
    QStringList items;
    for (QAction* a : file->actions()) items << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(items, (QStringList{"&Ouvrir", "-", "&Exporter", "&Quitter"}));
    ASSERT_TRUE(file->actions()[2]->menu());
    file->actions()[2]->menu()->actions().front()->trigger();
    file->actions()[3]->trigger();
    EXPECT_EQ(excel, 1);
    EXPECT_EQ(quit, 1);
    // Properties of items follow the model.
    f.Ctl<ui::Menu>("M_OUVRIR").SetEnabled(false);
    f.Ctl<ui::Menu>("M_QUITTER").SetChecked(true);
    f.Ctl<ui::Menu>("M_QUITTER").SetCaption("&Fin");
    EXPECT_FALSE(file->actions()[0]->isEnabled());
    EXPECT_TRUE(file->actions()[3]->isChecked());
    EXPECT_EQ(file->actions()[3]->text(), "&Fin");
    // The menu bar takes its height from the client area; controls sit below it.
    EXPECT_EQ(qtview::ControlWidget(view, f.Ctl<ui::TextBox>("CTX_A"))->mapTo(top, QPoint(0, 0)), QPoint(8, 8 + 20));

    // A pop-up menu: the person chooses "Décaler"... then "Supprimer".
    QStringList popupItems;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) return;
        pick.stop();
        for (QAction* a : m->actions()) popupItems << a->text();
        for (QAction* a : m->actions())
            if (a->text() == "&Supprimer") {
                a->trigger();
                m->close();
            }
    });
    pick.start(10);
    f.PopupMenu(f.Ctl<ui::Menu>("M_POPUP"), 600, 600);
    EXPECT_EQ(popupItems, (QStringList{"&Supprimer", QString::fromUtf8("&Décaler")}));
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(view.Snapshot(f, std::string(KORV_TEST_OUTPUT) + "/menus.png"));
    f.Unload();
    view.ProcessEvents();
}

// --- the grid: mouse in twips, the floating marker, block selection, scrolling together ---

ui::FormDesign BoardDesign() {
    using namespace ui::design;
    return Window("FBOARD", "Planning", 9000, 6000).Controls({
        Grid("DBG_ENTETE", {0, 0, 8000, 600}),
        Grid("DBG_PLANGRAPH", {0, 600, 8000, 4000}),
        PictureBox("Pic_pointer", {0, 600, 15, 240}).Hidden().Back(0xFF0000).Set("BorderStyle", 0),
    });
}

TEST(QtControls, GridMouseInTwipsMarkerBlockSelectionAndScrollingTogether) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(BoardDesign());
    f.Load();
    auto& head = f.Ctl<ui::Grid>("DBG_ENTETE");
    auto& board = f.Ctl<ui::Grid>("DBG_PLANGRAPH");
    auto& marker = f.Ctl<ui::PictureBox>("Pic_pointer");
    for (ui::Grid* g : {&head, &board}) {
        g->SetMaxCols(200);
        g->SetColWidth(-1, 3);
    }
    head.SetMaxRows(1);
    board.SetMaxRows(100);
    std::vector<std::tuple<int, int, double, double>> downs, moves;
    board.MouseDown = [&](int b, int s, double x, double y) { downs.emplace_back(b, s, x, y); };
    board.MouseMove = [&](int b, int, double x, double y) {
        moves.emplace_back(b, 0, x, y);
        if (b == ui::kLeftButton) {
            marker.Move(board.Left() + x, board.Top() + 240, 3 * ui::kTwipsPerColumnUnit, 240);
            marker.SetVisible(true);
            marker.ZOrder(0);
        }
    };
    f.Show();
    view.ProcessEvents();
    auto* area = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(view, board));
    ASSERT_TRUE(area);
    QWidget* vp = area->viewport();

    // Press on a cell, drag over two more columns and rows, release.
    ui::CellRect a = board.CellPosition(2, 2), b = board.CellPosition(4, 4);
    QPoint pa(static_cast<int>(a.x / 15) + 3, static_cast<int>(a.y / 15) + 3);
    QPoint pb(static_cast<int>(b.x / 15) + 3, static_cast<int>(b.y / 15) + 3);
    Mouse(vp, QEvent::MouseButtonPress, pa, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], std::make_tuple(ui::kLeftButton, 0, pa.x() * 15.0, pa.y() * 15.0)) << "positions in twips";
    EXPECT_EQ(board.ActiveCol(), 2);
    EXPECT_EQ(board.ActiveRow(), 2);
    Mouse(vp, QEvent::MouseMove, pb, Qt::NoButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, pb, Qt::LeftButton, Qt::NoButton);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(std::get<0>(moves.back()), ui::kLeftButton);
    EXPECT_TRUE(board.IsBlockSelected());
    EXPECT_EQ(std::make_tuple(board.SelBlockCol(), board.SelBlockRow(), board.SelBlockCol2(), board.SelBlockRow2()),
              std::make_tuple(2, 2, 4, 4));

    // The marker floats over the board, in front of it, and lets the mouse through to the grid.
    QWidget* pic = qtview::ControlWidget(view, marker);
    ASSERT_TRUE(pic);
    EXPECT_TRUE(pic->isVisible());
    EXPECT_TRUE(pic->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidgetList siblings;
    for (QObject* o : pic->parentWidget()->children())
        if (auto* w = qobject_cast<QWidget*>(o)) siblings << w;
    EXPECT_GT(siblings.indexOf(pic), siblings.indexOf(area)) << "in front of the grid";
    EXPECT_EQ(pic->geometry(), QRect(pb.x(), 40 + 16, 24, 16));

    // Both grids scrolled by code to the same left column; a person's scroll reaches the model.
    head.SetLeftCol(31);
    board.SetLeftCol(head.LeftCol());
    auto* headArea = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(view, head));
    EXPECT_EQ(headArea->horizontalScrollBar()->value(), 31);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 31);
    area->verticalScrollBar()->setValue(20);
    EXPECT_EQ(board.TopRow(), 20);
    // A cell set by code shows in the picture at once.
    board.SetText(31, 20, "8");
    board.SetBackColorRange(31, 20, 31, 20, ui::RGB(0, 0, 0));
    QImage img = vp->grab().toImage();
    ui::CellRect c = board.CellPosition(31, 20);
    ASSERT_TRUE(c.visible);
    EXPECT_EQ(img.pixelColor(static_cast<int>(c.x / 15) + 2, static_cast<int>(c.y / 15) + 2), QColor(0, 0, 0));
    // Far from the left column the drawn edges still fall where the model puts them in twips.
    board.SetBackColorRange(50, 25, 50, 25, ui::RGB(255, 0, 0));
    img = vp->grab().toImage();
    ui::CellRect far = board.CellPosition(50, 25);
    ASSERT_TRUE(far.visible);
    int fx = static_cast<int>(std::lround(far.x / 15)), fy = static_cast<int>(std::lround(far.y / 15));
    int fr = static_cast<int>(std::lround((far.x + far.width) / 15));
    EXPECT_EQ(img.pixelColor(fx + 1, fy + 2), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(fr - 2, fy + 2), QColor(255, 0, 0));
    EXPECT_NE(img.pixelColor(fx - 2, fy + 2), QColor(255, 0, 0));
    EXPECT_NE(img.pixelColor(fr + 1, fy + 2), QColor(255, 0, 0));
    EXPECT_TRUE(view.Snapshot(f, std::string(KORV_TEST_OUTPUT) + "/board.png"));
    f.Unload();
    view.ProcessEvents();
}

// The planning board's needs: header cells in the colours the grid holds for them, a row
// header's text aligned as its cell says and cut to its first line in a low row, a drag that
// selects no block, and the first visible cell's moves told whoever makes them.
TEST(QtControls, BoardHeadersColouredDragWithoutBlockAndTopLeftChange) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(BoardDesign());
    f.Load();
    auto& board = f.Ctl<ui::Grid>("DBG_PLANGRAPH");
    board.SetMaxCols(100);
    board.SetColWidth(-1, 3);
    board.SetColWidth(0, 20);
    board.SetMaxRows(60);
    board.SetProp("DragSelectsBlock", false);
    std::vector<std::tuple<int, int, int, int>> moves;
    board.TopLeftChange = [&](int ol, int ot, int nl, int nt) { moves.emplace_back(ol, ot, nl, nt); };
    board.SetBackColorRange(3, 0, 3, 0, 0xC0C0C0);           // a column header: silver
    board.SetBackColorRange(0, 2, 0, 2, ui::RGB(0, 0, 255));  // a row header: blue
    board.SetText(0, 1, "A1000   Tôlerie(TOL)\r\nDUPONT\r\nClio");
    board.SetCol(0);
    board.SetRow(1);
    board.SetTypeHAlign(0);
    f.Show();
    view.ProcessEvents();
    auto* area = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(view, board));
    ASSERT_TRUE(area);
    QWidget* vp = area->viewport();
    QImage img = vp->grab().toImage();
    ui::CellRect h3 = board.CellPosition(3, 0), h4 = board.CellPosition(4, 0), r2 = board.CellPosition(0, 2);
    EXPECT_EQ(img.pixelColor(static_cast<int>(h3.x / 15) + 3, static_cast<int>(h3.y / 15) + 3), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(img.pixelColor(static_cast<int>(h4.x / 15) + 3, static_cast<int>(h4.y / 15) + 3),
              qtview::ToQColor(ui::kButtonFace));
    EXPECT_EQ(img.pixelColor(static_cast<int>(r2.x / 15) + 3, static_cast<int>(r2.y / 15) + 3), QColor(0, 0, 255));
    // Row 1 is one line high: its header shows "A1000 ..." from its left edge, on one line (the
    // rows below are not written over).
    ui::CellRect r1 = board.CellPosition(0, 1);
    const int left = static_cast<int>(r1.x / 15), top = static_cast<int>(r1.y / 15);
    const int w = static_cast<int>(r1.width / 15), hgt = static_cast<int>(r1.height / 15);
    int first_ink = -1;
    for (int x = left + 1; x < left + w && first_ink < 0; ++x)
        for (int y = top + 2; y < top + hgt - 1; ++y)
            if (img.pixelColor(x, y).lightness() < 80) {
                first_ink = x - left;
                break;
            }
    EXPECT_GE(first_ink, 0);
    EXPECT_LT(first_ink, 8) << "left-aligned";
    EXPECT_TRUE(view.Snapshot(f, std::string(KORV_TEST_OUTPUT) + "/board_headers.png"));

    // A drag over the cells selects no block.
    ui::CellRect a = board.CellPosition(2, 2), b = board.CellPosition(4, 4);
    QPoint pa(static_cast<int>(a.x / 15) + 3, static_cast<int>(a.y / 15) + 3);
    QPoint pb(static_cast<int>(b.x / 15) + 3, static_cast<int>(b.y / 15) + 3);
    Mouse(vp, QEvent::MouseButtonPress, pa, Qt::LeftButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseMove, pb, Qt::NoButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, pb, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(board.IsBlockSelected());

    // The scroll bars move the first visible row and column: the grid says so.
    moves.clear();
    area->verticalScrollBar()->setValue(20);
    area->horizontalScrollBar()->setValue(7);
    view.ProcessEvents();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], std::make_tuple(1, 1, 1, 20));
    EXPECT_EQ(moves[1], std::make_tuple(1, 20, 7, 20));
    f.Unload();
    view.ProcessEvents();
}

// One press of the mouse on a check-box cell ticks it once, on a button cell presses it once.
TEST(QtControls, OnePressOnACheckBoxOrButtonCellActsOnce) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    using namespace ui::design;
    const ui::FormDesign d = Window("FCASES", "Cases", 6000, 3000).Controls({
        Grid("DBG_CASES", {0, 0, 5000, 2000}).Columns({
            Column("Nom", "", 10),
            Column("Actif", "", 5).Type(ui::cell::CheckBox),
            Column("Img", "", 5).Button("Img"),
        }),
    });
    ui::Form& f = app.FormFromDesign(d);
    f.Load();
    auto& grid = f.Ctl<ui::Grid>("DBG_CASES");
    grid.SetMaxRows(3);
    int pressed = 0;
    grid.ButtonClicked = [&](int col, int, int) { pressed += col == 3; };
    f.Show();
    view.ProcessEvents();
    auto* area = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(view, grid));
    ASSERT_TRUE(area);
    auto press = [&](int col, int row) {
        ui::CellRect c = grid.CellPosition(col, row);
        QPoint at(static_cast<int>((c.x + c.width / 2) / 15), static_cast<int>((c.y + c.height / 2) / 15));
        Mouse(area->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(area->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    press(2, 2);
    EXPECT_EQ(grid.Text(2, 2), "1");
    press(2, 2);
    EXPECT_EQ(grid.Text(2, 2), "0");
    press(3, 1);
    EXPECT_EQ(pressed, 1);
    f.Unload();
    view.ProcessEvents();
}

// A window of fixed border maximised by code takes the screen, and its own size again when normal.
TEST(QtControls, AFixedWindowMaximisedTakesTheScreen) {
    using namespace ui::design;
    const ui::FormDesign d = Window("FFIXE", "Fixe", 4000, 2000).Border(ui::BorderStyle::FixedSingle);
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(d);
    f.Show();
    view.ProcessEvents();
    QWidget* top = qtview::WindowWidget(view, f);
    const QSize normal = top->size();
    f.SetWindowState(ui::vbMaximized);
    // Window managers keep a window within its size hints: the fixed size must go.
    EXPECT_GT(top->maximumWidth(), normal.width());
    EXPECT_GT(top->maximumHeight(), normal.height());
    EXPECT_TRUE(WaitFor([&] { return top->width() > normal.width() && top->height() > normal.height(); }))
        << top->width() << "x" << top->height();
    f.SetWindowState(ui::vbNormal);
    EXPECT_TRUE(WaitFor([&] { return top->size() == normal; })) << top->width() << "x" << top->height();
    EXPECT_EQ(top->maximumSize(), normal);
    f.Unload();
    view.ProcessEvents();
}

// A press button whose click closes its window (a "Quit" bar button): the window goes, nothing of
// it is touched after (its instance is dropped at the end of the click).
TEST(QtControls, APressButtonThatClosesItsWindow) {
    using namespace ui::design;
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(Window("FBARRE", "Barre", 4000, 2000).Controls({
        PressButton("Cmd_Quitter", {120, 120, 1215, 375}, "&Quit"),
    }));
    f.Ctl<ui::PressButton>("Cmd_Quitter").Click = [&f] { f.Unload(); };
    f.Show();
    view.ProcessEvents();
    auto* quit = qobject_cast<QAbstractButton*>(qtview::ControlWidget(view, f.Ctl<ui::PressButton>("Cmd_Quitter")));
    ASSERT_TRUE(quit);
    quit->click();
    view.ProcessEvents();
    EXPECT_EQ(app.FormByName("FBARRE", false), nullptr);
}

// --- timers, window state, the hourglass ---

TEST(QtControls, TimersTickThroughTheEventLoopAndStateAndPointerFollow) {
    const ui::FormDesign d = ui::design::Window("FHORLOGE", "Horloge", 4000, 2000).Controls({ui::design::Timer("TMR", 20)});
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(d);
    int ticks = 0;
    f.Ctl<ui::Timer>("TMR").Tick = [&] { ++ticks; };
    f.Show();
    EXPECT_TRUE(WaitFor([&] { return ticks >= 2; }));
    f.Ctl<ui::Timer>("TMR").SetEnabled(false);

    QWidget* top = qtview::WindowWidget(view, f);
    f.SetWindowState(ui::vbMaximized);
    EXPECT_TRUE(top->windowState() & Qt::WindowMaximized);
    f.SetWindowState(ui::vbNormal);
    EXPECT_FALSE(top->windowState() & Qt::WindowMaximized);

    app.SetMousePointer(ui::vbHourglass);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    app.SetMousePointer(ui::vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    f.Unload();
    view.ProcessEvents();
}

// --- the printer: lines of text to a PDF in place of the printer; no printer at all ---

TEST(QtControls, PrinterPrintsLinesAndReportsAMissingPrinter) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    support::TempDir dir("qt_print");
    std::string pdf = (dir / "print.pdf").string();
    ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
    ui::Printer& p = app.GetPrinter();
    p.SetFont(ui::Font{"Courier New", 10});
    p.SetOrientation(2);
    p.Print("LISTE DES ELEMENTS DE GAMME");
    for (int i = 0; i < 80; ++i) p.Print("0010  MEC  Usinage  " + std::to_string(i));  // runs onto a second page
    p.EndDoc();
    ::unsetenv("KORV_PRINT_TO_PDF");
    QFile out(QString::fromStdString(pdf));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QByteArray data = out.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_GE(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 2);
    out.close();

    if (!qtview::PrinterNames(view).empty()) GTEST_SKIP() << "this machine has a printer";
    try {
        p.Print("x");
        FAIL() << "printing without a printer must fail";
    } catch (const ui::Error& e) {
        EXPECT_EQ(e.Number(), 482);
        EXPECT_STREQ(e.what(), "Aucune imprimante n'est installée.");
    }
}

// --- the folder list: the folder open, its subfolders by name, every text drawn with the list's font ---

TEST(QtControls, FolderListShowsItsFolderAndSubfoldersInTheListsFont) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    support::TempDir dir("qt_dirlist");
    std::filesystem::create_directory(dir / "Archives");
    std::filesystem::create_directory(dir / "Imports");
    using namespace ui::design;
    ui::Form& f = app.FormFromDesign(Window("FDOSSIERS", "Dossiers", 5000, 4000).Controls({
        DirList("DIR_1", {120, 120, 4000, 3000}),
    }));
    f.Ctl<ui::DirList>("DIR_1").SetPath(dir.path().string());
    f.Show();
    view.ProcessEvents();
    auto* list = qtview::WindowWidget(view, f)->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QString::fromStdString(dir.path().string()));
    EXPECT_EQ(list->item(1)->text(), "Archives") << "a subfolder by its name";
    EXPECT_EQ(list->item(2)->text(), "Imports");
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_FALSE(list->item(i)->icon().isNull()) << "row " << i << " shows a folder picture";
        for (QChar c : list->item(i)->text())
            EXPECT_TRUE(metrics.inFont(c)) << "row " << i << " holds a character its font cannot draw: U+"
                                           << std::hex << static_cast<int>(c.unicode());
    }
    f.Unload();
}

// --- pictures: read once, read again when their file has changed ---

TEST(QtControls, PicturesShownFromTheirFileAndAgainOnceTheFileChanged) {
    const std::string file = std::string(KORV_TEST_OUTPUT) + "/picture_file.png";
    auto write = [&](Qt::GlobalColor colour, int side) {
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(colour);
        return img.save(QString::fromStdString(file));
    };
    ASSERT_TRUE(write(Qt::red, 8));
    ui::App app("KORVATEL");
    qtview::View view(app);
    using namespace ui::design;
    ui::Form& f = app.FormFromDesign(Window("FPICTURES", "Images", 3000, 2000).Controls({
        Image("Img_a", {0, 0, 600, 600}, file).Set("Stretch", true),
        Image("Img_b", {900, 0, 600, 600}, file).Set("Stretch", true),
    }));
    f.Show();
    view.ProcessEvents();
    auto colourOf = [&](const char* name) {
        return qtview::ControlWidget(view, f.Ctl<ui::Image>(name))->grab().toImage().pixelColor(20, 20);
    };
    EXPECT_EQ(colourOf("Img_a"), QColor(Qt::red));
    EXPECT_EQ(colourOf("Img_b"), QColor(Qt::red));
    // The file is replaced by another picture (another size: it differs whatever the clock says).
    ASSERT_TRUE(write(Qt::blue, 16));
    auto& b = f.Ctl<ui::Image>("Img_b");
    b.SetPicture("");
    b.SetPicture(file);
    view.ProcessEvents();
    EXPECT_EQ(colourOf("Img_b"), QColor(Qt::blue));
    f.Unload();
    view.ProcessEvents();
}

// A stretched picture with transparent parts shows the window's back colour through them; one
// without transparency covers its control whole.
TEST(QtControls, StretchedPicturesShowTheWindowThroughTheirTransparentParts) {
    const std::string opaque = std::string(KORV_TEST_OUTPUT) + "/stretched_opaque.png";
    const std::string holed = std::string(KORV_TEST_OUTPUT) + "/stretched_holed.png";
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(opaque)));
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) img.setPixelColor(x, y, Qt::transparent);  // the right half
    ASSERT_TRUE(img.save(QString::fromStdString(holed)));
    ui::App app("KORVATEL");
    qtview::View view(app);
    using namespace ui::design;
    ui::Form& f = app.FormFromDesign(Window("FPICTURES", "Images", 3000, 2000)
                                         .Back(0x00FF0000)  // blue
                                         .Controls({
                                             Image("Img_a", {0, 0, 600, 600}, opaque).Set("Stretch", true),
                                             Image("Img_b", {900, 0, 600, 600}, holed).Set("Stretch", true),
                                         }));
    f.Show();
    view.ProcessEvents();
    const QImage window = qtview::WindowWidget(view, f)->grab().toImage();
    for (const auto& [x, y, colour] : std::vector<std::tuple<int, int, QColor>>{
             {5, 5, Qt::red}, {35, 35, Qt::red},    // the opaque picture, whole
             {65, 5, Qt::red}, {75, 35, Qt::red},   // the left half of the other
             {85, 5, Qt::blue}, {95, 35, Qt::blue}, // its right half: the window
         })
        EXPECT_EQ(window.pixelColor(x, y), colour) << x << "," << y;
    f.Unload();
    view.ProcessEvents();
}

// The pictures' cache folder of one test alone: the view finds it under the application's name,
// and tests that count the copies in it run side by side in other processes.
class Own_Picture_Cache {
public:
    explicit Own_Picture_Cache(const char* test) : name_(QCoreApplication::applicationName()) {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QString("qt_tests_") + test);
        dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/pictures";
        QDir(dir).removeRecursively();
    }
    ~Own_Picture_Cache() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
        QCoreApplication::setApplicationName(name_);
        QStandardPaths::setTestModeEnabled(false);
    }
    QString dir;

private:
    QString name_;
};

// A large picture is kept decoded in the user's cache folder: shown again from that copy with the
// same pixels, and from its file again once the file has changed.
TEST(QtControls, LargePicturesShownAgainFromTheirDecodedCopyUntilTheFileChanges) {
    const Own_Picture_Cache own("LargePicturesShownAgainFromTheirDecodedCopyUntilTheFileChanges");
    const QString& cache = own.dir;
    const std::string file = std::string(KORV_TEST_OUTPUT) + "/large_picture.png";
    auto write = [&](int side, unsigned seed) {
        QImage img(side, side, QImage::Format_RGB32);  // noise: a file well beyond the size kept
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                seed = seed * 1103515245u + 12345u;
                img.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        EXPECT_TRUE(img.save(QString::fromStdString(file)));
        return img;
    };
    auto shown = [&] {
        ui::App app("KORVATEL");
        qtview::View view(app);
        ui::Form& f = app.FormFromDesign(ui::design::Window("FLARGE", "Images", 6000, 6000).Controls({
            ui::design::Image("Img_a", {0, 0, 4500, 4500}, file),
        }));
        f.Show();
        view.ProcessEvents();
        QImage got = qtview::ControlWidget(view, f.Ctl<ui::Image>("Img_a"))->grab().toImage();
        f.Unload();
        view.ProcessEvents();
        return got.copy(0, 0, 200, 200).convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = write(200, 1);
    EXPECT_EQ(shown(), first);
    EXPECT_EQ(QDir(cache).entryList({"*.img"}).size(), 1);
    EXPECT_EQ(shown(), first);  // from the copy
    // A copy not written again for weeks goes when another is written.
    const QString stale = QDir(cache).filePath(QDir(cache).entryList({"*.img"}).front());
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-40), QFileDevice::FileModificationTime));
    }
    const QImage second = write(220, 2);
    EXPECT_EQ(shown(), second.copy(0, 0, 200, 200));
    EXPECT_EQ(QDir(cache).entryList({"*.img"}).size(), 1);
    EXPECT_FALSE(QFile::exists(stale));
}

// What decides whether a picture is kept decoded is the size of its pixels, not of its file: the
// strip's picture, a few hundred bytes of file for 150 KB of pixels, is kept; an icon is not. A
// picture announced beforehand is shown the same, from its kept copy or read on a thread.
TEST(QtControls, PicturesKeptDecodedByTheSizeOfTheirPixels) {
    const Own_Picture_Cache own("PicturesKeptDecodedByTheSizeOfTheirPixels");
    const QString& cache = own.dir;
    struct Case {
        int width, height;
        int copies;
    } cases[] = {{1257, 30, 1}, {12, 12, 0}, {90, 90, 0}, {91, 91, 1}};  // 90 x 90 x 4 bytes is under 32 KB
    for (const Case& c : cases) {
        QDir(cache).removeRecursively();
        const std::string file = std::string(KORV_TEST_OUTPUT) + "/flat_picture.png";
        QImage img(c.width, c.height, QImage::Format_RGB32);
        img.fill(QColor(40, 90, 160));
        ASSERT_TRUE(img.save(QString::fromStdString(file)));
        ASSERT_LT(QFileInfo(QString::fromStdString(file)).size(), 4096);
        for (int showing = 0; showing < 2; ++showing) {
            ui::App app("KORVATEL");
            qtview::View view(app);
            if (showing == 1) app.PreloadPicture(file);  // announced: from the kept copy, or on a thread
            ui::Form& f = app.FormFromDesign(ui::design::Window("FFLAT", "Images", 20000, 2000).Controls({
                ui::design::Image("Img_a", {0, 0, c.width * 15.0, c.height * 15.0}, file),
            }));
            f.Show();
            view.ProcessEvents();
            const QImage got = qtview::ControlWidget(view, f.Ctl<ui::Image>("Img_a"))->grab().toImage();
            EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), img) << c.width << " x " << c.height;
            f.Unload();
            view.ProcessEvents();
        }
        EXPECT_EQ(QDir(cache).entryList({"*.img"}).size(), c.copies) << c.width << " x " << c.height;
    }
}

// A large picture drawn stretched is kept in the cache at the size it is drawn, beside its decoded
// copy, and read from there at the next showing; a copy found damaged (cut short, or saying more
// than it holds) is never drawn from: the picture is decoded or scaled again and the copy
// written whole.
TEST(QtControls, StretchedLargePicturesKeptAtTheirDrawnSizeAndDamagedCopiesRefused) {
    const Own_Picture_Cache own("StretchedLargePicturesKeptAtTheirDrawnSizeAndDamagedCopiesRefused");
    const QString& cache = own.dir;
    const std::string file = std::string(KORV_TEST_OUTPUT) + "/large_stretched.png";
    QImage img(200, 200, QImage::Format_RGB32);
    unsigned seed = 7;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            seed = seed * 1103515245u + 12345u;
            img.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    ASSERT_TRUE(img.save(QString::fromStdString(file)));
    auto shown = [&](double side) {
        ui::App app("KORVATEL");
        qtview::View view(app);
        ui::Form& f = app.FormFromDesign(ui::design::Window("FSTRETCH", "Images", 9000, 9000).Controls({
            ui::design::Image("Img_a", {0, 0, side, side}, file).Set("Stretch", true),
        }));
        f.Show();
        view.ProcessEvents();
        QImage got = qtview::ControlWidget(view, f.Ctl<ui::Image>("Img_a"))->grab().toImage();
        f.Unload();
        view.ProcessEvents();
        return got.convertToFormat(QImage::Format_RGB32);
    };
    auto copies = [&] { return QDir(cache).entryInfoList({"*.img"}, QDir::Files, QDir::Time); };
    const QImage at300 = img.scaled(300, 300, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_EQ(shown(4500), at300);
    ASSERT_EQ(copies().size(), 2);  // decoded, and at the size drawn
    EXPECT_EQ(shown(4500), at300);  // from the copies
    EXPECT_EQ(shown(3000), img);    // drawn at its own size: no other copy
    EXPECT_EQ(shown(6000), img.scaled(400, 400, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    EXPECT_EQ(copies().size(), 3);
    // Every copy damaged in turn: cut short, then a line length beyond what the file holds.
    for (const QFileInfo& copy : copies()) {
        for (int damage = 0; damage < 2; ++damage) {
            QFile f(copy.absoluteFilePath());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            if (damage == 0) {
                ASSERT_TRUE(f.resize(f.size() / 2));
            } else {
                const qint32 width = 100000;  // the header's width: eight bytes of name, then the width
                ASSERT_TRUE(f.seek(8));
                ASSERT_EQ(f.write(reinterpret_cast<const char*>(&width), sizeof width), qint64(sizeof width));
            }
            f.close();
            EXPECT_EQ(shown(4500), at300) << copy.fileName().toStdString() << " damage " << damage;
            EXPECT_EQ(shown(6000), img.scaled(400, 400, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    EXPECT_EQ(copies().size(), 3);
    for (const QFileInfo& copy : copies()) EXPECT_GT(copy.size(), 200 * 200 * 4) << copy.fileName().toStdString();
}

// A picture is shown for what its file holds, whatever its name says, read at once or announced
// beforehand (read on a thread).
TEST(QtControls, PicturesShownWhateverTheirFileNameSays) {
    struct Case {
        const char* name;
        const char* kind;  // as written
        QColor colour;
    } cases[] = {
        {"png_named.jpg", "PNG", QColor(200, 30, 40)},  {"jpeg_named.png", "JPEG", QColor(20, 40, 220)},
        {"bmp_named.gif", "BMP", QColor(30, 160, 50)},  {"png_without_suffix", "PNG", QColor(250, 200, 0)},
        {"jpeg_named.bmp", "JPEG", QColor(240, 240, 240)},
    };
    for (bool announced : {false, true}) {
        ui::App app("KORVATEL");
        qtview::View view(app);
        ui::design::WindowLine design = ui::design::Window("FKINDS", "Images", 4000, 2000);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::string file = std::string(KORV_TEST_OUTPUT) + "/" + cases[i].name;
            QImage img(12, 12, QImage::Format_RGB32);
            img.fill(cases[i].colour);
            ASSERT_TRUE(img.save(QString::fromStdString(file), cases[i].kind, 100)) << file;
            if (announced) app.PreloadPicture(file);
            design.Controls({ui::design::Image("Img_" + std::to_string(i), {i * 700.0, 0, 600, 600}, file).Set("Stretch", true)});
        }
        ui::Form& f = app.FormFromDesign(design);
        f.Show();
        view.ProcessEvents();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const QColor got = qtview::ControlWidget(view, f.Ctl<ui::Image>("Img_" + std::to_string(i)))
                                   ->grab().toImage().pixelColor(20, 20);
            // The lossy kind may move a channel by a step or two.
            const int slack = std::string_view(cases[i].kind) == "JPEG" ? 3 : 0;
            EXPECT_LE(std::abs(got.red() - cases[i].colour.red()), slack) << cases[i].name << " announced " << announced;
            EXPECT_LE(std::abs(got.green() - cases[i].colour.green()), slack) << cases[i].name;
            EXPECT_LE(std::abs(got.blue() - cases[i].colour.blue()), slack) << cases[i].name;
        }
        f.Unload();
        view.ProcessEvents();
    }
}

}  // namespace
