// The menu bar from the keyboard, through real widgets: Alt alone and F10 select it, the arrows
// move between the menus, a letter two titles share opens one then the other; F10 stays with a
// window that swallows it. Menus that begin with a separator draw it; message boxes sit in the
// middle of the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "qtview/qt.h"
#include "qtview/view.h"
#include "wait_for.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {

// A strip like the main menu's: two titles share "&S", one of them an item of the bar itself; the
// submenus begin with a separator; nothing in the window takes the focus.
ui::FormDesign StripDesign(bool keyPreview) {
    using namespace ui::design;
    return Window("FBANDE", "Bande", 9000, 1245).KeyPreview(keyPreview).Controls({
        Menu("M_PLANN", "Gestion du &planning"),
        Menu("M_SEPAR2", "-").In("M_PLANN"),
        Menu("M_PLAN_MAN", "Gestion &manuelle").In("M_PLANN"),
        Menu("M_SUIVI", "&Suivi des temps"),
        Menu("M_SEPAR3", "-").In("M_SUIVI"),
        Menu("M_TMPS_MAN", "Saisie &manuelle").In("M_SUIVI"),
        Menu("M_TAB", "&Tables de base"),
        Menu("M_SEC", "&Sections").In("M_TAB"),
        Menu("M_SECUR", "&Sécurité"),
    });
}

class FBANDE : public ui::Form {
public:
    explicit FBANDE(ui::App& app, bool keyPreview) : Form(app, StripDesign(keyPreview)) {
        Ctl<ui::Menu>("M_SECUR").Click = [this] { ++security; };
    }
    int security = 0, saves = 0;

private:
    void Form_KeyDown(int& KeyCode, int) override {
        if (KeyCode == ui::key::F10 && KeyPreview()) {
            ++saves;
            KeyCode = 0;  // saves, as the windows that use F10 do, and swallows the key
        }
    }
};

class MenuKeys : public ::testing::Test {
protected:
    void Open(bool keyPreview = false) {
        form = std::make_unique<FBANDE>(app, keyPreview);
        form->Show();
        view.ProcessEvents();
        window = qtview::WindowWidget(view, *form);
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window; }));
        bar = window->findChild<QMenuBar*>();
        ASSERT_TRUE(bar);
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (form && form->IsLoaded()) form->Unload();
        view.ProcessEvents();
    }
    // The widget the keys go to: the focus, or the window when nothing in it has the focus.
    QWidget* KeyTarget() const {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        return QApplication::focusWidget() ? QApplication::focusWidget() : window;
    }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(KeyTarget(), static_cast<Qt::Key>(key), m);
        view.ProcessEvents();
    }
    QString Active() const { return bar->activeAction() ? bar->activeAction()->text() : QString(); }
    bool MenuOpen(const char* title) const {
        for (QAction* a : bar->actions())
            if (a->text() == QString::fromUtf8(title)) return a->menu() && a->menu()->isVisible();
        return false;
    }

    ui::App app{"KORVATEL"};
    qtview::View view{app};
    std::unique_ptr<FBANDE> form;
    QWidget* window = nullptr;
    QMenuBar* bar = nullptr;
};

TEST_F(MenuKeys, AltAloneAndF10SelectTheBarAndTheArrowsMoveBetweenItsMenus) {
    Open();
    for (int select : {int(Qt::Key_Alt), int(Qt::Key_F10)}) {
        SCOPED_TRACE(select == Qt::Key_Alt ? "Alt" : "F10");
        ASSERT_EQ(Active(), "");
        Key(select);
        EXPECT_EQ(Active(), "Gestion du &planning");
        EXPECT_TRUE(bar->hasFocus());
        Key(Qt::Key_Right);
        EXPECT_EQ(Active(), "&Suivi des temps");
        Key(Qt::Key_Down);
        EXPECT_TRUE(MenuOpen("&Suivi des temps"));
        Key(Qt::Key_Right);  // from one open menu to the next
        EXPECT_TRUE(MenuOpen("&Tables de base"));
        Key(Qt::Key_Left);
        EXPECT_TRUE(MenuOpen("&Suivi des temps"));
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        EXPECT_EQ(Active(), "");
    }
}

TEST_F(MenuKeys, F10StaysWithAWindowThatSwallowsIt) {
    Open(true);
    Key(Qt::Key_F10);
    EXPECT_EQ(form->saves, 1);
    EXPECT_EQ(Active(), "");
    EXPECT_FALSE(bar->hasFocus());
}

TEST_F(MenuKeys, ALetterTwoTitlesShareOpensTheFirstThenTheNext) {
    Open();
    Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Active(), "&Suivi des temps");
    EXPECT_TRUE(MenuOpen("&Suivi des temps"));
    Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Active(), QString::fromUtf8("&Sécurité"));
    EXPECT_FALSE(MenuOpen("&Suivi des temps"));
    EXPECT_EQ(form->security, 0) << "an item of the bar is highlighted, not chosen";
    Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Active(), "&Suivi des temps");
    Key(Qt::Key_S, Qt::AltModifier);
    Key(Qt::Key_Return);
    EXPECT_EQ(form->security, 1);
    // A letter only one title has opens it at once.
    Key(Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(MenuOpen("&Tables de base"));
}

TEST_F(MenuKeys, AMenuBeginningWithASeparatorDrawsIt) {
    Open();
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu || menu->actions().isEmpty() || !menu->actions().front()->isSeparator()) continue;
        SCOPED_TRACE(title->text().toStdString());
        bar->setActiveAction(title);
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
        EXPECT_GT(menu->actionGeometry(menu->actions().front()).height(), 2);
        menu->close();
    }
}

TEST_F(MenuKeys, AMessageBoxSitsInTheMiddleOfTheScreen) {
    Open();
    window->move(0, 0);  // a strip along the top of the screen
    QPoint centre, screenCentre;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        answer.stop();
        centre = box->geometry().center();
        screenCentre = box->screen()->geometry().center();
        box->defaultButton()->click();
    });
    answer.start(10);
    app.Dispatch([&] { app.MsgBox("Cette fonction n'est pas disponible dans cette version."); });
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

}  // namespace
