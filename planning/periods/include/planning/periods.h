// The operations on planned periods of the planning board, as plain functions over the production
// database: moving a period along its row, re-scheduling late unstarted work, splitting unassigned
// hours among operators, extending and deleting a period. Each change is one transaction: it is
// made whole or not at all (a refusal of the database rolls it back and is thrown as db::Error).
// Working days are the calendar's (reference/calendar): a day with a TCAL row whose rate is
// neither Null nor 0.
#pragma once

#include "db/db.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace planning {

// What a day cell of a planning row says, as the board painted it.
enum class Cell_Kind {
    Other,            // white, pale yellow: no planned hours
    Planned,          // black or dark grey
    Not_In_Calendar,  // silver
};
struct Board_Cell {
    Cell_Kind kind = Cell_Kind::Other;
    bool recorded = false;  // the cell shows recorded hours: "---", "( -" or "- )"
};
// The cells of one planning row: [0] is column 1. Columns past the end read as Other.
using Board_Row = std::vector<Board_Cell>;

// The cell of a board colour and text.
Board_Cell Cell_Of(long backColour, const std::string& text);

// The rows a period operation works on: a job or order number and, on the job-and-section tab,
// a section (none on the summary tab: every section of the number).
struct Period_Rows {
    std::string number;
    std::optional<std::string> section;
};

// ---- Moving a period (drag and drop) ----

enum class Move_Outcome {
    Moved,
    Unchanged,       // dropped on its own first column, or nothing to move
    Recorded,        // "Temps relevé sur cette plage - Déplacement impossible"
    Calendar_Short,  // "Calendrier trop court": no room in the calendar from the board's start
};
struct Move_Result {
    Move_Outcome outcome = Move_Outcome::Unchanged;
    std::vector<std::pair<db::Date, db::Date>> days;  // old day -> new day, in the period's order
};

// The days of the period's columns first_column .. first_column + length - 1 of `row` laid from
// target_column on, over working days, as the board's drag asks: later moves stop before the next
// planned day of the row and at the calendar's end and are packed backwards from there; earlier
// moves start after the previous planned day of the row. Silver columns receive nothing and move
// nothing. The mapping is worked out whole before anything is written; searches stop at the
// calendar's ends and at the board's start. Column c is the day boardStart + (c - 1).
Move_Result Plan_Move(db::Recordset& calendar, const Board_Row& row, const db::Date& boardStart, int first_column,
                      int target_column, int length);

// Plans the move and writes it: a period whose days hold done hours in any row of the number (and
// section), closed rows included, is refused; otherwise every row of each old day moves to its new
// day in one transaction, in an order that never makes a row pass through a day another still
// holds. A row that meets one of another day's key is refused by the database: everything rolls
// back and the db::Error is thrown.
Move_Result Move_Period(db::Database& database, db::Recordset& calendar, const Board_Row& row,
                        const db::Date& boardStart, int first_column, int target_column, int length,
                        const Period_Rows& rows);

// ---- Re-scheduling late unstarted work ("&Recaler") ----

struct Reschedule_Result {
    std::vector<std::string> moved;  // the numbers re-dated, in order
    bool calendar_short = false;     // stopped at a number the calendar could not hold
    std::string short_number;        // that number
};

// Every job or order with planned hours on an open row, none done on any of its rows and its
// earliest row before `from`: its rows, taken by date, then operator, then section, go one to a
// working day from the first working day on or after `from`. One transaction per number; a number
// the calendar cannot hold stops the work, those before it stay done. A database failure rolls
// back the number under way and is thrown (the numbers before it stay done).
Reschedule_Result Reschedule(db::Database& database, db::Recordset& calendar, const db::Date& from);

// ---- Splitting unassigned hours among operators ----

struct Operator_Share {
    std::string code;
    double percent = 0;
};

// The shares as the ticks wrote them: every ticked operator at Round_To(100 / count, 2).
bool Equal_Split(const std::vector<Operator_Share>& shares);
// The shares need the total question: neither the equal split nor a total of exactly 100.
bool Needs_Total_Question(const std::vector<Operator_Share>& shares);

// Gives the planned hours of every unassigned ("****") row of the number and section dated from
// first to last, planned hours neither Null nor 0, to the operators in order. A single operator
// at exactly 100 takes the row whole. With the equal split or a total of 100 the others get
// Round_To(p x h / 100, 2) and the first takes what remains of h; otherwise (shares confirmed as
// typed) each gets its own rounded share. The first takes the row over: when it already has a
// row of that key, share, done hours and notes go to that row and the unassigned row goes. The
// others' shares are added to their row of the key, or make one. One transaction; returns the
// number of unassigned rows split.
int Split_Among_Operators(db::Database& database, const Period_Rows& rows, const db::Date& first,
                          const db::Date& last, const std::vector<Operator_Share>& shares);

// ---- Extending a period ----

enum class Extend_Outcome {
    Extended,
    Nothing,          // 0 days or less
    Invalid,          // "Durée invalide"
    Board_Too_Small,  // "Planning trop petit"
    Next_Period,      // "Rajout impossible avant la période suivante"
};

// The number of days typed in the input box: its leading number (full stop as decimal
// separator), rounded half to even. Letters, empty, Cancel (nullopt) or more than 32767:
// Invalid; 0 or less: Nothing.
Extend_Outcome Read_Days(const std::optional<std::string>& answer, int& days);

// The room on the board after the period's last column: passes days that are no working day,
// counts the others, refuses at a planned cell or past the row's last day column.
Extend_Outcome Check_Room(db::Recordset& calendar, const Board_Row& row, const db::Date& boardStart,
                          int last_column, int days);

// Copies the planned hours of the rows of `source` (number and section, planned neither Null nor 0)
// onto the `days` working days after `last`: a copy meeting a row of its key adds its hours to it.
// The working days must all be in the calendar before anything is written (else
// Board_Too_Small). One transaction.
Extend_Outcome Extend_Period(db::Database& database, db::Recordset& calendar, const Period_Rows& rows,
                             const db::Date& source, const db::Date& last, int days);

// ---- Deleting a period ----

// Rows of the number and section dated from first to last: closed rows stay, rows with done hours
// lose their planned hours only, the others go. One transaction; returns the rows deleted.
long Delete_Period(db::Database& database, const Period_Rows& rows, const db::Date& first, const db::Date& last);

}  // namespace planning
