// Colours, fonts, keys and texts between the window model and Qt.
#include <QHash>
#include <cmath>

#include "internal.h"

namespace qtview {

// The size is passed explicitly, so a text holding a zero byte is converted whole instead of
// stopping there.
QString QStr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Str(const QString& s) { return s.toStdString(); }

// Turns a count of whole characters into an index in Qt's UTF-16 text, where a character beyond
// the basic plane takes two units. With "a", an emoji and "b", 2 characters give index 3. A
// negative count gives 0 and one past the end gives the text's size; a high surrogate that ends
// the text counts as one unit.
int Utf16Index(const QString& s, int chars) {
    int i = 0;
    for (int n = 0; n < chars && i < s.size(); ++n) i += (s.at(i).isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
    return i;
}
// The inverse of Utf16Index. An index that falls inside a surrogate pair counts the whole pair:
// with "a", an emoji and "b", both index 2 and index 3 give 2 characters.
int CharIndex(const QString& s, int utf16) {
    int n = 0;
    for (int i = 0; i < utf16 && i < s.size(); ++n) i += (s.at(i).isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
    return n;
}

// Gives a caption as the user reads it: "&Oui" becomes "Oui" and "A && B" becomes "A & B". A lone
// "&" at the end is dropped.
QString StripMnemonic(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                // Steps over the second "&" of the pair, which would otherwise be read as the
                // start of another mnemonic: "&&&x" gives "&x".
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// The system colours as a desktop of the program's time draws them (a light, flat scheme).
QColor ToQColor(ui::Color c) {
    // The top bit tells a system colour from a plain one. The table entries are written 0xRRGGBB,
    // the reverse of the model's byte order, so the two branches take the bytes apart differently.
    if (c & 0x80000000u) {
        static constexpr unsigned kSys[] = {
            0xC8C8C8,  // 0 scroll bar
            0x3A6EA5,  // 1 desktop
            0x0A246A,  // 2 active caption
            0x808080,  // 3 inactive caption
            0xF0F0F0,  // 4 menu
            0xFFFFFF,  // 5 window
            0x646464,  // 6 window frame
            0x000000,  // 7 menu text
            0x000000,  // 8 window text
            0xFFFFFF,  // 9 caption text
            0xB4B4B4,  // 10 active border
            0xF4F7FC,  // 11 inactive border
            0xABABAB,  // 12 application workspace
            0x3399FF,  // 13 highlight
            0xFFFFFF,  // 14 highlight text
            0xF0F0F0,  // 15 button face
            0xA0A0A0,  // 16 button shadow
            0x6D6D6D,  // 17 grey text
            0x000000,  // 18 button text
            0xD4D0C8,  // 19 inactive caption text
            0xFFFFFF,  // 20 button highlight
            0x696969,  // 21 3D dark shadow
            0xE3E3E3,  // 22 3D light
            0x000000,  // 23 tool-tip text
            0xFFFFE1,  // 24 tool-tip background
        };
        // Only the low byte picks the entry: 0x8000000F gives entry 15, the button face. An index
        // past the table's end gives the same light grey, 0xF0F0F0.
        unsigned i = c & 0xFFu;
        unsigned rgb = i < std::size(kSys) ? kSys[i] : 0xF0F0F0;
        return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    // Red is in the low byte here: 0x000000FF is pure red and 0x00FF0000 pure blue.
    return QColor::fromRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QFont ToQFont(const ui::Font& f) {
    QString name = QStr(f.Name).trimmed();
    QString lower = name.toLower();
    QString family;
    // Names are compared trimmed and in lower case, and an empty name counts as the default sans
    // serif. The space in "arial " takes in variants such as "Arial Narrow" without catching other
    // families whose names merely begin with those letters.
    if (lower.isEmpty() || lower == "ms sans serif" || lower == "microsoft sans serif" || lower == "arial" ||
        lower == "tahoma" || lower == "verdana" || lower == "helvetica" || lower == "system" ||
        lower == "ms shell dlg" || lower == "segoe ui" || lower.startsWith("arial "))
        family = "Liberation Sans";
    else if (lower == "courier new" || lower == "courier" || lower == "lucida console" || lower == "fixedsys" ||
             lower == "terminal")
        family = "Liberation Mono";
    else if (lower == "times new roman" || lower == "times" || lower == "ms serif")
        family = "Liberation Serif";
    else
        family = name;
    QFont q;
    // An unknown family falls back on Liberation Sans; a family given twice would make the toolkit
    // ask the system for every fallback font of the family when it first loads it.
    if (family == "Liberation Sans") q.setFamilies({family});
    else q.setFamilies({family, "Liberation Sans"});
    q.setStyleHint(family == "Liberation Mono" ? QFont::TypeWriter : QFont::SansSerif);
    // A size of zero or less falls back on 8.25 points, which makes 11 pixels.
    double size = f.Size > 0 ? f.Size : 8.25;
    // Points become pixels at 96 dpi whatever the screen's own resolution, so text keeps in
    // proportion to controls laid out at 15 twips to a pixel. 10 points give 13.33, rounded to 13.
    // Qt refuses a pixel size below 1, hence the floor.
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(size * 96.0 / 72.0))));
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    q.setStrikeOut(f.Strikethrough);
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

int ShiftMask(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ui::kShiftMask;
    if (m & Qt::ControlModifier) s |= ui::kCtrlMask;
    if (m & Qt::AltModifier) s |= ui::kAltMask;
    return s;
}
// For the one button that caused an event; ButtonMask is for the set held down during it. Buttons
// other than these three give 0.
int ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return ui::kLeftButton;
    case Qt::RightButton: return ui::kRightButton;
    case Qt::MiddleButton: return ui::kMiddleButton;
    default: return 0;
    }
}
int ButtonMask(Qt::MouseButtons b) {
    int m = 0;
    if (b & Qt::LeftButton) m |= ui::kLeftButton;
    if (b & Qt::RightButton) m |= ui::kRightButton;
    if (b & Qt::MiddleButton) m |= ui::kMiddleButton;
    return m;
}

int KeyCodeOf(int k, Qt::KeyboardModifiers mods) {
    using namespace ui;
    bool keypad = mods & Qt::KeypadModifier;
    // The same Qt key stands for a digit on the main row and on the keypad; only the modifier
    // tells them apart.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return (keypad ? key::Numpad0 : key::D0) + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F16) return key::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return key::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It gets Tab's code, and the direction is left to
    // the shift mask.
    case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Return;
    case Qt::Key_Shift: return key::Shift;
    case Qt::Key_Control: return key::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return key::Menu;
    case Qt::Key_Pause: return key::Pause;
    case Qt::Key_CapsLock: return key::Capital;
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return key::PageUp;
    case Qt::Key_PageDown: return key::PageDown;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Print: return key::Snapshot;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_Help: return key::Help;
    case Qt::Key_NumLock: return key::NumLock;
    case Qt::Key_ScrollLock: return key::ScrollLock;
    case Qt::Key_Asterisk: return key::Multiply;
    case Qt::Key_Plus: return keypad ? key::Add : 187;
    case Qt::Key_Minus: return keypad ? key::Subtract : 189;
    case Qt::Key_Period: return keypad ? key::Decimal : 190;
    case Qt::Key_Slash: return keypad ? key::Divide : 191;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // KeyStrokeOf takes this 0 as the sign to look for a code from the typed character instead.
    default: return 0;
    }
}

// The way back from a model key code to a Qt key. Codes outside the ranges and the list below,
// such as those of the keypad or of punctuation, give Key_unknown.
int QtKeyOf(int keyCode) {
    if (keyCode >= 'A' && keyCode <= 'Z') return Qt::Key_A + (keyCode - 'A');
    if (keyCode >= ui::key::D0 && keyCode <= ui::key::D0 + 9) return Qt::Key_0 + (keyCode - ui::key::D0);
    if (keyCode >= ui::key::F1 && keyCode <= ui::key::F1 + 15) return Qt::Key_F1 + (keyCode - ui::key::F1);
    static const int keys[] = {Qt::Key_Backspace, Qt::Key_Tab,   Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space,
                               Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,   Qt::Key_Left,
                               Qt::Key_Up,        Qt::Key_Right, Qt::Key_Down,   Qt::Key_Insert, Qt::Key_Delete};
    // Each candidate is run through KeyCodeOf, so the two directions cannot disagree. Return is
    // listed and Enter is not, as both have the same code.
    for (int k : keys)
        if (KeyCodeOf(k, Qt::NoModifier) == keyCode) return k;
    return Qt::Key_unknown;
}

ui::KeyStroke KeyStrokeOf(int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    ui::KeyStroke k;
    k.shift = ShiftMask(mods);
    k.keyCode = KeyCodeOf(qtKey, mods);
    char32_t ch = 0;
    if (!text.isEmpty()) {
        // UCS-4 keeps a surrogate pair as one character; only the first character of the text is
        // used.
        auto u = text.toUcs4();
        if (!u.isEmpty()) ch = u.front();
    }
    // For these keys the character is set from the key code, whatever text Qt supplied. Tab and
    // Delete yield no character, only a key code.
    switch (k.keyCode) {
    case ui::key::Return: ch = 13; break;
    case ui::key::Escape: ch = 27; break;
    case ui::key::Back: ch = 8; break;
    case ui::key::Tab: ch = 0; break;
    case ui::key::Delete: ch = 0; break;
    default: break;
    }
    // Drops DEL and the control characters, except Return, Escape and Backspace; with Ctrl held,
    // the other control characters are kept.
    if (ch == 127 || (ch < 32 && ch != 13 && ch != 27 && ch != 8 && !(k.shift & ui::kCtrlMask))) ch = 0;
    // Ctrl with a letter makes the control character, as on the platform.
    if ((k.shift & ui::kCtrlMask) && !(k.shift & ui::kAltMask) && k.keyCode >= 65 && k.keyCode <= 90)
        ch = static_cast<char32_t>(k.keyCode - 64);
    // Alt with a character is a command (an access key, a menu title), never typed text.
    if ((k.shift & ui::kAltMask) && !(k.shift & ui::kCtrlMask) && ch >= 32) ch = 0;
    // Serves keys such as accented letters, which KeyCodeOf does not know. It must come after the
    // Alt rule: a character cleared there no longer supplies a code.
    if (k.keyCode == 0 && ch != 0) k.keyCode = ui::KeyForChar(ch).keyCode;
    k.ch = ch;
    return k;
}

// The thickness of one side of the frame: 60 twips are 4 pixels.
double BorderTwips(const ui::FormDesign& d) {
    return d.borderStyle == ui::BorderStyle::None ? 0 : 60;
}
double TitleTwips(const ui::FormDesign& d) {
    if (d.borderStyle == ui::BorderStyle::None || !d.titleBar) return 0;
    // 285 twips are 19 pixels, for the low title bar of tool windows; 405 are 27, for the others.
    return d.borderStyle == ui::BorderStyle::FixedToolWindow || d.borderStyle == ui::BorderStyle::SizableToolWindow
               ? 285
               : 405;
}

}  // namespace qtview
