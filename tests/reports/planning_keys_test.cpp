// The planning print windows through the Qt view, keys sent to the widgets as a person types them:
// a message shown on leaving a box or on a press, answered with OK, leaves the focus where the
// window puts it (the day box emptied, the section list, the start box); the detailed plan's end
// is brought back to 350 days after its start when the box is left.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../qt/wait_for.h"
#include "planning_fixture.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "reports/fchar.h"
#include "reports/fchardetail.h"
#include "reports/fimpplan.h"

namespace {

int argc = 1;
char name[] = "planning_keys";
char* argv[] = {name, nullptr};

class PlanningKeys : public reports_test::Planning {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        Planning::SetUp();
    }
    void TearDown() override {
        view->ProcessEvents();
        view.reset();
        Planning::TearDown();
    }
    // Shows a window and waits until it is the active one, its first box holding the focus.
    template <class F>
    F& Open() {
        app.Dispatch([&] { app.Get<F>().Show(ui::vbModeless); });
        view->ProcessEvents();
        QWidget* w = qtview::WindowWidget(*view, app.Get<F>());
        EXPECT_TRUE(w);
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == w; }));
        return app.Get<F>();
    }
    QWidget* W(ui::Control& c) { return qtview::ControlWidget(*view, c); }
    // True when the focus is in the control's widget (an editable list's own line included).
    bool HasFocus(ui::Control& c) {
        QWidget* w = W(c);
        QWidget* f = QApplication::focusWidget();
        return w && f && (f == w || w->isAncestorOf(f));
    }
    // Answers the next message boxes with their first button, keeping their texts.
    void AnswerBoxes() {
        answer = std::make_unique<QTimer>();
        QObject::connect(answer.get(), &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            messages.push_back(box->text().toStdString());
            box->buttons().front()->click();
        });
        answer->start(10);
    }
    // Types into the widget with the focus, then presses a key there.
    static void Keys(const QString& text, Qt::Key key) {
        if (!text.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    }
    QApplication qt{argc, argv};
    std::unique_ptr<qtview::View> view = std::make_unique<qtview::View>(app);
    std::unique_ptr<QTimer> answer;
    std::vector<std::string> messages;
};

TEST_F(PlanningKeys, DailyPlanningADayWithoutHoursEmptiesTheBoxAndKeepsTheFocus) {
    auto& f = Open<reports::FIMPPLAN>();
    auto& day = f.Ctl<ui::TextBox>("CTX_DATE");
    ASSERT_TRUE(HasFocus(day));
    AnswerBoxes();
    Keys("10/01/2024", Qt::Key_Return);  // no hours on that day: Enter moves on, the check refuses it
    ASSERT_TRUE(WaitFor([&] { return !messages.empty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(messages, std::vector<std::string>{"Aucun planning n'a été saisi pour cette date."});
    EXPECT_EQ(day.Text(), "");
    EXPECT_TRUE(HasFocus(day));
    Keys("9/1/24", Qt::Key_Return);  // a day with hours: accepted, rewritten, the focus moves on
    EXPECT_EQ(day.Text(), "09/01/2024");
    EXPECT_TRUE(WaitFor([&] { return HasFocus(f.Ctl<ui::OptionButton>("BXO_TYPIMP", 0)); }));
    EXPECT_EQ(messages.size(), 1u);
    app.Dispatch([&] { f.Unload(); });
}

TEST_F(PlanningKeys, WorkloadAnUnknownSectionLeavesTheFocusInTheList) {
    auto& f = Open<reports::FCHAR>();
    Keys("8/1/24", Qt::Key_Return);
    Keys("12/1/24", Qt::Key_Return);
    auto& list = f.Ctl<ui::DataCombo>("DBC_SEC");
    ASSERT_TRUE(WaitFor([&] { return HasFocus(list); }));
    QTest::keyClicks(QApplication::focusWidget(), "ZZ");
    AnswerBoxes();
    auto* preview = qobject_cast<QPushButton*>(W(f.Ctl<ui::CommandButton>("Cmd_Imprimer", 0)));
    ASSERT_TRUE(preview);
    QTest::mouseClick(preview, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !messages.empty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(messages, std::vector<std::string>{"Section main d'oeuvre inconnue !!!"});
    EXPECT_TRUE(WaitFor([&] { return HasFocus(list); }));
    EXPECT_EQ(list.Text(), "ZZ");
    Keys("", Qt::Key_Delete);  // Delete empties the list: all sections
    EXPECT_EQ(list.Text(), "");
    app.Dispatch([&] { f.Unload(); });
}

TEST_F(PlanningKeys, DetailedPlanDatesCheckedAndCappedOnLeavingTheBoxes) {
    auto& f = Open<reports::FCHARDETAIL>();
    auto& start = f.Ctl<ui::TextBox>("CTX_DATE", 0);
    auto& end = f.Ctl<ui::TextBox>("CTX_DATE", 1);
    ASSERT_TRUE(HasFocus(start));
    AnswerBoxes();
    Keys("abc", Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return !messages.empty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(messages, std::vector<std::string>{"Date incorrecte."});
    EXPECT_EQ(start.Text(), "");
    EXPECT_TRUE(HasFocus(start));
    Keys("1/1/24", Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return HasFocus(end); }));
    Keys("31/12/2024", Qt::Key_Tab);
    EXPECT_EQ(start.Text(), "01/01/2024");
    EXPECT_EQ(end.Text(), "16/12/2024");
    EXPECT_EQ(messages.size(), 1u);
    app.Dispatch([&] { f.Unload(); });
}

}  // namespace
