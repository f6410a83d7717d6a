// The planning board's rules, without a window: the colours a day cell is painted with and the
// load bands, the mapping between board columns and days, week numbers and the week row, the
// scroll and zoom targets, the row headers the views write and how they are read back, the
// planned period around a cell, and the selection criteria of jobs and orders.
//
// The board: column c (1 .. 499) is the day Board_Start_Date + (c - 1); column 500 carries no
// day. Widths are in grid units (about a character; 121.75 twips).
#pragma once

#include "db/db.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace planning {

// Colours as blue-green-red values.
using Colour = std::uint32_t;
namespace colour {
inline constexpr Colour White = 0xFFFFFF;
inline constexpr Colour Silver = 0xC0C0C0;      // a day without a calendar row
inline constexpr Colour Black = 0x000000;       // planned hours (tab 1: on "****")
inline constexpr Colour Dark_Grey = 0x404040;   // tab 1: planned hours given to operators
inline constexpr Colour Pale_Yellow = 0xC0FFFF; // hours recorded and none planned
inline constexpr Colour Red = 0x0000FF;         // load above 100
inline constexpr Colour Blue = 0xFF0000;        // 75 to 100
inline constexpr Colour Pale_Blue = 0xFBC2B9;   // 50 to 74
inline constexpr Colour Green = 0x00FF00;       // 25 to 49
inline constexpr Colour Cyan = 0xFFFF00;        // 1 to 24 and negative loads
inline constexpr Colour Yellow = 0x00FFFF;      // the week row
}  // namespace colour

// Board geometry.
inline constexpr int kBoardColumns = 500;      // MaxCols of the header and the board
inline constexpr int kLastDayColumn = 499;     // the last column that carries a day
inline constexpr double kDefaultColumnWidth = 1.5;
inline constexpr double kMinColumnWidth = 1.5;
inline constexpr double kGridLine = 0.125;     // the width of a grid line between two day columns
inline constexpr double kWeekLabelWidth = 6;   // a week cell narrower than this stays blank
inline constexpr double kTwipsPerUnit = 121.75;

// Texts the views write into day cells.
inline constexpr std::string_view kRecorded = "---";
inline constexpr std::string_view kStartMark = "(";
inline constexpr std::string_view kStartOnRecorded = "( -";
inline constexpr std::string_view kEndMark = "  )";
inline constexpr std::string_view kEndOnRecorded = "- )";

// The unassigned operator and the date that stands for "no date" in the marks.
inline constexpr std::string_view kUnassigned = "****";
db::Date No_Date();  // 01/01/1900

// --- Loads ---------------------------------------------------------------------------------

// The load band of a percentage: 0 white, above 100 red, 75-100 blue, 50-74 pale blue, 25-49
// green, anything else (1-24 and negative loads) cyan.
Colour Load_Band(long long load);

// Int(hours / capacity x 100), rounded towards minus infinity, kept wide; a capacity of 0 gives
// 100. Loads beyond what a percentage can sensibly be are held at +-1e15.
long long Load_Percent(double hours, double capacity);

// One section met on a day of the summary view: its capacity and its planned load of the day.
struct Section_Day {
    double capacity = 0;
    double load_hours = 0;
};
// The strip of the summary view on a day: the highest load of the sections looked up (a capacity
// of 0 counts 100 and lowers no higher value); none when no looked-up section had planned load.
std::optional<long long> Summary_Strip_Load(const std::vector<Section_Day>& sections);

// --- Days and columns ----------------------------------------------------------------------

// Weeks run from Sunday to Saturday; week 1 is the short week 1 January opens.
int Week_Of_Year(const db::Date& d);

// The day of a board column (one column per day); column 0 gives the day before the start.
db::Date Column_To_Date(const db::Date& start, int column);

// The column of a day: days from the start plus 1; 0 when the day is at or after start + count,
// or falls past column 499. A day before the start gives 0 or less.
int Date_To_Column(const db::Date& start, const db::Date& day, std::int32_t day_count);

// The last day of the range: the latest of the start and the given days, capped at 01/01/2100.
db::Date Range_End(const db::Date& start, const std::vector<db::Date>& days);
// Days from the start to the end, both included.
std::int32_t Day_Count(const db::Date& start, const db::Date& end);

// The width of n adjacent day columns with the grid lines between them.
double Span_Width(int days, double column_width);

// One cell of the week row.
struct Week_Cell {
    double width = 0;
    std::string text;  // "Sem. N", or empty when the cell is narrower than 6 units
};
// The week row (Calcul_Semaines): from the first visible day (header column left_col), for
// `filled` dated header columns, at most week_columns cells. The row's further columns are only
// painted yellow.
std::vector<Week_Cell> Week_Cells(const db::Date& start, int left_col, int filled, double column_width,
                                  int week_columns);
// The week row's column count for a board of that many columns (500 / 7, to the nearest).
int Week_Columns(int board_columns);

// --- Scrolling and zoom ----------------------------------------------------------------------

// The left column each scroll button goes to, from the left column shown; none when a forward
// button would pass the dated columns (n of them).
int Month_Back(const db::Date& start, int left_col);
std::optional<int> Month_Forward(const db::Date& start, int left_col, int filled);
int Week_Back(const db::Date& start, int left_col);
std::optional<int> Week_Forward(const db::Date& start, int left_col, int filled);

// The width a zoom button rebuilds with: index 0 "+" doubles, index 1 "-" halves, never under
// 1.5. A width of 0 counts as 1.5.
double Zoom_Width(double width, int index);

// --- Row headers -----------------------------------------------------------------------------

// The first n characters (not bytes) of a text.
std::string First_Chars(std::string_view text, std::size_t n);
// The header's first line (up to the first CR or LF).
std::string_view First_Line(std::string_view header);

// Tab 0: the first 8 characters of number & three blanks, the first label, CR LF, the second.
std::string Summary_Header(std::string_view number, std::string_view first_label, std::string_view second_label);
// Tab 1, one section run: `lead` is the number on the item's first pair, empty on the others
// (nine blanks); a section found in TSEC appends "   label(code)" and the two label lines, one
// missing appends "   ****".
std::string Detail_Header(std::string_view lead, bool section_found, std::string_view section_label,
                          std::string_view section, std::string_view first_label, std::string_view second_label);
// Tabs 2 and 3: the code, " : " and the label when there is one.
std::string Load_Header(std::string_view code, std::optional<std::string_view> label);

// The number of a row: going up from the row to row 1, the first header whose first 8
// characters are not all blank, trimmed. `header(r)` reads the header of row r.
std::string Row_Job(const std::function<std::string(int)>& header, int row);
// The section of a tab-1 header: between the last "(" of its first line (from its 9th
// character on) and the ")" after it; none when either is missing.
std::optional<std::string> Row_Section(std::string_view header);
// The code of a tab-2 or tab-3 header: what stands before " : ", or the whole first line.
std::string Row_Code(std::string_view header);

// --- Periods ---------------------------------------------------------------------------------

// Black, dark grey and silver: the colours a planned period is made of.
bool Is_Period_Colour(Colour c);
struct Period_Columns {
    int first = 0, last = 0;
};
// The run of period colours around column c0 of a row (`back(c)` reads a cell's colour): from
// the leftmost such column (1 at the least) to the rightmost (the last column but one at most).
Period_Columns Period_Bounds(const std::function<Colour(int)>& back, int c0, int last_column);

// --- Selection of jobs and orders ------------------------------------------------------------

// The criteria of the selection frame. Texts are compared exactly; an empty text sets no
// condition. The date windows bound the first (start) and last (end) planned day, inclusive.
struct Criteria {
    bool jobs = true;
    std::string client, counter_mark, user1, user2;
    bool new_only = false, repair_only = false;
    bool orders = true;
    std::string article, standard_job, order_client;
    std::optional<db::Date> min_start, max_start, min_end, max_end;

    bool Any_Window() const { return min_start || max_start || min_end || max_end; }
};

// A job's fields as read; none = Null, which no criterion excludes.
struct Job_Fields {
    std::optional<std::string> client, counter_mark, user1, user2, new_work, repair_work;
};
// An order's fields; `client` is the client of its standard job when that job was found (none
// when it was not or the commercial product is absent).
struct Order_Fields {
    std::optional<std::string> article, standard_job, client;
};
// The first and last planned day of a number (planned hours not 0, closed rows included).
struct Planned_Span {
    db::Date first, last;
};

// The job and order tests without their date windows.
bool Job_Passes(const Criteria& c, const Job_Fields& f);
bool Order_Passes(const Criteria& c, const Order_Fields& f);
// The date windows: a number without planned hours is left out by any filled window.
bool Window_Passes(const Criteria& c, const std::optional<Planned_Span>& span);

}  // namespace planning
