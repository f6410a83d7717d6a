// The weekly payroll preparation sheet: the corrections of the typed week and the fill of
// TMP_PAYE, a line per operator and kind of hours (work, or each payroll event), Monday to Saturday.
#pragma once

#include <string>
#include <string_view>

#include "db/db.h"

namespace reports {

// Leaving the start box: a day that is not a first of the month becomes the Monday of its week
// (a Sunday the Monday after); the end is then the start plus 7 - weekday days (6 from a Saturday).
struct Payroll_Week {
    db::Date start, end;
    bool notMonday = false;  // beep and "La date saisie ne correspond pas a un Lundi."
};
Payroll_Week Correct_Payroll_Start(const db::Date& typed);

// The Monday on or before a day.
db::Date Monday_On_Or_Before(const db::Date& d);

// Fills TMP_PAYE of the scratch database from THEU and TOPE of the production database for the
// days from s to e, in one transaction. False when there are no hours (TMP_PAYE left as it was).
// Hours with a Null event code and with "" make one line, their day columns added; so do codes that
// differ only in letter case or in blanks around them (operators alike: "laur" and "LAUR" are one).
bool Fill_Payroll(db::Database& production, db::Database& scratch, const db::Date& s, const db::Date& e,
                  const db::Date& today);

// "date(2024,6,3)"
std::string Date_Formula(const db::Date& d);
// A formula literal: the text between delimiters, each delimiter inside doubled.
std::string Formula_Literal(std::string_view text, char delimiter);

}  // namespace reports
