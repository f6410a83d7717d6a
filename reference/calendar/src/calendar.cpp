/*
 * Answers which days are worked from the TCAL table, and adds days to it. Open_Calendar returns a
 * recordset with its index set, and the look-ups seek on it by date without the time. They share
 * its cursor: each one moves it, so a caller must not count on its position afterwards.
 * Period_Days touches no table and plans a period from weekday rates, while Add_Calendar_Rows
 * opens its own recordset.
 */
#include "calendar/calendar.h"

#include "services/helpers.h"
#include "services/trad.h"

namespace calendar {

namespace {

constexpr const char* Rate_Field = "TCAL_TxActiv";
constexpr const char* Date_Field = "TCAL_DATE";

// An empty rate counts as a day off, just as 0 does; testing for null first keeps AsDouble away
// from it.
bool Working(const db::Recordset& calendar) {
    const db::Value rate = calendar.Get(Rate_Field);
    return !rate.IsNull() && rate.AsDouble() != 0;
}

}  // namespace

db::Recordset Open_Calendar(db::Database& database) {
    db::Recordset calendar = database.OpenRecordset("TCAL", db::RecordsetType::Table);
    calendar.SetIndex("PrimaryKey");
    return calendar;
}

Day_Kind Calendar_Day(db::Recordset& calendar, const db::Date& date) {
    calendar.Seek("=", {db::Value(date.DayOnly())});
    if (calendar.NoMatch()) return Day_Kind::Not_In_Calendar;
    return Working(calendar) ? Day_Kind::Working : Day_Kind::Day_Off;
}

std::optional<db::Date> First_Working_Day(db::Recordset& calendar, const db::Date& from) {
    // The seek lands on `from` or the first later day held, so gaps in the table are passed over;
    // the loop then skips days off.
    calendar.Seek(">=", {db::Value(from.DayOnly())});
    if (calendar.NoMatch()) return std::nullopt;
    for (; !calendar.EOF(); calendar.MoveNext())
        if (Working(calendar)) return calendar.Get(Date_Field).AsDate();
    return std::nullopt;
}

std::optional<db::Date> Last_Working_Day(db::Recordset& calendar, const db::Date& upTo) {
    calendar.Seek("<=", {db::Value(upTo.DayOnly())});
    if (calendar.NoMatch()) return std::nullopt;
    for (; !calendar.BOF(); calendar.MovePrevious())
        if (Working(calendar)) return calendar.Get(Date_Field).AsDate();
    return std::nullopt;
}

std::optional<db::Date> Calendar_End(db::Recordset& calendar) {
    calendar.MoveLast();
    if (calendar.EOF()) return std::nullopt;
    return calendar.Get(Date_Field).AsDate();
}

std::string Day_Label(std::string_view weekdayName) { return core::Left_Chars(weekdayName, 3); }

Period_Plan Period_Days(const db::Date& first, const db::Date& last, const Weekday_Rates& rates,
                        const Weekday_Names& names) {
    Period_Plan plan;
    for (db::Date d = first.DayOnly(); d <= last.DayOnly(); d = d.AddDays(1)) {
        const int k = core::Week_Day(d);
        const auto& rate = rates[static_cast<std::size_t>(k - 1)];
        // A weekday without a rate ends the plan: if the third day has none, the worked days among
        // the first two stay in `days`.
        if (!rate) {
            plan.unread_weekday = k;
            break;
        }
        if (*rate != 0) plan.days.push_back({d, Day_Label(names[static_cast<std::size_t>(k - 1)]), *rate});
    }
    return plan;
}

void Add_Calendar_Rows(db::Database& database, const std::vector<Calendar_Row>& rows) {
    if (rows.empty()) return;
    db::Recordset calendar = database.OpenRecordset("TCAL", db::RecordsetType::Table);
    const int date = calendar.FieldIndex(Date_Field);
    const int label = calendar.FieldIndex("TCAL_LIB");
    const int rate = calendar.FieldIndex(Rate_Field);
    database.BeginTrans();
    try {
        for (const Calendar_Row& row : rows) {
            calendar.AddNew();
            calendar.Set(date, row.date);
            calendar.Set(label, row.label);
            calendar.Set(rate, row.rate);
            calendar.Update();
        }
    } catch (...) {
        // The half-added row is dropped before the commit. With five rows and the third refused,
        // two are kept, the last two are never tried, and the caller gets the exception.
        if (calendar.GetEditMode() != db::EditMode::None) calendar.CancelUpdate();
        database.CommitTrans();  // the days before the refused one stay
        throw;
    }
    database.CommitTrans();
}

}  // namespace calendar
