// Operations in progress (TPALUSK) as the terminal writes and finds them, and the operator's hours
// of the day. Each change is one transaction; codes are trimmed and in capitals.
#pragma once

#include "db/db.h"
#include "record/operation_close.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

struct Operation_Row {
    record::Operation_Key key;               // the row as stored, to close it by
    std::string operator_code, number, section;  // trimmed, in capitals
};

// The operator's oldest operation in progress, read from TPALUSK now (rows of the other clocking
// source are not operations of the terminal); nullopt when the operator has none.
std::optional<Operation_Row> Open_Operation_Of(db::Database& main, std::string_view operatorCode);

struct Start_Result {
    enum class Status {
        Started,       // the row is written
        Already_Open,  // the operator has an operation in progress (started elsewhere meanwhile)
        Refused,       // the database refused the row; message says why
    };
    Status status = Status::Refused;
    std::string message;
};

// Writes the operation row, started at the clock reading `now`, unless the operator has one open.
Start_Result Add_Operation(db::Database& main, std::string_view operatorCode, std::string_view number,
                           std::string_view section, const db::Date& now);

// The hours done on `day` by the operator (THEU opened as a table on PrimaryKey), Null as 0.
double Day_Hours(db::Database& main, db::Recordset& hours, std::string_view operatorCode, const db::Date& day);

}  // namespace terminal
