// The collation and the functions that translated statements call, registered per connection.
//   jet_left(s, n)            Left: the first n characters
//   jet_len(s)                Len: characters
//   jet_trim(s)               Trim: leading and trailing blanks (blanks only)
//   jet_instr(start, s, x)    InStr: 1-based position of x from start, letter case ignored; 0 absent
//   jet_concat(a, b)          &: texts joined, Null taken as ""
//   jet_add(a, b)             +: two texts joined, else numbers added (a date plus days); Null gives Null
//   jet_sub(a, b)             -: numbers; a date minus days; the days between two dates
//   jet_first(x), jet_last(x) aggregates: the first / last value that is not Null, in row order
// Every one gives Null for a Null argument unless said otherwise.
#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "db/db.h"
#include "jet_internal.h"
#include "jet_sql.h"
#include "text/utf8.h"
#include "../messages.h"

namespace db::jet {
namespace {

using detail::FormatNumber;

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string_view RawText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

// The text form of a value, as the dialect shows it (numbers with "." and no trailing zeros).
std::string TextOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return FormatNumber(sqlite3_value_double(v));
        case SQLITE_NULL:
            return {};
        default:
            return std::string(RawText(v));
    }
}

// The text form of a value, read in place where it is a text already; `room` holds the others'.
std::string_view TextView(sqlite3_value* v, std::string& room) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) return RawText(v);
    room = TextOf(v);
    return room;
}

void ResultText(sqlite3_context* ctx, std::string_view s) {
    // An empty text is a text, never Null.
    sqlite3_result_text64(ctx, s.data() ? s.data() : "", s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

struct Number {
    bool isInt = true;
    sqlite3_int64 i = 0;
    double d = 0;
    double AsDouble() const { return isInt ? static_cast<double>(i) : d; }
};

std::optional<Number> ParseNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || s.size() > 64) return std::nullopt;
    const std::string buf(s);
    char* end = nullptr;
    errno = 0;
    const long long i = std::strtoll(buf.c_str(), &end, 10);
    if (end == buf.c_str() + buf.size() && errno == 0) return Number{true, i, 0};
    errno = 0;
    const double d = std::strtod(buf.c_str(), &end);
    if (end != buf.c_str() + buf.size() || !std::isfinite(d)) return std::nullopt;
    // strtod also reads "inf", "nan" and hexadecimal forms: keep plain decimal numbers only.
    for (char c : buf)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    return Number{false, 0, d};
}

std::optional<Number> NumberOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return Number{true, sqlite3_value_int64(v), 0};
        case SQLITE_FLOAT:
            return Number{false, 0, sqlite3_value_double(v)};
        case SQLITE_TEXT:
            return ParseNumber(RawText(v));
        default:
            return std::nullopt;
    }
}

std::optional<detail::DayTime> DateOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
    return detail::ParseIsoDate(RawText(v));
}

void ResultNumber(sqlite3_context* ctx, const Number& n) {
    if (n.isInt) {
        sqlite3_result_int64(ctx, n.i);
    } else {
        sqlite3_result_double(ctx, n.d);
    }
}

// A date moved by a number of days (a fraction moves the time of day).
bool ResultDatePlus(sqlite3_context* ctx, const detail::DayTime& dt, double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return false;
    const double whole = std::floor(days);
    const auto secs = static_cast<std::int64_t>(std::llround((days - whole) * 86400.0));
    const std::int64_t d = dt.days + static_cast<std::int64_t>(whole);
    const std::int64_t total = d * 86400 + dt.seconds + secs;
    const std::int64_t outDays = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    int y = 0, m = 0, dd = 0;
    detail::YmdFromDays(outDays, y, m, dd);
    if (y < 100 || y > 9999) return false;
    ResultText(ctx, detail::IsoFromParts(outDays, total - outDays * 86400));
    return true;
}

void TypeMismatch(sqlite3_context* ctx, const char* op) {
    const std::string msg = db::detail::Describe(db::detail::Msg::FunctionTypeMismatch, {op});
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

void BadArgument(sqlite3_context* ctx, const char* function) {
    const std::string msg = db::detail::Describe(db::detail::Msg::FunctionBadArgument, {function});
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

// ---- scalar functions ---------------------------------------------------------------------------

void FnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    const auto n = NumberOf(argv[1]);
    const double count = n ? n->AsDouble() : -1;
    if (count < 0) return BadArgument(ctx, "Left");
    std::string room;
    const std::string_view s = TextView(argv[0], room);
    const auto chars = count > 1e9 ? s.size() : static_cast<std::size_t>(std::llround(count));
    ResultText(ctx, utf8::Left(s, chars));
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(utf8::Length(TextOf(argv[0]))));
}

void FnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    const std::string s = TextOf(argv[0]);
    std::string_view v(s);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    ResultText(ctx, v);
}

void FnInstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1]) || IsNull(argv[2])) return sqlite3_result_null(ctx);
    const auto start = NumberOf(argv[0]);
    const double st = start ? start->AsDouble() : 0;
    if (!(st >= 1)) return BadArgument(ctx, "InStr");
    const auto from = st > 1e12 ? static_cast<std::int64_t>(1e12) : static_cast<std::int64_t>(std::llround(st));
    sqlite3_result_int64(ctx, detail::FindText(TextOf(argv[1]), TextOf(argv[2]), from));
}

void FnConcat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string first, second;
    const std::string_view a = TextView(argv[0], first), b = TextView(argv[1], second);
    if (b.empty()) return ResultText(ctx, a);  // as often: a text joined to "" to read Null as ""
    if (a.empty()) return ResultText(ctx, b);
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    ResultText(ctx, joined);
}

void FnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) return ResultText(ctx, TextOf(argv[0]) + TextOf(argv[1]));
    // A date and a number of days, either way round.
    for (int k = 0; k < 2; ++k) {
        if (const auto dt = DateOf(argv[k])) {
            const int other = sqlite3_value_type(argv[1 - k]);
            if (other == SQLITE_INTEGER || other == SQLITE_FLOAT) {
                if (!ResultDatePlus(ctx, *dt, sqlite3_value_double(argv[1 - k]))) TypeMismatch(ctx, "+");
                return;
            }
        }
    }
    const auto a = NumberOf(argv[0]);
    const auto b = NumberOf(argv[1]);
    if (!a || !b) return TypeMismatch(ctx, "+");
    Number r;
    if (a->isInt && b->isInt && !__builtin_add_overflow(a->i, b->i, &r.i)) return ResultNumber(ctx, r);
    r.isInt = false;
    r.d = a->AsDouble() + b->AsDouble();
    ResultNumber(ctx, r);
}

void FnSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    if (const auto da = DateOf(argv[0])) {
        if (const auto db = DateOf(argv[1])) {
            const double days = static_cast<double>(da->days - db->days) +
                                static_cast<double>(da->seconds - db->seconds) / 86400.0;
            return sqlite3_result_double(ctx, days);
        }
        const int tb = sqlite3_value_type(argv[1]);
        if (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT) {
            if (!ResultDatePlus(ctx, *da, -sqlite3_value_double(argv[1]))) TypeMismatch(ctx, "-");
            return;
        }
    }
    const auto a = NumberOf(argv[0]);
    const auto b = NumberOf(argv[1]);
    if (!a || !b) return TypeMismatch(ctx, "-");
    Number r;
    if (a->isInt && b->isInt && !__builtin_sub_overflow(a->i, b->i, &r.i)) return ResultNumber(ctx, r);
    r.isInt = false;
    r.d = a->AsDouble() - b->AsDouble();
    ResultNumber(ctx, r);
}

// ---- First and Last -------------------------------------------------------------------------------

// Aggregate state lives in SQLite's aggregate context (zeroed memory it owns); the value copy
// in it is freed by the final step, which SQLite also runs when a statement stops early.
struct Kept {
    sqlite3_value* value;
};

void StepKeep(sqlite3_context* ctx, sqlite3_value* v, bool replace) {
    if (IsNull(v)) return;
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k) return sqlite3_result_error_nomem(ctx);
    if (k->value && !replace) return;
    sqlite3_value* copy = sqlite3_value_dup(v);
    if (!copy) return sqlite3_result_error_nomem(ctx);
    sqlite3_value_free(k->value);
    k->value = copy;
}

void StepFirst(sqlite3_context* ctx, int, sqlite3_value** argv) { StepKeep(ctx, argv[0], false); }
void StepLast(sqlite3_context* ctx, int, sqlite3_value** argv) { StepKeep(ctx, argv[0], true); }

void FinalKeep(sqlite3_context* ctx) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
    if (k && k->value) {
        sqlite3_result_value(ctx, k->value);
        sqlite3_value_free(k->value);
        k->value = nullptr;
    } else {
        sqlite3_result_null(ctx);
    }
}

void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK)
        db::detail::Raise(db::detail::Msg::CannotRegister, {what, sqlite3_errmsg(db)});
}

}  // namespace

void RegisterDialect(sqlite3* db) {
    Check(db, sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, detail::Collate, nullptr),
          kTextCollation);
    constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Scalar {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static constexpr Scalar kScalars[] = {
        {"jet_left", 2, FnLeft},     {"jet_len", 1, FnLen},       {"jet_trim", 1, FnTrim},
        {"jet_instr", 3, FnInstr},   {"jet_concat", 2, FnConcat}, {"jet_add", 2, FnAdd},
        {"jet_sub", 2, FnSub},
    };
    for (const auto& f : kScalars)
        Check(db, sqlite3_create_function_v2(db, f.name, f.args, kPure, nullptr, f.fn, nullptr, nullptr, nullptr),
              f.name);
    Check(db, sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, StepFirst,
                                         FinalKeep, nullptr),
          "jet_first");
    Check(db, sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, StepLast,
                                         FinalKeep, nullptr),
          "jet_last");
}

}  // namespace db::jet
