// The working-day calendar TCAL: one row per day of the calendar with its activity rate. A day
// without a row is not in the calendar; a row whose rate is Null or 0 is a day off; any other row
// is a working day. The look-ups work on TCAL opened as a table on its primary index (Open_Calendar)
// and leave it positioned where they stopped. A date's time of day is set aside.
#pragma once

#include "db/db.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calendar {

enum class Day_Kind { Not_In_Calendar, Day_Off, Working };

// TCAL of the database as a table on PrimaryKey.
db::Recordset Open_Calendar(db::Database& database);

// What the calendar says of the day.
Day_Kind Calendar_Day(db::Recordset& calendar, const db::Date& date);

// The first working day on or after `from`; none past the calendar's end. The working day after
// d is First_Working_Day(d + 1).
std::optional<db::Date> First_Working_Day(db::Recordset& calendar, const db::Date& from);

// The last working day on or before `upTo`; none before the calendar's start.
std::optional<db::Date> Last_Working_Day(db::Recordset& calendar, const db::Date& upTo);

// The latest day of the calendar, working or not; none when the calendar is empty.
std::optional<db::Date> Calendar_End(db::Recordset& calendar);

// The label a calendar row carries: the first three characters (not bytes) of the weekday's name
// as the window shows it ("Lundi" gives "Lun").
std::string Day_Label(std::string_view weekdayName);

// A row the calendar window adds.
struct Calendar_Row {
    db::Date date;
    std::string label;  // TCAL_LIB
    double rate = 0;    // TCAL_TxActiv
    friend bool operator==(const Calendar_Row&, const Calendar_Row&) = default;
};

// The days a period adds, indexed by weekday 1 = Sunday .. 7 = Saturday at [0] .. [6]: the rate
// of each weekday as read from its box (none when the box holds no number), and its name.
using Weekday_Rates = std::array<std::optional<double>, 7>;
using Weekday_Names = std::array<std::string, 7>;

struct Period_Plan {
    std::vector<Calendar_Row> days;  // in date order
    int unread_weekday = 0;          // the weekday whose rate could not be read, 0 when none
};

// Every date from `first` to `last`, both included, whose weekday's rate is not 0, with that rate
// and its label; days of rate 0 are skipped. The list stops before the first date whose weekday
// has no rate (`unread_weekday` then names it): the days before it are still to be added. An end
// before the start gives no day.
Period_Plan Period_Days(const db::Date& first, const db::Date& last, const Weekday_Rates& rates,
                        const Weekday_Names& names);

// Writes the rows into TCAL in one transaction. A row the table refuses (a day already there)
// ends the work: the rows before it are kept and the refusal is thrown (db::Error).
void Add_Calendar_Rows(db::Database& database, const std::vector<Calendar_Row>& rows);

}  // namespace calendar
