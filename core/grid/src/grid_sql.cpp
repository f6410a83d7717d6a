/*
 * Turns typed values into query text for searching, selecting and sorting a grid. A value is read
 * according to its cell type and written as a literal, which gives either a search condition or a
 * selection piece with a status. Join_Condition chains pieces onto a condition, and Build_Query or
 * Sort_Query then joins select, condition and order and closes the query with a semicolon. Nothing
 * is remembered between calls, so the caller holds the parts.
 */
#include "grid/grid_sql.h"

#include <charconv>
#include <cmath>

#include "services/helpers.h"
#include "services/runtime.h"
#include "text/utf8.h"

namespace core {

namespace {

std::string_view Trim(std::string_view s) { return Trim_Blanks(s); }

std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out += p;
    return out;
}

bool One_Of(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// The date a person typed, written month first with four digits, as the engine reads #...#.
std::optional<std::string> Us_Date(std::string_view text) {
    // 5 March 2024 becomes 03/05/2024; the callers add the # signs around it.
    auto d = Text_To_Date(Trim(text));
    if (!d) return std::nullopt;
    return Format(*d, "mm/dd/yyyy");
}

// For an edit column, "begins" has no operator because Make_Selection_Piece writes it as a left()
// test; for other cell types it falls back to equality. "Contains" lands in the default, since it
// is either refused or written with InStr.
std::string Operator_Of(int comparison, bool editColumn) {
    switch (comparison) {
        case Select_Begins: return editColumn ? "" : "=";
        case Select_Equal: return "=";
        case Select_Different: return "<>";
        case Select_Greater: return ">";
        case Select_Less: return "<";
        default: return "";
    }
}

}  // namespace

std::string_view Trim_Blanks(std::string_view s) {
    // Blanks here are spaces alone; tabs stay. The result is a view into the caller's text and
    // must not outlive it. For "  ab " the bounds are 2 and 3, so two characters are kept.
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string Sql_Number(double value) {
    // Negative zero also compares equal to 0, so it is never written as "-0".
    if (value == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // Fixed notation avoids an exponent, but a value such as 1e100 does not fit in 64 characters;
    // the shortest form, which may carry an exponent, is used then.
    if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::size_t Char_Count(std::string_view text) { return utf8::Length(text); }

// The mode matters for text alone. An unknown check box word gives no condition, while an
// unreadable date throws, unlike in Make_Selection_Piece, which reports it as a status.
std::optional<std::string> Search_Condition(int cellType, int mode, std::string_view field, std::string_view text) {
    switch (cellType) {
        case 0: {  // date
            auto d = Us_Date(text);
            if (!d) throw Runtime_Error(Err_Type_Mismatch, "Incompatibilité de type");
            return Cat({field, " =#", *d, "# "});
        }
        case 2:
        case 3:  // float, integer: the number read, with a point
            return Cat({field, " =", Sql_Number(Text_To_Double(text)), " "});
        case 10: {  // check box
            const std::string w = Upper_Text(text);
            if (One_Of(w, {"OUI", "VRAI", "TRUE"})) return Cat({field, " =True"});
            if (One_Of(w, {"NON", "FAUX", "FALSE"})) return Cat({field, " =False"});
            return std::nullopt;
        }
        default: {
            const std::string t = Quote_Sql(text);
            if (mode == Search_Whole_Field) return Cat({field, " ='", t, "'"});
            // The length is that of the typed text before quoting, in characters rather than
            // bytes, because Left counts the characters stored in the field. Typing "été" gives
            // Left(field,3).
            if (mode == Search_Field_Start)
                return Cat({"Left(", field, ",", std::to_string(Char_Count(text)), ") ='", t, "'"});
            return Cat({"inStr(1,", field, ",'", t, "') <> 0"});
        }
    }
}

// Bad input comes back as a status with empty text, so the caller can tell a refused comparison, a
// bad date, a bad number and a value that adds nothing apart. Each text returned with Piece starts
// with a space, which Join_Condition relies on.
Selection_Piece Make_Selection_Piece(int cellType, int comparison, std::string_view field, std::string_view value) {
    using S = Selection_Piece::Status;
    const bool contains = comparison == Select_Contains;
    const std::string op = Operator_Of(comparison, cellType == 1);
    switch (cellType) {
        case 0: {  // date
            if (contains) return {S::Refused, {}};
            const std::string w = Upper_Text(Trim(value));
            if (w == "NULL" || w == "VIDE") {
                // SQL never finds "= Null" true, so an empty date needs Is Null or Is Not Null.
                if (op == "=") return {S::Piece, Cat({" ", field, " Is Null "})};
                if (op == "<>") return {S::Piece, Cat({" ", field, " Is Not Null "})};
                return {S::Piece, Cat({" ", field, op, " Null "})};
            }
            auto d = Us_Date(value);
            if (!d) return {S::Bad_Date, {}};
            return {S::Piece, Cat({" ", field, op, " #", *d, "# "})};
        }
        case 10: {  // check box: the comparison is not used
            if (contains) return {S::Refused, {}};
            const std::string w = Upper_Text(value);
            // A yes/no field is a condition by itself, so it stands bare or after "not".
            if (One_Of(w, {"TRUE", "VRAI", "OUI"})) return {S::Piece, Cat({" ", field})};
            if (One_Of(w, {"FALSE", "FAUX", "NON"})) return {S::Piece, Cat({" not ", field})};
            return {S::Nothing, {}};
        }
        case 2:
        case 3:
        case 13: {  // numbers: the value read, with a point
            if (contains) return {S::Refused, {}};
            double v = 0;
            try {
                v = Text_To_Double(value);
            } catch (const Runtime_Error&) {
                return {S::Bad_Number, {}};
            }
            return {S::Piece, Cat({" ", field, op, Sql_Number(v), " "})};
        }
        default: {
            const std::string t = Quote_Sql(value);
            // Must come before the general return below, because the operator is empty for this
            // case.
            if (cellType == 1 && comparison == Select_Begins)
                return {S::Piece, Cat({" left(", field, ",", std::to_string(Char_Count(value)), ") = '", t, "' "})};
            if (contains) return {S::Piece, Cat({" InStr(1, ", field, ", '", t, "') <> 0 "})};
            return {S::Piece, Cat({" ", field, op, " '", t, "' "})};
        }
    }
}

std::string Join_Condition(std::string_view condition, std::string_view piece) {
    std::string c(condition);
    if (!c.empty()) c += " and ";
    // Trimming takes off the space after "and", and the piece brings its own: "A =1" with " B =2 "
    // gives "A =1 and B =2 ". An empty condition returns the piece unchanged.
    return std::string(Trim(c)) + std::string(piece);
}

std::string Build_Query(std::string_view select, std::string_view condition, std::string_view order) {
    std::string q(select);
    if (!condition.empty()) q += Cat({" Where ", Trim(condition), " "});
    if (!order.empty()) q += Cat({" Order by ", Trim(order)});
    return q + ";";
}

std::string Sort_Query(std::string_view select, std::string_view condition, std::string_view previousOrder,
                       std::string_view field, bool descending, bool refine, std::string& key) {
    std::string q(select);
    // The key receives the new sort term without the earlier order, even when refining.
    // previousOrder must not be a view into key, since it is read again after key is overwritten.
    key = field.empty() ? std::string(previousOrder) : std::string(field);
    if (!condition.empty()) q += Cat({" Where ", Trim(condition), " "});
    if (descending) key += " DESC";
    q += " Order by ";
    // The earlier order goes first so that the new field sorts within it: "A" refined by B
    // descending ends in "Order by A, B DESC;".
    if (refine && !previousOrder.empty()) q += Cat({previousOrder, ", "});
    return q + key + ";";
}

}  // namespace core
