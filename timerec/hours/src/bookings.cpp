/*
 * Clears, books and sums the hours kept in THEU. One function deletes the rows without planned or
 * done hours, one adds a payroll event for a list of days and operators, and one totals the done
 * hours of a job or order number. They share no state: the caller hands over the open database and
 * receives any error they meet.
 */
#include "hours/bookings.h"

namespace hours {

namespace {
constexpr std::string_view kEmptyRow =
    "(THEU_NbrHPlan IS NULL OR THEU_NbrHPlan = 0) AND (THEU_NbrHRea IS NULL OR THEU_NbrHRea = 0)";
}

// Null and 0 count alike: a row planned 4 and done 0 stays, a row planned Null and done 0 goes.
// The result is what Execute returns for the DELETE.
long Purge_Empty_Hours(db::Database& main) {
    // Every opening purges every date: the empty rows are found through an index of them alone,
    // not by reading the whole history.
    main.KeepConditionIndex("THEU", kEmptyRow);
    return main.Execute("DELETE FROM THEU WHERE " + std::string(kEmptyRow));
}

int Book_Events(db::Database& main, const std::vector<Event_Row>& rows, double hours, bool each_row) {
    // With each_row there is no common transaction, so rows added before a failure stay; without
    // it a failure rolls the whole list back before the error is passed on.
    if (!each_row) main.BeginTrans();
    int added = 0;
    try {
        db::Recordset theu = main.OpenRecordset("THEU", db::RecordsetType::Table);
        theu.SetIndex("PrimaryKey");
        main.ReleaseLocks();
        for (const Event_Row& r : rows) {
            // Event P is booked as number "*P" in section "*", the form Complete_Row gives an
            // event row of the grid.
            const std::string number = "*" + r.event;
            theu.Seek("=", {db::Value(r.day.DayOnly()), db::Value(r.operator_code), db::Value(number), db::Value("*")});
            main.ReleaseLocks();
            // The entry exists already: its hours are left as they are and it is not counted in
            // the result.
            if (!theu.NoMatch()) continue;
            theu.AddNew();
            theu.Set("THEU_Date", db::Value(r.day.DayOnly()));
            theu.Set("THEU_CodOpe", db::Value(r.operator_code));
            theu.Set("THEU_NumAff", db::Value(number));
            theu.Set("THEU_EvenPaye", db::Value(r.event));
            theu.Set("THEU_CodSec", db::Value("*"));
            theu.Set("THEU_NbrHPlan", db::Value(0.0));
            theu.Set("THEU_NbrHRea", db::Value(hours));
            theu.Update();
            ++added;
        }
    } catch (...) {
        if (!each_row) main.Rollback();
        throw;
    }
    if (!each_row) main.CommitTrans();
    return added;
}

std::optional<double> Time_Spent(db::Database& main, std::string_view number) {
    db::Recordset rs = main.OpenRecordset(
        "SELECT THEU_NumAff, Sum(IIf(IsNull(THEU_NbrHRea), 0, THEU_NbrHRea)) AS SommeDeTHEU_NbrHRea FROM THEU "
        "GROUP BY THEU_NumAff HAVING THEU_NumAff = ?",
        db::RecordsetType::Dynaset, {db::Value(number)});
    main.ReleaseLocks();
    // No row for the number gives nullopt; rows whose hours are all Null give 0.
    if (rs.EOF()) return std::nullopt;
    const db::Value v = rs.Get("SommeDeTHEU_NbrHRea");
    return v.IsNull() ? 0.0 : v.AsDouble();
}

}  // namespace hours
