/*
 * Text, number, date and query helpers shared by the rest of the program. Number entry is handled
 * in two stages: keys are filtered one at a time against the current text, and the finished text
 * is converted strictly, with exceptions for bad or oversized input. Rounding goes through the
 * decimal text of Round_Decimal, and query splitting relies on Upper_Text so that keywords are
 * found in any letter case.
 */
#include "services/helpers.h"

#include <cctype>

#include "decimal.h"
#include "korvsys/locale.h"
#include "korvsys/process.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace core {

namespace {

// Strips spaces only, not tabs or line ends. The result is a view into the caller's text and must
// not outlive it.
std::string_view Trim(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Days since 30/12/1899 to a weekday; 30/12/1899 was a Saturday.
int Weekday_Of_Days(std::int64_t days) {
    // Day 0 gives 6 and so returns 7, Saturday. The remainder is negative for early dates, hence
    // the correction: day -10 gives -4, then 3, and returns 4, Wednesday.
    std::int64_t w = (days + 6) % 7;  // 0 = Sunday
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

// Rounds toward minus infinity where `/` truncates toward zero: -7 by 2 gives -4, not -3. `b` must
// not be 0.
std::int64_t Floor_Div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The power of ten of the first significant digit of a number written in digits, a point and an
// exponent ("1e400" gives 400, "0.001" gives -3); 0 for a number without a significant digit.
long Decimal_Exponent(std::string_view number) {
    long exponent = 0;
    if (const auto e = number.find_first_of("eE"); e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        // The cap keeps a very long exponent from overflowing while remaining far beyond the range
        // of a double.
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1000000L);
        if (negative) exponent = -exponent;
        number = number.substr(0, e);
    }
    // Without a point, the number is treated as if the point came after its last digit. "123.4"
    // has point 3 and first 0, giving 2; "0.001" has point 1 and first 4, giving -3.
    const auto point = std::min(number.find('.'), number.size());
    const auto first = number.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    return exponent + (first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point));
}

}  // namespace

// Doubles each apostrophe so the text can sit inside a '...' literal: l'an becomes l''an. The
// enclosing quotes are left to the caller.
std::string Quote_Sql(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    std::size_t pos = 0;
    for (;;) {
        auto q = text.find('\'', pos);
        if (q == std::string_view::npos) break;
        out.append(text.substr(pos, q - pos));
        out += "''";
        pos = q + 1;
    }
    out.append(text.substr(pos));
    return out;
}

bool Decimal_Is_Comma() { return sys::DecimalSeparator() == ','; }

// Blank text is 0. Comma and point are both accepted as the decimal mark whatever the locale, so
// "1,5" and "1.5" agree, while "1,234.5" ends up with two points and is a type mismatch.
double Text_To_Double(std::string_view text) {
    std::string_view t = Trim(text);
    if (t.empty()) return 0;
    const char sep = Decimal_Is_Comma() ? ',' : '.';
    std::string s(t);
    for (char& c : s)
        if (c == ',' || c == '.') c = sep;
    // The locale-aware conversion: the user's separator is the decimal point.
    for (char& c : s)
        if (c == sep) c = '.';
    std::size_t i = 0;
    bool neg = false;
    // from_chars does not accept a leading plus, so the sign is consumed here; a second sign, as
    // in "+-5", is refused below.
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    double value = 0;
    auto res = std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
    // "inf", "infinity" and "nan" are words, not numbers.
    if (i == s.size() || res.ptr != s.data() + s.size() || s[i] == '+' || s[i] == '-' ||
        (res.ec == std::errc() && !std::isfinite(value)) || (res.ec != std::errc() && res.ec != std::errc::result_out_of_range))
        throw Runtime_Error(Err_Type_Mismatch, "Incompatibilité de type");
    if (res.ec == std::errc::result_out_of_range) {
        // Too large for a double is an overflow; too small to be told from 0 is 0.
        if (Decimal_Exponent(std::string_view(s).substr(i)) > 0) throw Runtime_Error(Err_Overflow, "Dépassement de capacité");
        value = 0;
    }
    return neg ? -value : value;
}

std::int16_t Week_Day(const db::Date& date) { return static_cast<std::int16_t>(Weekday_Of_Days(date.days)); }

namespace {

// Bytes from 0x80 up belong to UTF-8 accented letters and count as part of a word, so a keyword
// next to one is not taken as whole.
bool Word_Char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The first place of a keyword in the query as a whole word, outside its literals ('...' with
// doubled apostrophes, "...", #...#) and bracketed names; npos when there is none.
std::size_t Find_Keyword(std::string_view w, std::string_view keyword) {
    char quote = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char c = w[i];
        if (quote) {
            if (c == quote) {
                // A closing bracket has no doubled form here and ends the name at once.
                if (quote != ']' && i + 1 < w.size() && w[i + 1] == quote) ++i;  // doubled: stays inside
                else quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"' || c == '#') {
            quote = c;
            continue;
        }
        if (c == '[') {
            quote = ']';
            continue;
        }
        if (w.substr(i, keyword.size()) == keyword && (i == 0 || !Word_Char(w[i - 1])) &&
            (i + keyword.size() >= w.size() || !Word_Char(w[i + keyword.size()])))
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

// An empty query leaves the three outputs untouched. ORDER BY is cut off first so that the
// condition can run to the end of what remains: "select * from T where A=1 order by B;" gives
// "SELECT * FROM T", "A=1" and "B". An absent clause clears its output.
void Split_Sql(std::string_view query, std::string& select, std::string& condition, std::string& sort) {
    if (query.empty()) return;
    std::string w = Upper_Text(query);
    if (!w.empty() && w.back() == ';') w.pop_back();
    auto p = Find_Keyword(w, "ORDER BY");
    if (p != std::string::npos) {
        // Nine characters skip the keyword and the one after it; the test covers a query ending
        // right at the keyword, where substr would throw.
        sort = p + 9 <= w.size() ? std::string(Trim(std::string_view(w).substr(p + 9))) : std::string();
        w.resize(p);
    } else {
        sort.clear();
    }
    auto q = Find_Keyword(w, "WHERE");
    if (q != std::string::npos) {
        condition = std::string(Trim(std::string_view(w).substr(q + 5)));
        w.resize(q);
    } else {
        condition.clear();
    }
    select = std::string(Trim(w));
}

// A sign is accepted only at the start, and only if it replaces a selection or the text has no
// sign yet. The decimal separator needs a nonzero mode and may appear once.
bool Numeric_Key_Allowed(std::int16_t key, std::string_view text, int selStart, int selLength, int mode) {
    if (key == 13) return false;
    bool signAllowed = selStart == 0 && (selLength != 0 || text.empty() || (text[0] != '+' && text[0] != '-'));
    std::string allowed = signAllowed ? "0123456789+- " : "0123456789 ";
    const char sep = Decimal_Is_Comma() ? ',' : '.';
    if (mode != 0 && text.find(sep) == std::string_view::npos) allowed += sep;
    for (int control : {8, 7, 1, 6, 22, 27})
        if (key == control) return true;
    // The range test must precede the narrowing cast: key 304 would otherwise become the character
    // '0'.
    return key > 0 && key < 128 && allowed.find(static_cast<char>(key)) != std::string::npos;
}

// Returns 0 to swallow the key. Key 13 is swallowed silently, other refused keys with a beep.
std::int16_t Numeric_Key_Filter(std::int16_t key, std::string_view text, int selStart, int selLength, int mode) {
    if (key == 13) return 0;
    if (Numeric_Key_Allowed(key, text, selStart, selLength, mode)) return key;
    sys::Beep();
    return 0;
}

// Halves go toward plus infinity on both paths: at -2 decimals, 1250 gives 1300 and -1250 gives
// -1200. Non-finite values come back unchanged.
double Round_To(double value, std::int16_t decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals < 0) {
        // Whole tens, hundreds...: the same rule on value / 10^-decimals.
        double scale = std::pow(10.0, -decimals);
        return std::floor(value / scale + 0.5) * scale;
    }
    bool negative = false;
    std::string text = detail::Round_Decimal(value, decimals, detail::Half::Up, negative);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return negative ? -result : result;
}

// Only the seconds of the two time arguments count; their days are ignored. The result is cut down
// to four decimals with a floor, so 20 minutes gives 0.3333 and minus 20 minutes gives -0.3334.
double Hours_Between(const db::Date& startDate, const db::Date& startTime, const db::Date& endDate,
                     const db::Date& endTime) {
    std::int64_t seconds = (static_cast<std::int64_t>(endDate.days) - startDate.days) * 86400 +
                           (endDate.seconds - startDate.seconds) + (endTime.seconds - startTime.seconds);
    return static_cast<double>(Floor_Div(seconds * 10000, 3600)) / 10000.0;
}

// Works on UTF-8 bytes and keeps the length unchanged, so positions in the result match those in
// the input. Characters outside the handled ranges pass through as they are.
std::string Upper_Text(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 32);
        } else if (b == 0xC3 && i + 1 < out.size()) {
            auto n = static_cast<unsigned char>(out[i + 1]);
            // à..þ except ÷ (0xC3 0xB7); ÿ (0xC3 0xBF) becomes Ÿ (0xC5 0xB8).
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7) out[i + 1] = static_cast<char>(n - 0x20);
            else if (n == 0xBF) {
                out[i] = static_cast<char>(0xC5);
                out[i + 1] = static_cast<char>(0xB8);
            }
            ++i;
        } else if (b == 0xC5 && i + 1 < out.size()) {
            auto n = static_cast<unsigned char>(out[i + 1]);
            if (n == 0x93 || n == 0xA1 || n == 0xBE) out[i + 1] = static_cast<char>(n - 1);  // œ š ž
            ++i;
        }
    }
    return out;
}

}  // namespace core
