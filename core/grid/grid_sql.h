// The texts the grid toolbar's dialogs write: search criteria, selection pieces joined into a
// condition, and the query put back together from its parts. Plain functions of their inputs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Match modes of the search dialog (its option buttons).
inline constexpr int Search_Whole_Field = 0, Search_Field_Start = 1, Search_Anywhere = 2;

// Comparisons of the selection dialog (positions in its list).
inline constexpr int Select_Begins = 0, Select_Equal = 1, Select_Different = 2, Select_Greater = 3,
                     Select_Less = 4, Select_Contains = 5;

// The text without its blanks at both ends.
std::string_view Trim_Blanks(std::string_view text);

// A number as the engine reads it in a statement: a point as separator, no exponent for the
// values people type (2.5, -4, 13, 0.25).
std::string Sql_Number(double value);

// The number of characters of a UTF-8 text (é is one).
std::size_t Char_Count(std::string_view text);

// What a search builds from the typed text for a column of this cell type:
// - date: "F =#mm/dd/yyyy# "; float or integer: "F =number " (either separator typed);
// - check box: "F =True" / "F =False" for OUI, VRAI, TRUE / NON, FAUX, FALSE (any case);
// - any other type: the match mode's text condition, the text quoted.
// nullopt when there is nothing to search (a check-box text that is none of the six words).
// A text that is no date or no number throws Runtime_Error(Err_Type_Mismatch).
std::optional<std::string> Search_Condition(int cellType, int mode, std::string_view field, std::string_view text);

// A piece of a selection condition, or why there is none.
struct Selection_Piece {
    enum class Status { Piece, Nothing, Refused, Bad_Date, Bad_Number } status = Status::Nothing;
    std::string text;  // with its leading and trailing blank, as joined
};
// The piece a selection adds for a comparison and a typed value on a column of this cell type.
// Nothing: a check-box value that is none of the six words. Refused: "Contient" on a date,
// number or check-box column. Bad_Date / Bad_Number: the value cannot be read as one.
Selection_Piece Make_Selection_Piece(int cellType, int comparison, std::string_view field, std::string_view value);

// The condition with a piece added: "" + piece, or the condition trimmed, " and", the piece.
std::string Join_Condition(std::string_view condition, std::string_view piece);

// The query text from its parts: select, " Where " condition " " when there is one, " Order by "
// sort list when there is one, ";".
std::string Build_Query(std::string_view select, std::string_view condition, std::string_view order);

// The sort dialog's query: the field (with " DESC" when descending) as the new sort key, behind
// the previous sort list when refining. `key` receives the new key alone (the previous sort list
// when the field is empty).
std::string Sort_Query(std::string_view select, std::string_view condition, std::string_view previousOrder,
                       std::string_view field, bool descending, bool refine, std::string& key);

}  // namespace core
