// What the hours entry writes outside its grid: the purge of empty rows, the payroll events booked
// for a day or a period, and the time spent on a booking number that the detail windows show.
#pragma once

#include "db/db.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hours {

// Deletes every row of THEU, every date, whose planned and done hours are both Null or 0, in one
// statement. Returns the number of rows deleted.
long Purge_Empty_Hours(db::Database& main);

// The row a payroll event books: "*" + code, section "*", planned 0, done `hours`.
struct Event_Row {
    db::Date day;
    std::string operator_code;
    std::string event;
};

// Adds the event rows whose key (day, operator, "*" + event, "*") is absent; rows present are
// left as they are. `each_row` true: each row is written as it is added (an error leaves the rows
// added before it); false: all of them in one transaction (an error writes nothing). Returns the
// number of rows added; a refusal of the database is thrown (db::Error).
int Book_Events(db::Database& main, const std::vector<Event_Row>& rows, double hours, bool each_row);

// The sum of the done hours of every row of THEU that carries exactly this number (Null counted
// 0); none when no row carries it.
std::optional<double> Time_Spent(db::Database& main, std::string_view number);

}  // namespace hours
