/*
 * Checks, completes and merges the texts of hours rows, reaching tables and the user through the
 * callbacks and flags of Check_Context. Check_Cell_Value judges a single cell; Complete_Row
 * prepares a whole row, using it for the event and Check_Job_Number for the job. The first
 * character of a number decides its kind: '*' for an event, a capital letter for a job, otherwise
 * an order. The caller's warning_shown flag is shared between checks, so one pending warning
 * silences later once-only ones. Same_Entry and Merge_Entry work together to find a duplicate row
 * and add up its hours.
 */
#include "hours/rules.h"

#include "services/helpers.h"
#include "services/runtime.h"
#include "services/trad.h"

#include <cmath>
#include <cstdlib>

namespace hours {

namespace {

// Accepts unaccented capitals only. Complete_Row therefore puts the number in upper case before
// testing it; a lower-case job passed straight to Check_Cell_Value would be looked up as an order.
bool Is_Letter(char c) { return c >= 'A' && c <= 'Z'; }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

std::string Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// The callbacks are optional: without one, the check runs silently and its result is unchanged.
void Beep(Check_Context& ctx) {
    if (ctx.beep) ctx.beep();
}

void Say(Check_Context& ctx, const std::string& text) {
    if (ctx.message) ctx.message(core::TRAD(text));
}

// A once-only message of a table: shown unless a warning is pending; the value passes.
bool Table_Warning(Check_Context& ctx, bool& warning_shown, const char* text) {
    Beep(ctx);
    if (!warning_shown) {
        warning_shown = true;
        Say(ctx, text);
    }
    return true;
}

// A lookup that was not supplied counts as "not found", so the value is refused.
bool Found(const std::function<bool(std::string_view)>& f, std::string_view v) { return f && f(v); }

}  // namespace

// Empty text is not a number, so a blank is never taken for an order number.
bool All_Digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!Is_Digit(c)) return false;
    return true;
}

// Returns false when the value must be refused. Columns 1, 2, 3 and 5 are operator, section,
// number and event; other columns pass. Empty values are accepted, but for operators and sections
// the state of the table is tested first, so an unavailable table is reported even for a blank
// cell.
bool Check_Cell_Value(int column, std::string_view value, Check_Context& ctx, bool& warning_shown) {
    switch (column) {
        case 1:
            if (ctx.operators == Source::Missing)
                return Table_Warning(ctx, warning_shown, "La table des opérateurs est inaccessible.");
            if (ctx.operators == Source::Empty) return Table_Warning(ctx, warning_shown, "La table des opérateurs est vide.");
            if (value.empty()) return true;
            if (Found(ctx.operator_found, value)) return true;
            Beep(ctx);
            return false;
        case 2:
            if (ctx.sections == Source::Missing)
                return Table_Warning(ctx, warning_shown, "La table des sections est inaccessible.");
            if (ctx.sections == Source::Empty) return Table_Warning(ctx, warning_shown, "La table des sections est vide.");
            if (value.empty()) return true;
            if (Found(ctx.section_found, value)) return true;
            Beep(ctx);
            return false;
        case 3: {
            // Numbers are checked only once the grid has changed, so stored rows are not
            // questioned again.
            if (value.empty() || !ctx.grid_changed) return true;
            // An event row's number is made by the grid from a checked event code.
            if (value.front() == '*') return true;
            if (Is_Letter(value.front())) {
                // Without the job list a job cannot be verified and is refused, with no beep or
                // message.
                if (!ctx.jobs_listed) return false;
                // Only the first five characters identify the job: "A1234-02" is looked up as
                // "A1234".
                const std::optional<std::string> state =
                    ctx.job_state ? ctx.job_state(core::Left_Chars(value, 5)) : std::nullopt;
                if (!state) {
                    Beep(ctx);
                    return false;
                }
                const char* warning = *state == "F"   ? "ATTENTION: Cette affaire est déjà facturée."
                                      : *state == "V" ? "ATTENTION: Cette affaire est déjà vérifiée."
                                                      : nullptr;
                // States other than "F" and "V" pass without a question. For those two the user
                // decides through confirm, and the value passes if a warning was already shown or
                // no confirm callback exists.
                if (!warning || warning_shown) return true;
                warning_shown = true;
                return !ctx.confirm || ctx.confirm(core::TRAD(warning));
            }
            if (!ctx.orders_open) return false;
            if (Found(ctx.order_found, value)) return true;
            Beep(ctx);
            return false;
        }
        case 5:
            if (value.empty()) return true;
            if (ctx.events == Source::Missing)
                return Table_Warning(ctx, warning_shown, "La table des évènement de paye est inaccessible.");
            if (Found(ctx.event_found, value)) return true;
            Beep(ctx);
            return false;
        default:
            return true;
    }
}

// Checks the form of a job number, then its vehicle line, then the job's state, and reports the
// first failure. An unknown job comes back as Ok: refusing it is the work of Check_Cell_Value.
Job_Number_Check Check_Job_Number(std::string_view number, const Check_Context& ctx) {
    if (!ctx.job_state) return Job_Number_Check::Ok;
    const std::string job = core::Left_Chars(number, 5);
    const std::optional<std::string> state = ctx.job_state(job);
    if (!state) return Job_Number_Check::Ok;
    const std::string trimmed = Trim(number);
    if (trimmed.size() > 5) {
        if (trimmed.size() != 8 || trimmed[5] != '-') return Job_Number_Check::Malformed;
        const std::string line = trimmed.substr(6);
        if (!All_Digits(line)) return Job_Number_Check::Malformed;
        if (!ctx.vehicle_line || !ctx.vehicle_line(job, std::atoi(line.c_str()))) return Job_Number_Check::No_Vehicle;
    }
    if (ctx.state_blocked && ctx.state_blocked(*state)) return Job_Number_Check::Blocked;
    return Job_Number_Check::Ok;
}

// Returns the untranslated text, which Say translates when it shows it. Ok gives an empty string.
std::string Job_Number_Message(Job_Number_Check check) {
    switch (check) {
        case Job_Number_Check::Malformed: return "N° d'affaire incorrect";
        case Job_Number_Check::No_Vehicle: return "N° de véhicule incorrect";
        case Job_Number_Check::Blocked: return "L'état d'avancement de l'affaire ne permet pas d'effectuer cette opération";
        case Job_Number_Check::Ok: break;
    }
    return {};
}

// Fills an order number with leading zeros up to six digits: "1234" becomes "001234". Text that is
// empty, not all digits or already six characters long is returned as received, spaces included.
std::string Pad_Order_Number(std::string_view number) {
    const std::string t = Trim(number);
    if (!All_Digits(t) || t.size() >= 6) return std::string(number);
    return std::string(6 - t.size(), '0') + t;
}

// Accepts a comma or a point as decimal sign, so "7,5" reads as 7.5. A result that is not finite
// counts as 0 and cannot spoil a sum.
double Cell_Hours(std::string_view text) {
    std::string t(text);
    for (char& c : t)
        if (c == ',') c = '.';
    const double v = core::Val(t);
    return std::isfinite(v) ? v : 0;
}

// Rounds to six decimals, then writes the decimal sign of the current settings; Cell_Hours reads
// either form back. Adding 0.0 turns a negative zero into a plain one, so a tiny negative
// remainder is not shown as "-0".
std::string Hours_Text(double hours) {
    // Sums are written without the noise of binary fractions (7.1 + 0.2 is 7.3).
    std::string s = db::Value(std::round(hours * 1e6) / 1e6 + 0.0).AsText();
    if (s == "-0") s = "0";
    if (core::Decimal_Is_Comma())
        for (char& c : s)
            if (c == '.') c = ',';
    return s;
}

// A row counts as empty without an operator, or when done and planned hours are both zero. Notes
// alone do not keep it, but "0" done with "2" planned does.
bool Row_Left_Empty(const Row_Texts& row) {
    return row.op.empty() || (Cell_Hours(row.done) == 0 && Cell_Hours(row.planned) == 0);
}

// Returns the number, counted from 1, of the first visible row with the same operator, section and
// number, or 0 if there is none. Pass the row's own number as skip, or it will match itself.
int Same_Entry(const std::vector<Row_Texts>& rows, const Row_Texts& row, int skip) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (n == skip || rows[i].hidden) continue;
        if (rows[i].op == row.op && rows[i].section == row.section && rows[i].number == row.number) return n;
    }
    return 0;
}

// Adds the hours of other to kept, whose remaining fields are retained: "7,5" and "0,5" done give
// "8". Planned hours stay blank when both are blank, rather than becoming "0". Notes are joined by
// two spaces and cut to kNotesLength.
Row_Texts Merge_Entry(const Row_Texts& kept, const Row_Texts& other) {
    Row_Texts r = kept;
    r.done = Hours_Text(Cell_Hours(kept.done) + Cell_Hours(other.done));
    if (!kept.planned.empty() || !other.planned.empty())
        r.planned = Hours_Text(Cell_Hours(kept.planned) + Cell_Hours(other.planned));
    std::string notes = !kept.notes.empty() && !other.notes.empty() ? kept.notes + "  " + other.notes
                        : !kept.notes.empty()                        ? kept.notes
                                                                     : other.notes;
    r.notes = core::Left_Chars(notes, kNotesLength);
    return r;
}

// Completes the row in place and stops at the first refusal. Changes made before that point, such
// as upper case or "0" for blank hours, remain in the row even when it is refused.
Completion_Result Complete_Row(Row_Texts& row, const std::string& day, Check_Context& ctx, bool& warning_shown) {
    Completion_Result result;
    if (row.op.empty()) {
        result.outcome = Completion::No_Operator;
        return result;
    }
    if (row.section.empty()) {
        result.outcome = Completion::No_Section;
        return result;
    }
    row.number = core::Upper_Text(row.number);
    if (row.done.empty()) row.done = "0";
    if (row.planned.empty()) row.planned = "0";
    row.event = Trim(row.event);
    if (!row.event.empty()) {
        if (!Check_Cell_Value(5, row.event, ctx, warning_shown)) {
            result.outcome = Completion::Event_Refused;
            return result;
        }
        // The event replaces whatever number and section were typed, and the caller is told
        // through lock_event_row to lock the row.
        row.number = "*" + row.event;
        row.section = "*";
        result.lock_event_row = true;
    } else {
        // A starred number without an event is left over from an event since removed. It is
        // cleared, so the row is then refused for lack of a number.
        if (!row.number.empty() && row.number.front() == '*') row.number.clear();
        if (row.number.empty()) {
            Beep(ctx);
            result.outcome = Completion::No_Number;
            return result;
        }
        // A row that carries no change keeps its number as stored (the terminal writes jobs with
        // three more characters): only a number typed or chosen is checked here.
        const std::string trimmed = Trim(row.number);
        if (!ctx.grid_changed) {
            // kept as it is
        } else if (All_Digits(trimmed) && trimmed.size() != 6) {
            // Order numbers must already have six digits here: "1234" is refused, whereas the
            // "001234" made by Pad_Order_Number passes. The message appears once, but the refusal
            // is repeated each time.
            if (!warning_shown) {
                warning_shown = true;
                Say(ctx, "N° d'OF inconnu");
            }
            result.outcome = Completion::Order_Unknown;
            return result;
        } else if (Is_Letter(row.number.front())) {
            result.job = Check_Job_Number(row.number, ctx);
            if (result.job != Job_Number_Check::Ok) {
                Say(ctx, Job_Number_Message(result.job));
                // The refused job is removed from the row, so a new number has to be entered.
                row.number.clear();
                result.outcome = Completion::Job_Refused;
                return result;
            }
        }
    }
    // Reached only when nothing was refused, so a refused row keeps its former date.
    row.date = day;
    return result;
}

// Without a label the result is empty and the code is not shown alone. Label "Ouverte" with code
// "O" gives "Ouverte (O)".
std::string Job_State_Label(const std::optional<std::string>& label, std::string_view code) {
    if (!label) return {};
    return *label + " (" + std::string(code) + ")";
}

}  // namespace hours
