// Text search as the collation compares, and the date and number forms the dialect writes.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "jet_internal.h"
#include "text/utf8.h"
#include "jet_sql.h"

namespace db::jet {
namespace detail {
namespace {
std::vector<std::uint32_t> Weights(std::string_view s) {
    // One weight per character, not per byte, so an index here is a character position. The byte
    // count reserved is enough, as each character takes at least one byte.
    std::vector<std::uint32_t> w;
    w.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) w.push_back(CharWeight(utf8::Next(s, i)));
    return w;
}
}  // namespace

// Both texts are turned into weights and compared at each position in turn. For "Banana", "AN" and
// start 3, the search begins at index 2, matches at index 3 and gives 4.
std::int64_t FindText(std::string_view text, std::string_view what, std::int64_t start) {
    const auto t = Weights(text);
    const auto w = Weights(what);
    if (start < 1) start = 1;
    const auto from = static_cast<std::size_t>(start - 1);
    // A start just past the end is let through for the empty search text below: in "abc", start 4
    // gives 4 and start 5 gives 0.
    if (from > t.size()) return 0;
    if (w.empty()) return start;
    if (w.size() > t.size()) return 0;
    for (std::size_t p = from; p + w.size() <= t.size(); ++p) {
        if (std::equal(w.begin(), w.end(), t.begin() + static_cast<std::ptrdiff_t>(p)))
            return static_cast<std::int64_t>(p) + 1;
    }
    return 0;
}

// ---- dates ----------------------------------------------------------------------------------

bool IsValidYmd(int y, int m, int d) {
    // The month is checked here before it serves as an index into kDays.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = (m == 2 && leap) ? 29 : kDays[m - 1];
    return d <= last;
}

// Days from the civil calendar (proleptic Gregorian), counted from 30/12/1899.
std::int64_t DaysFromYmd(int y, int m, int d) {
    // The year is taken to begin on 1 March, so the leap day falls at its end and the month
    // lengths follow one formula. January and February therefore belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down; yoe then
    // stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: April has month index 1, and (153 + 2) / 5 gives the 31 days of March
    // before it.
    const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 30/12/1899, era 4 and doe 109511 give -25569 here,
    // hence day 0 below.
    const std::int64_t unixDays = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return unixDays + 25569;  // 1970-01-01 is day 25569
}

// The inverse of DaysFromYmd, through the same eras and years that begin in March.
void YmdFromDays(std::int64_t days, int& y, int& m, int& d) {
    const std::int64_t z = days - 25569 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365. On the last day of an era, doe 146096,
    // this gives 145999 / 365 = 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Needs m already set: January and February go back to the next calendar year.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

std::string IsoFromParts(std::int64_t days, std::int64_t seconds) {
    days += seconds / 86400;
    seconds %= 86400;
    // The remainder keeps the sign of seconds, so a negative one borrows a day: day 1 with -3600
    // seconds becomes 1899-12-30 23:00:00.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    int y = 0, m = 0, d = 0;
    YmdFromDays(days, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return buf;
}

namespace {
// Fails when there is no digit or when more than maxDigits stand in a row: "123" read with a limit
// of 2 is refused, not cut to 12. The limit also keeps v from overflowing. i has moved even on
// failure.
bool ReadInt(std::string_view s, std::size_t& i, int maxDigits, int& out, int* digits = nullptr) {
    int n = 0, v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < maxDigits) {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (digits) *digits = n;
    out = v;
    return n > 0 && !(i < s.size() && s[i] >= '0' && s[i] <= '9');
}
void SkipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}
// Folds ASCII letters only, which is enough for AM and PM.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// "h:mm[:ss] [AM|PM]" from s[i]; seconds of the day.
bool ReadTime(std::string_view s, std::size_t& i, std::int64_t& seconds) {
    // Leaves i after the time and any blanks or suffix; the caller checks that nothing else
    // follows.
    int h = 0, mi = 0, se = 0;
    if (!ReadInt(s, i, 2, h) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!ReadInt(s, i, 2, mi)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!ReadInt(s, i, 2, se)) return false;
    }
    SkipBlanks(s, i);
    if (i + 2 <= s.size() && (IEquals(s.substr(i, 2), "AM") || IEquals(s.substr(i, 2), "PM"))) {
        const bool pm = IEquals(s.substr(i, 2), "PM");
        if (h < 1 || h > 12) return false;
        // 12 counts as 0 before the half day is added: 12 AM is 0, 12 PM is 12, 3 PM is 15.
        h = h % 12 + (pm ? 12 : 0);
        i += 2;
    }
    if (h > 23 || mi > 59 || se > 59) return false;
    seconds = h * 3600 + mi * 60 + se;
    return true;
}
}  // namespace

// The year needs exactly four digits, while month and day may have one. No blanks are trimmed and
// no AM or PM is read. "1899-12-31 06:00" gives day 1 and 21600 seconds.
std::optional<DayTime> ParseIsoDate(std::string_view s) {
    std::size_t i = 0;
    int y = 0, m = 0, d = 0, nd = 0;
    if (!ReadInt(s, i, 4, y, &nd) || nd != 4 || i >= s.size() || s[i] != '-') return std::nullopt;
    ++i;
    if (!ReadInt(s, i, 2, m) || i >= s.size() || s[i] != '-') return std::nullopt;
    ++i;
    if (!ReadInt(s, i, 2, d) || !IsValidYmd(y, m, d)) return std::nullopt;
    std::int64_t sec = 0;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
        ++i;
        int h = 0, mi = 0, se = 0;
        if (!ReadInt(s, i, 2, h) || i >= s.size() || s[i] != ':') return std::nullopt;
        ++i;
        if (!ReadInt(s, i, 2, mi)) return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!ReadInt(s, i, 2, se)) return std::nullopt;
        }
        if (i != s.size() || h > 23 || mi > 59 || se > 59) return std::nullopt;
        sec = h * 3600 + mi * 60 + se;
    }
    return DayTime{DaysFromYmd(y, m, d), sec};
}

std::optional<std::string> ParseDateLiteral(std::string_view s) {
    std::size_t i = 0;
    SkipBlanks(s, i);
    std::int64_t days = 0, seconds = 0;
    bool haveDate = false;
    // A date part is numbers separated by "/" or "-"; a time part has ":".
    std::size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    // j only looks ahead; i still stands at the first number, so a text such as "14:30" goes on
    // whole to ReadTime.
    if (j < s.size() && (s[j] == '/' || s[j] == '-')) {
        const char sep = s[j];
        int a = 0, b = 0, c = 0, na = 0, nc = 0;
        // The second separator must be the same as the first: "2024-1/5" is refused.
        if (!ReadInt(s, i, 4, a, &na) || i >= s.size() || s[i] != sep) return std::nullopt;
        ++i;
        if (!ReadInt(s, i, 2, b) || i >= s.size() || s[i] != sep) return std::nullopt;
        ++i;
        if (!ReadInt(s, i, 4, c, &nc)) return std::nullopt;
        int y = 0, m = 0, d = 0;
        if (na == 4) {  // year first: yyyy/mm/dd or yyyy-mm-dd
            if (nc > 2) return std::nullopt;
            y = a, m = b, d = c;
        } else {  // month first: m/d/yy or m/d/yyyy
            if (na > 2 || sep != '/' || (nc != 2 && nc != 4 && nc != 1)) return std::nullopt;
            m = a, d = b, y = c;
            // The count of digits decides, not the value: "3/4/29" is 4 March 2029 and "3/4/30" is
            // 1930, while a year of three digits was refused above.
            if (nc <= 2) y += y < 30 ? 2000 : 1900;  // two-digit years: 1930 .. 2029
        }
        if (!IsValidYmd(y, m, d)) return std::nullopt;
        days = DaysFromYmd(y, m, d);
        haveDate = true;
        SkipBlanks(s, i);
    }
    if (i < s.size()) {
        if (!ReadTime(s, i, seconds)) return std::nullopt;
        SkipBlanks(s, i);
    } else if (!haveDate) {
        return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    if (!haveDate) days = 0;  // a time alone lies on 30/12/1899
    // The time is written even when none was given: 1/2/2024 becomes "2024-01-02 00:00:00".
    return IsoFromParts(days, seconds);
}

std::string FormatNumber(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Whole numbers below 1e15 are written in full; from there on "%.15g" gives an exponent, as in
    // "1e+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        // Negative zero, and only that, prints as "-0" here.
        return std::strcmp(buf, "-0") == 0 ? "0" : buf;
    }
    char buf[40];
    // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 shows as 0.3. The "g" form
    // drops trailing zeros.
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

}  // namespace detail

}  // namespace db::jet
