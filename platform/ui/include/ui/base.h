// Basic vocabulary of the window model: twips, colours, fonts, key codes, message-box constants,
// property values of a design, and the event slots that carry a control's handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace ui {

class App;
class Form;
class Control;
class Grid;
class DataSource;

// Geometry is in twips (15 to a pixel at 96 dpi), kept as doubles: scaling gives fractions.
inline constexpr double kTwipsPerPixel = 15.0;
// The screen the windows were designed for.
inline constexpr double kDesignScreenWidth = 12000.0;
inline constexpr double kDesignScreenHeight = 9000.0;
// The height a menu bar takes from a window's client area.
inline constexpr double kMenuBarHeight = 300.0;

// A colour as the system stores it: 0x00BBGGRR, or a system colour 0x800000nn. Read back unchanged.
using Color = std::uint32_t;
inline constexpr Color kButtonFace = 0x8000000F;   // system colour: button face
inline constexpr Color kWindowText = 0x80000008;   // system colour: window text
inline constexpr Color kWindowBackground = 0x80000005;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color RGB(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct Font {
    std::string Name = "MS Sans Serif";
    double Size = 8.25;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int Charset = 0;  // 0 ANSI; translated windows take the settings' character set
    friend bool operator==(const Font&, const Font&) = default;
};

// Error of the window layer (a property or method used in a way the control does not allow).
class Error : public std::runtime_error {
public:
    Error(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
    int Number() const noexcept { return number_; }

private:
    int number_;
};

// Thrown by App::End to stop the running handler at once; caught where the outermost event
// entered the model (the program has then ended).
struct EndProgram {};

// ---------------------------------------------------------------------------------------------
// Keys. Key codes (KeyDown/KeyUp) as the platform numbers them; KeyPress gets a character code.
// ---------------------------------------------------------------------------------------------
namespace key {
inline constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                     Pause = 19, Capital = 20, Escape = 27, Space = 32, PageUp = 33, PageDown = 34,
                     End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Print = 42,
                     Snapshot = 44, Insert = 45, Delete = 46, Help = 47;
inline constexpr int D0 = 48;        // '0'..'9' = 48..57; 'A'..'Z' = 65..90
inline constexpr int Numpad0 = 96;   // keypad digits 96..105
inline constexpr int Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111;
inline constexpr int F1 = 112;       // F1..F16 = 112..127
inline constexpr int F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119,
                     F9 = 120, F10 = 121, F11 = 122, F12 = 123;
inline constexpr int NumLock = 144, ScrollLock = 145;
}  // namespace key

// Shift argument of key and mouse events: a mask.
inline constexpr int kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;
// Button argument of mouse events.
inline constexpr int kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;

// One keystroke as it reaches a control: the key code, the shift mask and the character it makes
// (0 for keys that make none: arrows, function keys, Delete...).
struct KeyStroke {
    int keyCode = 0;
    int shift = 0;
    char32_t ch = 0;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// ---------------------------------------------------------------------------------------------
// Message and input boxes: the platform's constants.
// ---------------------------------------------------------------------------------------------
inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3,
                     vbYesNo = 4, vbRetryCancel = 5;
inline constexpr int vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512;
inline constexpr int vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6,
                     vbNo = 7;

// Show modes, window states, mouse pointers, unload modes.
inline constexpr int vbModeless = 0, vbModal = 1;
inline constexpr int vbNormal = 0, vbMinimized = 1, vbMaximized = 2;
inline constexpr int vbDefault = 0, vbArrow = 1, vbHourglass = 11;
inline constexpr int vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3;

// ---------------------------------------------------------------------------------------------
// A property value in a design or read by name: nothing, a Boolean, a number or a text.
// ---------------------------------------------------------------------------------------------
class PropValue {
public:
    PropValue() = default;
    PropValue(bool b) : v_(b) {}
    template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
    PropValue(T n) : v_(static_cast<double>(n)) {}
    PropValue(const char* s) : v_(std::string(s)) {}
    PropValue(std::string s) : v_(std::move(s)) {}
    PropValue(std::string_view s) : v_(std::string(s)) {}

    bool IsEmpty() const { return v_.index() == 0; }
    bool IsBool() const { return v_.index() == 1; }
    bool IsNumber() const { return v_.index() == 2; }
    bool IsText() const { return v_.index() == 3; }
    bool AsBool() const;          // number ≠ 0, "True"/"-1"/"1"
    double AsDouble() const;      // Boolean True = -1; numeric text parsed; else 0
    int AsInt() const { return static_cast<int>(AsDouble()); }
    Color AsColor() const { return static_cast<Color>(static_cast<std::int64_t>(AsDouble())); }
    std::string AsText() const;   // numbers without trailing zeros; True/False

    friend bool operator==(const PropValue&, const PropValue&) = default;

private:
    std::variant<std::monostate, bool, double, std::string> v_;
};

// ---------------------------------------------------------------------------------------------
// An event slot: holds the one handler a window wires to a control's event.
//   CTX_CODE.KeyPress = [this](int& KeyAscii) { CTX_CODE_KeyPress(KeyAscii); };
// Firing a slot whose handler is already running (re-entered from that handler, e.g. through
// DoEvents) is skipped: a handler never re-enters itself.
// ---------------------------------------------------------------------------------------------
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event& operator=(Handler h) {
        handler_ = std::move(h);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(handler_); }
    bool Running() const { return running_; }

    // Fires the handler; returns false when there is none or it is running already.
    bool operator()(Args... args) {
        if (!handler_ || running_) return false;
        running_ = true;
        struct Reset {
            bool& r;
            ~Reset() { r = false; }
        } reset{running_};
        handler_(std::forward<Args>(args)...);
        return true;
    }

private:
    Handler handler_;
    bool running_ = false;
};

// Kinds of control.
enum class Kind {
    Label,
    TextBox,
    CommandButton,
    PressButton,   // the grid maker's button (press event, two face colours, keeps its size)
    CheckBox,
    OptionButton,
    Frame,
    PictureBox,
    Image,
    Shape,
    Line,
    ComboBox,      // standard combo
    ListBox,
    ListCombo,     // the grid maker's multi-column list combo
    DataCombo,     // data-bound drop-down list
    TabSet,
    Calendar,
    MonthView,
    UpDown,
    DriveList,
    DirList,
    Timer,
    Menu,
    DataSource,    // the data-source control
    ImageList,
    Grid,
    PageView,      // pages of a document, one at a time (the report viewer)
};
std::string_view KindName(Kind k);

// What changed, for the view that mirrors the model.
enum class Prop {
    Caption, Text, Geometry, Visible, Enabled, Font, BackColor, ForeColor, Value, List, ListIndex,
    Picture, Tabs, CurrentTab, ZOrder, Locked, Selection, Checked, Style, WindowState, MousePointer,
    Interval, Cells, Layout, ActiveCell, Scroll, Other,
};

}  // namespace ui
