/*
 * Checks the separators and date formats that sys derives from the locale, then the clock that
 * tests can fix, move and install in place of the real one.
 */
#include "korvsys/clock.h"
#include "korvsys/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Locale, PlainCLocaleGivesTheFrenchWorkshopDefaults) {
    const char* saved = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the string getenv returned; afterwards saved only tells
    // whether the variable was set.
    std::string keep = saved ? saved : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(sys::DecimalSeparator(), ',');
    EXPECT_EQ(sys::ShortDateFormat(), "dd/mm/yyyy");
    EXPECT_EQ(sys::LongTimeFormat(), "HH:mm:ss");
    ::setenv("LC_ALL", "POSIX", 1);
    EXPECT_EQ(sys::DecimalSeparator(), ',');
    if (saved) ::setenv("LC_ALL", keep.c_str(), 1); else ::unsetenv("LC_ALL");
}

TEST(Locale, StrftimeFormatsInThePlatformNotation) {
    EXPECT_EQ(sys::DateFormatFromStrftime("%d/%m/%Y"), "dd/mm/yyyy");
    EXPECT_EQ(sys::DateFormatFromStrftime("%m/%d/%y"), "mm/dd/yy");
    EXPECT_EQ(sys::DateFormatFromStrftime("%d.%m.%Y"), "dd.mm.yyyy");
    // One conversion without a counterpart, here %A, empties the whole result, although %d alone
    // is known.
    EXPECT_EQ(sys::DateFormatFromStrftime("%A %d"), "");
    EXPECT_EQ(sys::TimeFormatFromStrftime("%H:%M:%S"), "HH:mm:ss");
    EXPECT_EQ(sys::TimeFormatFromStrftime("%T"), "HH:mm:ss");
    EXPECT_EQ(sys::TimeFormatFromStrftime("%I:%M:%S %p"), "hh:mm:ss AM/PM");
}

TEST(Clock, FixedClockReadsAndAdvances) {
    sys::FixedClock clock({2024, 12, 31, 23, 59, 30});
    EXPECT_EQ(clock.Today(), (sys::DateTime{2024, 12, 31, 0, 0, 0}));
    // A time without a date sits on 30 December 1899, day zero of OLE Automation dates.
    EXPECT_EQ(clock.TimeOfDay(), (sys::DateTime{1899, 12, 30, 23, 59, 30}));
    clock.Advance(45);
    // 23:59:30 plus 45 seconds is 00:00:15, carried through day, month and year.
    EXPECT_EQ(clock.Now(), (sys::DateTime{2025, 1, 1, 0, 0, 15}));
    clock.Set({2024, 3, 1, 0, 0, 0});
    clock.Advance(-1);
    // 2024 is a leap year, so one second before 1 March falls on 29 February.
    EXPECT_EQ(clock.Now(), (sys::DateTime{2024, 2, 29, 23, 59, 59}));
}

TEST(Clock, CurrentClockCanBeReplacedAndGivenBack) {
    // A fixed clock of a year the real one never shows: the clock given back cannot be taken for it.
    sys::FixedClock fixed({1990, 5, 4, 3, 2, 1});
    sys::SetCurrentClock(&fixed);
    EXPECT_EQ(&sys::CurrentClock(), &fixed);
    EXPECT_EQ(sys::CurrentClock().Now(), fixed.Now());
    // Done before fixed leaves scope, since the current clock refers to that local object.
    sys::SetCurrentClock(nullptr);
    EXPECT_NE(dynamic_cast<const sys::RealClock*>(&sys::CurrentClock()), nullptr);
    EXPECT_NE(sys::CurrentClock().Now().year, 1990);
}
