// The planning prints: the day's hours rows (TMP_PLANQ), the planned load by section and day
// (TMP_CHA), the load of the made-to-measure jobs by week or their progress (TMP_CHA again), the
// week numbers these use, and the report requests of the three windows.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/db.h"
#include "reports/report_request.h"

namespace reports {

// ---- Daily planning (FIMPPLAN) ----

// The days that carry hours rows, closed or not: the query of FIMPPLAN's data source DBD_HEU,
// and the days of its recordset, read from the first row, as the window keeps them when it loads.
inline constexpr const char* kPlanning_Days_Query = "select distinct THEU_Date from THEU order by THEU_Date;";
std::set<std::int32_t> Planning_Days(db::Recordset& days);
// The same read on the production base, the recordset opened as the data source opens it.
std::set<std::int32_t> Planning_Days(db::Database& production);

// Empties TMP_PLANQ of the scratch database and copies the open hours rows of the day, with the
// operator's names and the section's label, in one transaction. Returns the number of rows.
long Fill_Daily_Planning(db::Database& scratch, const std::string& productionPath, const db::Date& day);

// The request of the daily planning print: the scratch base by position, the company title as
// formula 5, the print mode.
void Request_Daily_Planning(Report_Request_Block& q, const std::string& file, const std::string& scratchPath,
                            const std::string& companyTitle, int mode);

// ---- Workload by section (FCHAR) ----

// Empties TMP_CHA and fills it with the planned hours of each section and day from s to e (one
// section when given), each with the section's capacity, in one transaction. Returns the rows.
long Fill_Workload(db::Database& scratch, const std::string& productionPath, const db::Date& s, const db::Date& e,
                   const std::optional<std::string>& section);

// The request of the workload print: the scratch base by position; formula 2 the start box's text
// between apostrophes with a blank before the closing one, formula 3 the end box's text.
void Request_Workload(Report_Request_Block& q, const std::string& file, const std::string& scratchPath,
                      const std::string& startText, const std::string& endText, int mode);

// ---- Detailed workload plan (FCHARDETAIL) ----

// The week of a day within its own year: 1 plus the Mondays after 1 January up to the day.
int Semaine(const db::Date& d);

enum class Plan_Mode { Weekly = 0, Progress = 1 };

// A weekly fill takes whole weeks: a start from Tuesday to Saturday goes back to its Monday, an
// end from Sunday to Wednesday forward to the next Thursday.
db::Date Plan_Start(const db::Date& typed);
db::Date Plan_End(const db::Date& typed);

struct Plan_Fill {
    long rows = 0;
    int smallestWeek = 0;  // 100 when rows were written, lowered to the smallest week of a weekly fill
    db::Date start, end;   // the period as the fill took it (adjusted in the weekly mode)
};

// The most rows one fill writes: their running numbers fill TCHA_CodSec's five characters.
inline constexpr long kMaxPlanRows = 100000;

// Empties TMP_CHA and fills it (one transaction): weekly, a row per job and week of the adjusted
// period with the week's planned hours, the job's delivery week and TCHA_TotPlan, the job's
// planned hours over the period; progress, a row per job not delivered with the hours done up to
// the end and its earliest day. TCHA_CodSec holds the row's running number from "0". Jobs whose
// number begins with a digit (orders) are left out. Throws db::Error on any failure, and when the
// fill would write more than maxRows rows (TMP_CHA then keeps what it held).
Plan_Fill Fill_Workload_Plan(db::Database& scratch, const std::string& productionPath,
                             const std::string& commercialPath, Plan_Mode mode, const db::Date& start,
                             const db::Date& end, long maxRows = kMaxPlanRows);

// The request of the detailed plan: TMP_CHAR in the scratch base, THEU in the production base,
// TAFF in the commercial base, by name; {@SemDeb} = "ToNumber( <smallest week>)" or {@DatFin} =
// the end box's text between apostrophes.
void Request_Workload_Plan(Report_Request_Block& q, const std::string& file, const std::string& scratchPath,
                           const std::string& productionPath, const std::string& commercialPath, Plan_Mode mode,
                           int smallestWeek, const std::string& endText, int printMode);

// ---- Workbook export of the weekly plan ----

// The weeks of the export's header: from the adjusted start's week to the later of the week after
// the typed end's and the adjusted end's, wrapping after the start year's last week.
struct Week_Header {
    int ws = 0, ny = 0;  // first week, weeks in the start's year (at least 52)
    int startYear = 0;
    std::vector<int> weeks;
    // The header position (from 0) of a day's week.
    int Position(const db::Date& d) const;
};
Week_Header Export_Weeks(const db::Date& adjustedStart, const db::Date& adjustedEnd, const db::Date& typedEnd);

// Writes TMP_CHA (in fill order) into a new workbook made from the template: a line per job found
// in TAFF of the commercial base, its details in the named columns, its hours (two decimals,
// yellow) under their weeks. Saved in the folder as PlaAffSem<n>.xlsx, n the smallest free from 1,
// never over an earlier file. Returns the file's path, "" when TMP_CHA is empty (nothing written).
// Throws on any failure, leaving no file.
std::string Export_Workload_Plan(db::Database& scratch, db::Database& commercial, const std::string& templatePath,
                                 const std::string& folder, const db::Date& adjustedStart,
                                 const db::Date& adjustedEnd, const db::Date& typedEnd);

}  // namespace reports
