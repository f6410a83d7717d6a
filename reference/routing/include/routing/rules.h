// The routing editor's rules that need no window: the lines of the routing listing, the labour
// cost, the renumbering, the numbers of inserted operations, the segment check of the article-code
// composer, and the spread and sum of a stock exit over lots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace routing {

// Highest operation number: the store's field and the 16-bit checks hold 0 to 32767.
inline constexpr int Max_Operation_Number = 32767;

// --- The routing listing ---------------------------------------------------------------------

// A text padded with blanks or cut to `width` characters (not bytes).
std::string Pad_Cut(std::string_view text, std::size_t width);
// The last `width` characters of `width` blanks followed by the text.
std::string Right_Align(std::string_view text, std::size_t width);

// The underlined column heading of the listing; "Commentaires" starts at position 106.
std::string Listing_Heading();

// One operation as the grid holds it: the texts of its cells.
struct Listing_Operation {
    std::string number;      // column 1 (never empty: the listing stops at an empty number)
    std::string section;     // column 2
    std::string label;       // column 3
    double prep = 0;         // column 4
    double per_piece = 0;    // column 5
    double cycle = 0;        // column 7
    std::string note;        // column 6
};
// One line of the listing: number (7), section code and label (27), operation label (30),
// setup and unit times (15 each), cycle (6), each followed by a blank, then the comment from
// position 107. `section_label` is the section's label, or "?? section inconnue". Times show the
// user's decimal separator.
std::string Listing_Line(const Listing_Operation& op, std::string_view section_label);

// --- Labour cost ------------------------------------------------------------------------------

// The number a text begins with (Val), "," read as "." so that "2,5" is 2.5. No number gives 0;
// nullopt when the number is beyond the range of a double.
std::optional<double> Leading_Number(std::string_view text);

struct Cost_Row {
    std::string section;  // trimmed; empty rows are skipped
    double prep = 0;
    double per_piece = 0;
};
struct Cost_Result {
    double total = 0;
    std::string missing_section;  // a section the look-up did not find: no total
};
// Sum over the rows with a section of (unit time x quantity + setup time) x the section's hourly
// cost. `hourly_cost` answers nullopt for an unknown section, which ends the sum.
Cost_Result Labour_Cost(const std::vector<Cost_Row>& rows, double quantity,
                        const std::function<std::optional<double>(const std::string&)>& hourly_cost);

// --- Renumbering -------------------------------------------------------------------------------

struct Renumber_Row {
    bool hidden = false;
    bool has_section = false;
};
// The new number of each row (nullopt: the row keeps its number): rows that are shown and have a
// section get step, 2 x step, ..., every row using up a number. nullopt as a whole when the step
// is below 1 or a number would pass 32767: nothing is to be changed then.
std::optional<std::vector<std::optional<int>>> Renumber(const std::vector<Renumber_Row>& rows, int step);

// --- Insertion of another routing ----------------------------------------------------------------

// The numbers n operations inserted before the current row get, from the first: c is the current
// row's number, previous the number of the row above (0 above the first row). nullopt when there
// are not enough free numbers between them, or a number would fall outside 1..32767.
std::optional<std::vector<int>> Insertion_Numbers(int c, int previous, bool first_row, int n);

// --- Article-code composer --------------------------------------------------------------------

struct Segment_Check {
    enum Outcome {
        Next,            // the value is right: on to the next field
        Wrong_Length,    // "Longueur obligatoire : " + length + " caractères"
        Not_Numeric,     // "Champ numérique (chiffres ou .)"
        Too_Many_Decimals,  // "Maximum " + decimals + " décimales"
        Whole_Expected,  // "Un nombre entier est attendu"
        Too_Long,        // "Longueur limitée à " + length + " (chiffres ou .)"
    } outcome = Next;
    std::string text;    // the box's text afterwards (completed with zeros where it applies)
};
// Enter in a segment box: kind "C" must have exactly `length` characters; kind "N" digits and
// points, at most `decimals` decimals (fewer, or none typed, are completed with zeros), no point
// without decimals, then zeros on the left up to `length`. Any other kind passes as typed.
Segment_Check Check_Segment(std::string_view kind, int length, int decimals, const std::string& text);

// --- Lots ------------------------------------------------------------------------------------

// What each lot proposes to take out: with the stock product's own opening, the total spread
// over the lots in order, each up to its quantity; otherwise 0 everywhere.
std::vector<double> Spread_Over_Lots(double total, const std::vector<double>& lot_quantities, bool spread);
// An entry the dialog refuses: more than a lot holding something holds, or more than the total.
bool Lot_Entry_Refused(double total, double lot_quantity, double taken);
// The entries add up to the total once the difference is rounded to the stock's decimals.
bool Lot_Sum_Matches(double sum, double total, std::int16_t decimals);

}  // namespace routing
