/*
 * Converts between dates, numbers and text. A date is a whole day count from 30/12/1899 plus the
 * seconds of its day, so every date path ends in Make_Date and every reading of year, month and
 * day goes through Date_Parts. Text_To_Date refuses by an empty optional, CInt and CLng refuse by
 * throwing Runtime_Error, and Val never refuses: it gives 0. No state is kept here; the current
 * day and time come from the system clock.
 */
#include "services/runtime.h"

#include "decimal.h"
#include "services/helpers.h"
#include "korvsys/locale.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace core {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian calendar), and back.
std::int64_t Days_From_Civil(std::int64_t y, int m, int d) {
    // January and February count as months of the year before, so the leap day comes last in the
    // shifted year and moves no other month.
    y -= m <= 2;
    // The -399 makes the division round down for negative years, which keeps yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March as 0: for 1 December the month term is (153 * 9 + 2) /
    // 5 = 275.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years; 719468 is the days from 1 March of year 0 to 01/01/1970.
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t kEpochOffset = 25569;  // days from 30/12/1899 to 01/01/1970

std::string Pad(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

}  // namespace

// Checks nothing: a day past the month's end runs into the next month, 31 April giving 1 May. Call
// Valid_Date first on typed input. 01/01/1970 gives days = 25569, with seconds at 0.
db::Date Make_Date(int year, int month, int day) {
    return db::Date{static_cast<std::int32_t>(Days_From_Civil(year, month, day) + kEpochOffset), 0};
}

bool Valid_Date(int year, int month, int day) {
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, 1900 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

// The inverse of Make_Date, by the same March-based years; the seconds are not looked at.
void Date_Parts(const db::Date& date, int& year, int& month, int& day) {
    std::int64_t z = static_cast<std::int64_t>(date.days) - kEpochOffset + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Without this the last day of a four-year
    // cycle would fall in the next year: doe = 1460 gives 1459 / 365 = 3, not 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year they were taken from.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

db::Date To_Date(const sys::DateTime& t) {
    db::Date d = Make_Date(t.year, t.month, t.day);
    d.seconds = t.hour * 3600 + t.minute * 60 + t.second;
    return d;
}

db::Date Today() { return To_Date(sys::CurrentClock().Today()); }
db::Date Now() { return To_Date(sys::CurrentClock().Now()); }
db::Date Time_Now() { return To_Date(sys::CurrentClock().TimeOfDay()); }

// Splits the text into numbers and separators, finds where the time starts, settles the order of
// day, month and year, then checks the ranges. The clock is asked only when the text has no year.
std::optional<db::Date> Text_To_Date(std::string_view text, const sys::Clock& clock) {
    // Runs of digits and what stands between them: one separator ("/", "-", ".", ":"),
    // blanks around it allowed, or blanks alone.
    std::vector<std::string> numbers;
    std::vector<char> separators;  // separators[k] stands before numbers[k + 1]
    char between = 0;
    bool blank = false;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::string n;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) n += text[i++];
            if (!numbers.empty()) {
                if (!between && !blank) return std::nullopt;
                // A sign wins over the blanks around it: "12 / 5" records "/", "12 5" records a
                // blank.
                separators.push_back(between ? between : ' ');
            } else if (between) {
                // Leading blanks are accepted, a leading sign is not.
                return std::nullopt;
            }
            numbers.push_back(n);
            between = 0;
            blank = false;
        } else if (c == ' ') {
            blank = true;
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ':') {
            // Two signs between the same numbers, as in "12//5", are refused.
            if (between) return std::nullopt;
            between = c;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (between) return std::nullopt;
    if (numbers.size() < 2 || numbers.size() > 6) return std::nullopt;
    // The limit also keeps the later atoi calls well inside the range of int.
    for (const auto& n : numbers)
        if (n.size() > 4) return std::nullopt;

    // The date takes the numbers before the first ":"-separated run.
    std::size_t dateCount = numbers.size();
    // In "12/05/2024 14:30" the first ":" is separators[3], so three numbers make the date and two
    // the time. A time alone, "14:30", gives dateCount = 0 and is refused below.
    for (std::size_t k = 0; k < separators.size(); ++k)
        if (separators[k] == ':') {
            dateCount = k;  // numbers[k] starts the time
            break;
        }
    if (dateCount < 2 || dateCount > 3) return std::nullopt;
    std::size_t timeCount = numbers.size() - dateCount;
    if (timeCount == 1 || timeCount > 3) return std::nullopt;

    auto num = [&](std::size_t k) { return std::atoi(numbers[k].c_str()); };
    int year, month, day;
    // A first number of three or four digits is the year; otherwise the day comes first.
    if (dateCount == 3 && numbers[0].size() >= 3) {  // yyyy-mm-dd
        year = num(0);
        month = num(1);
        day = num(2);
    } else {
        day = num(0);
        month = num(1);
        if (dateCount == 3) {
            year = num(2);
            // Only a year typed with one or two digits gets a century: 29 becomes 2029, 30 becomes
            // 1930.
            if (numbers[2].size() <= 2) year += year < 30 ? 2000 : 1900;
        } else {
            // 29/02 without a year is thus accepted only when the clock's year is a leap year.
            year = clock.Now().year;
        }
    }
    if (!Valid_Date(year, month, day)) return std::nullopt;
    db::Date d = Make_Date(year, month, day);
    if (timeCount) {
        int h = num(dateCount), mi = num(dateCount + 1), s = timeCount == 3 ? num(dateCount + 2) : 0;
        if (h > 23 || mi > 59 || s > 59) return std::nullopt;
        d.seconds = h * 3600 + mi * 60 + s;
    }
    return d;
}

// Pattern letters count in either case. One letter prints the number bare, two or more pad it to
// two digits; for the year, four or more print it whole and fewer print its last two digits.
std::string Format(const db::Date& date, std::string_view pattern) {
    int y, m, d;
    Date_Parts(date, y, m, d);
    std::string out;
    bool afterHour = false;
    std::size_t i = 0;
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + n])) == c) ++n;
        return n;
    };
    while (i < pattern.size()) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        std::size_t n = (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') ? run(c) : 0;
        switch (c) {
            case 'd': out += n >= 2 ? Pad(d, 2) : std::to_string(d); break;
            case 'y': out += n >= 4 ? Pad(y, 4) : Pad(y % 100, 2); break;
            case 'h':
                out += n >= 2 ? Pad(date.Hour(), 2) : std::to_string(date.Hour());
                afterHour = true;
                break;
            case 'n': out += n >= 2 ? Pad(date.Minute(), 2) : std::to_string(date.Minute()); break;
            case 's': out += n >= 2 ? Pad(date.Second(), 2) : std::to_string(date.Second()); break;
            case 'm':
                // An "m" run means minutes when an hour came before it, months otherwise: in
                // "dd/mm/yyyy hh:mm" the first is the month, the second the minutes. Clearing the
                // flag makes a later "m" the month again.
                if (afterHour) out += n >= 2 ? Pad(date.Minute(), 2) : std::to_string(date.Minute());
                else out += n >= 2 ? Pad(m, 2) : std::to_string(m);
                afterHour = false;
                break;
            default:
                // Copied from the pattern itself, not from c, so that its case is kept.
                out += pattern[i];
                n = 1;
                break;
        }
        i += n;
    }
    return out;
}

std::string Format(double value, std::string_view pattern) {
    auto dot = pattern.find('.');
    std::string_view intPattern = pattern.substr(0, dot);
    std::string_view decPattern = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    int decimals = 0;
    for (char c : decPattern)
        if (c == '0' || c == '#') ++decimals;
    bool negative = false;
    std::string text = detail::Round_Decimal(value, decimals, detail::Half::AwayFromZero, negative);
    std::string intDigits = text.substr(0, text.find('.'));
    std::string decDigits = decimals ? text.substr(text.find('.') + 1) : std::string();
    // A zero integer part has no significant digit: "#" then shows nothing, and "0" puts the zero
    // back.
    if (intDigits == "0") intDigits.clear();

    // Integer part: fill placeholders from the right.
    std::string out;
    int digit = static_cast<int>(intDigits.size()) - 1;
    int zerosNeeded = 0;
    for (char c : intPattern)
        if (c == '0') ++zerosNeeded;
    // A '0' shows a digit always, a '#' only a significant one; the '0's stand right of the '#'s.
    std::string rev;
    int placeholderIndex = 0;  // from the right
    for (int k = static_cast<int>(intPattern.size()) - 1; k >= 0; --k) {
        char c = intPattern[static_cast<std::size_t>(k)];
        if (c == '0' || c == '#') {
            // Counted from the right, as many placeholders as the pattern has "0"s must show a
            // digit.
            bool forced = placeholderIndex < zerosNeeded;
            if (digit >= 0) rev += intDigits[static_cast<std::size_t>(digit--)];
            else if (forced) rev += '0';
            else rev += '\x01';  // nothing here
            ++placeholderIndex;
        } else {
            rev += c;
        }
    }
    // Remaining digits go before the first placeholder.
    std::string extra = digit >= 0 ? intDigits.substr(0, static_cast<std::size_t>(digit + 1)) : std::string();
    std::string intText(rev.rbegin(), rev.rend());
    // Drop literals that have no digit on their left, and the empty placeholders.
    std::string cleaned;
    // With 12 under "#,##0" no digit stands left of the comma, so the comma is dropped and "12"
    // remains.
    bool seenDigit = !extra.empty();
    for (char c : intText) {
        if (c == '\x01') continue;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            seenDigit = true;
            cleaned += c;
        } else if (seenDigit) {
            cleaned += c;
        }
    }
    out = extra + cleaned;
    if (decimals) {
        // Trailing '#' decimals drop trailing zeros.
        std::string dec = decDigits;
        // Walks back from the last decimal and stops at a "0" placeholder or a digit other than
        // zero: 1.5 under "0.0#" goes from "50" to "5".
        int k = static_cast<int>(decPattern.size()) - 1;
        std::size_t keep = dec.size();
        for (; k >= 0 && keep > 0; --k) {
            if (decPattern[static_cast<std::size_t>(k)] != '#') break;
            if (dec[keep - 1] != '0') break;
            --keep;
        }
        dec.resize(keep);
        // The separator stays even when every decimal has gone: 2 under "0.##" ends with it.
        if (!dec.empty() || decPattern.find('0') != std::string_view::npos) out += sys::DecimalSeparator() + dec;
        else if (dot != std::string_view::npos) out += sys::DecimalSeparator();
    }
    // Added last, so the sign stands before everything else.
    if (negative) out.insert(out.begin(), '-');
    return out;
}

std::string Str(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // The platform writes no leading zero before the point, and exponents as E+n / E-n with at
    // least two digits dropped to what is needed.
    auto e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        char sign = s[e + 1];
        std::string digits = s.substr(e + 2);
        auto nz = digits.find_first_not_of('0');
        digits = nz == std::string::npos ? "0" : digits.substr(nz);
        s = mant + "E" + sign + digits;
    }
    bool neg = !s.empty() && s[0] == '-';
    std::string body = neg ? s.substr(1) : s;
    if (body.starts_with("0.")) body.erase(0, 1);
    return (neg ? "-" : " ") + body;
}

// Reads the longest number at the start of the text and ignores the rest. Blanks are dropped even
// between digits, so "1 234abc" gives 1234; a comma ends the number, so "12,5" gives 12.
double Val(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool digits = false, point = false;
    while (i < s.size()) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
        ++i;
    }
    // A sign or a point alone is no number.
    if (!digits) return 0;
    // "D" marks an exponent as "E" does, and is rewritten as "e" for strtod. Without digits after
    // it the exponent is ignored: "2D3" gives 2000, "2E" gives 2.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        std::size_t start = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) exp += s[j++];
        if (j > start) number += exp;
    }
    return std::strtod(number.c_str(), nullptr);
}

std::int16_t CInt(double value) {
    double r = std::nearbyint(value);  // the default rounding: halves to even
    // The range is tested after rounding: 32767.4 passes, 32767.5 overflows. Written as a negation
    // so that NaN, which fails every comparison, throws too.
    if (!(r >= -32768.0 && r <= 32767.0)) throw Runtime_Error(Err_Overflow, "Dépassement de capacité");
    return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double value) {
    double r = std::nearbyint(value);
    // Both limits are exact in a double, so the cast below them cannot overflow.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw Runtime_Error(Err_Overflow, "Dépassement de capacité");
    return static_cast<std::int32_t>(r);
}

// Rounds down, not toward zero: -2.5 gives -3.
double Int(double value) { return std::floor(value); }

int Weekday(const db::Date& date) { return Week_Day(date); }

}  // namespace core
