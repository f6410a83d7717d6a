/*
 * Maps field types to the type names written in table declarations and back, and converts values
 * on their way into and out of columns. DeclaredType and TypeFromDeclared form a pair, so a name
 * added to one must be recognised by the other. ToStorage is strict and raises an error that names
 * the field, while DecodeInto is lenient and mostly falls back to the raw value when the stored
 * data doesn't fit the declared type. Literal writes a value as SQL text.
 */
#include "names.h"

#include <charconv>
#include <cmath>

#include "engine.h"
#include "messages.h"

namespace db::detail {

namespace {

bool StartsNoCase(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && EqualNoCase(s.substr(0, p.size()), p);
}

bool ContainsNoCase(std::string_view s, std::string_view p) {
    if (p.size() > s.size()) return false;
    for (std::size_t i = 0; i + p.size() <= s.size(); ++i)
        if (EqualNoCase(s.substr(i, p.size()), p)) return true;
    return false;
}

// Reads the length in a declaration: "VARCHAR(50)" gives 50 and "DECIMAL(10,2)" gives 10, since
// parsing stops at the comma. Without a parenthesis, a readable number or one that fits an int,
// the result is 0.
int SizeIn(std::string_view decl) {
    auto open = decl.find('(');
    if (open == std::string_view::npos) return 0;
    int n = 0;
    auto close = decl.find(')', open);
    std::string_view num = decl.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                  : close - open - 1);
    while (!num.empty() && num.front() == ' ') num.remove_prefix(1);
    // Leaves n at 0 when it fails, so the result needs no test. It doesn't skip spaces, hence the
    // loop before it.
    std::from_chars(num.data(), num.data() + num.size(), n);
    return n;
}

// Marked as not returning so that the catch blocks which end in it need no return value. A text
// "abc" for a number field "Prix" gives "'abc' n'est pas un nombre (champ 'Prix')" at the end of
// the message.
[[noreturn]] void Mismatch(const Value& v, std::string_view field, Msg what) {
    Raise(Msg::FieldConversion, {v.AsText(), Describe(what), field});
}

}  // namespace

// The _INT and _REAL endings give the columns SQLite's INTEGER and REAL affinity, while the start
// of the name keeps the exact field type for TypeFromDeclared.
std::string DeclaredType(FieldType type, int size, bool autoIncrement) {
    switch (type) {
        case FieldType::Boolean: return "YESNO_INT";
        case FieldType::Byte: return "BYTE_INT";
        case FieldType::Integer: return "SHORT_INT";
        case FieldType::Long: return autoIncrement ? "COUNTER_INT" : "LONG_INT";
        case FieldType::Currency: return "CURRENCY_REAL";
        case FieldType::Single: return "SINGLE_REAL";
        case FieldType::Double: return "DOUBLE";
        case FieldType::Date: return "DATETIME";
        case FieldType::Text: return "VARCHAR(" + std::to_string(size > 0 ? size : 255) + ")";
        case FieldType::Memo: return "LONGTEXT";
        case FieldType::Decimal: return "DECIMAL_REAL";
    }
    return "";
}

// The order of the tests matters, as the first match wins. "BYTE_INT" and "SHORT_INT" also contain
// INT, "CURRENCY_REAL" contains REAL and "LONGTEXT" starts with LONG, so the precise names come
// before the general ones. The size is optional and stays 0 except for Text.
FieldType TypeFromDeclared(std::string_view d, int* size) {
    if (size) *size = 0;
    while (!d.empty() && d.front() == ' ') d.remove_prefix(1);
    if (d.empty()) return kUnknownType;
    auto text = [&](int n) {
        if (size) *size = n;
        return FieldType::Text;
    };
    if (StartsNoCase(d, "YESNO") || StartsNoCase(d, "BOOL") || StartsNoCase(d, "BIT")) return FieldType::Boolean;
    if (StartsNoCase(d, "BYTE") || StartsNoCase(d, "TINYINT")) return FieldType::Byte;
    if (StartsNoCase(d, "SHORT") || StartsNoCase(d, "SMALLINT")) return FieldType::Integer;
    if (StartsNoCase(d, "CURRENCY") || StartsNoCase(d, "MONEY")) return FieldType::Currency;
    if (StartsNoCase(d, "SINGLE")) return FieldType::Single;
    if (StartsNoCase(d, "DECIMAL") || StartsNoCase(d, "NUMERIC")) return FieldType::Decimal;
    if (StartsNoCase(d, "DATE") || StartsNoCase(d, "TIME")) return FieldType::Date;
    if (StartsNoCase(d, "LONGTEXT") || StartsNoCase(d, "MEMO") || StartsNoCase(d, "CLOB")) {
        return FieldType::Memo;
    }
    if (ContainsNoCase(d, "CHAR") || StartsNoCase(d, "TEXT")) {
        int n = SizeIn(d);
        return text(n > 0 ? n : 255);
    }
    // COUNTER_INT comes back as a plain Long: whether a field counts by itself can't be told from
    // this result.
    if (ContainsNoCase(d, "INT") || StartsNoCase(d, "LONG") || StartsNoCase(d, "COUNTER")) return FieldType::Long;
    if (ContainsNoCase(d, "REAL") || ContainsNoCase(d, "DOUB") || ContainsNoCase(d, "FLOA")) return FieldType::Double;
    return kUnknownType;
}

namespace {

// Turns "1,5" into 1.5. A text with both a comma and a point, such as "1,234.5", is passed on
// unchanged, because the comma there may not be the decimal mark.
double ParseDecimal(const Value& v, std::string_view field) {
    if (v.kind() != Value::Kind::Text) return v.AsDouble();
    std::string t = v.AsText();
    // A decimal comma as the French locale types it.
    if (t.find(',') != std::string::npos && t.find('.') == std::string::npos) {
        for (char& c : t)
            if (c == ',') c = '.';
    }
    try {
        return Value(t).AsDouble();
    } catch (const Error&) {
        Mismatch(v, field, Msg::KindNumber);
    }
}

}  // namespace

Value ToStorage(const Value& v, FieldType type, std::string_view field) {
    // A Yes/No field has no Null, so it is stored as false; DecodeInto reads a stored Null the
    // same way.
    if (v.IsNull()) return type == FieldType::Boolean ? Value(false) : Value();
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (v.kind() == Value::Kind::Text) return v;
            return Value(v.AsText());
        case FieldType::Boolean:
            try {
                return Value(v.AsBool());
            } catch (const Error&) {
                Mismatch(v, field, Msg::KindYesNo);
            }
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            // A whole number is held as it is when the field's size holds it; any value, whatever
            // its kind, that the size cannot hold is refused.
            if (v.kind() == Value::Kind::Integer) {
                // Whole numbers are tested without going through double, which can't hold every
                // 64-bit integer exactly.
                if (!FitsWhole(v.AsInt(), type)) Raise(Msg::FieldOverflow, {field});
                return v;
            }
            double d = ParseDecimal(v, field);
            // Must come before the range test: NaN compares false with both bounds and would reach
            // the cast, which is undefined for it.
            if (!std::isfinite(d)) Mismatch(v, field, Msg::KindWholeNumber);
            // Rounds before the range test, with halves going to the even number in the default
            // rounding mode. For a Byte, 255.4 becomes 255 and is kept, 255.5 becomes 256 and is
            // refused, and 2.5 becomes 2.
            d = std::nearbyint(d);
            double lo = type == FieldType::Byte ? 0 : type == FieldType::Integer ? -32768 : -2147483648.0;
            double hi = type == FieldType::Byte ? 255 : type == FieldType::Integer ? 32767 : 2147483647.0;
            if (d < lo || d > hi) Raise(Msg::FieldOverflow, {field});
            return Value(static_cast<long long>(d));
        }
        case FieldType::Currency:
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Decimal: {
            if (v.kind() == Value::Kind::Double) return v;
            return Value(ParseDecimal(v, field));
        }
        case FieldType::Date:
            try {
                return Value(v.AsDate());
            } catch (const Error&) {
                Mismatch(v, field, Msg::KindDate);
            }
    }
    return v;
}

namespace {

// The exact form dates are stored in, "YYYY-MM-DD HH:MM:SS".
bool LooksStoredDate(std::string_view t) {
    // Has to be first: the fixed positions read below exist only in a text of this length.
    if (t.size() != 19) return false;
    for (int i : {4, 7}) if (t[i] != '-') return false;
    if (t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

}  // namespace

void DecodeInto(Value& out, const engine::RawColumn& raw, FieldType type) {
    using engine::Storage;
    switch (raw.storage) {
        case Storage::Null:
            out = type == FieldType::Boolean ? Value(false) : Value();
            return;
        case Storage::Integer: {
            auto i = raw.integer;
            if (type == FieldType::Boolean) out = Value(i != 0);
            else if (type == FieldType::Date) out = Value(Value(static_cast<double>(i)).AsDate());
            else out = Value(static_cast<long long>(i));
            return;
        }
        case Storage::Real: {
            double d = raw.real;
            if (type == FieldType::Boolean) {
                out = Value(d != 0.0);
            } else if (type == FieldType::Date) {
                try {
                    out = Value(Value(d).AsDate());
                } catch (const Error&) {
                    // A number outside the range of dates is handed over as a number, so one odd
                    // row doesn't stop the reading.
                    out = Value(d);
                }
            } else {
                out = Value(d);
            }
            return;
        }
        case Storage::Text:
        case Storage::Blob: {
            std::string_view t = raw.text;
            // A column of unknown type has its text tried as a date only in the exact stored form,
            // so that ordinary text is left alone. The form is checked for digits and separators,
            // not for a real month or day; ParseIso decides that, and a refusal leaves the value
            // as text.
            if (type == FieldType::Date || (type == kUnknownType && LooksStoredDate(t))) {
                if (auto d = Date::ParseIso(t)) {
                    out = Value(*d);
                    return;
                }
            }
            if (type == FieldType::Boolean) {
                try {
                    out = Value(Value(t).AsBool());
                    return;
                } catch (const Error&) {
                }
            }
            out.AssignText(t);
            return;
        }
    }
    out = Value();
}

void ReadValueInto(Value& out, const engine::Stmt& s, int col, FieldType type) {
    engine::RawColumn raw;
    s.ReadColumns(col, 1, &raw);
    DecodeInto(out, raw, type);
}

Value ReadValue(const engine::Stmt& s, int col, FieldType type) {
    Value v;
    ReadValueInto(v, s, col, type);
    return v;
}

std::string Literal(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return "NULL";
        // True is written as -1; DecodeInto takes any number other than 0 as true.
        case Value::Kind::Boolean: return v.AsBool() ? "-1" : "0";
        case Value::Kind::Integer: return std::to_string(v.AsInt());
        case Value::Kind::Double: {
            std::string t = v.AsText();
            // Keeps a whole double a real number in SQL: 3 is written "3.0", as SQLite would read
            // "3" as an integer and divide it as one. A text that already has a point or an
            // exponent is left alone.
            if (t.find_first_of(".eEn") == std::string::npos) t += ".0";
            return t;
        }
        case Value::Kind::Text: return engine::QuoteText(v.AsText());
        case Value::Kind::Date: return engine::QuoteText(v.AsDate().Iso());
    }
    return "NULL";
}

}  // namespace db::detail
