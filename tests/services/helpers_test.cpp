/*
 * Checks the helpers on text, numbers, dates and SQL that the services share, mostly as tables of
 * inputs with their exact results. The number reading and the key filter depend on the decimal
 * separator, so their tests derive from a fixture that sets the locale first; the others need no
 * preparation. Failures come in two forms: a Runtime_Error whose number is compared, and a neutral
 * result such as key 0 or untouched output texts.
 */
#include "services/helpers.h"
#include "services/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace core;

namespace {
// The tests read numbers the way a French workstation does: the C locale gives ",".
struct Comma_Locale : ::testing::Test {
    // LC_ALL overrides the other locale variables. Nothing puts it back, so the tests run later in
    // the same process see it as well.
    void SetUp() override { ::setenv("LC_ALL", "C", 1); }
};
db::Date D(int y, int m, int d) { return Make_Date(y, m, d); }
// A time alone is held on day 0 as seconds since midnight: T(6, 30, 0) is 23400 seconds.
db::Date T(int h, int mi, int s) { return db::Date{0, h * 3600 + mi * 60 + s}; }
}  // namespace

TEST(Quote_Sql, DoublesEveryApostrophe) {
    struct Case { const char* in; const char* out; };
    // Two apostrophes become four: a text that is already quoted is quoted again, so the helper
    // must be applied once to a raw value.
    const Case cases[] = {
        {"", ""}, {"'", "''"}, {"O'Brien", "O''Brien"}, {"fin'", "fin''"},
        {"''", "''''"}, {"sans", "sans"}, {"l'été d'hier", "l''été d''hier"},
    };
    for (const auto& c : cases) EXPECT_EQ(Quote_Sql(c.in), c.out) << c.in;
}

TEST_F(Comma_Locale, Text_To_Double_ReadsEitherSeparator) {
    struct Case { const char* in; double out; };
    // Blank text is read as 0 and not refused, blanks around a number are dropped, and the digit
    // before the separator may be missing.
    const Case cases[] = {
        {"   ", 0}, {"", 0}, {"1,5", 1.5}, {"1.5", 1.5}, {"  2,50 ", 2.5},
        {"-3,25", -3.25}, {"+4", 4}, {"12", 12}, {",5", 0.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Text_To_Double(c.in), c.out) << c.in;
    EXPECT_TRUE(Decimal_Is_Comma());
}

TEST_F(Comma_Locale, Text_To_Double_RefusesWhatIsNoNumber) {
    // The words the standard parser reads as numbers are no numbers; a number past the largest
    // double is an overflow, one too small to be told from 0 is 0.
    struct Case { const char* in; int error; };
    // An error of 0 marks the row that must be read. "1.234,5" is refused because the point is a
    // decimal separator like the comma, and a number has one at most.
    const Case cases[] = {
        {"abc", Err_Type_Mismatch}, {"1,5x", Err_Type_Mismatch}, {"1.234,5", Err_Type_Mismatch},
        {"--1", Err_Type_Mismatch}, {"1 5", Err_Type_Mismatch}, {"+", Err_Type_Mismatch},
        {"-", Err_Type_Mismatch}, {"inf", Err_Type_Mismatch}, {"-INF", Err_Type_Mismatch},
        {"infinity", Err_Type_Mismatch}, {"nan", Err_Type_Mismatch}, {" NaN ", Err_Type_Mismatch},
        {"nan(1)", Err_Type_Mismatch}, {"1e400", Err_Overflow}, {"-1,5e400", Err_Overflow},
        {"0,001e309", 0},  // 1e306: a number
    };
    for (const auto& c : cases) {
        try {
            const double v = Text_To_Double(c.in);
            if (c.error != 0) ADD_FAILURE() << c.in << " was read as " << v;
        } catch (const Runtime_Error& e) {
            EXPECT_EQ(e.Number(), c.error) << c.in;
        }
    }
    // The loop does not look at the value read, so it is checked here. The exponent 309 alone is
    // past the range of a double, but 0,001e309 is 1e306 and fits.
    EXPECT_DOUBLE_EQ(Text_To_Double("0,001e309"), 1e306);
    EXPECT_EQ(Text_To_Double("1e-400"), 0.0);
    EXPECT_EQ(Text_To_Double("-2,5e-999"), 0.0);
}

TEST(Round_To, HalvesGoUpOnTheDecimalValue) {
    struct Case { double v; int d; double out; };
    // Halves go towards plus infinity, so -2.5 gives -2 and -1.005 gives -1.0, while -1.006 is
    // past the half and gives -1.01. The decimal value counts: 1.005 is stored slightly below
    // itself, and rounding the stored value would give 1.0 instead of 1.01.
    const Case cases[] = {
        {1.25, 1, 1.3}, {-2.5, 0, -2}, {1.005, 2, 1.01}, {2.675, 2, 2.68},
        {-1.005, 2, -1.0}, {-1.006, 2, -1.01}, {0.125, 2, 0.13}, {7.5, 0, 8},
        {1.4999, 0, 1}, {123.456, 0, 123}, {0, 2, 0}, {9.995, 2, 10}, {1e-7, 2, 0},
        {1234567.891, 2, 1234567.89}, {-0.4, 0, 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Round_To(c.v, static_cast<std::int16_t>(c.d)), c.out) << c.v << " " << c.d;
}

TEST(Hours_Between, WholeSecondsCutToFourDecimals) {
    struct Case { db::Date sd, st, ed, et; double out; };
    // Twenty seconds are 20/3600 = 0.00555... hours, cut to 0.0055. The same span backwards goes
    // down to -0.0056, as the cut is a floor and not a drop of digits. The last row crosses 29
    // February 2024: 1 + 24 + 1 hours.
    const Case cases[] = {
        {D(2024, 12, 30), T(22, 0, 0), D(2024, 12, 31), T(6, 30, 0), 8.5},
        {D(2024, 1, 2), T(8, 0, 0), D(2024, 1, 2), T(8, 0, 20), 0.0055},
        {D(2024, 1, 2), T(8, 0, 0), D(2024, 1, 2), T(8, 6, 0), 0.1},
        {D(2024, 1, 2), T(7, 30, 0), D(2024, 1, 2), T(9, 12, 0), 1.7},
        {D(2024, 1, 2), T(9, 0, 0), D(2024, 1, 2), T(8, 59, 40), -0.0056},  // downwards
        {D(2024, 1, 2), T(8, 0, 0), D(2024, 1, 2), T(8, 0, 0), 0},
        {D(2024, 2, 28), T(23, 0, 0), D(2024, 3, 1), T(1, 0, 0), 26},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Hours_Between(c.sd, c.st, c.ed, c.et), c.out);
}

TEST(Week_Day, SundayIsOne) {
    EXPECT_EQ(Week_Day(D(2024, 12, 29)), 1);  // a Sunday
    EXPECT_EQ(Week_Day(D(2024, 12, 30)), 2);
    EXPECT_EQ(Week_Day(D(2025, 1, 4)), 7);
    // Day 0 of the date count is a Saturday. The next line is six days earlier, a negative count,
    // for which a plain C++ remainder would be zero or negative and would need correcting.
    EXPECT_EQ(Week_Day(D(1899, 12, 30)), 7);
    EXPECT_EQ(Week_Day(D(1899, 12, 24)), 1);
}

TEST(Split_Sql, CutsSelectConditionAndSort) {
    struct Case { const char* q; const char* sel; const char* cond; const char* sort; };
    // The pieces come back in capitals, literals included, without the closing semicolon. GROUP BY
    // stays with the condition, a keyword may touch the quote that ends a literal, and a literal
    // left open runs to the end of the query.
    const Case cases[] = {
        {"select * from TOPE order by TOPE_ACTIF, TOPE_CODOPE", "SELECT * FROM TOPE", "", "TOPE_ACTIF, TOPE_CODOPE"},
        {"select * from TSEC", "SELECT * FROM TSEC", "", ""},
        {"select * from T where A = 'abc' order by B;", "SELECT * FROM T", "A = 'ABC'", "B"},
        {"select * from T where A='é' group by A", "SELECT * FROM T", "A='É' GROUP BY A", ""},
        {"SELECT * FROM T ORDER BY", "SELECT * FROM T", "", ""},
        // Keywords count only as whole words outside literals and bracketed names.
        {"SELECT * FROM THEU WHERE  THEU_NOTE = 'vu where l''order by x' ORDER BY THEU_DATE;",
         "SELECT * FROM THEU", "THEU_NOTE = 'VU WHERE L''ORDER BY X'", "THEU_DATE"},
        {"select * from T where N = \"a where b\" and D = #01/02/2030# order by [ORDER BY], X",
         "SELECT * FROM T", "N = \"A WHERE B\" AND D = #01/02/2030#", "[ORDER BY], X"},
        {"select NOWHERE, WHEREAS from T_WHERE where A = 1", "SELECT NOWHERE, WHEREAS FROM T_WHERE", "A = 1", ""},
        {"select * from T where A = 'it''s'order by B", "SELECT * FROM T", "A = 'IT''S'", "B"},
        {"select * from T where A = 'open", "SELECT * FROM T", "A = 'OPEN", ""},
    };
    for (const auto& c : cases) {
        std::string s = "x", w = "x", o = "x";
        Split_Sql(c.q, s, w, o);
        EXPECT_EQ(s, c.sel) << c.q;
        EXPECT_EQ(w, c.cond) << c.q;
        EXPECT_EQ(o, c.sort) << c.q;
    }
    // An empty query leaves the three outputs as they were, unlike a query without condition or
    // sort, which empties them.
    std::string s = "keep", w = "keep", o = "keep";
    Split_Sql("", s, w, o);
    EXPECT_EQ(s + w + o, "keepkeepkeep");
}

TEST_F(Comma_Locale, Numeric_Key_Filter) {
    // The result is the key itself, or 0 when it is refused. start and len give the caret and the
    // length of the selection; mode 1 accepts a decimal separator and mode 0 refuses it.
    struct Case { int key; const char* text; int start, len, mode; int out; };
    // A second minus is refused on "-12" with the caret at 0, but accepted when the three
    // characters are selected, since typing replaces them. Likewise "1,2" takes no second comma.
    // Keys 8 and 27 pass through, 13 does not.
    const Case cases[] = {
        {'-', "", 0, 0, 1, '-'},
        {'-', "-12", 0, 0, 1, 0},
        {'-', "-12", 0, 3, 1, '-'},   // over a selection
        {'5', "-12", 3, 0, 1, '5'},
        {'+', "-12", 3, 0, 1, 0},
        {',', "12", 2, 0, 0, 0},
        {'.', "12", 2, 0, 0, 0},
        {',', "12", 2, 0, 1, ','},
        {',', "1,2", 3, 0, 1, 0},
        {'a', "", 0, 0, 1, 0},
        {13, "12", 2, 0, 1, 0},
        {8, "12", 2, 0, 1, 8},
        {27, "12", 2, 0, 0, 27},
        {' ', "1", 1, 0, 0, ' '},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Numeric_Key_Filter(static_cast<std::int16_t>(c.key), c.text, c.start, c.len, c.mode), c.out)
            << c.key << " on " << c.text;
}

TEST(Upper_Text, AccentedLettersToo) {
    // ÿ and œ have their capitals outside the usual distance of 32 between small and capital
    // Latin-1 letters. The sign ÷ lies among the small letters, and that same shift would turn it
    // into ×.
    EXPECT_EQ(Upper_Text("élève à l'œuvre ÿ ÷"), "ÉLÈVE À L'ŒUVRE Ÿ ÷");
}
