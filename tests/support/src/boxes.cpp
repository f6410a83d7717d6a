/*
 * Sends keys to the focused widget and answers modal boxes from a timer. A modal box blocks the
 * code that opened it but runs an event loop of its own, in which the timer still fires; Look then
 * records the box's text and closes it, and the blocked code goes on. A Box_Answers must therefore
 * exist before the box opens.
 */
#include "support/boxes.h"

#include "ui/app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QTest>
#include <QMessageBox>
#include <QPushButton>

namespace support {

bool Wait_For(const std::function<bool()>& done) {
    // The condition is tested before each turn, so one that already holds costs no wait; the
    // longest wait is about 5 seconds.
    for (int i = 0; i < 500 && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

QWidget* Keyboard_Target() {
    if (QWidget* w = QApplication::focusWidget()) return w;
    return QApplication::activeWindow();
}

// Through the toolkit's test keys: the shortcut map first (a menu bar's Alt+letter), then the
// widget, as the keyboard's keys go.
bool Press_Key(int qtKey, Qt::KeyboardModifiers mods) {
    QWidget* to = Keyboard_Target();
    if (!to) return false;
    QTest::keyClick(to, static_cast<Qt::Key>(qtKey), mods);
    return true;
}

bool Type_Keys(const QString& text) {
    for (QChar ch : text) {
        // Looked up again for each character, since a key may move the focus.
        QWidget* to = Keyboard_Target();
        if (!to) return false;
        QTest::keyClick(to, ch.toLatin1());
    }
    return true;
}

Box_Answers::Box_Answers(std::vector<QWidget*> managersPicks, ui::App* app, int most) : app_(app), most_(most) {
    // A QPointer becomes null when its widget is deleted, which Look tests before using it.
    for (QWidget* w : managersPicks) picks_.emplace_back(w);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(10);
}

Box_Answers::~Box_Answers() { timer_.stop(); }

Box_Answers& Box_Answers::Then(const QString& button) {
    buttons_.push_back(button);
    return *this;
}

void Box_Answers::Look() {
    QWidget* box = QApplication::activeModalWidget();
    auto* message = qobject_cast<QMessageBox*>(box);
    auto* input = qobject_cast<QInputDialog*>(box);
    if (!message && !input) return;
    if (!box->isVisible()) return;
    texts_.push_back((message ? message->text() : input->labelText()).toStdString());
    // The text is already recorded: with a limit of 8, the ninth box ends the program and Texts()
    // holds nine. Without an app there is no limit.
    if (static_cast<int>(texts_.size()) > most_ && app_) {
        if (app_->Ended()) return;
        // The view closes the boxes open; the handlers that opened them unwind.
        try {
            // The exception stops here, as it must not pass through Qt's event loop.
            app_->End(1);
        } catch (const ui::EndProgram&) {
        }
        return;
    }
    QString wanted;
    if (!buttons_.empty()) {
        wanted = buttons_.front();
        buttons_.pop_front();
    }
    if (input) {
        if (wanted == "Annuler") input->reject();
        else input->accept();
    } else {
        // The default button stands unless a button bears exactly the wanted text.
        QAbstractButton* chosen = message->defaultButton();
        for (QAbstractButton* b : message->buttons())
            if (!wanted.isEmpty() && b->text() == wanted) chosen = b;
        if (chosen) chosen->click();
        else message->reject();
    }
    // As the box goes, the window manager hands the activation to the windows it picks.
    for (const QPointer<QWidget>& w : picks_)
        if (w && w->isVisible()) w->activateWindow();
}

}  // namespace support
