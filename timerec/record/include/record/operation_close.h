// Closing an operation in progress (a TPALUSK row) into booked hours of THEU. The terminal and the
// office program's operations monitor both close through Close_Operation.
//
//   record::Close_Result r = record::Close_Operation(mainDb, record::Key_Of_Row(listRecordset), core::Now());
//   switch (r.status) { case Booked: ...; case Gone: ...; case Refused: show r.message; }
#pragma once

#include "db/db.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace record {

// ---- The rules, without a database --------------------------------------------------------------

// Whole seconds from the start (its day and its time of day) to the end reading of the clock.
// Negative when the end lies before the start.
long long Elapsed_Seconds(const db::Date& startDay, const db::Date& startTime, const db::Date& end);

// Decimal hours of an elapsed time, cut down to hundredths with whole-number arithmetic
// (17 min 24 s is 0.29); a negative time gives 0.
double Hours_Of_Seconds(long long seconds);

// "hh:mm-hh:mm": the start time and the end time of an operation, 24-hour clock.
std::string Time_Segment(const db::Date& startTime, const db::Date& end);

// The notes of a row found: its notes (empty when Null), two blanks, the segment, cut to the first
// 50 characters.
std::string Extended_Notes(const db::Value& notes, std::string_view segment);

inline constexpr std::size_t kNotesLength = 50;

// A row of TPALUSK that the terminal treats as an operation in progress: not a complete segment of
// the other clocking source (end date set) and not one of its presence rows ("/E/", "/S/").
bool Is_Terminal_Operation(const db::Value& endDate, std::string_view number);

// ---- The close ------------------------------------------------------------------------------------

// An operation row as it is stored (the table has no key of its own that its writers fill): its
// operator, number, section, start day and start time, exactly as read.
struct Operation_Key {
    std::string operator_code, number, section;
    db::Date start_day, start_time;
};

// The key of the current row of a recordset over TPALUSK (fields CODOPE, AFFOF, CODSEC, DATDEB,
// HEUDEB).
Operation_Key Key_Of_Row(const db::Recordset& row);

struct Close_Result {
    enum class Status {
        Booked,   // THEU written and the operation row deleted
        Gone,     // the operation row no longer exists (closed elsewhere): nothing booked
        Refused,  // the database refused a write: nothing changed; message says why
    };
    Status status = Status::Refused;
    double hours = 0;        // the hours booked
    std::string segment;     // the note segment written
    std::string message;     // the engine's description when refused
};

// Closes the TPALUSK row of `operation` as of the clock reading `now`, in one transaction: the row
// is read again, the hours are added to the THEU row of (start day, operator, number, section) or
// a row is added, and the operation row is deleted; both or neither. `hours` is THEU opened as a
// table on PrimaryKey in the same database.
Close_Result Close_Operation(db::Database& main, db::Recordset& hours, const Operation_Key& operation,
                             const db::Date& now);
// The same, opening THEU itself.
Close_Result Close_Operation(db::Database& main, const Operation_Key& operation, const db::Date& now);

// ---- The list of operations and the close-all that the terminal and the monitor share ---------

// Every row of TPALUSK with the operator's name and first name, oldest start first.
inline constexpr const char* Operations_List_Query =
    "select TOPE_NOMOPE, TOPE_PRENOM,* from TPALUSK left join TOPE on TPALUSK.CODOPE = TOPE.TOPE_CODOPE "
    "order by DATDEB, HEUDEB";

// The keys of the terminal's own operations among the rows of a recordset over that list, in its
// order (the other clocking source's segments and presence rows are left out: they are the
// integration's input, never closed here).
std::vector<Operation_Key> Terminal_Operations(db::Recordset& list);

// What the close-all asks of the window that runs it.
struct Close_All_Hooks {
    // One-by-one mode: whether to close this operation (empty: close every one).
    std::function<bool(const Operation_Key&)> ask;
    // A row closed elsewhere since the keys were taken: nothing was booked; the walk goes on.
    std::function<void(const Operation_Key&)> gone;
    // The database refused a write: the walk stops after this.
    std::function<void(const Close_Result&)> refused;
    // After each operation booked.
    std::function<void(const Close_Result&)> booked;
    // The clock reading each close is made at.
    std::function<db::Date()> now;
};

// Closes the operations of `keys` in their order through Close_Operation. Returns the number booked.
int Close_Operations(db::Database& main, db::Recordset& hours, const std::vector<Operation_Key>& keys,
                     const Close_All_Hooks& hooks);

}  // namespace record
