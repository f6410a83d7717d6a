// The routing editor's rules as tables: listing lines, labour cost, renumbering, insertion
// numbers, the composer's segment check, the lots.
#include "routing/rules.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace routing;

TEST(Listing, HeadingAndLinesKeepTheirColumnsWithAccentsCutByCharacters) {
    ::setenv("LC_ALL", "C", 1);  // the French workshop's separator: ","
    const std::string heading = Listing_Heading();
    // "Commentaires" at position 106: 105 characters before it (the "°" and "é" count one each).
    auto characters_before = [](const std::string& s, const std::string& what) {
        return utf8::Length(std::string_view(s).substr(0, s.find(what)));
    };
    EXPECT_EQ(characters_before(heading, "Commentaires"), 105u);

    struct Case {
        Listing_Operation op;
        std::string section_label;
        std::string expected;
    };
    const Case cases[] = {
        // 1.5 h with a comma: nine blanks then 1,5000; the comment at position 107.
        {{"10", "TOL", "Découpe", 1.5, 0.25, 2, "voir plan"}, "Tôlerie",
         "    10  TOL-Tôlerie                 Découpe                                 1,5000          0,2500   2,00 voir plan"},
        // Labels cut at 30 and 20 characters, accents counted as one character each.
        {{"20", "PEI", "Préparation carrosserie avant é", 0, 0, 0, ""}, "Peinture élémentaire à four",
         "    20  PEI-Peinture élémentaire    Préparation carrosserie avant           0,0000          0,0000   0,00 "},
        // A section the table does not hold.
        {{"30", "XX", "", 0.1234, 12, 1.5, "é"}, "?? section inconnue",
         "    30  XX-?? section inconnue                                              0,1234         12,0000   1,50 é"},
    };
    for (const Case& c : cases) {
        const std::string line = Listing_Line(c.op, c.section_label);
        EXPECT_EQ(line, c.expected);
        EXPECT_EQ(characters_before(line + "#", c.op.note + "#"), 106u) << line;
    }
}

TEST(Listing, Widths) {
    EXPECT_EQ(Right_Align("12345678", 6), "345678");
    EXPECT_EQ(Pad_Cut("é", 3), "é  ");
}

TEST(LabourCost, WorkedExampleSeparatorsAndSections) {
    const std::map<std::string, double> costs{{"TOL", 40}, {"PEI", 30}};
    auto cost = [&](const std::string& s) -> std::optional<double> {
        auto it = costs.find(s);
        return it == costs.end() ? std::nullopt : std::optional<double>(it->second);
    };
    const std::vector<Cost_Row> example{{"TOL", 0.5, 0.1}, {"PEI", 0, 0.25}, {"", 9, 9}};
    EXPECT_DOUBLE_EQ(Labour_Cost(example, 10, cost).total, 135);

    // Rows without section cost nothing; a section gone ends the sum and names it.
    EXPECT_EQ(Labour_Cost({{"", 3, 4}}, 2, cost).total, 0);
    const Cost_Result gone = Labour_Cost({{"TOL", 1, 0}, {"ZZZ", 1, 1}}, 1, cost);
    EXPECT_EQ(gone.missing_section, "ZZZ");

    struct Quantity {
        std::string typed;
        std::optional<double> read;
    };
    const Quantity quantities[] = {{"2,5", 2.5}, {"2.5", 2.5}, {"  10 pièces", 10}, {"abc", 0}, {"", 0},
                                   {"-3", -3}, {"1,2,3", 1.2}, {"1" + std::string(400, '0'), std::nullopt}};
    for (const Quantity& q : quantities) EXPECT_EQ(Leading_Number(q.typed), q.read) << q.typed;
    // "abc" gives the setup times alone.
    EXPECT_DOUBLE_EQ(Labour_Cost(example, *Leading_Number("abc"), cost).total, 0.5 * 40);
}

TEST(Renumbering, StepsRowsWithoutSectionAndRange) {
    using N = std::vector<std::optional<int>>;
    // Step 10: 5 (A), 7 (no section), 20 (B) give 10, kept, 30.
    EXPECT_EQ(Renumber({{false, true}, {false, false}, {false, true}}, 10), (N{10, std::nullopt, 30}));
    EXPECT_EQ(Renumber({{false, true}, {false, true}, {false, true}}, 5), (N{5, 10, 15}));
    EXPECT_EQ(Renumber({{true, true}, {false, true}}, 10), (N{std::nullopt, 20}));
    EXPECT_EQ(Renumber({{false, true}}, 0), std::nullopt);
    EXPECT_EQ(Renumber({{false, true}}, -10), std::nullopt);
    EXPECT_EQ(Renumber({{false, true}, {false, true}}, 16384), std::nullopt);  // 32768
    EXPECT_EQ(Renumber({{false, true}, {false, false}}, 20000), (N{20000, std::nullopt}));  // only numbers given count
}

TEST(Insertion, NumbersBeforeTheCurrentRow) {
    using V = std::vector<int>;
    struct Case {
        int c, previous;
        bool first;
        int n;
        std::optional<V> numbers;
    };
    const Case cases[] = {
        {30, 20, false, 3, V{27, 28, 29}},   // between 20 and 30
        {30, 20, false, 10, std::nullopt},   // room 9
        {30, 29, false, 1, std::nullopt},    // room 0
        {10, 0, true, 9, V{1, 2, 3, 4, 5, 6, 7, 8, 9}},  // first row at 10: room 9
        {0, 40, false, 2, V{41, 42}},        // empty last row below 40
        {0, 0, true, 3, V{1, 2, 3}},         // c = 0 on the first row
        {0, 32766, false, 2, std::nullopt},  // beyond 32767
        {0, 32765, false, 2, V{32766, 32767}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Insertion_Numbers(c.c, c.previous, c.first, c.n), c.numbers) << c.c << " " << c.previous << " " << c.n;
}

TEST(Composer, SegmentChecks) {
    using S = Segment_Check;
    struct Case {
        const char* kind;
        int length, decimals;
        std::string typed;
        S::Outcome outcome;
        std::string text;
    };
    const Case cases[] = {
        {"C", 2, 0, "IN", S::Next, "IN"},
        {"C", 3, 0, "AB", S::Wrong_Length, "AB"},
        {"C", 2, 0, "É1", S::Next, "É1"},           // characters, not bytes
        {"N", 6, 2, "12.5", S::Next, "012.50"},     // the ROB example
        {"N", 6, 2, "12", S::Next, "012.00"},       // no point: completed like too few decimals
        {"N", 6, 2, "1.234", S::Too_Many_Decimals, "1.234"},
        {"N", 6, 2, "1.2.3", S::Next, "1.2.30"},   // decimals counted after the last point
        {"N", 4, 0, "1.5", S::Whole_Expected, "1.5"},
        {"N", 4, 0, "7", S::Next, "0007"},
        {"N", 4, 0, "12a", S::Not_Numeric, "12a"},
        {"N", 4, 0, " 12", S::Not_Numeric, " 12"},
        {"N", 4, 0, "12  ", S::Next, "0012"},       // trailing blanks are not looked at
        {"N", 4, 0, "12345", S::Too_Long, "12345"},
        {"N", 4, 2, "12.5", S::Too_Long, "12.50"},  // completed, then too long
        {"X", 4, 0, "libre", S::Next, "libre"},
    };
    for (const Case& c : cases) {
        const S got = Check_Segment(c.kind, c.length, c.decimals, c.typed);
        EXPECT_EQ(got.outcome, c.outcome) << c.kind << " " << c.typed;
        if (c.outcome == S::Next || c.outcome == S::Too_Long) {
            EXPECT_EQ(got.text, c.text) << c.typed;
        }
    }
}

TEST(Lots, SpreadEntriesAndSum) {
    EXPECT_EQ(Spread_Over_Lots(10, {4, 3, 5, 2}, true), (std::vector<double>{4, 3, 3, 0}));
    EXPECT_EQ(Spread_Over_Lots(10, {4, 3, 5}, false), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Spread_Over_Lots(2, {5, 5}, true), (std::vector<double>{2, 0}));

    EXPECT_TRUE(Lot_Entry_Refused(10, 5, 6));    // more than the lot
    EXPECT_TRUE(Lot_Entry_Refused(4, 0, 5));     // more than the total
    EXPECT_FALSE(Lot_Entry_Refused(10, 0, 6));   // an empty lot is not a limit
    EXPECT_FALSE(Lot_Entry_Refused(10, 5, -2));  // negative quantities pass
    EXPECT_FALSE(Lot_Entry_Refused(10, 5, 5));

    EXPECT_TRUE(Lot_Sum_Matches(10.0004, 10, 3));
    EXPECT_FALSE(Lot_Sum_Matches(10.001, 10, 3));
    EXPECT_TRUE(Lot_Sum_Matches(9.9996, 10, 3));
    EXPECT_FALSE(Lot_Sum_Matches(9, 10, 3));
}

}  // namespace
