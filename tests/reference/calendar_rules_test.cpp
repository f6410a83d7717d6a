// The calendar's rules as tables of cases, over a small calendar with gaps, days off of rate 0
// and of no rate, a half day, and rows not written in date order.
#include "calendar/calendar.h"

#include "schema/schema.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using calendar::Day_Kind;

db::Date D(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }

class Calendar_Rules : public ::testing::Test {
protected:
    void SetUp() override { database = support::DatabaseWithTable(file, *schema::FindProductionTable("TCAL")); }
    void TearDown() override { database.Close(); }
    void Day(const db::Date& date, const db::Value& rate) {
        database.Execute("INSERT INTO TCAL (TCAL_DATE, TCAL_LIB, TCAL_TxActiv) VALUES (?, 'x', ?)", {date, rate});
    }
    // Monday 4 March 2024 to Wednesday 13 March: a gap from Saturday 9 to Monday 11, the
    // last day off; the last day written first.
    void Usual_Calendar() {
        Day(D(2024, 3, 13), 0.0);
        Day(D(2024, 3, 4), 1.0);
        Day(D(2024, 3, 5), 1.0);
        Day(D(2024, 3, 6), 0.0);
        Day(D(2024, 3, 7), nullptr);
        Day(D(2024, 3, 8), 0.5);
        Day(D(2024, 3, 12), 1.0);
    }

    support::TempDir dir{"calendar"};
    fs::path file = dir / "DURVINAS.mdb";
    db::Database database;
};

TEST_F(Calendar_Rules, WhatTheCalendarSaysOfADay) {
    Usual_Calendar();
    auto cal = calendar::Open_Calendar(database);
    const struct {
        db::Date date;
        Day_Kind kind;
    } cases[] = {
        {D(2024, 3, 4), Day_Kind::Working},
        {D(2024, 3, 8), Day_Kind::Working},          // rate 0.5
        {D(2024, 3, 6), Day_Kind::Day_Off},          // rate 0
        {D(2024, 3, 7), Day_Kind::Day_Off},          // no rate
        {D(2024, 3, 10), Day_Kind::Not_In_Calendar},  // a gap
        {D(2024, 3, 3), Day_Kind::Not_In_Calendar},   // before the start
        {D(2024, 3, 14), Day_Kind::Not_In_Calendar},  // past the end
        {db::Date::FromYmdHms(2024, 3, 5, 14, 30, 0), Day_Kind::Working},  // the time is set aside
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendar::Calendar_Day(cal, c.date), c.kind) << c.date.Iso();
}

TEST_F(Calendar_Rules, WorkingDaysAroundADate) {
    Usual_Calendar();
    auto cal = calendar::Open_Calendar(database);
    const std::optional<db::Date> none;
    const struct {
        db::Date date;
        std::optional<db::Date> first, last;  // on or after, on or before
    } cases[] = {
        {D(2024, 3, 1), D(2024, 3, 4), none},                      // before the start
        {D(2024, 3, 4), D(2024, 3, 4), D(2024, 3, 4)},
        {D(2024, 3, 6), D(2024, 3, 8), D(2024, 3, 5)},              // rate 0, then no rate, skipped
        {D(2024, 3, 7), D(2024, 3, 8), D(2024, 3, 5)},
        {D(2024, 3, 10), D(2024, 3, 12), D(2024, 3, 8)},            // in the gap
        {D(2024, 3, 13), none, D(2024, 3, 12)},                    // only a day off after it
        {D(2024, 3, 20), none, D(2024, 3, 12)},                    // past the end
        {db::Date::FromYmdHms(2024, 3, 6, 8, 0, 0), D(2024, 3, 8), D(2024, 3, 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar::First_Working_Day(cal, c.date), c.first) << c.date.Iso();
        EXPECT_EQ(calendar::Last_Working_Day(cal, c.date), c.last) << c.date.Iso();
    }
    // The working day after another, and the one before.
    EXPECT_EQ(calendar::First_Working_Day(cal, D(2024, 3, 8).AddDays(1)), D(2024, 3, 12));
    EXPECT_EQ(calendar::Last_Working_Day(cal, D(2024, 3, 12).AddDays(-1)), D(2024, 3, 8));
}

TEST_F(Calendar_Rules, TheEndIsTheGreatestDayWhateverTheOrderOfWriting) {
    auto cal = calendar::Open_Calendar(database);
    EXPECT_EQ(calendar::Calendar_End(cal), std::nullopt);
    EXPECT_EQ(calendar::First_Working_Day(cal, D(2024, 3, 1)), std::nullopt);
    EXPECT_EQ(calendar::Last_Working_Day(cal, D(2024, 3, 1)), std::nullopt);
    Usual_Calendar();
    Day(D(2024, 3, 1), 1.0);  // written last, earlier than every other
    cal = calendar::Open_Calendar(database);
    EXPECT_EQ(calendar::Calendar_End(cal), D(2024, 3, 13));  // a day off still ends the calendar
}

TEST(Calendar_Labels, TheFirstThreeCharactersOfTheWeekdaysName) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {{"Dimanche", "Dim"}, {"Lundi", "Lun"}, {"Úterý", "Úte"}, {"Σάββατο", "Σάβ"}, {"Di", "Di"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(calendar::Day_Label(c.name), c.label) << c.name;
}

// Sunday 0, Monday to Friday 1, Saturday half a day.
const calendar::Weekday_Names French{"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};

std::vector<std::string> Dates_And_Labels(const calendar::Period_Plan& plan) {
    std::vector<std::string> out;
    for (const auto& r : plan.days)
        out.push_back(r.date.Iso().substr(0, 10) + " " + r.label + " " + std::to_string(r.rate).substr(0, 3));
    return out;
}

TEST(Calendar_Period, TheDaysAPeriodAdds) {
    const calendar::Weekday_Rates no_weekend{0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0};
    const calendar::Weekday_Rates half_saturday{0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.5};
    const calendar::Weekday_Rates no_wednesday{0.0, 1.0, 1.0, std::nullopt, 1.0, 1.0, 0.0};
    const struct {
        const char* what;
        db::Date first, last;
        calendar::Weekday_Rates rates;
        std::size_t count;
        std::vector<std::string> some;  // the first rows
        int unread;
    } cases[] = {
        {"two weeks from a Monday", D(2024, 3, 4), D(2024, 3, 17), no_weekend, 10,
         {"2024-03-04 Lun 1.0", "2024-03-05 Mar 1.0", "2024-03-06 Mer 1.0", "2024-03-07 Jeu 1.0", "2024-03-08 Ven 1.0",
          "2024-03-11 Lun 1.0"},
         0},
        {"after a Friday, to the next Friday", D(2024, 3, 9), D(2024, 3, 15), no_weekend, 5,
         {"2024-03-11 Lun 1.0"}, 0},
        {"a half Saturday", D(2024, 3, 8), D(2024, 3, 11), half_saturday, 3,
         {"2024-03-08 Ven 1.0", "2024-03-09 Sam 0.5", "2024-03-11 Lun 1.0"}, 0},
        {"one day", D(2024, 3, 9), D(2024, 3, 9), half_saturday, 1, {"2024-03-09 Sam 0.5"}, 0},
        {"an end before the start", D(2024, 3, 9), D(2024, 3, 8), no_weekend, 0, {}, 0},
        {"a rate of no weekday met", D(2024, 3, 4), D(2024, 3, 5), no_wednesday, 2, {}, 0},
        {"stopped before the unread rate", D(2024, 3, 4), D(2024, 3, 8), no_wednesday, 2,
         {"2024-03-04 Lun 1.0", "2024-03-05 Mar 1.0"}, 4},
        {"stopped at once", D(2024, 3, 6), D(2024, 3, 8), no_wednesday, 0, {}, 4},
    };
    for (const auto& c : cases) {
        const auto plan = calendar::Period_Days(c.first, c.last, c.rates, French);
        const auto rows = Dates_And_Labels(plan);
        EXPECT_EQ(rows.size(), c.count) << c.what;
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + std::min(rows.size(), c.some.size())), c.some)
            << c.what;
        EXPECT_EQ(plan.unread_weekday, c.unread) << c.what;
    }
    // Two weeks: Monday to Friday twice, nothing on the weekends.
    const auto two_weeks = calendar::Period_Days(D(2024, 3, 4), D(2024, 3, 17), no_weekend, French);
    for (const auto& r : two_weeks.days) EXPECT_NE(r.label, "Sam") << r.date.Iso();
    EXPECT_EQ(two_weeks.days.back().date, D(2024, 3, 15));
}

}  // namespace
