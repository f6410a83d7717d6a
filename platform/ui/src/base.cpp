/*
 * Converts loosely typed property values between boolean, number and text, names the control
 * kinds, and compares names without regard to case. The conversions switch on the index of the
 * stored variant: 1 is bool, 2 double, 3 string, and anything else gives false, 0 or empty text.
 * Comparison of text beyond ASCII works on decoded code points, so EqualsNoCase hands over to
 * NoCaseLess once it meets such a byte.
 */
#include "ui/base.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/utf8.h"
#include "ui/controls.h"

namespace ui {

bool PropValue::AsBool() const {
    switch (v_.index()) {
    case 1: return std::get<bool>(v_);
    case 2: return std::get<double>(v_) != 0;
    case 3: {
        const auto& s = std::get<std::string>(v_);
        return EqualsNoCase(s, "True") || s == "-1" || s == "1";
    }
    default: return false;
    }
}

double PropValue::AsDouble() const {
    switch (v_.index()) {
    // True is -1 as a number, the Visual Basic convention; AsBool reads it back as true because it
    // is not zero.
    case 1: return std::get<bool>(v_) ? -1.0 : 0.0;
    case 2: return std::get<double>(v_);
    case 3: {
        std::string s = std::get<std::string>(v_);
        // A decimal comma is accepted: "1,5" becomes "1.5", the form from_chars needs whatever the
        // locale.
        for (auto& c : s)
            if (c == ',') c = '.';
        double d = 0;
        auto first = s.data();
        while (first < s.data() + s.size() && *first == ' ') ++first;
        // from_chars does not skip blanks itself, hence the loop before it. It stops at the first
        // character that does not fit, so "12 cm" gives 12, and text without a number leaves d at
        // 0.
        std::from_chars(first, s.data() + s.size(), d);
        return d;
    }
    default: return 0;
    }
}

std::string PropValue::AsText() const {
    switch (v_.index()) {
    case 1: return std::get<bool>(v_) ? "True" : "False";
    case 2: {
        double d = std::get<double>(v_);
        // Whole numbers print without point or exponent, so 3.0 gives "3". The 1e15 limit keeps
        // the cast within the range of long long.
        if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        char buf[64];
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    case 3: return std::get<std::string>(v_);
    default: return {};
    }
}

std::string_view KindName(Kind k) {
    switch (k) {
    case Kind::Label: return "Label";
    case Kind::TextBox: return "TextBox";
    case Kind::CommandButton: return "CommandButton";
    case Kind::PressButton: return "PressButton";
    case Kind::CheckBox: return "CheckBox";
    case Kind::OptionButton: return "OptionButton";
    case Kind::Frame: return "Frame";
    case Kind::PictureBox: return "PictureBox";
    case Kind::Image: return "Image";
    case Kind::Shape: return "Shape";
    case Kind::Line: return "Line";
    case Kind::ComboBox: return "ComboBox";
    case Kind::ListBox: return "ListBox";
    case Kind::ListCombo: return "ListCombo";
    case Kind::DataCombo: return "DataCombo";
    case Kind::TabSet: return "TabSet";
    case Kind::Calendar: return "Calendar";
    case Kind::MonthView: return "MonthView";
    case Kind::UpDown: return "UpDown";
    case Kind::DriveList: return "DriveList";
    case Kind::DirList: return "DirList";
    case Kind::Timer: return "Timer";
    case Kind::Menu: return "Menu";
    case Kind::DataSource: return "DataSource";
    case Kind::ImageList: return "ImageList";
    case Kind::Grid: return "Grid";
    case Kind::PageView: return "PageView";
    }
    return "?";
}

static char32_t Lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // Latin-1 capitals lie 32 below their small letters. 0xD7 is the multiplication sign, and
    // adding 32 would turn it into the division sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    std::u32string ua = Utf32(a), ub = Utf32(b);
    size_t n = std::min(ua.size(), ub.size());
    for (size_t i = 0; i < n; ++i) {
        char32_t x = Lower(ua[i]), y = Lower(ub[i]);
        if (x != y) return x < y;
    }
    // With an equal beginning the shorter text sorts first.
    return ua.size() < ub.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        // UTF-8 letters of different case have the same length in the Latin-1 range
        return false;
    }
    // Names are mostly ASCII: compared byte by byte until a letter beyond ASCII, which the whole
    // comparison folds.
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) {
            NoCaseLess less;
            // Equal means that neither text sorts before the other.
            return !less(a, b) && !less(b, a);
        }
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string Utf8(std::u32string_view s) { return utf8::Encode(s); }

std::u32string Utf32(std::string_view s) { return utf8::Decode(s); }

}  // namespace ui
