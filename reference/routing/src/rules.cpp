/*
 * Works out the figures and texts of a routing: fixed-width listing lines, labour cost, operation
 * numbers, segment checks and the sharing of a quantity over lots. The functions keep no state
 * between calls and show nothing: a failure comes back as an empty optional, an outcome or a
 * section name for the caller to act on. Listing widths count characters, not UTF-8 bytes, so
 * accented text stays aligned.
 */
#include "routing/rules.h"

#include "services/helpers.h"
#include "services/runtime.h"
#include "text/utf8.h"

#include <cmath>
#include <string>

namespace routing {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string Pad_Cut(std::string_view text, std::size_t width) {
    // Left has to return at most width characters as Length counts them; otherwise the unsigned
    // subtraction below would wrap to a huge padding.
    std::string out(utf8::Left(text, width));
    out.append(width - utf8::Length(out), ' ');
    return out;
}

std::string Right_Align(std::string_view text, std::size_t width) {
    // The blanks in front guarantee at least width characters, so the start given to substr cannot
    // wrap. A text too long loses its left end: "12345678" in 6 gives "345678".
    const std::u32string all = utf8::Decode(std::string(width, ' ') + std::string(text));
    return utf8::Encode(std::u32string_view(all).substr(all.size() - width));
}

std::string Listing_Heading() {
    // The first five titles are padded by hand to the column widths of Listing_Line (7, 27, 30,
    // 15, 15); a width changed there must change here too.
    return std::string("N° opé.") + " " + "Section                    " + " " + "Libellé opération             " + " " +
           "    Tmps prépa." + " " + "     Tmps unit." + " " + "Cycle" + " " + "Commentaires ";
}

std::string Listing_Line(const Listing_Operation& op, std::string_view section_label) {
    // The added blank uses one of the 7 places, so six characters of number fit.
    std::string line = Right_Align(std::string(Trim(op.number)) + " ", 7) + " ";
    line += Pad_Cut(std::string(Trim(op.section)) + "-" + Pad_Cut(section_label, 20), 27) + " ";
    line += Pad_Cut(Trim(op.label), 30) + " ";
    line += Right_Align(core::Format(op.prep, "##0.0000"), 15) + " ";
    line += Right_Align(core::Format(op.per_piece, "##0.0000"), 15) + " ";
    line += Right_Align(core::Format(op.cycle, "##0.00"), 6) + " ";
    line += op.note;
    return line;
}

std::optional<double> Leading_Number(std::string_view text) {
    std::string typed(text);
    for (char& c : typed)
        if (c == ',') c = '.';
    const double value = core::Val(typed);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

Cost_Result Labour_Cost(const std::vector<Cost_Row>& rows, double quantity,
                        const std::function<std::optional<double>(const std::string&)>& hourly_cost) {
    Cost_Result result;
    for (const Cost_Row& row : rows) {
        if (row.section.empty()) continue;
        // 0.1 per piece for 50 pieces plus 2 of preparation makes 7 hours.
        const double hours = row.per_piece * quantity + row.prep;
        const std::optional<double> cost = hourly_cost(row.section);
        if (!cost) {
            // No partial total leaves here: the first section without a cost clears it and ends
            // the loop.
            result.total = 0;
            result.missing_section = row.section;
            return result;
        }
        result.total += hours * *cost;
    }
    return result;
}

std::optional<std::vector<std::optional<int>>> Renumber(const std::vector<Renumber_Row>& rows, int step) {
    if (step < 1) return std::nullopt;
    std::vector<std::optional<int>> numbers(rows.size());
    long num = step;
    // The number advances for skipped rows too: with step 10 and the second of three rows hidden,
    // the others get 10 and 30.
    for (std::size_t r = 0; r < rows.size(); ++r, num += step) {
        if (rows[r].hidden || !rows[r].has_section) continue;
        if (num > Max_Operation_Number) return std::nullopt;
        numbers[r] = static_cast<int>(num);
    }
    return numbers;
}

// Gives n consecutive numbers. With c = 20, previous = 10 and n = 3 they end just below c: 17, 18,
// 19. With c = 0 they start at 1 on the first row, otherwise at previous + 1.
std::optional<std::vector<int>> Insertion_Numbers(int c, int previous, bool first_row, int n) {
    long next = 0;
    if (c != 0) {
        const long room = static_cast<long>(c) - previous - 1;
        if (n > room) return std::nullopt;
        next = c;
    } else if (first_row) {
        next = n + 1L;
    } else {
        next = n + static_cast<long>(previous) + 1;
    }
    const long first = next - n;
    if (n < 1 || first < 1 || next - 1 > Max_Operation_Number) return std::nullopt;
    std::vector<int> numbers;
    for (long k = first; k < next; ++k) numbers.push_back(static_cast<int>(k));
    return numbers;
}

Segment_Check Check_Segment(std::string_view kind, int length, int decimals, const std::string& text) {
    Segment_Check check{Segment_Check::Next, text};
    if (kind == "C") {
        if (static_cast<int>(utf8::Length(Trim(text))) != length) check.outcome = Segment_Check::Wrong_Length;
        return check;
    }
    if (kind != "N") return check;

    // The characters from the first up to the trimmed length: a leading blank is refused.
    const std::size_t trimmed = Trim(text).size();
    for (std::size_t k = 0; k < trimmed; ++k) {
        const char c = text[k];
        if ((c < '0' || c > '9') && c != '.') {
            check.outcome = Segment_Check::Not_Numeric;
            return check;
        }
    }
    std::string value(Trim(text));
    const std::size_t point = value.rfind('.');
    if (decimals != 0) {
        // Without a point the value is taken as whole: its decimals are completed as missing ones.
        const std::size_t typed = point == std::string::npos ? 0 : value.size() - point - 1;
        // The completed value is what gets measured against length: "12.5" with 3 decimals becomes
        // "12.500", six characters.
        if (static_cast<int>(typed) > decimals) {
            check.outcome = Segment_Check::Too_Many_Decimals;
            return check;
        }
        if (point == std::string::npos) value += '.';
        value.append(static_cast<std::size_t>(decimals) - typed, '0');
    } else if (point != std::string::npos) {
        check.outcome = Segment_Check::Whole_Expected;
        return check;
    }
    check.text = value;
    if (static_cast<int>(value.size()) > length) {
        check.outcome = Segment_Check::Too_Long;
        return check;
    }
    const std::string padded = std::string(20, '0') + value;
    // Keeps the last length characters: "12.500" in 8 gives "0012.500". At most 20 zeros are
    // added.
    check.text = padded.substr(padded.size() - std::min<std::size_t>(padded.size(), static_cast<std::size_t>(std::max(length, 0))));
    return check;
}

std::vector<double> Spread_Over_Lots(double total, const std::vector<double>& lot_quantities, bool spread) {
    std::vector<double> proposed(lot_quantities.size(), 0.0);
    if (!spread) return proposed;
    double remaining = total;
    // Lots are filled in order: 25 over three lots of 10 gives 10, 10, 5.
    for (std::size_t k = 0; k < lot_quantities.size() && remaining > 0; ++k) {
        proposed[k] = std::min(remaining, lot_quantities[k]);
        remaining = lot_quantities[k] >= remaining ? 0 : remaining - proposed[k];
    }
    return proposed;
}

bool Lot_Entry_Refused(double total, double lot_quantity, double taken) {
    // A lot quantity of 0 sets no limit of its own; the total still does.
    return (lot_quantity > 0 && taken > lot_quantity) || taken > total;
}

bool Lot_Sum_Matches(double sum, double total, std::int16_t decimals) {
    // Rounding the difference absorbs binary residue, as in 0.1 + 0.2 against 0.3.
    return core::Round_To(sum - total, decimals) == 0;
}

}  // namespace routing
