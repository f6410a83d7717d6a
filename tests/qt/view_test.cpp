// The view through real widgets: keys typed into a text box, a grid cell edited into its bound
// row, a message box shown and answered, a modal window's nested loop.
#include <gtest/gtest.h>

#include "support/boxes.h"
#include "support/support.h"
#include "wait_for.h"
#include "ui/design.h"

#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "db/db.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "ui/ui.h"

namespace {


void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, m, text);
    QApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        int key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.isDigit() ? Qt::Key_0 + (ch.unicode() - '0') : 0;
        Key(w, key, QString(ch), ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

void Click(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// --- a small entry window: two boxes, Enter moves on, a key log ---

ui::FormDesign EntryDesign() {
    using namespace ui::design;
    return Window("FENTREE", "Saisie", 6000, 3000).Border(ui::BorderStyle::FixedSingle).Controls({
        Label("LBL_CODE", {120, 180, 1200, 255}, "&Code"),
        TextBox("CTX_CODE", {1400, 120, 1500, 315}).Tab(0),
        TextBox("CTX_NOM", {1400, 600, 3000, 315}).Tab(1),
        CommandButton("Cmd_OK", {4500, 1800, 1215, 375}, "&Valider").Tab(2),
    });
}

class FENTREE : public ui::Form {
public:
    explicit FENTREE(ui::App& app) : Form(app, EntryDesign()) {
        CTX_CODE.KeyPress = [this](int& KeyAscii) {
            if (KeyAscii == 13) {
                KeyAscii = 0;
                this->app().SendKeys("{TAB}");
            }
        };
        CTX_NOM.KeyDown = [this](int& KeyCode, int Shift) { keys.emplace_back(KeyCode, Shift); };
        CTX_NOM.KeyPress = [](int& KeyAscii) {
            if (KeyAscii == '*') KeyAscii = 0;  // swallowed: never reaches the box
        };
        Cmd_OK.Click = [this] {
            answer = this->app().MsgBox("Confirmez-vous l'enregistrement ?", ui::vbYesNo | ui::vbQuestion);
        };
    }
    ui::TextBox& CTX_CODE = Ctl<ui::TextBox>("CTX_CODE");
    ui::TextBox& CTX_NOM = Ctl<ui::TextBox>("CTX_NOM");
    ui::CommandButton& Cmd_OK = Ctl<ui::CommandButton>("Cmd_OK");
    std::vector<std::pair<int, int>> keys;
    int answer = 0;
};

TEST(QtView, TypingAndEnterReachTheModelAndMoveTheFocus) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    auto& w = app.Get<FENTREE>();
    w.Show();
    view.ProcessEvents();
    ASSERT_EQ(app.ActiveControl(), &w.CTX_CODE);
    auto* code = qobject_cast<QLineEdit*>(qtview::ControlWidget(view, w.CTX_CODE));
    auto* nom = qobject_cast<QLineEdit*>(qtview::ControlWidget(view, w.CTX_NOM));
    ASSERT_TRUE(code && nom);

    Type(code, "Op1");
    EXPECT_EQ(w.CTX_CODE.Text(), "Op1");
    EXPECT_EQ(code->text(), "Op1");
    EXPECT_EQ(code->cursorPosition(), 3);
    Key(code, Qt::Key_Backspace);
    Type(code, "7");
    EXPECT_EQ(w.CTX_CODE.Text(), "Op7");

    Key(code, Qt::Key_Return, "\r");
    view.ProcessEvents();
    EXPECT_EQ(app.ActiveControl(), &w.CTX_NOM);
    EXPECT_EQ(code->window()->focusWidget(), nom);
    EXPECT_EQ(w.CTX_CODE.Text(), "Op7") << "Enter is swallowed by the handler";

    // The platform's key codes reach KeyDown; a KeyPress handler swallows its character.
    Key(nom, Qt::Key_F4);
    Key(nom, Qt::Key_Escape, "\x1b");
    Key(nom, Qt::Key_F12);
    Key(nom, Qt::Key_Return, "\r");
    Key(nom, Qt::Key_Delete);
    Key(nom, Qt::Key_Down);
    Key(nom, Qt::Key_F2, {}, Qt::ShiftModifier);
    Key(nom, Qt::Key_Asterisk, "*");
    Type(nom, "B");
    // '*' (8th) keeps whatever code its keyboard layout gives; the others are fixed.
    std::vector<std::pair<int, int>> want = {{115, 0}, {27, 0}, {123, 0}, {13, 0}, {46, 0}, {40, 0}, {113, 1}};
    ASSERT_EQ(w.keys.size(), want.size() + 2);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(w.keys[i], want[i]) << "key " << i;
    EXPECT_EQ(w.keys.back(), std::make_pair(66, 1));
    EXPECT_EQ(w.CTX_NOM.Text(), "B") << "'*' was swallowed by the handler";
    EXPECT_EQ(nom->text(), "B");

    // Text set by code shows at once; the mouse's selection reaches the model.
    w.CTX_NOM.SetText("Durand");
    EXPECT_EQ(nom->text(), "Durand");
    nom->setSelection(1, 3);
    EXPECT_EQ(w.CTX_NOM.SelStart(), 1);
    EXPECT_EQ(w.CTX_NOM.SelLength(), 3);
    // Copy and paste as in any text box.
    Key(nom, Qt::Key_C, "\x03", Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "ura");
    w.CTX_NOM.SetSelStart(6);
    Key(nom, Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(w.CTX_NOM.Text(), "Durandura");
    EXPECT_EQ(nom->text(), "Durandura");

    // Properties in step: visible, enabled, locked, colours, tool tip.
    w.CTX_NOM.SetEnabled(false);
    w.CTX_CODE.SetLocked(true);
    w.CTX_CODE.SetBackColor(ui::RGB(255, 255, 0));
    w.CTX_CODE.SetToolTipText("Code opérateur");
    w.Cmd_OK.SetVisible(false);
    EXPECT_FALSE(nom->isEnabled());
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_EQ(code->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(code->toolTip(), QString::fromUtf8("Code opérateur"));
    EXPECT_TRUE(qtview::ControlWidget(view, w.Cmd_OK)->isHidden());
    w.Unload();
    view.ProcessEvents();
}

// Shift with Home, End and the arrows, and Ctrl+A, select in the box as in any text box: the model
// makes the selection (its key events first) and the widget shows it, caret at the moving end.
TEST(QtView, KeysSelectTextInABoxAndTheWidgetShowsIt) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    auto& w = app.Get<FENTREE>();
    w.Show();
    view.ProcessEvents();
    auto* code = qobject_cast<QLineEdit*>(qtview::ControlWidget(view, w.CTX_CODE));
    ASSERT_TRUE(code);
    Type(code, "Durand");
    Key(code, Qt::Key_Home, {}, Qt::ShiftModifier);
    EXPECT_EQ(w.CTX_CODE.SelStart(), 0);
    EXPECT_EQ(w.CTX_CODE.SelLength(), 6);
    EXPECT_EQ(code->selectedText(), "Durand");
    EXPECT_EQ(code->cursorPosition(), 0);
    Key(code, Qt::Key_Home);
    Key(code, Qt::Key_Right);
    Key(code, Qt::Key_Right, {}, Qt::ShiftModifier);
    Key(code, Qt::Key_End, {}, Qt::ShiftModifier);
    EXPECT_EQ(code->selectedText(), "urand");
    EXPECT_EQ(code->cursorPosition(), 6);
    Key(code, Qt::Key_A, "\x01", Qt::ControlModifier);
    EXPECT_EQ(w.CTX_CODE.SelLength(), 6);
    EXPECT_EQ(code->selectedText(), "Durand");
    // Alt with a letter no control answers types nothing over the selection.
    Key(code, Qt::Key_P, "p", Qt::AltModifier);
    EXPECT_EQ(w.CTX_CODE.Text(), "Durand");
    EXPECT_EQ(code->text(), "Durand");

    // A selection the mouse made from right to left goes on from its caret.
    code->setSelection(4, -3);
    EXPECT_EQ(w.CTX_CODE.SelStart(), 1);
    EXPECT_EQ(w.CTX_CODE.SelLength(), 3);
    Key(code, Qt::Key_Left, {}, Qt::ShiftModifier);
    EXPECT_EQ(w.CTX_CODE.SelText(), "Dura");
    EXPECT_EQ(code->selectedText(), "Dura");
    EXPECT_EQ(code->cursorPosition(), 0);

    // Shift+Delete cuts: the text goes to the clipboard, not only out of the box.
    Key(code, Qt::Key_Delete, {}, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Dura");
    EXPECT_EQ(w.CTX_CODE.Text(), "nd");
    EXPECT_EQ(code->text(), "nd");
    w.Unload();
    view.ProcessEvents();
}

// The screen size given in the environment: what is read and what is not a size.
TEST(QtView, ScreenSizeTextIsReadOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        double width, height;  // 0: not a size
    } cases[] = {
        {"15360x11520", 15360, 11520}, {" 12000 X 9000 ", 12000, 9000}, {"999x100", 999, 100},
        {"123456x654321", 123456, 654321}, {"\t12000x\n9000", 12000, 9000},
        {"", 0, 0}, {"12000", 0, 0}, {"12000x", 0, 0}, {"x9000", 0, 0}, {"99x9000", 0, 0},
        {"12000x1234567", 0, 0}, {"12000*9000", 0, 0}, {"12000 9000", 0, 0}, {"+12000x9000", 0, 0},
        {"12000x9000px", 0, 0}, {"12000xx9000", 0, 0}, {"12.5x9000", 0, 0}, {"12000x9000x1", 0, 0},
    };
    for (const Case& c : cases) {
        const auto size = qtview::ScreenTwipsOf(c.text);
        if (c.width == 0) {
            EXPECT_FALSE(size) << '"' << c.text << '"';
        } else {
            ASSERT_TRUE(size) << '"' << c.text << '"';
            EXPECT_EQ(size->first, c.width) << c.text;
            EXPECT_EQ(size->second, c.height) << c.text;
        }
    }
}

// The toolkit's own dialogs, such as the page setup the view opens before a print, speak French too.
TEST(QtView, ThePrintersDialogsSpeakFrench) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    support::TempDir dir("qt_setup");
    ::setenv("KORV_PRINT_TO_PDF", (dir / "setup.pdf").string().c_str(), 1);
    QStringList texts;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* setup = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!setup) return;
        look.stop();
        texts << setup->windowTitle();
        for (auto* l : setup->findChildren<QLabel*>()) texts << l->text();
        for (auto* b : setup->findChildren<QAbstractButton*>()) texts << b->text();
        for (auto* g : setup->findChildren<QGroupBox*>()) texts << g->title();
        setup->reject();
    });
    look.start(10);
    EXPECT_FALSE(view.PrinterSetupDialog()) << "cancelled";
    ::unsetenv("KORV_PRINT_TO_PDF");
    ASSERT_FALSE(texts.isEmpty()) << "the page set-up dialog was shown";
    EXPECT_EQ(texts.front(), "Mise en page");
    for (const char* french : {"Papier", "Paysage", "Marges", "Annuler"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(french))) << french << " in " << texts.join(" | ").toStdString();
}

TEST(QtView, MessageBoxShownAndAnsweredWithFrenchButtons) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    auto& w = app.Get<FENTREE>();
    w.Show();
    view.ProcessEvents();
    QString title, text;
    QStringList buttons;
    // Answer the box from inside its own loop, as a person would: press "Non".
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        answer.stop();
        title = box->windowTitle();
        text = box->text();
        QPushButton* no = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
            if (b->text() == "&Non") no = qobject_cast<QPushButton*>(b);
        }
        ASSERT_TRUE(no);
        no->click();
    });
    answer.start(10);
    auto* ok = qobject_cast<QPushButton*>(qtview::ControlWidget(view, w.Cmd_OK));
    ASSERT_TRUE(ok);
    ok->click();
    EXPECT_EQ(w.answer, ui::vbNo);
    EXPECT_EQ(title, "KORVATEL") << "the program's name is the default title";
    EXPECT_EQ(text, QString::fromUtf8("Confirmez-vous l'enregistrement ?"));
    EXPECT_EQ(buttons, (QStringList{"&Oui", "&Non"}));
    EXPECT_EQ(app.ActiveControl(), &w.Cmd_OK) << "the click moved the focus to the button";
    w.Unload();
    view.ProcessEvents();
}

// A window kept out of the task bar, over the first one, shows a box: once answered, the window
// is the active one again, where the next keys go (a window manager left to choose passes over
// such windows and hands the keys to the first one).
TEST(QtView, AnAnsweredBoxGivesTheActivationBackToItsWindow) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    auto& menu = app.Get<FENTREE>();
    menu.Show();
    view.ProcessEvents();
    using namespace ui::design;
    ui::Form& tool = app.FormFromDesign(Window("FOUTIL", "Outil", 5000, 2500)
                                            .Border(ui::BorderStyle::FixedSingle).NotInTaskbar()
                                            .Controls({TextBox("CTX_CODE", {120, 120, 1500, 315}).Tab(0)}));
    tool.Show();
    view.ProcessEvents();
    QWidget* toolWindow = qtview::WindowWidget(view, tool);
    ASSERT_TRUE(toolWindow);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == toolWindow; }));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        answer.stop();
        // What the window manager does as the box goes: the activation falls to the first window.
        qtview::WindowWidget(view, menu)->activateWindow();
        if (auto* m = qobject_cast<QMessageBox*>(box)) m->buttons().front()->click();
        else if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
    });
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        answer.start(10);
        if (input) (void)app.InputBox("Date de début de calendrier");
        else app.MsgBox("Cette journée existe déjà dans le calendrier.");
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == toolWindow; }));
        EXPECT_EQ(app.ActiveForm(), &tool);
    }
    tool.Unload();
    menu.Unload();
    view.ProcessEvents();
}

// A message box or an input box is no change of window. The window that opened it keeps the
// model's activation and its focused control, no focus or activation event is raised, the
// activation the window manager hands to another window as the box goes is not the model's, and
// once the box is gone the keyboard reaches the same box as before.
ui::FormDesign AskDesign() {
    using namespace ui::design;
    return Window("FDEMANDE", "Demande", 6000, 2500).Border(ui::BorderStyle::FixedSingle).Controls({
        TextBox("CTX_QTE", {1400, 120, 1500, 315}).Tab(0),
        TextBox("CTX_NOTE", {1400, 600, 3000, 315}).Tab(1),
    });
}

class FDEMANDE : public ui::Form {
public:
    explicit FDEMANDE(ui::App& app) : Form(app, AskDesign()) {
        CTX_QTE.KeyPress = [this](int& KeyAscii) {
            if (KeyAscii != 13) return;
            KeyAscii = 0;
            if (input) (void)this->app().InputBox("Quantité à reporter");
            else this->app().MsgBox("Quantité refusée");
        };
        CTX_QTE.GotFocus = [this] { events.push_back("GotFocus"); };
        CTX_QTE.LostFocus = [this] { events.push_back("LostFocus"); };
    }
    void Form_Activate() override { events.push_back("Form_Activate"); }
    void Form_Deactivate() override { events.push_back("Form_Deactivate"); }
    ui::TextBox& CTX_QTE = Ctl<ui::TextBox>("CTX_QTE");
    std::vector<std::string> events;
    bool input = false;
};

// Two windows: FENTREE behind, FDEMANDE in front with the keyboard on its quantity.
class Box_Windows : public ::testing::Test {
protected:
    void SetUp() override {
        other.Show();
        w.Show();
        view.ProcessEvents();
        window = qtview::WindowWidget(view, w);
        otherWindow = qtview::WindowWidget(view, other);
        qte = qtview::ControlWidget(view, w.CTX_QTE);
        ASSERT_TRUE(window && otherWindow && qte);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window && QApplication::focusWidget() == qte; }));
        ASSERT_EQ(app.ActiveControl(), &w.CTX_QTE);
    }
    void TearDown() override {
        if (w.IsLoaded()) w.Unload();
        if (other.IsLoaded()) other.Unload();
        view.ProcessEvents();
    }
    ui::App app{"KORVATEL"};
    qtview::View view{app};
    FENTREE& other = app.Get<FENTREE>();
    FDEMANDE& w = app.Get<FDEMANDE>();
    QWidget* window = nullptr;
    QWidget* otherWindow = nullptr;
    QWidget* qte = nullptr;
};

TEST_F(Box_Windows, ABoxIsNoChangeOfWindow) {
    support::Box_Answers boxes({qtview::WindowWidget(view, other)}, &app);
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        w.input = input;
        w.events.clear();
        const std::size_t before = boxes.Texts().size();
        ASSERT_TRUE(support::Press_Key(Qt::Key_Return));
        ASSERT_EQ(boxes.Texts().size(), before + 1);
        EXPECT_EQ(boxes.Texts().back(), input ? "Quantité à reporter" : "Quantité refusée");
        view.ProcessEvents();
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window && QApplication::focusWidget() == qte; }));
        view.ProcessEvents();
        EXPECT_EQ(w.events, std::vector<std::string>{});
        EXPECT_EQ(app.ActiveForm(), &w);
        EXPECT_EQ(app.ActiveControl(), &w.CTX_QTE);
        // The keyboard reaches the same box.
        const std::string typed = input ? "8" : "7";
        ASSERT_TRUE(support::Type_Keys(QString::fromStdString(typed)));
        EXPECT_EQ(w.CTX_QTE.Text().substr(w.CTX_QTE.Text().size() - 1), typed);
    }
    EXPECT_EQ(boxes.Texts().size(), 2u);
}

// After a box, a window the user makes active past the activation the view gives back (a click on
// its title bar) is the model's at the user's next key, which goes to that window.
TEST_F(Box_Windows, AfterABoxTheWindowTheUserChoseTakesTheKeys) {
    {
        support::Box_Answers boxes({}, &app);
        ASSERT_TRUE(support::Press_Key(Qt::Key_Return));
        ASSERT_EQ(boxes.Texts().size(), 1u);
    }
    view.ProcessEvents();
    w.events.clear();
    // The window manager's activations are answered by giving the activation back, a few times.
    bool stays = false;
    for (int i = 0; i < 8 && !stays; ++i) {
        otherWindow->activateWindow();
        view.ProcessEvents();
        view.ProcessEvents();
        stays = QApplication::activeWindow() == otherWindow;
    }
    ASSERT_TRUE(stays);
    EXPECT_EQ(app.ActiveForm(), &w);
    EXPECT_EQ(w.events, std::vector<std::string>{});
    ASSERT_TRUE(support::Type_Keys("z"));
    EXPECT_EQ(app.ActiveForm(), &other);
    EXPECT_EQ(w.events, (std::vector<std::string>{"LostFocus", "Form_Deactivate"}));
    EXPECT_EQ(other.CTX_CODE.Text(), "z");
}

// --- a modal dialog: the caller waits in a nested loop until the dialog hides ---

ui::FormDesign ChoiceDesign() {
    using namespace ui::design;
    return Window("FCHOIX", "Choix", 4000, 2000)
        .Border(ui::BorderStyle::FixedDialog).NoControlBox().NotInTaskbar().StartUp(ui::StartUpPosition::CenterScreen)
        .Controls({
            TextBox("CTX_VALEUR", {120, 120, 2000, 315}),
            CommandButton("Cmd_OK", {2500, 900, 1000, 375}, "OK"),
        });
}

class FCHOIX : public ui::Form {
public:
    explicit FCHOIX(ui::App& app) : Form(app, ChoiceDesign()) {
        Ctl<ui::CommandButton>("Cmd_OK").Click = [this] { Hide(); };
    }
};

TEST(QtView, ModalWindowRunsANestedLoopUntilHidden) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    auto& w = app.Get<FENTREE>();
    w.Show();
    view.ProcessEvents();
    std::string chosen;
    bool flagsChecked = false;
    w.Cmd_OK.Click = [&] {
        auto& c = app.Get<FCHOIX>();
        c.Show(ui::vbModal);
        chosen = c.Ctl<ui::TextBox>("CTX_VALEUR").Text();
        c.Unload();
    };
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
        ui::Form* c = app.FormByName("FCHOIX", false);
        if (!c || !c->Visible()) return;
        script.stop();
        QWidget* top = qtview::WindowWidget(view, *c);
        ASSERT_TRUE(top);
        flagsChecked = top->isModal() && (top->windowFlags() & Qt::Tool) == Qt::Tool &&
                       !(top->windowFlags() & Qt::WindowCloseButtonHint);
        // Centred on the 12000 x 9000 screen.
        EXPECT_EQ(c->Left(), 4000);
        EXPECT_EQ(c->Top(), 3500);
        QWidget* box = qtview::ControlWidget(view, c->Ctl<ui::TextBox>("CTX_VALEUR"));
        Type(box, "X9");
        qobject_cast<QPushButton*>(qtview::ControlWidget(view, c->Ctl<ui::CommandButton>("Cmd_OK")))->click();
    });
    script.start(10);
    qobject_cast<QPushButton*>(qtview::ControlWidget(view, w.Cmd_OK))->click();
    EXPECT_EQ(chosen, "X9");
    EXPECT_TRUE(flagsChecked);
    EXPECT_EQ(app.FormByName("FCHOIX", false), nullptr);
    w.Unload();
    view.ProcessEvents();
}

// --- a bound grid: an edited cell goes to its row when the cursor leaves the row ---

struct BoundGridTest : ::testing::Test {
    support::TempDir dir{"qt_grid"};
    std::filesystem::path file = dir / "PROD.MDB";
    db::Database db = support::DatabaseWithTable(
        file, {"TSEC", {support::Text("TSEC_CodSec", 6, false), support::Text("TSEC_LibSec", 40)}, {support::PrimaryKey({"TSEC_CodSec"})}},
        {{"MEC", "Mécanique"}, {"SOU", "Soudure"}, {"TOL", "Tôlerie"}});
    void TearDown() override { db.Close(); }
};

TEST_F(BoundGridTest, CellEditReachesTheBoundRow) {
    using namespace ui::design;
    const ui::FormDesign d = Window("FSEC", "Sections", 7000, 4000).Controls({
        DataSource("DBD_TSEC", "select * from TSEC order by TSEC_CodSec"),
        Grid("DBG_TSEC", {60, 60, 6600, 3000}).Tab(0).Bound("DBD_TSEC").Columns({
            Column("Code", "TSEC_CodSec", 8), Column("Libellé", "TSEC_LibSec", 30)}),
    });
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(d);
    f.Ctl<ui::DataSource>("DBD_TSEC").SetDatabaseName(file.string());
    f.Show();
    view.ProcessEvents();
    auto& g = f.Ctl<ui::Grid>("DBG_TSEC");
    ASSERT_EQ(g.MaxRows(), 3);
    auto* area = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(view, g));
    ASSERT_TRUE(area);
    // Click the label of the second row: the cell's place in twips, as the model computes it.
    ui::CellRect rc = g.CellPosition(2, 2);
    ASSERT_TRUE(rc.visible);
    Click(area->viewport(), QPoint(static_cast<int>((rc.x + rc.width / 2) / 15), static_cast<int>((rc.y + rc.height / 2) / 15)));
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(app.ActiveControl(), &g);
    Type(area, "Assemblage");
    EXPECT_TRUE(view.Snapshot(f, std::string(KORV_TEST_OUTPUT) + "/grid_editing.png"));
    Key(area, Qt::Key_Down);
    EXPECT_EQ(g.ActiveRow(), 3);
    auto rs = db.OpenRecordset("select TSEC_LibSec from TSEC where TSEC_CodSec = 'SOU'");
    ASSERT_FALSE(rs.EOF());
    EXPECT_EQ(rs.Get(0).AsText(), "Assemblage");
    f.Unload();
    view.ProcessEvents();
}

}  // namespace
