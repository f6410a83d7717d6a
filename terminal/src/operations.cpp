#include "terminal/operations.h"

#include "record/booking_number.h"
#include "record/operation_close.h"

namespace terminal {

namespace {

std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

}  // namespace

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

Start_Result Add_Operation(db::Database& main, std::string_view operatorCode, std::string_view number,
                           std::string_view section, const db::Date& now) {
    Start_Result result;
    bool inTransaction = false;
    try {
        main.BeginTrans();
        inTransaction = true;
        if (Open_Operation_Of(main, operatorCode)) {
            main.Rollback();
            result.status = Start_Result::Status::Already_Open;
            return result;
        }
        main.Execute("INSERT INTO TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) VALUES (?, ?, ?, ?, ?)",
                     {db::Value(record::Normal_Code(operatorCode)), db::Value(record::Normal_Code(number)),
                      db::Value(record::Normal_Code(section)), db::Value(now.DayOnly()),
                      db::Value(now.TimeOnly())});
        main.CommitTrans();
        result.status = Start_Result::Status::Started;
    } catch (const std::exception& e) {
        if (inTransaction) {
            try {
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
