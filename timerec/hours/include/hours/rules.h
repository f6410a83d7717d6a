// The rules of the hours entry grid that can be stated without the window: the check of a cell
// being left, the check of a job number, the padding of order numbers, what a row left empty is,
// the merge of two rows of the same entry and the completion of a row before the cursor leaves it.
// The window's handlers gather the facts (look-ups, the user's answers) and apply the outcome.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hours {

// Grid columns of the hours grid.
namespace col {
inline constexpr int Operator = 1, Section = 2, Number = 3, Done = 4, Event = 5, Planned = 6, Date = 7,
                     Notes = 8, Name = 9, Section_Label = 10, Client = 11, Counter_Mark = 12, Work = 13,
                     State = 14;
}

inline constexpr std::size_t kNotesLength = 50;

// A look-up source of the window: not open, open without rows, or open with rows.
enum class Source { Missing, Empty, Ready };

// What the checks know and whom they ask. Every look-up is a function so that the checks run
// over the window's data sources or over a table of cases alike.
struct Check_Context {
    Source operators = Source::Ready;
    Source sections = Source::Ready;
    Source events = Source::Ready;
    bool jobs_listed = true;    // the job list holds at least one job
    bool orders_open = true;    // the production database is configured (orders can be sought)
    bool grid_changed = true;   // the grid's changed flag
    std::function<bool(std::string_view)> operator_found;
    std::function<bool(std::string_view)> section_found;
    std::function<bool(std::string_view)> event_found;
    std::function<bool(std::string_view)> order_found;
    // The state of the listed job of that number (its first five characters); none when absent.
    std::function<std::optional<std::string>(std::string_view)> job_state;
    // The job has that vehicle line.
    std::function<bool(std::string_view job, int line)> vehicle_line;
    // The state forbids booking.
    std::function<bool(std::string_view state)> state_blocked;
    // The user: a beep, an OK-only message, an OK/Cancel question (true on OK).
    std::function<void()> beep;
    std::function<void(const std::string&)> message;
    std::function<bool(const std::string&)> confirm;
};

// The check of a cell being left (columns 1, 2, 3 and 5; any other column is accepted). The
// once-only messages (missing or empty tables, the invoiced and verified warnings) are shown only
// while `warning_shown` is false and set it.
bool Check_Cell_Value(int column, std::string_view value, Check_Context& ctx, bool& warning_shown);

// The checks of a job number typed, chosen or completed: the job is sought by its first five
// characters; an unknown job passes (orders, events and settled jobs are not checked here).
enum class Job_Number_Check { Ok, Malformed, No_Vehicle, Blocked };
Job_Number_Check Check_Job_Number(std::string_view number, const Check_Context& ctx);
// The message of a refused number ("" for Ok).
std::string Job_Number_Message(Job_Number_Check check);

// A number of digits only shorter than six characters, padded with zeros on the left (42 gives
// 000042). Any other text, longer all-digit numbers included, is kept as typed.
std::string Pad_Order_Number(std::string_view number);

// True for a non-empty text of digits only.
bool All_Digits(std::string_view text);

// Hours of a cell: its leading number, 0 when it has none.
double Cell_Hours(std::string_view text);

// The hours as the grid writes them: the plain decimal form ("7.5", "12", "-0.25").
std::string Hours_Text(double hours);

// One row of the grid as the rules see it (columns 1 to 8).
struct Row_Texts {
    std::string op, section, number, done, event, planned, date, notes;
    bool hidden = false;
    friend bool operator==(const Row_Texts&, const Row_Texts&) = default;
};

// A row the cursor leaves that is deleted rather than stored: without operator, or whose done
// and planned hours are both 0 or empty (a row with planned hours only is kept).
bool Row_Left_Empty(const Row_Texts& row);

// The first other row (1-based, skipping `skip` and hidden rows) that is the same entry as `row`:
// same operator, section and number, letter case counting. 0 when there is none.
int Same_Entry(const std::vector<Row_Texts>& rows, const Row_Texts& row, int skip);

// The row kept by a merge: `kept` takes the other row's done and planned hours (summed) and its
// notes (joined by two blanks when both have some, else the one that has, cut to 50 characters).
Row_Texts Merge_Entry(const Row_Texts& kept, const Row_Texts& other);

// The completion of a row that the cursor leaves for another row, with write access.
enum class Completion {
    Done,           // completed: the row may be stored
    No_Operator,    // nothing to complete
    No_Section,     // cancel, no message
    Event_Refused,  // the payroll-event list comes up; cancel
    No_Number,      // beep, the number cell becomes active; cancel
    Order_Unknown,  // "N° d'OF inconnu" (once per warning period); the number cell; cancel
    Job_Refused,    // the job check's message; the number emptied and made active; cancel
};
struct Completion_Result {
    Completion outcome = Completion::Done;
    Job_Number_Check job = Job_Number_Check::Ok;
    bool lock_event_row = false;  // section and number of an event row are locked
};
// Completes `row` in place: number in capitals, empty hours made "0", an event row's section
// "*" and number "*" + code (the code without blanks around it), a job or order checked, the
// window's day.
Completion_Result Complete_Row(Row_Texts& row, const std::string& day, Check_Context& ctx, bool& warning_shown);

// The state label shown in the grid: label + " (" + code + ")", "" when the state is unknown.
std::string Job_State_Label(const std::optional<std::string>& label, std::string_view code);

}  // namespace hours
