/*
 * Books the start of an operation into TPALUSK and answers the questions around it: which
 * operation an operator still has open, why a typed number is refused, how many hours a day holds.
 * Add_Operation opens a transaction, has Check_Entry test the codes and call Open_Operation_Of,
 * and inserts the row only if the status comes back as Started. Codes go through
 * record::Normal_Code before they are compared or stored, so differently typed forms of one code
 * meet.
 */
#include "terminal/operations.h"

#include "record/booking_number.h"
#include "schema/schema.h"
#include "record/operation_close.h"

namespace terminal {

namespace {

std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

}  // namespace

// Walks the operator's rows from the earliest start and returns the first that
// record::Is_Terminal_Operation accepts from its end date and number. With several such rows the
// oldest wins; with none the result is empty.
std::optional<Operation_Row> Open_Operation_Of(db::Database& main, std::string_view operatorCode) {
    const std::string code = record::Normal_Code(operatorCode);
    db::Recordset rs = main.OpenRecordset(
        "SELECT CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB, DATFIN FROM TPALUSK "
        "WHERE CODOPE = ? ORDER BY DATDEB, HEUDEB",
        db::RecordsetType::Snapshot, {db::Value(code)});
    main.ReleaseLocks();
    for (; !rs.EOF(); rs.MoveNext()) {
        const std::string number = Text_Of(rs.Get("AFFOF"));
        if (!record::Is_Terminal_Operation(rs.Get("DATFIN"), number)) continue;
        Operation_Row r;
        r.key = record::Key_Of_Row(rs);
        r.operator_code = record::Normal_Code(Text_Of(rs.Get("CODOPE")));
        r.number = record::Normal_Code(number);
        r.section = record::Normal_Code(Text_Of(rs.Get("CODSEC")));
        return r;
    }
    return std::nullopt;
}

namespace {

// The statement must take exactly one parameter, and the code must already be in normal form.
bool Exists(db::Database& main, const char* sql, const std::string& code) {
    db::Recordset rs = main.OpenRecordset(sql, db::RecordsetType::Snapshot, {db::Value(code)});
    main.ReleaseLocks();
    return !rs.EOF();
}

// The first code of the entry that cannot be booked, read inside the caller's transaction.
Start_Result::Status Check_Entry(db::Database& main, const Operation_Entry& entry) {
    using Status = Start_Result::Status;
    const std::string op = record::Normal_Code(entry.operator_code);
    if (op.empty() || op == schema::kUnassignedOperator ||
        !Exists(main, "SELECT TOPE_CodOpe FROM TOPE WHERE TOPE_CodOpe = ?", op))
        return Status::Unknown_Operator;
    const std::string number = record::Normal_Code(entry.number);
    // The number is not looked up again here: it must equal the one validated earlier. If 1234 was
    // validated and the box now holds 1235, the entry is refused.
    if (number.empty() || number != entry.validated_number) return Status::Wrong_Number;
    const std::string section = record::Normal_Code(entry.section);
    // Events and the event section go together: an event takes no other section, and no other
    // number may use it.
    if (record::Kind_Of_Number(number) == record::Booking_Kind::Event) {
        if (section != schema::kEventSection) return Status::Unknown_Section;
    } else if (section.empty() || section == schema::kEventSection ||
               !Exists(main, "SELECT TSEC_CodSec FROM TSEC WHERE TSEC_CodSec = ?", section)) {
        return Status::Unknown_Section;
    }
    if (Open_Operation_Of(main, op)) return Status::Already_Open;
    return Status::Started;
}

}  // namespace

Start_Result Add_Operation(db::Database& main, const Operation_Entry& entry, const db::Date& now) {
    Start_Result result;
    // Stays false if BeginTrans itself throws, so the handler does not roll back a transaction
    // that never began.
    bool inTransaction = false;
    try {
        main.BeginTrans();
        inTransaction = true;
        result.status = Check_Entry(main, entry);
        if (result.status != Start_Result::Status::Started) {
            main.Rollback();
            return result;
        }
        // Day and time come from the same instant, so a start around midnight cannot pair one day
        // with the other's time. DATFIN is not set.
        main.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES (?, ?, ?, ?, ?)",
                     {db::Value(record::Normal_Code(entry.operator_code)), db::Value(record::Normal_Code(entry.number)),
                      db::Value(record::Normal_Code(entry.section)), db::Value(now.DayOnly()),
                      db::Value(now.TimeOnly())});
        main.CommitTrans();
    } catch (const std::exception& e) {
        if (inTransaction) {
            try {
                // A failing rollback is swallowed so that the first error still reaches the caller
                // as the message.
                main.Rollback();
            } catch (const std::exception&) {
            }
        }
        result.status = Start_Result::Status::Refused;
        const auto* d = dynamic_cast<const db::Error*>(&e);
        result.message = d ? d->Description() : e.what();
    }
    return result;
}

std::string Unknown_Number_Message(std::string_view typed) {
    switch (record::Classify_Typed_Number(typed).kind) {
        case record::Typed_Kind::Empty: return {};
        case record::Typed_Kind::Event: return "Evènement inconnu";
        case record::Typed_Kind::Not_A_Job: return "Saisir un n° d'affaire";
        case record::Typed_Kind::Job:
        case record::Typed_Kind::Job_Vehicle: return "Affaire inconnue";
        case record::Typed_Kind::Order: return "OF inconnu";
        case record::Typed_Kind::Wrong_Length: return "Saisie incorrecte";
    }
    return {};
}

// Needs an index on date, then operator, already set on the recordset, whose current row it moves.
// It seeks the first matching row and adds up until the day or operator changes: 3.5, null and 4
// give 7.5.
double Day_Hours(db::Database& main, db::Recordset& hours, std::string_view operatorCode, const db::Date& day) {
    const std::string code = record::Normal_Code(operatorCode);
    double total = 0;
    hours.Seek(">=", {db::Value(day.DayOnly()), db::Value(code)});
    main.ReleaseLocks();
    if (hours.NoMatch()) return 0;
    for (; !hours.EOF(); hours.MoveNext()) {
        if (hours.Get("THEU_Date").AsDate().days != day.days) break;
        if (record::Normal_Code(Text_Of(hours.Get("THEU_CodOpe"))) != code) break;
        const db::Value done = hours.Get("THEU_NbrHRea");
        if (!done.IsNull()) total += done.AsDouble();
    }
    return total;
}

}  // namespace terminal
