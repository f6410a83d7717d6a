// The hours grid's rules without a window: the check of a cell left, the job number checks, the
// order numbers, the rows left empty, the merge of two rows of one entry and the completion of a
// row, each as a table of cases over small look-ups.
#include "hours/rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The C locale, whose decimal separator the program takes as the French ",".
[[maybe_unused]] const bool kCLocale = (::setenv("LC_ALL", "C", 1), true);

using hours::Check_Context;
using hours::Completion;
using hours::Job_Number_Check;
using hours::Row_Texts;
using hours::Source;

// What the user saw and answered.
struct User {
    // Counted rather than flagged, so that a case expecting one beep fails if the check sounds
    // twice.
    int beeps = 0;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    // The answer the confirm callback gives. It defaults to OK, so only the cases about Cancel
    // have to set it.
    bool answer_ok = true;
};

// Operators OP01 and op02, sections TOL and PEI, events CP and MAL, order 000042; jobs A1234 (in
// progress, vehicle lines 1 and 2), A1111 invoiced, A2222 verified, A3333 blocked.
Check_Context Context(User& user) {
    // The tables are static because the look-ups below capture nothing and still read them after
    // this function has returned.
    static const std::set<std::string> ops{"OP01", "op02"}, secs{"TOL", "PEI"}, evts{"CP", "MAL"}, orders{"000042"};
    static const std::map<std::string, std::string> jobs{{"A1234", "E"}, {"A1111", "F"}, {"A2222", "V"}, {"A3333", "B"}};
    Check_Context c;
    // The set compares exact text, so "OP02" is not found although "op02" is there; the case about
    // letter case rests on this.
    c.operator_found = [](std::string_view v) { return ops.count(std::string(v)) > 0; };
    c.section_found = [](std::string_view v) { return secs.count(std::string(v)) > 0; };
    c.event_found = [](std::string_view v) { return evts.count(std::string(v)) > 0; };
    c.order_found = [](std::string_view v) { return orders.count(std::string(v)) > 0; };
    // An unknown job gives nullopt, which differs from a known job in some state: "A9999-XY" has
    // no state to judge and passes Check_Job_Number, while "A3333" gives "B" and is blocked.
    c.job_state = [](std::string_view v) -> std::optional<std::string> {
        auto it = jobs.find(std::string(v));
        if (it == jobs.end()) return std::nullopt;
        return it->second;
    };
    // Only A1234 has vehicle lines, and only 1 and 2. "A1234-02" therefore passes, and "A1234-07"
    // is well formed but gives No_Vehicle.
    c.vehicle_line = [](std::string_view job, int line) { return job == "A1234" && (line == 1 || line == 2); };
    c.state_blocked = [](std::string_view state) { return state == "B"; };
    // This callback and the two below hold a reference to the caller's User, which must outlive
    // the returned context. The tests declare the User first and use both in the same scope.
    c.beep = [&user] { ++user.beeps; };
    c.message = [&user](const std::string& m) { user.messages.push_back(m); };
    // The question is recorded before the answer is given, so a cancelled question still shows up
    // in what the user saw.
    c.confirm = [&user](const std::string& q) {
        user.questions.push_back(q);
        return user.answer_ok;
    };
    return c;
}

// One row of the table for Check_Cell_Value. The fields are filled by position, so a new field in
// the middle shifts the values of every case below it.
struct Cell_Case {
    const char* name;
    int column;
    const char* value;
    // Left empty by {} when the usual look-ups serve; the loop tests it before the call, because
    // calling an empty std::function throws.
    std::function<void(Check_Context&)> facts;  // what differs from the usual look-ups
    // The warning flag as it stands before the call. When true, the user has already been warned,
    // and the cases expect no second message or question.
    bool warning_before;
    bool answer_ok;
    bool accepted;
    int beeps;
    const char* shown;  // message or question shown ("" none)
    bool warning_after;
};

// Runs each case on a fresh user and context and compares the whole outcome: accepted or not,
// beeps, text shown and the warning flag afterwards. A missing or empty table must not stop the
// entry. With the operators missing, "ZZ99" is accepted with one beep, one message and the flag
// set; with the flag already set, the beep remains and the message goes.
TEST(CheckCellValue, EachColumnFoundMissingOrRefused) {
    auto no_ops = [](Check_Context& c) { c.operators = Source::Missing; };
    auto empty_ops = [](Check_Context& c) { c.operators = Source::Empty; };
    auto no_secs = [](Check_Context& c) { c.sections = Source::Missing; };
    auto empty_secs = [](Check_Context& c) { c.sections = Source::Empty; };
    auto no_events = [](Check_Context& c) { c.events = Source::Missing; };
    // With no job listed, even the known A1234 is refused, and without a beep, unlike an unknown
    // job in a listed table, which beeps once.
    auto no_jobs = [](Check_Context& c) { c.jobs_listed = false; };
    auto no_orders = [](Check_Context& c) { c.orders_open = false; };
    // With the grid unchanged, the unknown order 000043 is accepted silently; the same number in a
    // changed grid is refused with a beep.
    auto unchanged = [](Check_Context& c) { c.grid_changed = false; };
    // The invoiced job with a warning pending has answer_ok false on purpose. It is accepted with
    // no text shown, which proves that no question was asked, since a question would have been
    // answered with Cancel. Cancel itself refuses the value but still leaves the flag set.
    const std::vector<Cell_Case> cases{
        {"operator found", 1, "OP01", {}, false, true, true, 0, "", false},
        {"operator letter case counts", 1, "OP02", {}, false, true, false, 1, "", false},
        {"operator unknown", 1, "ZZ99", {}, false, true, false, 1, "", false},
        {"operator empty", 1, "", {}, false, true, true, 0, "", false},
        {"operators missing", 1, "ZZ99", no_ops, false, true, true, 1, "La table des opérateurs est inaccessible.", true},
        {"operators missing, warning pending", 1, "ZZ99", no_ops, true, true, true, 1, "", true},
        {"operators empty", 1, "ZZ99", empty_ops, false, true, true, 1, "La table des opérateurs est vide.", true},
        {"section found", 2, "TOL", {}, false, true, true, 0, "", false},
        {"section unknown", 2, "XXX", {}, false, true, false, 1, "", false},
        {"sections missing", 2, "XXX", no_secs, false, true, true, 1, "La table des sections est inaccessible.", true},
        {"sections empty", 2, "XXX", empty_secs, false, true, true, 1, "La table des sections est vide.", true},
        {"job in progress", 3, "A1234", {}, false, true, true, 0, "", false},
        {"job of a vehicle line, by its first five", 3, "A1234-02", {}, false, true, true, 0, "", false},
        {"job unknown or settled", 3, "A9999", {}, false, true, false, 1, "", false},
        {"no job listed at all", 3, "A1234", no_jobs, false, true, false, 0, "", false},
        {"invoiced job, OK", 3, "A1111", {}, false, true, true, 0, "ATTENTION: Cette affaire est déjà facturée.", true},
        {"invoiced job, Cancel", 3, "A1111", {}, false, false, false, 0, "ATTENTION: Cette affaire est déjà facturée.", true},
        {"invoiced job, warning pending", 3, "A1111", {}, true, false, true, 0, "", true},
        {"verified job, Cancel", 3, "A2222", {}, false, false, false, 0, "ATTENTION: Cette affaire est déjà vérifiée.", true},
        {"blocked job passes here", 3, "A3333", {}, false, true, true, 0, "", false},
        {"order found", 3, "000042", {}, false, true, true, 0, "", false},
        {"order unknown", 3, "000043", {}, false, true, false, 1, "", false},
        {"no production file", 3, "000042", no_orders, false, true, false, 0, "", false},
        {"number unchanged", 3, "000043", unchanged, false, true, true, 0, "", false},
        {"event row's number", 3, "*CP", {}, false, true, true, 0, "", false},
        {"event found", 5, "CP", {}, false, true, true, 0, "", false},
        {"event unknown", 5, "XX", {}, false, true, false, 1, "", false},
        {"event empty", 5, "", no_events, false, true, true, 0, "", false},
        {"events missing", 5, "XX", no_events, false, true, true, 1, "La table des évènement de paye est inaccessible.", true},
        {"hours", 4, "abc", {}, false, true, true, 0, "", false},
    };
    for (const Cell_Case& k : cases) {
        SCOPED_TRACE(k.name);
        User user;
        user.answer_ok = k.answer_ok;
        // A context of its own for each case, because facts changes it in place and must not
        // affect the next case.
        Check_Context ctx = Context(user);
        if (k.facts) k.facts(ctx);
        // Passed by reference and updated by the check, so a local copy is needed: the cases are
        // const.
        bool warning = k.warning_before;
        EXPECT_EQ(hours::Check_Cell_Value(k.column, k.value, ctx, warning), k.accepted);
        EXPECT_EQ(user.beeps, k.beeps);
        // Messages and questions are joined into one list, so a case fixes the text shown but not
        // whether it came as a message or as a question.
        std::vector<std::string> shown = user.messages;
        shown.insert(shown.end(), user.questions.begin(), user.questions.end());
        // Comparing with a list of one also fails when the right text is shown twice or another
        // one comes with it.
        if (*k.shown) EXPECT_EQ(shown, std::vector<std::string>{k.shown});
        else EXPECT_TRUE(shown.empty());
        EXPECT_EQ(warning, k.warning_after);
    }
}

TEST(CheckJobNumber, FormVehicleLineAndState) {
    const std::vector<std::tuple<const char*, Job_Number_Check>> cases{
        {"A1234", Job_Number_Check::Ok},          {"A1234-02", Job_Number_Check::Ok},
        {"A1234-1", Job_Number_Check::Malformed}, {"A1234-XY", Job_Number_Check::Malformed},
        {"A1234/02", Job_Number_Check::Malformed}, {"A1234-07", Job_Number_Check::No_Vehicle},
        {"A3333", Job_Number_Check::Blocked},     {"A9999-XY", Job_Number_Check::Ok},  // unknown: not checked here
        {"000042", Job_Number_Check::Ok},
    };
    for (const auto& [number, expected] : cases) {
        User user;
        EXPECT_EQ(hours::Check_Job_Number(number, Context(user)), expected) << number;
    }
    EXPECT_EQ(hours::Job_Number_Message(Job_Number_Check::Malformed), "N° d'affaire incorrect");
    EXPECT_EQ(hours::Job_Number_Message(Job_Number_Check::No_Vehicle), "N° de véhicule incorrect");
    EXPECT_EQ(hours::Job_Number_Message(Job_Number_Check::Blocked),
              "L'état d'avancement de l'affaire ne permet pas d'effectuer cette opération");
}

// Only text made wholly of digits and shorter than six is padded: "42" gets four zeros and becomes
// "000042". "4a" and "*CP" stay as typed, an empty number stays empty rather than becoming
// "000000", and longer numbers are not cut.
TEST(OrderNumbers, ShortDigitsPaddedLongerKept) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"42", "000042"}, {"123", "000123"}, {"000042", "000042"}, {"1234567", "1234567"},
        {"12345678", "12345678"}, {"A1234", "A1234"}, {"4a", "4a"}, {"", ""}, {"*CP", "*CP"},
    };
    for (const auto& [typed, kept] : cases) EXPECT_EQ(hours::Pad_Order_Number(typed), kept) << typed;
}

// A missing operator is enough to drop the row, even with 7.5 hours done. With an operator, both
// hours must be blank or zero; "-1" counts as hours, so a negative correction is kept.
TEST(RowsLeftEmpty, OnlyWithoutOperatorOrWithoutAnyHours) {
    struct Case {
        Row_Texts row;
        bool deleted;
    };
    const std::vector<Case> cases{
        {{.op = "", .done = "7.5"}, true},
        {{.op = "OP01", .done = "", .planned = ""}, true},
        {{.op = "OP01", .done = "0", .planned = "0"}, true},
        {{.op = "OP01", .done = "0", .planned = "3"}, false},  // planned only: kept with its plan
        {{.op = "OP01", .done = "", .planned = "2,5"}, false},
        {{.op = "OP01", .done = "7.5", .planned = "0"}, false},
        {{.op = "OP01", .done = "-1", .planned = ""}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(hours::Row_Left_Empty(k.row), k.deleted) << k.row.op << "|" << k.row.done << "|" << k.row.planned;
}

// Covers the two steps of a merge: Same_Entry finds the visible row holding the same operator,
// section and number, then Merge_Entry adds the hours and joins the notes.
TEST(Merge, SameEntryFoundAndSummed) {
    const std::vector<Row_Texts> rows{
        {.op = "OP01", .section = "TOL", .number = "A1234", .done = "2"},
        {.op = "OP01", .section = "TOL", .number = "A1234", .done = "1", .hidden = true},
        {.op = "op01", .section = "TOL", .number = "A1234", .done = "1"},
        {.op = "OP01", .section = "TOL", .number = "A1234", .done = "3"},
    };
    const Row_Texts left{.op = "OP01", .section = "TOL", .number = "A1234"};
    // Row numbers count from 1, though the vector counts from 0. With row 4 being left, the first
    // match is rows[0], so the answer is 1.
    EXPECT_EQ(hours::Same_Entry(rows, left, 4), 1);
    // Row 2 is hidden and row 3 has "op01" in another letter case, so the search goes on to row 4.
    EXPECT_EQ(hours::Same_Entry(rows, left, 1), 4);  // the row left itself and hidden rows skipped
    // A result of 0 means that no row matches: one candidate is hidden and the other differs by
    // letter case. The last argument is 0 here, so no row is set aside as the one left.
    EXPECT_EQ(hours::Same_Entry({rows[1], rows[2]}, left, 0), 0);

    struct Case {
        Row_Texts kept, other;
        const char *done, *planned, *notes;
    };
    // Declared before the cases because one of them keeps a pointer into this string. It fills the
    // 50 characters kept for notes, so nothing of "de plus" is left after the merge.
    const std::string fifty(50, 'n');
    // Hours are read with a point and written with a comma: "7.1" and "0.2" give "7,3". Two blank
    // plans stay blank instead of becoming "0". The two spaces between notes appear only when both
    // rows have notes.
    const std::vector<Case> cases{
        {{.done = "7.1", .planned = "1", .notes = "Reprise"}, {.done = "0.2", .planned = "2", .notes = "Essai"}, "7,3", "3",
         "Reprise  Essai"},
        {{.done = "1", .planned = "", .notes = ""}, {.done = "2", .planned = "", .notes = "Essai"}, "3", "", "Essai"},
        {{.done = "1", .notes = "Reprise"}, {.done = "", .notes = ""}, "1", "", "Reprise"},
        {{.done = "1", .notes = fifty}, {.done = "1", .notes = "de plus"}, "2", "", fifty.c_str()},
    };
    // These cases have no name, so the index is printed to tell which one failed.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        const Row_Texts m = hours::Merge_Entry(k.kept, k.other);
        EXPECT_EQ(m.done, k.done) << i;
        EXPECT_EQ(m.planned, k.planned) << i;
        EXPECT_EQ(m.notes, k.notes) << i;
    }
    // Cut by characters, not bytes: 50 characters of which 46 are two-byte letters.
    const Row_Texts accents = hours::Merge_Entry({.notes = "aé"}, {.notes = std::string(96, 'x')});
    // "aé", the two spaces and 46 x make 50 characters but 51 bytes in UTF-8; a cut at 50 bytes
    // would leave only 45 x.
    EXPECT_EQ(accents.notes, "aé  " + std::string(46, 'x'));
}

// One row of the table for Complete_Row, which edits the row in place; the case therefore holds
// the row before and after as well as the outcome.
struct Completion_Case {
    const char* name;
    Row_Texts row;
    bool warning_before;
    Completion outcome;
    Row_Texts after;  // the row as the grid then shows it
    int beeps;
    const char* message;
    bool warning_after;
};

// Without an operator or a section the row comes back untouched. Past those checks, a blank plan
// becomes "0" even if the row is then refused, but the date is filled only on Done. A refused job
// or an event number without its event has its number cleared, while an unknown order or event
// keeps what was typed.
TEST(CompleteRow, WhatARowLeftForAnotherRowBecomes) {
    const std::string day = "12/03/2024";
    // An event code overrides the job: "A1234" with event "CP" becomes section "*", number "*CP"
    // and "0" hours done. The code is trimmed first, so "MAL " replaces "*ABS  " by "*MAL". With a
    // warning pending, the seven-digit order is still refused as Order_Unknown; only its message
    // is left out.
    const std::vector<Completion_Case> cases{
        {"no operator", {.section = "TOL"}, false, Completion::No_Operator, {.section = "TOL"}, 0, "", false},
        {"no section", {.op = "OP01", .number = "A1234", .done = "2"}, false, Completion::No_Section,
         {.op = "OP01", .number = "A1234", .done = "2"}, 0, "", false},
        {"job completed",
         {.op = "OP01", .section = "TOL", .number = "a1234", .done = "2"}, false, Completion::Done,
         {.op = "OP01", .section = "TOL", .number = "A1234", .done = "2", .planned = "0", .date = day}, 0, "", false},
        {"event completed",
         {.op = "OP01", .section = "TOL", .number = "A1234", .event = "CP"}, false, Completion::Done,
         {.op = "OP01", .section = "*", .number = "*CP", .done = "0", .event = "CP", .planned = "0", .date = day}, 0, "",
         false},
        {"event code written with a blank after it",
         {.op = "DALM", .section = "*", .number = "*ABS  ", .done = "7,5", .event = "MAL "}, false, Completion::Done,
         {.op = "DALM", .section = "*", .number = "*MAL", .done = "7,5", .event = "MAL", .planned = "0", .date = day}, 0, "",
         false},
        {"event unknown",
         {.op = "OP01", .section = "*", .number = "*XX", .done = "7", .event = "XX"}, false, Completion::Event_Refused,
         {.op = "OP01", .section = "*", .number = "*XX", .done = "7", .event = "XX", .planned = "0"}, 1, "", false},
        {"event number without its event",
         {.op = "OP01", .section = "TOL", .number = "*CP", .done = "7"}, false, Completion::No_Number,
         {.op = "OP01", .section = "TOL", .number = "", .done = "7", .planned = "0"}, 1, "", false},
        {"no number", {.op = "OP01", .section = "TOL", .done = "7"}, false, Completion::No_Number,
         {.op = "OP01", .section = "TOL", .done = "7", .planned = "0"}, 1, "", false},
        {"order of seven digits",
         {.op = "OP01", .section = "TOL", .number = "1234567", .done = "7"}, false, Completion::Order_Unknown,
         {.op = "OP01", .section = "TOL", .number = "1234567", .done = "7", .planned = "0"}, 0, "N° d'OF inconnu", true},
        {"order of seven digits, warning pending",
         {.op = "OP01", .section = "TOL", .number = "1234567", .done = "7"}, true, Completion::Order_Unknown,
         {.op = "OP01", .section = "TOL", .number = "1234567", .done = "7", .planned = "0"}, 0, "", true},
        {"order of six digits",
         {.op = "OP01", .section = "TOL", .number = "000042", .done = "7", .planned = "1"}, false, Completion::Done,
         {.op = "OP01", .section = "TOL", .number = "000042", .done = "7", .planned = "1", .date = day}, 0, "", false},
        {"a stored number not changed is kept",
         {.op = "PETI", .section = "MON", .number = "E1001V02", .done = "3"}, false, Completion::Done,
         {.op = "PETI", .section = "MON", .number = "E1001V02", .done = "3", .planned = "0", .date = day}, 0, "", false},
        {"vehicle line missing",
         {.op = "OP01", .section = "TOL", .number = "A1234-07", .done = "7"}, false, Completion::Job_Refused,
         {.op = "OP01", .section = "TOL", .number = "", .done = "7", .planned = "0"}, 0, "N° de véhicule incorrect", false},
        {"blocked job",
         {.op = "OP01", .section = "TOL", .number = "A3333", .done = "7"}, false, Completion::Job_Refused,
         {.op = "OP01", .section = "TOL", .number = "", .done = "7", .planned = "0"}, 0,
         "L'état d'avancement de l'affaire ne permet pas d'effectuer cette opération", false},
    };
    for (const Completion_Case& k : cases) {
        SCOPED_TRACE(k.name);
        User user;
        Check_Context ctx = Context(user);
        // The unchanged grid is chosen by the case's name, so renaming that case here or in the
        // table alone makes it run as a changed grid. There, E1001V02 is kept although no look-up
        // knows it.
        ctx.grid_changed = std::string(k.name) != "a stored number not changed is kept";
        bool warning = k.warning_before;
        // Complete_Row writes into the row it is given, so it works on a copy and the table stays
        // as written.
        Row_Texts row = k.row;
        const hours::Completion_Result r = hours::Complete_Row(row, day, ctx, warning);
        EXPECT_EQ(r.outcome, k.outcome);
        // Compares the rows as a whole, so a field changed by mistake fails the case even if the
        // case is about another one.
        EXPECT_EQ(row, k.after);
        EXPECT_EQ(user.beeps, k.beeps);
        if (*k.message) EXPECT_EQ(user.messages, std::vector<std::string>{k.message});
        else EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(warning, k.warning_after);
        // Read after the call, when a completed event row has its section set to "*". The unknown
        // event "XX" also has "*" but is not Done, so its row must stay unlocked.
        EXPECT_EQ(r.lock_event_row, row.section == "*" && k.outcome == Completion::Done);
    }
}

// Checks the conversions between hours and cell text in both directions, then the label of a job
// state.
TEST(HoursText, PlainDecimalsWithoutNoise) {
    // A sum of binary fractions may not be exactly 7.3; the text must show the rounded value
    // without stray digits.
    EXPECT_EQ(hours::Hours_Text(7.1 + 0.2), "7,3");
    EXPECT_EQ(hours::Hours_Text(12), "12");
    EXPECT_EQ(hours::Hours_Text(-0.25), "-0,25");
    EXPECT_EQ(hours::Cell_Hours("2,5"), 2.5);
    // The number at the start is taken and the rest ignored; text that is empty counts as 0 hours,
    // as the next check shows.
    EXPECT_EQ(hours::Cell_Hours("3h"), 3);
    EXPECT_EQ(hours::Cell_Hours(""), 0);
    EXPECT_EQ(hours::Job_State_Label(std::string("Facturée"), "F"), "Facturée (F)");
    // A state without a label gives an empty text, not the bare code "Z" in brackets.
    EXPECT_EQ(hours::Job_State_Label(std::nullopt, "Z"), "");
}

}  // namespace
