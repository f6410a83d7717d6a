/*
 * Moves operations in progress out of TPALUSK and into the booked hours of THEU.
 * Terminal_Operations collects the keys, Close_Operations walks them and hands each to
 * Close_Operation, which reads the row again inside a transaction, works out its hours and note
 * segment, writes THEU and deletes the row. Keys hold the text as stored so that the row can be
 * found again, while the codes written to THEU are trimmed and in capitals. One THEU recordset
 * serves the whole walk, so a failed close tries to cancel its pending edit before it returns.
 */
#include "record/operation_close.h"

#include "record/booking_number.h"
#include "services/trad.h"

#include <cmath>
#include <cstdio>

namespace record {

namespace {

std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

// Seconds are dropped, not rounded: 32759 (09:05:59) gives "09:05".
std::string Hh_Mm(int secondsOfDay) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", secondsOfDay / 3600 % 24, secondsOfDay / 60 % 60);
    return buf;
}

// Undoes what a failed close began: the edit of the recordset, then the transaction.
void Abandon(db::Database& main, db::Recordset& hours, bool inTransaction) {
    // Each step has its own try: an error in cancelling the edit must not keep the rollback from
    // running, and neither may replace the error being reported.
    try {
        if (hours.IsOpen() && hours.GetEditMode() != db::EditMode::None) hours.CancelUpdate();
    } catch (const std::exception&) {
    }
    if (!inTransaction) return;
    try {
        main.Rollback();
    } catch (const std::exception&) {
    }
}

}  // namespace

// Days and times of day are subtracted apart, so work over midnight comes out right: 22:00 to
// 06:00 the next day is 86400 + (21600 - 79200) = 28800 seconds.
long long Elapsed_Seconds(const db::Date& startDay, const db::Date& startTime, const db::Date& end) {
    const long long days = static_cast<long long>(end.days) - startDay.days;
    return days * 86400 + (static_cast<long long>(end.seconds) - startTime.seconds);
}

double Hours_Of_Seconds(long long seconds) {
    if (seconds <= 0) return 0.0;
    // Multiplying before dividing keeps the hundredths: 5399 s gives 539900 / 3600 = 149, so 1.49
    // hours; dividing first would leave whole hours only.
    const long long hundredths = seconds * 100 / 3600;  // cut down, never rounded
    return static_cast<double>(hundredths) / 100.0;
}

std::string Time_Segment(const db::Date& startTime, const db::Date& end) {
    return Hh_Mm(startTime.seconds) + "-" + Hh_Mm(end.seconds);
}

// A segment is 11 characters and adds 13 with its two blanks, so a row begun by a close holds four
// of them (11 + 3 * 13 = 50). Later ones are cut off, though their hours are still added.
std::string Extended_Notes(const db::Value& notes, std::string_view segment) {
    return core::Left_Chars(Text_Of(notes) + "  " + std::string(segment), kNotesLength);
}

bool Is_Terminal_Operation(const db::Value& endDate, std::string_view number) {
    if (!endDate.IsNull()) return false;
    const std::string n = Normal_Code(number);
    return n != "/E/" && n != "/S/";
}

// The texts are not normalised here because Close_Operation compares them with the stored fields.
// A Null section becomes "", which that query matches as either Null or empty.
Operation_Key Key_Of_Row(const db::Recordset& row) {
    Operation_Key k;
    k.operator_code = Text_Of(row.Get("CODOPE"));
    k.number = Text_Of(row.Get("AFFOF"));
    k.section = Text_Of(row.Get("CODSEC"));
    k.start_day = row.Get("DATDEB").AsDate();
    k.start_time = row.Get("HEUDEB").AsDate();
    return k;
}

Close_Result Close_Operation(db::Database& main, db::Recordset& hours, const Operation_Key& operation,
                             const db::Date& now) {
    Close_Result result;
    bool inTransaction = false;
    try {
        // The write lock is taken at the start: another terminal closing the same row waits here
        // and then finds it gone.
        main.BeginTrans();
        // Set only once BeginTrans has succeeded, so that Abandon does not roll back a transaction
        // that was not begun.
        inTransaction = true;
        // The row read again as it is now; rows alike in every field are one and the same operation.
        const bool noSection = operation.section.empty();
        db::Recordset op = main.OpenRecordset(
            std::string("SELECT * FROM TPALUSK WHERE CODOPE = ? AND AFFOF = ? AND DATDEB = ? AND HEUDEB = ? AND ") +
                (noSection ? "(CODSEC IS NULL OR CODSEC = '')" : "CODSEC = ?"),
            db::RecordsetType::Dynaset,
            noSection ? std::vector<db::Value>{db::Value(operation.operator_code), db::Value(operation.number),
                                               db::Value(operation.start_day), db::Value(operation.start_time)}
                      : std::vector<db::Value>{db::Value(operation.operator_code), db::Value(operation.number),
                                               db::Value(operation.start_day), db::Value(operation.start_time),
                                               db::Value(operation.section)});
        if (op.EOF()) {
            op.Close();
            main.Rollback();
            inTransaction = false;
            result.status = Close_Result::Status::Gone;
            return result;
        }
        const db::Date startDay = op.Get("DATDEB").AsDate().DayOnly();
        const db::Date startTime = op.Get("HEUDEB").AsDate().TimeOnly();
        const std::string operatorCode = Normal_Code(Text_Of(op.Get("CODOPE")));
        const std::string number = Normal_Code(Text_Of(op.Get("AFFOF")));
        const bool event = Kind_Of_Number(number) == Booking_Kind::Event;
        // An event goes under section "*" whatever section its row carries, so closes of the same
        // day, operator and event code add up in one THEU row.
        const std::string section = event ? std::string("*") : Normal_Code(Text_Of(op.Get("CODSEC")));

        result.hours = Hours_Of_Seconds(Elapsed_Seconds(startDay, startTime, now));
        result.segment = Time_Segment(startTime, now);

        // The values must stand in the field order of PrimaryKey. They are the normalised ones
        // that AddNew stores below, so a later close with the same key finds that row and adds to
        // it.
        hours.Seek("=", {db::Value(startDay), db::Value(operatorCode), db::Value(number), db::Value(section)});
        main.ReleaseLocks();
        if (hours.NoMatch()) {
            hours.AddNew();
            hours.Set("THEU_Date", db::Value(startDay));
            hours.Set("THEU_CodOpe", db::Value(operatorCode));
            hours.Set("THEU_NumAff", db::Value(number));
            hours.Set("THEU_CodSec", db::Value(section));
            // The event code is the number without its star: "*CP" gives "CP".
            if (event) hours.Set("THEU_EvenPaye", db::Value(number.substr(1)));
            hours.Set("THEU_NbrHPlan", db::Value(0.0));
            hours.Set("THEU_NbrHRea", db::Value(result.hours));
            hours.Set("THEU_Notes", db::Value(result.segment));
        } else {
            hours.Edit();
            hours.Set("THEU_Notes", db::Value(Extended_Notes(hours.Get("THEU_Notes"), result.segment)));
            const db::Value done = hours.Get("THEU_NbrHRea");
            const double sum = (done.IsNull() ? 0.0 : done.AsDouble()) + result.hours;
            // Hundredths added to hundredths: drop the binary noise of the sum.
            hours.Set("THEU_NbrHRea", db::Value(std::round(sum * 10000.0) / 10000.0));
        }
        hours.Update();
        op.Delete();
        op.Close();
        main.CommitTrans();
        inTransaction = false;
        result.status = Close_Result::Status::Booked;
        return result;
    } catch (const db::Error& e) {
        Abandon(main, hours, inTransaction);
        result.status = Close_Result::Status::Refused;
        result.message = e.Description();
    } catch (const std::exception& e) {
        Abandon(main, hours, inTransaction);
        result.status = Close_Result::Status::Refused;
        result.message = e.what();
    }
    // The hours may have been worked out before the failure; nothing was booked, so none are
    // reported.
    result.hours = 0;
    return result;
}

Close_Result Close_Operation(db::Database& main, const Operation_Key& operation, const db::Date& now) {
    db::Recordset hours;
    try {
        hours = main.OpenRecordset("THEU", db::RecordsetType::Table);
        hours.SetIndex("PrimaryKey");
    } catch (const db::Error& e) {
        Close_Result r;
        // The status is left at its default, Refused.
        r.message = e.Description();
        return r;
    }
    return Close_Operation(main, hours, operation, now);
}

// All keys are gathered before any close, since each close deletes a row of the table the list was
// read from.
std::vector<Operation_Key> Terminal_Operations(db::Recordset& list) {
    std::vector<Operation_Key> keys;
    if (!list.IsOpen() || list.RecordCount() == 0) return keys;
    for (list.MoveFirst(); !list.EOF(); list.MoveNext())
        if (Is_Terminal_Operation(list.Get("DATFIN"), Text_Of(list.Get("AFFOF")))) keys.push_back(Key_Of_Row(list));
    return keys;
}

int Close_Operations(db::Database& main, db::Recordset& hours, const std::vector<Operation_Key>& keys,
                     const Close_All_Hooks& hooks) {
    int booked = 0;
    for (const Operation_Key& key : keys) {
        if (hooks.ask && !hooks.ask(key)) continue;
        // The clock is read after ask has answered, so time spent on the question counts towards
        // the operation. The now hook must be set; the others may be empty.
        const Close_Result r = Close_Operation(main, hours, key, hooks.now());
        switch (r.status) {
            case Close_Result::Status::Booked:
                ++booked;
                if (hooks.booked) hooks.booked(r);
                break;
            case Close_Result::Status::Gone:
                if (hooks.gone) hooks.gone(key);
                break;
            case Close_Result::Status::Refused:
                if (hooks.refused) hooks.refused(r);
                // Operations booked earlier in the walk stay booked, each having had its own
                // transaction; the keys after this one are not tried.
                return booked;
        }
    }
    return booked;
}

}  // namespace record
