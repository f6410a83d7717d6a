// The hourglass on a real X server (Xvfb): while a statement waits for another program's lock no
// event loop runs, yet the server must show the hourglass at once over the program's window, and
// the arrow again once the statement has gone through. And the clipboard the program holds once
// the user copied, which the toolkit hands over as the program ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

#include "db/db.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "support/support.h"
#include "ui/design.h"
#include "ui/ui.h"
#include "x11_server.h"

namespace {

using x11test::Shown;

// Lets the program's events run until the condition holds, or gives up after a while.
bool WithEvents(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

ui::FormDesign WindowDesign() {
    using namespace ui::design;
    return Window("FATTENTE", "Attente", 6000, 4500).At(600, 600).Controls({
        TextBox("CTX_CODE", {120, 120, 1500, 315}).Tab(0),
    });
}

TEST(X11Cursor, TheHourglassShowsAtOnceWhileAStatementWaitsForALock) {
    x11test::Server x;
    ASSERT_TRUE(x.Open()) << "no X server";
    ui::App app;
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(WindowDesign());
    f.Show();
    QWidget* top = qtview::WindowWidget(view, f);
    ASSERT_NE(top, nullptr);
    for (int i = 0; i < 50 && !top->isVisible(); ++i) view.ProcessEvents();
    const QPoint centre = top->mapToGlobal(top->rect().center());
    x.PointerTo(centre.x(), centre.y());

    // The two pictures, with the event loop running as it does between the user's events.
    view.ProcessEvents();
    const Shown arrow = x.Cursor();
    app.SetMousePointer(ui::vbHourglass);
    ASSERT_TRUE(WithEvents([&] { return !(x.Cursor() == arrow); })) << "no hourglass even with events";
    const Shown watch = x.Cursor();
    app.SetMousePointer(ui::vbDefault);
    ASSERT_TRUE(WithEvents([&] { return x.Cursor() == arrow; }));
    ASSERT_FALSE(watch.Like(arrow)) << "the server draws both pointers alike";

    support::TempDir dir("x11_cursor");
    {
        // Two connections to one file: HELD.MDB itself, and OTHER.MDB's attachment of it.
        auto held = support::DatabaseWithTable(dir / "HELD.MDB", {"T", {support::Num("A")}, {}});
        auto other = db::Database::Create(dir / "OTHER.MDB");
        const std::string alias = other.Attach(dir / "HELD.MDB");

        // As the programs connect the database layer to their windows: the hourglass while a
        // statement waits, then the pointer the program had.
        bool hourglassDuringWait = false, waitCursorSet = false;
        db::SetLockWaitHook([&](bool waiting) {
            if (!waiting) {
                app.SetMousePointer(ui::vbDefault);
                return;
            }
            app.SetMousePointer(ui::vbHourglass);
            waitCursorSet = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            hourglassDuringWait = x.Shows([&](const Shown& s) { return s.Like(watch) && !(s == arrow); });
            held.Rollback();  // the other program lets go
        });
        held.BeginTrans();
        held.Execute("INSERT INTO T (A) VALUES (1)");
        other.Execute("INSERT INTO [" + alias + "].T (A) VALUES (2)");
        db::SetLockWaitHook({});

        EXPECT_TRUE(waitCursorSet);
        EXPECT_TRUE(hourglassDuringWait) << "the server kept the arrow during the wait";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(x.Shows([&](const Shown& s) { return s == arrow; })) << "the hourglass stayed after the wait";
        EXPECT_EQ(held.OpenRecordset("SELECT A FROM T", db::RecordsetType::Snapshot).Get("A").AsInt(), 2);
    }
    f.Unload();
    view.ProcessEvents();
}

// What the user copied is handed over to the desktop's clipboard as the application ends: the
// program holds it once something was copied, and no longer once another program copies.
TEST(X11Clipboard, HeldOnceSomethingWasCopiedUntilAnotherProgramCopies) {
    x11test::Server x;
    ASSERT_TRUE(x.Open()) << "no X server";
    EXPECT_FALSE(qtview::Application::HoldsClipboard());
    QGuiApplication::clipboard()->setText("12,5");
    EXPECT_TRUE(WithEvents([] { return qtview::Application::HoldsClipboard(); }));
    // The server's clock moves on first: a copy made in the same millisecond as the program's
    // does not take the clipboard from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    x.TakeClipboard();
    EXPECT_TRUE(WithEvents([] { return !qtview::Application::HoldsClipboard(); }));
}

}  // namespace

// The platform's session bus connection keeps a buffer to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A real X server: the program's requests to it are what is checked.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication qt(argc, argv);
    return RUN_ALL_TESTS();
}
