// Small shared helpers of the layer: names compared without regard to case, field types as the
// files declare them, values converted for storage and read back.
#pragma once

#include <string>
#include <string_view>

#include "db/db.h"

namespace db::detail {

namespace engine {
class Stmt;
struct RawColumn;
}

// A column whose type nothing declares (an expression of a query).
inline constexpr FieldType kUnknownType = static_cast<FieldType>(0);

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// The declared column type that stands for a field type (it also gives the column the storage
// affinity the type needs), and back. Size is the text length (0 when none).
std::string DeclaredType(FieldType type, int size, bool autoIncrement);
FieldType TypeFromDeclared(std::string_view declared, int* size);

// The value as it is stored in a field of this type; throws TypeMismatch when it cannot be.
Value ToStorage(const Value& v, FieldType type, std::string_view field);

// The column value of the current row of a statement, typed by the field type.
Value ReadValue(const engine::Stmt& s, int col, FieldType type);
// The same into a value kept for reuse (a text keeps its room).
void ReadValueInto(Value& out, const engine::Stmt& s, int col, FieldType type);
// The same from a column value read before.
void DecodeInto(Value& out, const engine::RawColumn& raw, FieldType type);

// A whole number that a Byte, Integer or Long field holds (any other type: true).
inline bool FitsWhole(std::int64_t i, FieldType type) {
    switch (type) {
        case FieldType::Byte: return i >= 0 && i <= 255;
        case FieldType::Integer: return i >= -32768 && i <= 32767;
        case FieldType::Long: return i >= -2147483648LL && i <= 2147483647LL;
        default: return true;
    }
}

// The value is already in the form ToStorage would give for this field type.
inline bool IsStoredAs(const Value& v, FieldType type) {
    switch (v.kind()) {
        case Value::Kind::Null: return type != FieldType::Boolean;
        case Value::Kind::Boolean: return type == FieldType::Boolean;
        case Value::Kind::Integer:
            return type == FieldType::Byte || type == FieldType::Integer || type == FieldType::Long;
        case Value::Kind::Double:
            return type == FieldType::Currency || type == FieldType::Single || type == FieldType::Double ||
                   type == FieldType::Decimal;
        case Value::Kind::Text: return type == FieldType::Text || type == FieldType::Memo;
        case Value::Kind::Date: return type == FieldType::Date;
    }
    return false;
}

// Writes a date in its stored form into buf (kIsoRoom bytes); returns the length (19 for every
// date of years 0..9999).
inline constexpr std::size_t kIsoRoom = 40;
std::size_t IsoInto(const Date& d, char* buf);

// An SQL literal of a stored value (for DEFAULT clauses).
std::string Literal(const Value& v);

}  // namespace db::detail
