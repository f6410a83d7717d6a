// Errors, dates, values and the lookups of table definitions.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "db/db.h"
#include "messages.h"
#include "names.h"

#include <algorithm>

namespace db {

// Converts dates and loosely typed values to and from text, numbers and each other, and finds the
// fields and indexes of a table definition by name, ignoring case. A date is a day count plus
// seconds in the day; calendar years, months and days are worked out through days since 1970,
// moved by kEpochShift. The text parsers report failure by an empty result or false, so the value
// conversions can try one form after another and raise an error only when none fits. Null converts
// without an error: to false, zero, empty text or day 0.
Error::Error(int number, std::string description)
    : std::runtime_error(std::to_string(number) + " " + description),
      number_(number),
      description_(std::move(description)) {}

Error WriteConflictError() { return Error(err::WriteConflict, detail::Describe(detail::Msg::WriteConflict)); }

// ---------------------------------------------------------------------------------------------
// Dates: whole days since 30/12/1899 (day 0) and seconds in the day.
// ---------------------------------------------------------------------------------------------
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts a leap day last in its
    // year, where it shifts no other month.
    y -= m <= 2;
    // Rounds down for negative years too, so that yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Counts days from 1 March. Adding -3 to an unsigned m wraps round to the right month number:
    // December gives 9, and (153 * 9 + 2) / 5 = 275 days come before it, so 30 December is day
    // 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 30/12/1899, era is 4 and doe is 109511, so 584388 + 109511 - 719468 = -25569, the value
    // of kEpochShift.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Ymd {
    int y;
    unsigned m, d;
};

// The inverse of DaysFromCivil, with the same 400-year eras and years starting in March; a change
// to one must be matched in the other.
constexpr Ymd CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. With doe 109511 this is (109511 - 75 + 2 -
    // 0) / 365 = 299, that is 1899 in era 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before, so the calendar year is one more.
    return {static_cast<int>(y + (m <= 2)), m, d};
}

constexpr std::int64_t kEpochShift = DaysFromCivil(1899, 12, 30);  // negative

// Reads exactly n ASCII digits, with no sign or blank. A text too short fails here, so callers
// need no length check of their own for the digits; out is written only on success.
bool Digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "dd/mm/yyyy[ hh:mm[:ss]]" or "hh:mm[:ss]", as AsText writes them.
std::optional<Date> ParseLocal(std::string_view t) {
    int d = 0, m = 0, y = 0, hh = 0, mi = 0, ss = 0;
    std::size_t at = 0;
    Date out;
    // The length is tested first because t[2] and t[5] are read at once. A text without a date
    // falls through with at still 0, and its time is then put on day 0.
    if (t.size() >= 10 && t[2] == '/' && t[5] == '/') {
        if (!Digits(t, 0, 2, d) || !Digits(t, 3, 2, m) || !Digits(t, 6, 4, y)) return std::nullopt;
        if (!Date::IsValidYmd(y, m, d)) return std::nullopt;
        out = Date::FromYmd(y, m, d);
        at = 10;
        if (at == t.size()) return out;
        if (t[at] != ' ') return std::nullopt;
        ++at;
    }
    // The length test must come before t[at + 2] is read. In "30/12/1899 08:30" the hours start at
    // 11, and the result is 8 * 3600 + 30 * 60 = 30600 seconds.
    if (!Digits(t, at, 2, hh) || at + 2 >= t.size() || t[at + 2] != ':' || !Digits(t, at + 3, 2, mi))
        return std::nullopt;
    at += 5;
    if (at < t.size()) {
        // Seconds must end the text, so anything after them makes the whole text invalid.
        if (t[at] != ':' || !Digits(t, at + 1, 2, ss) || at + 3 != t.size()) return std::nullopt;
    }
    if (hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    out.seconds = hh * 3600 + mi * 60 + ss;
    return out;
}

bool ParseNumber(std::string_view t, double& out) {
    t = Trim(t);
    if (t.empty()) return false;
    // std::from_chars takes a minus sign but no plus sign, so a plus is dropped first.
    if (t.front() == '+') t.remove_prefix(1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The number must use up the whole text. The decimal sign is a point whatever the locale:
    // "1,5" stops at the comma and is refused.
    return ec == std::errc() && p == t.data() + t.size();
}

}  // namespace

bool Date::IsValidYmd(int year, int month, int day) {
    // The month is checked before it indexes kDays below.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dim = kDays[month - 1];
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) dim = 29;
    return day <= dim;
}

Date Date::FromYmd(int year, int month, int day) {
    // Must come before the conversion, which takes month and day as unsigned and checks neither.
    if (!IsValidYmd(year, month, day))
        detail::Raise(detail::Msg::InvalidDate, {std::to_string(day), std::to_string(month), std::to_string(year)});
    return Date{static_cast<std::int32_t>(DaysFromCivil(year, month, day) - kEpochShift), 0};
}

Date Date::FromYmdHms(int year, int month, int day, int hour, int minute, int second) {
    Date d = FromYmd(year, month, day);
    // FromTime checks the time and raises if it is out of range; only its seconds are used.
    d.seconds = FromTime(hour, minute, second).seconds;
    return d;
}

Date Date::FromTime(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        detail::Raise(detail::Msg::InvalidTime);
    return Date{0, hour * 3600 + minute * 60 + second};
}

std::optional<Date> Date::ParseIso(std::string_view text) {
    text = Trim(text);
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
    // The length test guards the fixed positions read here and below.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, m) || !Digits(text, 8, 2, d)) return std::nullopt;
    if (!IsValidYmd(y, m, d)) return std::nullopt;
    if (text.size() > 10) {
        if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
        // After trimming, only lengths 10, 16 and 19 pass: a day, a day with hours and minutes, or
        // one with seconds too. Fractions of a second and zone suffixes are refused.
        if (text.size() != 16 && text.size() != 19) return std::nullopt;
        if (!Digits(text, 11, 2, hh) || text[13] != ':' || !Digits(text, 14, 2, mi)) return std::nullopt;
        if (text.size() == 19 && (text[16] != ':' || !Digits(text, 17, 2, ss))) return std::nullopt;
        if (hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    }
    Date out = FromYmd(y, m, d);
    out.seconds = hh * 3600 + mi * 60 + ss;
    return out;
}

int Date::Year() const { return CivilFromDays(days + kEpochShift).y; }
int Date::Month() const { return static_cast<int>(CivilFromDays(days + kEpochShift).m); }
int Date::Day() const { return static_cast<int>(CivilFromDays(days + kEpochShift).d); }
// Gives 1 for Sunday to 7 for Saturday: day 0 gives 6 + 1 = 7 and day 1 gives 1. The second
// remainder keeps days before day 0 in range, so day -1 gives 6, a Friday.
int Date::Weekday() const {
    // Day 0 (30/12/1899) was a Saturday.
    int r = static_cast<int>(((static_cast<std::int64_t>(days) + 6) % 7 + 7) % 7);
    return r + 1;
}

// Writes into buf, which must have room for kIsoRoom characters, and returns the length. The usual
// path writes no terminator, so callers must use the length.
std::size_t detail::IsoInto(const Date& date, char* buf) {
    auto c = CivilFromDays(date.days + kEpochShift);
    // Besides choosing the slower path for odd dates, this keeps each number given to put2 below
    // 100, the end of its table.
    if (c.y < 0 || c.y > 9999 || date.seconds < 0 || date.seconds >= 86400) {
        int n = std::snprintf(buf, detail::kIsoRoom, "%04d-%02u-%02u %02d:%02d:%02d", c.y, c.m, c.d, date.Hour(),
                              date.Minute(), date.Second());
        // snprintf returns the length it wanted, which may exceed what fitted, so it is cut to
        // what is in the buffer.
        return n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), detail::kIsoRoom - 1);
    }
    // Two digits at a time.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    auto put2 = [&](std::size_t at, unsigned v) { std::memcpy(buf + at, kPairs + 2 * v, 2); };
    const auto y = static_cast<unsigned>(c.y);
    const auto secs = static_cast<unsigned>(date.seconds);
    put2(0, y / 100);
    put2(2, y % 100);
    buf[4] = '-';
    put2(5, c.m);
    buf[7] = '-';
    put2(8, c.d);
    buf[10] = ' ';
    put2(11, secs / 3600);
    buf[13] = ':';
    put2(14, secs / 60 % 60);
    buf[16] = ':';
    put2(17, secs % 60);
    return 19;
}

std::string Date::Iso() const {
    char buf[detail::kIsoRoom];
    return std::string(buf, detail::IsoInto(*this, buf));
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

bool Value::AsBool() const {
    switch (kind()) {
        case Kind::Null: return false;
        case Kind::Boolean: return std::get<bool>(v_);
        case Kind::Integer: return std::get<std::int64_t>(v_) != 0;
        case Kind::Double: return std::get<double>(v_) != 0.0;
        case Kind::Date: return AsDate().Serial() != 0.0;
        case Kind::Text: {
            // Words are tried before numbers. Empty text is neither, so it raises an error where
            // Null gives false.
            std::string_view t = Trim(std::get<std::string>(v_));
            if (detail::EqualNoCase(t, "True") || detail::EqualNoCase(t, "Vrai") ||
                detail::EqualNoCase(t, "Yes") || detail::EqualNoCase(t, "Oui"))
                return true;
            if (detail::EqualNoCase(t, "False") || detail::EqualNoCase(t, "Faux") ||
                detail::EqualNoCase(t, "No") || detail::EqualNoCase(t, "Non"))
                return false;
            double d = 0;
            if (ParseNumber(t, d)) return d != 0.0;
            detail::Raise(detail::Msg::NotABoolean, {t});
        }
    }
    return false;
}

// Integers are returned as they are, without passing through a double, which would round large
// ones. True is -1.
std::int64_t Value::AsInt() const {
    switch (kind()) {
        case Kind::Null: return 0;
        case Kind::Boolean: return std::get<bool>(v_) ? -1 : 0;
        case Kind::Integer: return std::get<std::int64_t>(v_);
        case Kind::Double:
        case Kind::Date:
        case Kind::Text: {
            double d = AsDouble();
            // The limit lies a little below 2^63, so the cast that follows always fits. The finite
            // test matters for text as well, since std::from_chars reads "inf" and "nan".
            if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
                detail::Raise(detail::Msg::WholeNumberOverflow);
            // So 2.5 gives 2 and 3.5 gives 4, under the default rounding mode.
            return static_cast<std::int64_t>(std::nearbyint(d));  // half to even
        }
    }
    return 0;
}

double Value::OtherAsDouble() const {
    switch (kind()) {
        case Kind::Null: return 0;
        case Kind::Boolean: return std::get<bool>(v_) ? -1 : 0;
        case Kind::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case Kind::Double: return std::get<double>(v_);
        case Kind::Date: return std::get<Date>(v_).Serial();
        case Kind::Text: {
            // A number is tried first, then True and False alone; the other words AsBool knows
            // raise an error here.
            const std::string& t = std::get<std::string>(v_);
            double d = 0;
            if (ParseNumber(t, d)) return d;
            std::string_view tt = Trim(t);
            if (detail::EqualNoCase(tt, "True")) return -1;
            if (detail::EqualNoCase(tt, "False")) return 0;
            detail::Raise(detail::Msg::NotANumber, {t});
        }
    }
    return 0;
}

namespace {

// Hours and amounts, below 10,000 with at most two decimals, written straight: the text is the one
// std::to_chars writes (no shorter decimal reads back as the same number, and it is shorter than
// the exponent form). Null when the number is not one of them (-0 among them).
char* CentsText(double v, char* out) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!(std::fabs(v) < 10000.0) || (v == 0 && std::signbit(v))) return nullptr;
    const long long k = std::llround(v * 100.0);
    // Dividing back proves that two decimals are enough: 1.005 gives k = 100, which reads back as
    // 1, so it is left to std::to_chars.
    if (static_cast<double>(k) / 100.0 != v) return nullptr;
    unsigned long long a = static_cast<unsigned long long>(k < 0 ? -k : k);
    if (k < 0) *out++ = '-';
    const unsigned long long whole = a / 100, cents = a % 100;
    // The whole part has at most four digits here; they come out last first and are then copied in
    // reverse.
    char digits[8];
    int n = 0;
    unsigned long long w = whole;
    do {
        digits[n++] = static_cast<char>('0' + w % 10);
        w /= 10;
    } while (w != 0);
    while (n > 0) *out++ = digits[--n];
    // A final zero is dropped but a leading one is kept: 12.5 has cents 50 and gives "12.5", while
    // 1.05 has cents 5 and gives "1.05".
    if (cents != 0) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) *out++ = static_cast<char>('0' + cents % 10);
    }
    return out;
}

}  // namespace

std::string Value::AsText() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Boolean: return std::get<bool>(v_) ? "True" : "False";
        case Kind::Integer: return std::to_string(std::get<std::int64_t>(v_));
        case Kind::Double: {
            char buf[64];
            if (char* end = CentsText(std::get<double>(v_), buf)) return std::string(buf, end);
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
            if (ec != std::errc()) return "0";
            return std::string(buf, p);
        }
        case Kind::Text: return std::get<std::string>(v_);
        case Kind::Date: {
            const Date& d = std::get<Date>(v_);
            char buf[40];
            // Day 0 at midnight does not come this way; it is written as 30/12/1899 further down.
            if (d.seconds == 0 && d.days != 0) {
                // The common case, a day, written out without the formatting machinery.
                const int day = d.Day(), month = d.Month(), year = d.Year();
                // The digits are picked out for exactly four places, so other years go on to
                // snprintf.
                if (year >= 0 && year <= 9999) {
                    const char t[10] = {static_cast<char>('0' + day / 10),   static_cast<char>('0' + day % 10), '/',
                                        static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '/',
                                        static_cast<char>('0' + year / 1000), static_cast<char>('0' + year / 100 % 10),
                                        static_cast<char>('0' + year / 10 % 10), static_cast<char>('0' + year % 10)};
                    return std::string(t, sizeof t);
                }
            }
            // A time on day 0 is written without its date, and ParseLocal puts such a text back on
            // day 0.
            if (d.days == 0 && d.seconds != 0) {
                std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.Hour(), d.Minute(), d.Second());
            } else if (d.seconds == 0) {
                std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.Day(), d.Month(), d.Year());
            } else {
                std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.Day(), d.Month(),
                              d.Year(), d.Hour(), d.Minute(), d.Second());
            }
            return buf;
        }
    }
    return {};
}

Date Value::AsDate() const {
    switch (kind()) {
        case Kind::Null: return Date{};
        case Kind::Date: return std::get<Date>(v_);
        case Kind::Boolean:
        case Kind::Integer:
        case Kind::Double: {
            double s = AsDouble();
            // The bounds are 01/01/0100 and 31/12/9999, the first and last days IsValidYmd
            // accepts. They also keep the casts to 32 bits in range.
            if (!std::isfinite(s) || s > 2958465.0 || s < -657434.0)
                detail::Raise(detail::Msg::NumberNotADate);
            // Rounding down makes the time count forward from midnight before day 0 as well: -1.25
            // becomes day -2 with 0.75 of a day, 64800 seconds or 18:00.
            double whole = std::floor(s);
            auto secs = static_cast<std::int32_t>(std::llround((s - whole) * 86400.0));
            auto days = static_cast<std::int32_t>(whole);
            // Rounding to the second can reach a full day: 1.999999 gives 86400 seconds, which
            // becomes day 2 at midnight.
            if (secs >= 86400) {
                secs -= 86400;
                ++days;
            }
            return Date{days, secs};
        }
        case Kind::Text: {
            const std::string& t = std::get<std::string>(v_);
            if (auto d = Date::ParseIso(t)) return *d;
            // ParseLocal reads fixed positions and does not trim, so the blanks are taken off
            // here; ParseIso trims for itself. A plain number in text, such as "45000", fits
            // neither form and raises an error.
            if (auto d = ParseLocal(Trim(t))) return *d;
            detail::Raise(detail::Msg::NotADate, {t});
        }
    }
    return Date{};
}

// ---------------------------------------------------------------------------------------------
// Table definitions
// ---------------------------------------------------------------------------------------------

const FieldDef* TableDef::FindField(std::string_view n) const {
    // The first match wins. The pointer leads into this definition, so it must not be kept once
    // fields changes; nullptr means there is no such name.
    for (const auto& f : fields)
        if (detail::EqualNoCase(f.name, n)) return &f;
    return nullptr;
}

const IndexDef* TableDef::FindIndex(std::string_view n) const {
    // Works as FindField does, and its pointer is likewise good only while indexes stays
    // unchanged.
    for (const auto& i : indexes)
        if (detail::EqualNoCase(i.name, n)) return &i;
    return nullptr;
}

}  // namespace db
