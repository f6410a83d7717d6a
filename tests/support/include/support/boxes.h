// A person at the keyboard and at the message boxes of a test through the Qt view (offscreen):
// keys go where the keyboard's go (the focus widget of the active window), and every box the
// program opens is read and answered from inside its own loop, as a person answers it.
//
//   support::Box_Answers boxes({qtview::WindowWidget(view, mainMenu)}, &app);  // the window manager's pick
//   support::Type_Keys("3");
//   support::Press_Key(Qt::Key_Tab);
//   EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"4 lettres majuscules pour le mot de passe !"});
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ui {
class App;
}

namespace support {

// Lets the event loop run until the condition holds (never a fixed time): at most 500 turns of
// 10 ms; true when it holds.
bool Wait_For(const std::function<bool()>& done);

// The widget the keyboard reaches: the focus widget, else the active window; nullptr when no
// window of the program is active.
QWidget* Keyboard_Target();
// One key pressed and let go where the keyboard's go; false when it reaches nothing.
bool Press_Key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Characters typed one by one (ASCII); false when one reaches nothing.
bool Type_Keys(const QString& text);

// Answers the message and input boxes the program opens while it lives: with the buttons queued by
// Then (by their text, e.g. "&Non"), else with the box's default button (an input box is
// accepted as filled). The window manager's picks, when given, are made the active window in turn
// as each box goes, as a window manager does that hands the activation to other windows of the
// program when a box closes (before the program's window has it back). A program that opens its box again and again is ended past `most` boxes (its
// boxes closed, its handlers unwound; App::End with a failure status), so that the test goes on
// and sees how many it opened.
class Box_Answers {
public:
    explicit Box_Answers(std::vector<QWidget*> managersPicks = {}, ui::App* app = nullptr, int most = 8);
    ~Box_Answers();
    Box_Answers(const Box_Answers&) = delete;
    Box_Answers& operator=(const Box_Answers&) = delete;
    Box_Answers& Then(const QString& button);
    // The texts of the boxes answered so far, in order.
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    void Look();
    std::vector<QPointer<QWidget>> picks_;
    ui::App* app_;
    int most_;
    std::deque<QString> buttons_;
    std::vector<std::string> texts_;
    QTimer timer_;
};

}  // namespace support
