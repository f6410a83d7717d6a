/*
 * Checks the date, number and conversion functions on which the services rest, through tables of
 * inputs and exact outputs. Dates are a day count with seconds beside it, built by Make_Date and
 * shown through Format, so many date results are compared as text. Where the current date matters
 * the test supplies a fixed clock, either as an argument or as the current clock of the process.
 */
#include "services/helpers.h"
#include "services/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace core;

namespace {
db::Date D(int y, int m, int d) { return Make_Date(y, m, d); }
// Writes a refused date as "none", so one table can hold dates and refusals. The minutes are asked
// for with "nn".
std::string Show(const std::optional<db::Date>& d) { return d ? Format(*d, "dd/mm/yyyy hh:nn:ss") : "none"; }
}  // namespace

TEST(Dates, CivilConversions) {
    // The count starts at 30 December 1899, which makes 1 January 1900 day 2.
    EXPECT_EQ(D(1899, 12, 30).days, 0);
    EXPECT_EQ(D(1900, 1, 1).days, 2);
    EXPECT_EQ(D(2024, 2, 29).days, 45351);
    int y, m, d;
    Date_Parts(db::Date{45351, 0}, y, m, d);
    // Packs the three parts into one number, so a single comparison covers them: 2024, 2 and 29
    // give 20240229.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
    EXPECT_TRUE(Valid_Date(2024, 2, 29));
    EXPECT_FALSE(Valid_Date(2023, 2, 29));
    EXPECT_FALSE(Valid_Date(2024, 2, 31));
    // 1900 divides by 100 but not by 400 and is no leap year; 2000 divides by 400 and is one.
    EXPECT_FALSE(Valid_Date(1900, 2, 29));
    EXPECT_TRUE(Valid_Date(2000, 2, 29));
}

TEST(Text_To_Date, DayFirstLenient) {
    // Supplies the year when the text has none: "25/12" is read in 2024.
    sys::FixedClock clock({2024, 6, 15, 10, 0, 0});
    struct Case { const char* in; const char* out; };
    // Two-digit years turn at 30: 29 is 2029 and 30 is 1930. A four-digit first part means year,
    // month, day. Day and month are not swapped to save a date, so "01/13/2024" is refused, as is
    // an empty part between two separators.
    const Case cases[] = {
        {"03/04/2024", "03/04/2024 00:00:00"},
        {"3/4/24", "03/04/2024 00:00:00"},
        {"3-4-2024", "03/04/2024 00:00:00"},
        {"03.04.2024", "03/04/2024 00:00:00"},
        {"3 4 2024", "03/04/2024 00:00:00"},
        {" 3 / 4 / 2024 ", "03/04/2024 00:00:00"},
        {"25/12", "25/12/2024 00:00:00"},
        {"1/1/29", "01/01/2029 00:00:00"},
        {"1/1/30", "01/01/1930 00:00:00"},
        {"1/1/99", "01/01/1999 00:00:00"},
        {"1/1/00", "01/01/2000 00:00:00"},
        {"2024-04-03", "03/04/2024 00:00:00"},
        {"03/04/2024 14:05", "03/04/2024 14:05:00"},
        {"03/04/2024 14:05:09", "03/04/2024 14:05:09"},
        {"31/02/2024", "none"},
        {"29/02/2023", "none"},
        {"29/02/2024", "29/02/2024 00:00:00"},
        {"32/01/2024", "none"},
        {"01/13/2024", "none"},
        {"", "none"},
        {"abc", "none"},
        {"12", "none"},
        {"1//2/2024", "none"},
        {"/1/2/2024", "none"},
        {"1/2/2024/", "none"},
        {"03/04/2024 25:00", "none"},
        {"1/2/3/4", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(Text_To_Date(c.in, clock)), c.out) << c.in;
}

TEST(Format, DatePatterns) {
    db::Date d = D(2024, 3, 5);
    d.seconds = 7 * 3600 + 4 * 60 + 9;
    struct Case { const char* pattern; const char* out; };
    // "mm" is the month, except after "hh", where it is the minutes: the same letters give 03 and
    // 04 here.
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2024"}, {"mm/dd/yyyy", "03/05/2024"}, {"m/d/yyyy", "3/5/2024"},
        {"m/d/yy", "3/5/24"}, {"hh:mm", "07:04"}, {"hh:mm:ss", "07:04:09"}, {"yyyymmdd", "20240305"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(d, c.pattern), c.out) << c.pattern;
}

TEST(Format, NumberPatterns) {
    ::setenv("LC_ALL", "C", 1);  // decimal comma
    struct Case { double v; const char* pattern; const char* out; };
    // Halves go away from zero, so -2.345 gives -2,35, unlike Round_To. Digits beyond the
    // pattern's places stay together in front: "1234 567 890,50". A value that rounds to zero
    // loses its minus sign, and groups without digits leave no blanks.
    const Case cases[] = {
        {1.5, "0.00", "1,50"},
        {0, "0.00", "0,00"},
        {-2.345, "0.00", "-2,35"},
        {1.005, "0.00", "1,01"},
        {1234567.891, "# ### ##0.00", "1 234 567,89"},
        {1234.5, "# ### ##0.00", "1 234,50"},
        {5, "# ### ##0.00", "5,00"},
        {0.5, "# ### ##0.00", "0,50"},
        {1234567890.5, "# ### ##0.00", "1234 567 890,50"},
        {-1234.5, "# ### ##0.00", "-1 234,50"},
        {3.14159, "##0.0000", "3,1416"},
        {0.00004, "##0.0000", "0,0000"},
        {-0.001, "0.00", "0,00"},
        {12, "0", "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.v, c.pattern), c.out) << c.v << " " << c.pattern;
}

TEST(Str_Val, PlatformForms) {
    struct S { double v; const char* out; };
    // A number that is not negative gets a leading blank in place of the sign, and the zero before
    // the point is dropped. The sum 0.1 + 0.2, slightly above 0.3 in binary, is still written "
    // .3".
    const S strs[] = {{1.5, " 1.5"}, {-2, "-2"}, {0.5, " .5"}, {-0.25, "-.25"}, {0, " 0"},
                      {123456789012, " 123456789012"}, {0.1 + 0.2, " .3"}, {1e20, " 1E+20"}};
    for (const auto& c : strs) EXPECT_EQ(Str(c.v), c.out) << c.v;
    struct V { const char* in; double out; };
    // Reading skips blanks, even between digits, and stops at the first character that does not
    // fit: "1,5" gives 1, as only the point is decimal here, and "2e" gives 2.
    const V vals[] = {{"12abc", 12}, {" 1 2 3", 123}, {"1.5", 1.5}, {"1,5", 1}, {"-3.25x", -3.25},
                      {"abc", 0}, {"", 0}, {".5", 0.5}, {"1e3", 1000}, {"2e", 2}};
    for (const auto& c : vals) EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
}

TEST(CInt_Int, Rounding) {
    struct C { double v; int out; };
    // CInt sends halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is judged
    // after rounding, so 32767.4 fits and 32767.6, which becomes 32768, is an error. Int goes down
    // instead.
    const C cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}, {32767.4, 32767}};
    for (const auto& c : cases) EXPECT_EQ(CInt(c.v), c.out) << c.v;
    EXPECT_THROW(CInt(32767.6), Runtime_Error);
    EXPECT_THROW(CInt(-40000), Runtime_Error);
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Int(2.9), 2);
    EXPECT_EQ(Weekday(D(2024, 12, 29)), 1);
}

TEST(Clock, TodayAndNowFromOneReading) {
    sys::FixedClock clock({2024, 6, 15, 10, 20, 30});
    sys::SetCurrentClock(&clock);
    EXPECT_EQ(Format(Today(), "dd/mm/yyyy hh:mm:ss"), "15/06/2024 00:00:00");
    EXPECT_EQ(Format(Now(), "dd/mm/yyyy hh:mm:ss"), "15/06/2024 10:20:30");
    EXPECT_EQ(Time_Now().days, 0);
    EXPECT_EQ(Time_Now().seconds, 10 * 3600 + 20 * 60 + 30);
    // The current clock is held by address and this one dies with the test, so it must be
    // withdrawn first. The checks above are EXPECT, which lets this line run even when one fails.
    sys::SetCurrentClock(nullptr);
}
