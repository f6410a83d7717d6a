/*
 * Finds the decimal sign and the date and time formats of the user's locale. The locale is named
 * by the environment and loaded only for the question, so the process-wide locale is never
 * changed. The strftime pattern it gives is rewritten in letters such as "dd/mm/yyyy". Where there
 * is no usable answer, fixed defaults are returned.
 */
#include "korvsys/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

namespace sys {

namespace {

// The locale name in effect for a category, from the environment as setlocale(cat, "") reads it.
std::string LocaleName(const char* categoryVariable) {
    // The order is the precedence: LC_ALL overrides the category's own variable, and LANG comes
    // last. A variable set to an empty text counts as not set.
    for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "C";
}

bool IsPlainC(const std::string& name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// Asks the named locale; empty when it cannot be loaded.
std::string Ask(int mask, const std::string& name, nl_item item) {
    locale_t loc = newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return {};
    // Copied before the locale is freed, because the text belongs to it.
    std::string answer = nl_langinfo_l(item, loc);
    freelocale(loc);
    return answer;
}

// All or nothing: "%d/%m/%Y" gives "dd/mm/yyyy", but one directive or sign not known here gives an
// empty text, so that the caller takes its default and not half a format.
std::string Convert(const std::string& format, bool time) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            if (std::string_view("/-. :,").find(c) == std::string_view::npos) return {};
            out += c;
            continue;
        }
        if (++i >= format.size()) return {};
        char f = format[i];
        // The modifier is dropped and the letter after it read: "%-d" gives "dd", as "%d" does.
        if (f == 'E' || f == 'O' || f == '-') {  // modifiers
            if (++i >= format.size()) return {};
            f = format[i];
        }
        // Two tables, because "mm" stands for months in a date and for minutes in a time, and
        // because a time directive in a date makes the format unusable.
        if (!time) {
            switch (f) {
                case 'd': case 'e': out += "dd"; break;
                case 'm': out += "mm"; break;
                case 'Y': out += "yyyy"; break;
                case 'y': out += "yy"; break;
                case 'D': out += "mm/dd/yy"; break;
                case 'F': out += "yyyy-mm-dd"; break;
                default: return {};
            }
        } else {
            switch (f) {
                case 'H': case 'k': out += "HH"; break;
                case 'I': case 'l': out += "hh"; break;
                case 'M': out += "mm"; break;
                case 'S': out += "ss"; break;
                case 'p': out += "AM/PM"; break;
                case 'T': out += "HH:mm:ss"; break;
                case 'R': out += "HH:mm"; break;
                default: return {};
            }
        }
    }
    return out;
}

}  // namespace

char DecimalSeparator() {
    std::string name = LocaleName("LC_NUMERIC");
    // The plain C locale states no preference of the user, so the default comma is given, not that
    // locale's point.
    if (IsPlainC(name)) return ',';
    std::string radix = Ask(LC_NUMERIC_MASK, name, RADIXCHAR);
    // The result is one char, so a sign of several bytes falls back on the comma, as does the
    // empty answer of a locale that cannot be loaded.
    return radix.size() == 1 ? radix[0] : ',';
}

std::string ShortDateFormat() {
    std::string name = LocaleName("LC_TIME");
    if (!IsPlainC(name)) {
        // A locale that cannot be loaded gives an empty pattern, which converts to an empty text
        // and so leads to the default.
        std::string f = DateFormatFromStrftime(Ask(LC_TIME_MASK, name, D_FMT));
        if (!f.empty()) return f;
    }
    return "dd/mm/yyyy";
}

std::string LongTimeFormat() {
    std::string name = LocaleName("LC_TIME");
    if (!IsPlainC(name)) {
        std::string f = TimeFormatFromStrftime(Ask(LC_TIME_MASK, name, T_FMT));
        if (!f.empty()) return f;
    }
    return "HH:mm:ss";
}

std::string DateFormatFromStrftime(const std::string& format) { return Convert(format, false); }
std::string TimeFormatFromStrftime(const std::string& format) { return Convert(format, true); }

}  // namespace sys
