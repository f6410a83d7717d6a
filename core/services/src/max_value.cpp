#include "services/helpers.h"

#include "services/runtime.h"

#include <charconv>
#include <optional>

namespace core {

namespace {

using Kind = db::Value::Kind;

bool Is_Number(Kind k) { return k == Kind::Boolean || k == Kind::Integer || k == Kind::Double; }

std::optional<double> Text_Number(const std::string& s) {
    double v = 0;
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    auto e = s.find_last_not_of(' ');
    auto res = std::from_chars(s.data() + b, s.data() + e + 1, v);
    if (res.ec != std::errc() || res.ptr != s.data() + e + 1) return std::nullopt;
    return v;
}

// a <= b in the manner of the platform's comparison of mixed values.
bool Less_Or_Equal(const db::Value& a, const db::Value& b) {
    Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Text && kb == Kind::Text) return a.AsText() <= b.AsText();
    if ((Is_Number(ka) || ka == Kind::Date) && (Is_Number(kb) || kb == Kind::Date)) {
        if (ka == Kind::Date && kb == Kind::Date) return a.AsDate() <= b.AsDate();
        return a.AsDouble() <= b.AsDouble();
    }
    // A text against a number or a date: as numbers (dates) when the text reads as one,
    // otherwise a number or date is less than any text.
    const bool aText = ka == Kind::Text;
    const db::Value& text = aText ? a : b;
    const db::Value& other = aText ? b : a;
    std::optional<double> n;
    if (other.kind() == Kind::Date) {
        if (auto d = Text_To_Date(text.AsText())) n = d->Serial();
    } else {
        n = Text_Number(text.AsText());
    }
    if (n) return aText ? *n <= other.AsDouble() : other.AsDouble() <= *n;
    return !aText;
}

}  // namespace

db::Value Max_Value(const db::Value& a, const db::Value& b) {
    if (a.IsNull() || b.IsNull()) return a;
    return Less_Or_Equal(a, b) ? b : a;
}

}  // namespace core
