// The menu bar from the keyboard, through real widgets: Alt alone and F10 select it, the arrows
// move between the menus, a letter two titles share opens one then the other; F10 stays with a
// window that swallows it. Menus that begin with a separator draw it; message boxes sit in the
// middle of the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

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

// Alt with a letter sent by program (a macro's keys) opens the menu as the keyboard's does, from
// the strip or from a window shown over it, and the keys after it go to the open menu.
TEST_F(MenuKeys, AnAltLetterSentByProgramOpensTheMenuAndTheNextKeysGoToIt) {
    Open();
    int sections = 0;
    form->Ctl<ui::Menu>("M_SEC").Click = [&] { ++sections; };
    auto send = [&](const char* keys) {
        app.Dispatch([&] { app.SendKeys(keys); });
        view.ProcessEvents();
    };
    send("%t");
    EXPECT_TRUE(WaitFor([&] { return MenuOpen("&Tables de base"); }));
    send("{ESC}{ESC}");
    EXPECT_EQ(Active(), "");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    send("%ts");
    EXPECT_EQ(sections, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    send("%s");  // two titles have it: the first
    EXPECT_TRUE(MenuOpen("&Suivi des temps"));
    send("{ESC}{ESC}");

    using namespace ui::design;
    ui::Form& other = app.FormFromDesign(Window("FAUTRE", "Autre", 6000, 3000).Controls({
        TextBox("CTX_AUTRE", {120, 120, 1500, 315}).Tab(0),
    }));
    other.Show();
    view.ProcessEvents();
    ASSERT_EQ(app.ActiveForm(), &other);
    send("%ts");
    EXPECT_EQ(sections, 2);
    EXPECT_EQ(other.Ctl<ui::TextBox>("CTX_AUTRE").Text(), "");
    other.Unload();
    view.ProcessEvents();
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

TEST_F(MenuKeys, AShortMessageBoxIsWideEnoughForItsTitle) {
    Open();
    int width = 0, titleWidth = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        answer.stop();
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->defaultButton()->click();
    });
    answer.start(10);
    app.Dispatch([&] { app.MsgBox("Non.", ui::vbOKOnly, "KORVATEL - Gestion des temps de production"); });
    ASSERT_GT(titleWidth, 0);
    EXPECT_GE(width, titleWidth + 100) << "the title bar cuts the title of a box narrower than it";
}

// Alt with the letter a control's caption marks, through the widgets: the model does what a click
// does (an option chosen, a check box toggled, a button pressed, each with the focus); a letter
// the menu bar has opens its menu.
TEST(ControlAccessKeys, AltWithALetterChoosesTogglesOrPressesTheControl) {
    using namespace ui::design;
    const ui::FormDesign design =
        Window("FCLES", "Touches", 6000, 3600)
            .Controls({
                Menu("M_FICHIER", "&Fichier"),
                Menu("M_QUITTER", "&Quitter").In("M_FICHIER"),
                TextBox("CTX_CODE", {120, 120, 1500, 315}).Tab(0),
                OptionButton("OPT", {120, 600, 2000, 255}, "&Jour").Index(0).Tab(1),
                OptionButton("OPT", {120, 900, 2000, 255}, "Affaires sur &mesure").Index(1).Tab(2),
                CheckBox("CHK_CLOS", {120, 1300, 2000, 255}, "&Clos").Tab(3),
                CommandButton("Cmd_OK", {120, 1800, 1200, 375}, "&Valider").Tab(4),
                CommandButton("Cmd_FERMER", {1500, 1800, 1200, 375}, "&Fermer").Tab(5),
            });
    ui::App app{"KORVATEL"};
    qtview::View view{app};
    ui::Form& f = app.FormFromDesign(design);
    std::string log;
    f.Ctl<ui::OptionButton>("OPT", 1).Click = [&] { log += "OPT(1) "; };
    f.Ctl<ui::CheckBox>("CHK_CLOS").Click = [&] { log += "CHK_CLOS "; };
    f.Ctl<ui::CommandButton>("Cmd_OK").Click = [&] { log += "Cmd_OK "; };
    f.Ctl<ui::CommandButton>("Cmd_FERMER").Click = [&] { log += "Cmd_FERMER "; };
    f.Show();
    view.ProcessEvents();
    QWidget* window = qtview::WindowWidget(view, f);
    ASSERT_TRUE(window);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window; }));
    auto* option = qobject_cast<QAbstractButton*>(qtview::ControlWidget(view, f.Ctl<ui::OptionButton>("OPT", 1)));
    ASSERT_TRUE(option);
    auto focus = [&] { return app.ActiveControl() ? app.ActiveControl()->Name() : std::string(); };
    auto key = [&](Qt::Key k) {
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        QTest::keyClick(to ? to : window, k, Qt::AltModifier);
        view.ProcessEvents();
    };

    key(Qt::Key_M);
    EXPECT_TRUE(WaitFor([&] { return f.Ctl<ui::OptionButton>("OPT", 1).Value(); }));
    EXPECT_TRUE(option->isChecked());
    EXPECT_EQ(focus(), "OPT");
    EXPECT_EQ(QApplication::focusWidget(), option);
    key(Qt::Key_C);
    EXPECT_EQ(f.Ctl<ui::CheckBox>("CHK_CLOS").Value(), 1);
    EXPECT_EQ(focus(), "CHK_CLOS");
    key(Qt::Key_V);
    EXPECT_EQ(focus(), "Cmd_OK");
    EXPECT_EQ(log, "OPT(1) CHK_CLOS Cmd_OK ");
    key(Qt::Key_F);
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(WaitFor([&] { return bar->activeAction() && bar->activeAction()->menu()->isVisible(); }));
    EXPECT_EQ(log, "OPT(1) CHK_CLOS Cmd_OK ");
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    f.Unload();
    view.ProcessEvents();
}

}  // namespace

// A bar too narrow for its titles shows its extension button with the style's own arrow (read
// from the style when the button first needs it, not when the bar is made).
TEST(MenuBarLook, ANarrowBarShowsTheStylesArrowOnItsExtensionButton) {
    using namespace ui::design;
    ui::App app{"KORVATEL"};
    qtview::View view{app};
    ui::Form& f = app.FormFromDesign(Window("FETROIT", "Bande", 2400, 1245).Controls({
        Menu("M_PLANN", "Gestion du &planning"),
        Menu("M_PLAN_MAN", "Gestion &manuelle").In("M_PLANN"),
        Menu("M_SUIVI", "&Suivi des temps"),
        Menu("M_TMPS_MAN", "Saisie &manuelle").In("M_SUIVI"),
        Menu("M_TAB", "&Tables de base"),
        Menu("M_SEC", "&Sections").In("M_TAB"),
    }));
    f.Show();
    view.ProcessEvents();
    QWidget* window = qtview::WindowWidget(view, f);
    ASSERT_TRUE(window);
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QToolButton* more = nullptr;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->isVisible()) more = b;
    ASSERT_TRUE(more) << "no extension button on a bar of " << bar->width() << " pixels";
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    ASSERT_TRUE(fusion);
    const QImage expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(16, 16)).toImage();
    ASSERT_FALSE(expected.isNull());
    EXPECT_FALSE(more->icon().isNull());
    EXPECT_EQ(more->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(expected.format()), expected);
    f.Unload();
    view.ProcessEvents();
}
