/*
 * Pure calculations behind a planning board with one column per day: loads become percentages and
 * colours, dates become columns and back, and jobs and orders are tested against criteria. Column
 * 1 is the start date, and the scrolling functions all go through Column_To_Date to find the day
 * at the left edge, then return a column counted from that same start. Row headers are both
 * written and read here, so the layout made by Summary_Header, Detail_Header and Load_Header must
 * stay in step with what Row_Job, Row_Section and Row_Code cut out of it.
 */
#include "planning/rules.h"

#include <algorithm>
#include <cmath>

namespace planning {

namespace {

// Strips spaces alone, so tabs and line ends stay; a text of nothing but spaces gives "".
std::string Trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// A text criterion: empty sets no condition; Null never differs.
bool Differs(const std::string& criterion, const std::optional<std::string>& field) {
    return !criterion.empty() && field && *field != criterion;
}

db::Date First_Of_Month(const db::Date& d) { return d.AddDays(-(d.Day() - 1)); }

}  // namespace

db::Date No_Date() {
    static const db::Date none = db::Date::FromYmd(1900, 1, 1);
    return none;
}

// --- Loads ---------------------------------------------------------------------------------------

Colour Load_Band(long long load) {
    // The order of the tests sets the bands: exactly 100 is still Blue and 101 is Red. What falls
    // through to Cyan is 1 to 24, and negative loads too.
    if (load == 0) return colour::White;
    if (load > 100) return colour::Red;
    if (load >= 75) return colour::Blue;
    if (load >= 50) return colour::Pale_Blue;
    if (load >= 25) return colour::Green;
    return colour::Cyan;
}

long long Load_Percent(double hours, double capacity) {
    // No capacity counts as fully loaded, even with no hours.
    if (capacity == 0) return 100;
    // Rounded down, so 7.99 hours out of 8 (99.875) reads 99 and not 100.
    const double p = std::floor(hours / capacity * 100);
    // Tested before the clamp, which lets NaN through; casting NaN or an out-of-range double to an
    // integer is undefined.
    if (std::isnan(p)) return 0;
    return static_cast<long long>(std::clamp(p, -1e15, 1e15));
}

// The strip shows the highest section percentage, not a sum or an average; nullopt means that no
// section has hours.
std::optional<long long> Summary_Strip_Load(const std::vector<Section_Day>& sections) {
    long long load = 0;
    bool painted = false;
    for (const Section_Day& s : sections) {
        load = std::max(load, Load_Percent(s.load_hours, s.capacity));
        // The hours decide, not the percentage: a section with capacity 0 yields 100 even when it
        // is idle.
        if (s.load_hours != 0) painted = true;
    }
    if (!painted) return std::nullopt;
    return load;
}

// --- Days and columns ----------------------------------------------------------------------------

int Week_Of_Year(const db::Date& d) {
    const db::Date j1 = db::Date::FromYmd(d.Year(), 1, 1);
    // Weeks start on Sunday, and s is the first Sunday after 1 January. If 1 January is a
    // Wednesday (4), s is 4 days later, 5 January; if it is a Sunday, week 1 has its full seven
    // days.
    const db::Date s = j1.Weekday() == 1 ? j1.AddDays(7) : j1.AddDays(8 - j1.Weekday());
    const db::Date day = d.DayOnly();
    if (day < s) return 1;
    // The + 2 is there because s opens week 2: with s on 5 January, the 11th gives 6 / 7 + 2 = 2
    // and the 12th gives 3.
    return (day.days - s.days) / 7 + 2;
}

db::Date Column_To_Date(const db::Date& start, int column) { return start.DayOnly().AddDays(column - 1); }

// Returns 0 for a day past the range or past the last day column. Days before the start are not
// positive either (one day before gives 0, two give -1), so a valid column is one that is at least
// 1.
int Date_To_Column(const db::Date& start, const db::Date& day, std::int32_t day_count) {
    const long long o = static_cast<long long>(day.days) - start.days;
    if (o > static_cast<long long>(day_count) - 1) return 0;
    if (o + 1 > kLastDayColumn) return 0;
    return static_cast<int>(o + 1);
}

db::Date Range_End(const db::Date& start, const std::vector<db::Date>& days) {
    db::Date end = start.DayOnly();
    for (const db::Date& d : days)
        if (d.DayOnly() > end) end = d.DayOnly();
    // The cap keeps one far-off date from stretching the board without limit.
    const db::Date cap = db::Date::FromYmd(2100, 1, 1);
    return end > cap ? cap : end;
}

std::int32_t Day_Count(const db::Date& start, const db::Date& end) { return end.days - start.days + 1; }

// A span also covers the grid lines between its days: 3 days take three widths and two lines.
double Span_Width(int days, double column_width) { return days * column_width + (days - 1) * kGridLine; }

int Week_Columns(int board_columns) { return static_cast<int>(std::lround(board_columns / 7.0)); }

std::vector<Week_Cell> Week_Cells(const db::Date& start, int left_col, int filled, double column_width,
                                  int week_columns) {
    std::vector<Week_Cell> cells;
    const db::Date d0 = Column_To_Date(start, left_col);
    // Equals left_col - 1, the number of days scrolled off to the left.
    const int offset = d0.days - start.days;
    // Int() of the quotient: towards minus infinity.
    const int weeks = static_cast<int>(std::floor((filled - offset) / 7.0)) + 1;
    // With filled = 30 and left_col = 3, offset is 2 and weeks is 28 / 7 + 1 = 5, so at most 6
    // cells are made, fewer if week_columns is smaller.
    for (int i = 1; i <= weeks + 1 && i <= week_columns; ++i) {
        // The first cell stops at Saturday: 7 days from a Sunday, 1 from a Saturday. Later cells
        // are whole weeks.
        const int days = i == 1 ? 8 - d0.Weekday() : 7;
        Week_Cell cell;
        cell.width = Span_Width(days, column_width);
        // d0 plus whole weeks falls inside cell i whatever weekday d0 is, so it can give the week
        // number. A cell too narrow for the label is still added, to keep the later ones in place.
        if (cell.width >= kWeekLabelWidth) cell.text = "Sem. " + std::to_string(Week_Of_Year(d0.AddDays(7 * (i - 1))));
        cells.push_back(std::move(cell));
    }
    return cells;
}

// --- Scrolling and zoom ----------------------------------------------------------------------------

namespace {

int Back_To(const db::Date& start, const db::Date& d) { return d < start ? 1 : d.days - start.days + 1; }

// nullopt tells the caller that the target lies more than `filled` days after the start.
std::optional<int> Forward_To(const db::Date& start, const db::Date& d, int filled) {
    if (d.days - start.days > filled) return std::nullopt;
    return d.days - start.days + 1;
}

}  // namespace

int Month_Back(const db::Date& start, int left_col) {
    db::Date d = Column_To_Date(start, left_col);
    // From the 1st, going to the first of the month would not move; 15 days back lands in the
    // previous month (1 March to mid-February).
    if (d.Day() == 1) d = d.AddDays(-15);
    return Back_To(start.DayOnly(), First_Of_Month(d));
}

std::optional<int> Month_Forward(const db::Date& start, int left_col, int filled) {
    const db::Date l = Column_To_Date(start, left_col);
    // Either step lands in the next month whatever its length. From 31 January, 20 days give 20
    // February, while 35 would skip to March; from the 1st, 20 would stay in the same month.
    const db::Date d = l.AddDays(l.Day() > 15 ? 20 : 35);
    return Forward_To(start.DayOnly(), First_Of_Month(d), filled);
}

int Week_Back(const db::Date& start, int left_col) {
    const db::Date l = Column_To_Date(start, left_col);
    const int wd = l.Weekday();
    // Goes to the Sunday that opens the current week, or a full week back when already on one.
    return Back_To(start.DayOnly(), wd == 1 ? l.AddDays(-7) : l.AddDays(-(wd - 1)));
}

std::optional<int> Week_Forward(const db::Date& start, int left_col, int filled) {
    const db::Date l = Column_To_Date(start, left_col);
    const int wd = l.Weekday();
    return Forward_To(start.DayOnly(), wd == 1 ? l.AddDays(7) : l.AddDays(8 - wd), filled);
}

double Zoom_Width(double width, int index) {
    // A width of 0 stands for the default one; doubled or halved as it is, it would not give a
    // usable zoom.
    if (width == 0) width = kDefaultColumnWidth;
    if (index == 0) return width * 2;
    const double half = width / 2;
    return half < kMinColumnWidth ? kMinColumnWidth : half;
}

// --- Row headers ---------------------------------------------------------------------------------

std::string First_Chars(std::string_view text, std::size_t n) {
    // Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) go with their lead byte,
    // so an accented letter is not cut in two.
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return std::string(text.substr(0, i));
}

std::string_view First_Line(std::string_view header) {
    const std::size_t e = header.find_first_of("\r\n");
    return e == std::string_view::npos ? header : header.substr(0, e);
}

std::string Summary_Header(std::string_view number, std::string_view first_label, std::string_view second_label) {
    // Row_Job reads the number back from these eight characters. A number needs at least five for
    // the padding to fill them and keep the label out.
    std::string h = First_Chars(std::string(number) + "   ", 8);
    h += first_label;
    h += "\r\n";
    h += second_label;
    return h;
}

std::string Detail_Header(std::string_view lead, bool section_found, std::string_view section_label,
                          std::string_view section, std::string_view first_label, std::string_view second_label) {
    // Nine spaces leave the number field blank, which makes Row_Job look to the rows above.
    std::string h = lead.empty() ? std::string(9, ' ') : std::string(lead);
    // This marker adds no parentheses, so Row_Section finds no section in it.
    if (!section_found) return h + "   ****";
    h += "   ";
    h += section_label;
    h += "(";
    h += section;
    h += ")\r\n";
    h += first_label;
    h += "\r\n";
    h += second_label;
    return h;
}

std::string Load_Header(std::string_view code, std::optional<std::string_view> label) {
    std::string h(code);
    if (label) {
        h += " : ";
        h += *label;
    }
    return h;
}

std::string Row_Job(const std::function<std::string(int)>& header, int row) {
    // A row with a blank number field belongs to the nearest row above that has one. Rows count
    // from 1; "" when none is found.
    for (int r = row; r >= 1; --r) {
        std::string number = Trim(First_Chars(header(r), 8));
        if (!number.empty()) return number;
    }
    return {};
}

std::optional<std::string> Row_Section(std::string_view header) {
    const std::string_view line = First_Line(header);
    // The length in bytes of the first eight characters, as the searches below work on byte
    // positions.
    const std::size_t from = First_Chars(line, 8).size();
    if (from >= line.size()) return std::nullopt;
    // The last "(" is taken, so parentheses in the section label do no harm: "Sec (a)(B12)" after
    // the number field gives "B12". One inside the number field is refused below.
    const std::size_t p = line.rfind('(');
    if (p == std::string_view::npos || p < from) return std::nullopt;
    const std::size_t q = line.find(')', p + 1);
    if (q == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(p + 1, q - p - 1));
}

std::string Row_Code(std::string_view header) {
    const std::string_view line = First_Line(header);
    // Cuts at the first separator, so a code that itself contains " : " would come back shortened.
    const std::size_t p = line.find(" : ");
    return std::string(p == std::string_view::npos ? line : line.substr(0, p));
}

// --- Periods -------------------------------------------------------------------------------------

bool Is_Period_Colour(Colour c) { return c == colour::Black || c == colour::Dark_Grey || c == colour::Silver; }

Period_Columns Period_Bounds(const std::function<Colour(int)>& back, int c0, int last_column) {
    // These bounds hold when a walk meets no other colour. With period colours in columns 3 to 6
    // and c0 = 5, the walks stop at 2 and 7 and give 3 and 6. If c0 itself is not a period colour,
    // first ends up greater than last.
    Period_Columns p{1, last_column - 1};
    for (int c = c0; c >= 1; --c)
        if (!Is_Period_Colour(back(c))) {
            p.first = c + 1;
            break;
        }
    for (int c = c0; c <= last_column; ++c)
        if (!Is_Period_Colour(back(c))) {
            p.last = c - 1;
            break;
        }
    return p;
}

// --- Selection -----------------------------------------------------------------------------------

bool Job_Passes(const Criteria& c, const Job_Fields& f) {
    if (!c.jobs) return false;
    if (Differs(c.client, f.client) || Differs(c.counter_mark, f.counter_mark)) return false;
    if (Differs(c.user1, f.user1) || Differs(c.user2, f.user2)) return false;
    // Only a field that is present and empty rules the job out; a Null one passes, as in Differs.
    if (c.new_only && f.new_work && f.new_work->empty()) return false;
    if (c.repair_only && f.repair_work && f.repair_work->empty()) return false;
    return true;
}

bool Order_Passes(const Criteria& c, const Order_Fields& f) {
    if (!c.orders) return false;
    // The article is matched by its beginning: "AB" accepts "AB12" and refuses "A".
    if (!c.article.empty() && f.article && f.article->compare(0, c.article.size(), c.article) != 0) return false;
    if (Differs(c.standard_job, f.standard_job)) return false;
    if (Differs(c.order_client, f.client)) return false;
    return true;
}

bool Window_Passes(const Criteria& c, const std::optional<Planned_Span>& span) {
    if (!c.Any_Window()) return true;
    // Something without planned dates passes only when no window is set.
    if (!span) return false;
    // Times are dropped so that the limits include their own day: a start at 14:00 on the
    // max_start day passes. The limits are compared as given, so they should be day-only.
    const db::Date first = span->first.DayOnly(), last = span->last.DayOnly();
    if (c.min_start && *c.min_start > first) return false;
    if (c.max_start && *c.max_start < first) return false;
    if (c.min_end && *c.min_end > last) return false;
    if (c.max_end && *c.max_end < last) return false;
    return true;
}

}  // namespace planning
