// The planning board's rules as tables: load bands and percentages, week numbers, the mapping of
// columns to days, the week row, scrolling and zoom, row headers and their readings, period
// bounds and the selection criteria.
#include "planning/rules.h"

#include <gtest/gtest.h>

namespace {

using namespace planning;

db::Date D(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }

TEST(LoadBand, EachLimitFallsInItsBand) {
    struct Case {
        long long load;
        Colour colour;
    };
    for (const Case& c : {Case{0, colour::White}, Case{-5, colour::Cyan}, Case{1, colour::Cyan}, Case{24, colour::Cyan},
                          Case{25, colour::Green}, Case{49, colour::Green}, Case{50, colour::Pale_Blue},
                          Case{74, colour::Pale_Blue}, Case{75, colour::Blue}, Case{100, colour::Blue},
                          Case{101, colour::Red}, Case{1000000, colour::Red}})
        EXPECT_EQ(Load_Band(c.load), c.colour) << c.load;
}

TEST(LoadPercent, FloorsZeroCapacityAndHugeLoads) {
    EXPECT_EQ(Load_Percent(7.5, 7.5), 100);
    EXPECT_EQ(Load_Percent(7.6, 7.5), 101);
    EXPECT_EQ(Load_Percent(1.99, 8), 24);
    EXPECT_EQ(Load_Percent(2, 8), 25);
    EXPECT_EQ(Load_Percent(1.875, 7.5), 25);
    EXPECT_EQ(Load_Percent(-1, 8), -13);  // towards minus infinity
    EXPECT_EQ(Load_Percent(5, 0), 100);
    // Far beyond a 16-bit percentage: the true number is kept.
    EXPECT_EQ(Load_Percent(900, 0.01), 9000000);
    EXPECT_EQ(Load_Band(Load_Percent(900, 0.01)), colour::Red);
}

TEST(SummaryStrip, HighestSectionLoadZeroCapacityCountsHundred) {
    // 30 % and 80 %: the higher.
    EXPECT_EQ(Summary_Strip_Load({{10, 3}, {10, 8}}), 80);
    // A capacity of 0 counts 100 and does not lower 120; a later 130 raises it.
    EXPECT_EQ(Summary_Strip_Load({{10, 12}, {0, 4}}), 120);
    EXPECT_EQ(Summary_Strip_Load({{10, 12}, {0, 4}, {10, 13}}), 130);
    EXPECT_EQ(Summary_Strip_Load({{0, 4}}), 100);
    // A later section without planned load does not blank the strip; none at all leaves it.
    EXPECT_EQ(Summary_Strip_Load({{8, 6}, {8, 0}}), 75);
    EXPECT_EQ(Summary_Strip_Load({{8, 0}}), std::nullopt);
    EXPECT_EQ(Summary_Strip_Load({}), std::nullopt);
}

TEST(WeekOfYear, FirstOfJanuaryOnEachWeekday) {
    // 2023-2029 start on every weekday; week 1 is the short week 1 January opens.
    for (int y = 2023; y <= 2029; ++y) {
        const db::Date j1 = D(y, 1, 1);
        EXPECT_EQ(Week_Of_Year(j1), 1) << y;
        const db::Date sunday = j1.Weekday() == 1 ? j1.AddDays(7) : j1.AddDays(8 - j1.Weekday());
        EXPECT_EQ(Week_Of_Year(sunday.AddDays(-1)), 1) << y;
        EXPECT_EQ(Week_Of_Year(sunday), 2) << y;
    }
    // 2024 begins on a Monday: Sunday 7 January starts week 2, 31 December is week 53.
    EXPECT_EQ(Week_Of_Year(D(2024, 1, 6)), 1);
    EXPECT_EQ(Week_Of_Year(D(2024, 1, 7)), 2);
    EXPECT_EQ(Week_Of_Year(D(2024, 12, 31)), 53);
    // A leap year opening on a Saturday has 54 weeks (2028 does).
    EXPECT_EQ(D(2028, 1, 1).Weekday(), 7);
    EXPECT_EQ(Week_Of_Year(D(2028, 12, 31)), 54);
}

TEST(Columns, MappingAtTheRangeEndsAndPast499) {
    const db::Date start = D(2026, 3, 10);
    EXPECT_EQ(Column_To_Date(start, 1), start);
    EXPECT_EQ(Column_To_Date(start, 0), D(2026, 3, 9));
    EXPECT_EQ(Date_To_Column(start, start, 40), 1);
    EXPECT_EQ(Date_To_Column(start, start.AddDays(39), 40), 40);  // start + count - 1
    EXPECT_EQ(Date_To_Column(start, start.AddDays(40), 40), 0);   // start + count
    EXPECT_EQ(Date_To_Column(start, start.AddDays(-1), 40), 0);
    // A long range: column 499 is the last that carries a day.
    EXPECT_EQ(Date_To_Column(start, start.AddDays(498), 30000), 499);
    EXPECT_EQ(Date_To_Column(start, start.AddDays(499), 30000), 0);
    // The range: the latest day, capped at 01/01/2100; its count fits an old start date.
    EXPECT_EQ(Range_End(start, {D(2026, 4, 1), D(2026, 3, 20)}), D(2026, 4, 1));
    EXPECT_EQ(Range_End(start, {}), start);
    EXPECT_EQ(Range_End(start, {D(2150, 1, 1)}), D(2100, 1, 1));
    EXPECT_EQ(Day_Count(D(2000, 1, 1), D(2100, 1, 1)), 36526);
}

TEST(WeekRow, FirstCellSpansToSaturdayAndIsLabelledWhenWideEnough) {
    const db::Date wednesday = D(2026, 3, 11);
    ASSERT_EQ(wednesday.Weekday(), 4);
    std::vector<Week_Cell> cells = Week_Cells(wednesday, 1, 499, 1.5, 71);
    ASSERT_FALSE(cells.empty());
    EXPECT_DOUBLE_EQ(cells[0].width, 6.375);  // 4 days
    EXPECT_EQ(cells[0].text, "Sem. " + std::to_string(Week_Of_Year(wednesday)));
    EXPECT_DOUBLE_EQ(cells[1].width, 7 * 1.5 + 6 * 0.125);
    EXPECT_EQ(cells[1].text, "Sem. " + std::to_string(Week_Of_Year(wednesday.AddDays(7))));
    EXPECT_EQ(static_cast<int>(cells.size()), 71);
    // From a Thursday the first cell spans 3 days (4.75 units) and stays blank.
    cells = Week_Cells(wednesday, 2, 499, 1.5, 71);
    EXPECT_DOUBLE_EQ(cells[0].width, 4.75);
    EXPECT_EQ(cells[0].text, "");
    // Few dated columns: Int((n - offset) / 7) + 2 cells at most.
    EXPECT_EQ(Week_Cells(wednesday, 1, 20, 1.5, 71).size(), 4u);
    EXPECT_EQ(Week_Columns(500), 71);
}

TEST(Navigation, MonthAndWeekButtons) {
    const db::Date start = D(2026, 3, 10);
    auto col = [&](const db::Date& d) { return d.days - start.days + 1; };
    // "<<": to the 1st of the month, or of the month before when already on a 1st; never before
    // the start.
    const db::Date s2 = D(2026, 1, 1);
    EXPECT_EQ(Month_Back(s2, D(2026, 3, 17).days - s2.days + 1), D(2026, 3, 1).days - s2.days + 1);
    EXPECT_EQ(Month_Back(s2, D(2026, 3, 1).days - s2.days + 1), D(2026, 2, 1).days - s2.days + 1);
    EXPECT_EQ(Month_Back(start, col(D(2026, 3, 12))), 1);
    // ">>": the 1st of the next month, within the dated columns (n + 1 at most).
    const db::Date s3 = D(2026, 1, 1);
    EXPECT_EQ(Month_Forward(s3, D(2026, 1, 31).days - s3.days + 1, 499), D(2026, 2, 1).days - s3.days + 1);
    EXPECT_EQ(Month_Forward(s3, D(2026, 2, 15).days - s3.days + 1, 499), D(2026, 3, 1).days - s3.days + 1);
    EXPECT_EQ(Month_Forward(start, 1, 40), 23);                    // 1 April
    EXPECT_EQ(Month_Forward(start, 23, 40), std::nullopt);         // 1 May: column 53
    EXPECT_EQ(Month_Forward(start, 1, 22), 23);                    // column n + 1
    EXPECT_EQ(Month_Forward(start, 1, 21), std::nullopt);
    // Weeks start on Sunday.
    const db::Date wed = D(2026, 3, 18), sun = D(2026, 3, 15);
    EXPECT_EQ(Week_Back(start, col(wed)), col(sun));
    EXPECT_EQ(Week_Forward(start, col(wed), 499), col(D(2026, 3, 22)));
    EXPECT_EQ(Week_Back(start, col(D(2026, 3, 22))), col(sun));
    EXPECT_EQ(Week_Forward(start, col(sun), 499), col(D(2026, 3, 22)));
    EXPECT_EQ(Week_Back(start, col(D(2026, 3, 12))), 1);
}

TEST(Navigation, Zoom) {
    EXPECT_DOUBLE_EQ(Zoom_Width(1.5, 0), 3);
    EXPECT_DOUBLE_EQ(Zoom_Width(3, 0), 6);
    EXPECT_DOUBLE_EQ(Zoom_Width(3, 1), 1.5);
    EXPECT_DOUBLE_EQ(Zoom_Width(1.5, 1), 1.5);
    EXPECT_DOUBLE_EQ(Zoom_Width(0, 0), 3);
}

TEST(Headers, WrittenAndReadBack) {
    EXPECT_EQ(Summary_Header("A1000", "DUPONT", "Clio  AB-123\r\nCarrosserie"), "A1000   DUPONT\r\nClio  AB-123\r\nCarrosserie");
    EXPECT_EQ(Summary_Header("012345", "CAI2400AL", "S0001\r\n12"), "012345  CAI2400AL\r\nS0001\r\n12");
    EXPECT_EQ(Summary_Header("A1000-02", "X", ""), "A1000-02X\r\n");
    EXPECT_EQ(Detail_Header("A1000", true, "Tôlerie", "TOL", "DUPONT", "l2"), "A1000   Tôlerie(TOL)\r\nDUPONT\r\nl2");
    EXPECT_EQ(Detail_Header("", true, "Peinture", "PEI", "a", "b"), "            Peinture(PEI)\r\na\r\nb");
    EXPECT_EQ(Detail_Header("A1000", false, "", "ZZZ", "a", "b"), "A1000   ****");
    EXPECT_EQ(Load_Header("TOL", std::string_view("Tôlerie")), "TOL : Tôlerie");
    EXPECT_EQ(Load_Header("ZZZ", std::nullopt), "ZZZ");

    // The number: the nearest header above (or on) the row whose first 8 characters are not blank.
    const std::vector<std::string> rows = {"", "A1000   Tôlerie(TOL)\r\nX", "", "            Peinture(PEI)", ""};
    auto header = [&](int r) { return rows.at(r); };
    EXPECT_EQ(Row_Job(header, 1), "A1000");
    EXPECT_EQ(Row_Job(header, 2), "A1000");
    EXPECT_EQ(Row_Job(header, 4), "A1000");
    const std::vector<std::string> blank = {"", "         x"};
    EXPECT_EQ(Row_Job([&](int r) { return blank.at(r); }, 1), "");

    // The section: the last "(" of the first line, from its 9th character on.
    struct Case {
        std::string header;
        std::optional<std::string> section;
    };
    for (const Case& c : {Case{"A1000   Tôlerie(TOL)\r\nDUPONT (B)\r\nx", "TOL"},
                          Case{"A1000   Atelier (nord)(MEC)\r\nx", "MEC"},
                          Case{"         Peinture(PEI)", "PEI"}, Case{"A(1000) Tôlerie", std::nullopt},
                          Case{"A1000   Tôlerie(TOL", std::nullopt}, Case{"A1000   ****", std::nullopt},
                          Case{"A1000   x\r\n(TOL)", std::nullopt}})
        EXPECT_EQ(Row_Section(c.header), c.section) << c.header;
    EXPECT_EQ(Row_Code("TOL : Tôlerie"), "TOL");
    EXPECT_EQ(Row_Code("****"), "****");
}

TEST(Periods, RunOfPeriodColoursAroundTheCell) {
    //                       0    1      2       3        4      5      6      7
    const std::vector<Colour> row = {0, colour::White, colour::Black, colour::Silver, colour::Dark_Grey,
                                     colour::White, colour::Silver, colour::Black};
    auto back = [&](int c) { return row.at(c); };
    Period_Columns p = Period_Bounds(back, 3, 7);
    EXPECT_EQ(p.first, 2);
    EXPECT_EQ(p.last, 4);
    // Reaching the board's last column: the column before it.
    p = Period_Bounds(back, 6, 7);
    EXPECT_EQ(p.first, 6);
    EXPECT_EQ(p.last, 6);
    const std::vector<Colour> full = {0, colour::Black, colour::Black, colour::Silver};
    p = Period_Bounds([&](int c) { return full.at(c); }, 2, 3);
    EXPECT_EQ(p.first, 1);
    EXPECT_EQ(p.last, 2);
}

TEST(Selection, JobCriteria) {
    Criteria c;
    Job_Fields f;
    f.client = "c001";
    EXPECT_TRUE(Job_Passes(c, f));
    c.client = "C001";
    EXPECT_FALSE(Job_Passes(c, f));  // case counts
    f.client = std::nullopt;
    EXPECT_TRUE(Job_Passes(c, f));  // Null never differs
    f.client = "C001";
    EXPECT_TRUE(Job_Passes(c, f));
    c.counter_mark = "CM1";
    f.counter_mark = "CM1 ";
    EXPECT_FALSE(Job_Passes(c, f));  // blanks count
    f.counter_mark = "CM1";
    c.new_only = true;
    f.new_work = "";
    EXPECT_FALSE(Job_Passes(c, f));
    f.new_work = "Atelier";
    EXPECT_TRUE(Job_Passes(c, f));
    c.repair_only = true;
    f.repair_work = "";
    EXPECT_FALSE(Job_Passes(c, f));
    f.repair_work = std::nullopt;
    EXPECT_TRUE(Job_Passes(c, f));
    c.user2 = "U";
    f.user2 = "V";
    EXPECT_FALSE(Job_Passes(c, f));
    c.user2.clear();
    c.jobs = false;
    EXPECT_FALSE(Job_Passes(c, f));
}

TEST(Selection, OrderCriteria) {
    Criteria c;
    c.article = "VIS";
    for (const char* a : {"VIS12", "VISSERIE", "VIS"}) EXPECT_TRUE(Order_Passes(c, {a, {}, {}})) << a;
    for (const char* a : {"AVIS", "VI", "vis12"}) EXPECT_FALSE(Order_Passes(c, {a, {}, {}})) << a;
    EXPECT_TRUE(Order_Passes(c, {std::nullopt, {}, {}}));
    c.article.clear();
    c.standard_job = "S0001";
    EXPECT_FALSE(Order_Passes(c, {"X", "S0002", {}}));
    EXPECT_TRUE(Order_Passes(c, {"X", "S0001", {}}));
    c.order_client = "C1";
    EXPECT_FALSE(Order_Passes(c, {"X", "S0001", "C2"}));
    EXPECT_TRUE(Order_Passes(c, {"X", "S0001", std::nullopt}));  // standard job not found
    c.orders = false;
    EXPECT_FALSE(Order_Passes(c, {"X", "S0001", "C1"}));
}

TEST(Selection, DateWindowsAreInclusiveAndNeedPlannedHours) {
    Criteria c;
    const Planned_Span march{D(2026, 3, 1), D(2026, 3, 31)};
    EXPECT_TRUE(Window_Passes(c, std::nullopt));  // no window: nothing looked up
    c.min_start = D(2026, 3, 1);
    c.max_start = D(2026, 3, 31);
    EXPECT_TRUE(Window_Passes(c, march));
    EXPECT_TRUE(Window_Passes(c, Planned_Span{D(2026, 3, 31), D(2026, 5, 1)}));
    EXPECT_FALSE(Window_Passes(c, Planned_Span{D(2026, 2, 28), D(2026, 3, 5)}));
    EXPECT_FALSE(Window_Passes(c, Planned_Span{D(2026, 4, 1), D(2026, 4, 5)}));
    EXPECT_FALSE(Window_Passes(c, std::nullopt));  // no planned hours
    c = Criteria{};
    c.max_end = D(2026, 3, 30);
    EXPECT_FALSE(Window_Passes(c, march));
    c.max_end = D(2026, 3, 31);
    EXPECT_TRUE(Window_Passes(c, march));
    c.min_end = D(2026, 4, 1);
    EXPECT_FALSE(Window_Passes(c, march));
}

}  // namespace
