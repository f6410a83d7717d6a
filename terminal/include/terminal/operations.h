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

// What the entry boxes hold when an operation is confirmed.
struct Operation_Entry {
    std::string operator_code;     // the operator box
    std::string number;            // the number box
    std::string validated_number;  // the number last accepted with Enter, as stored ("" when none)
    std::string section;           // the section box
};

struct Start_Result {
    enum class Status {
        Started,           // the row is written
        Unknown_Operator,  // empty, not in TOPE, or the pseudo-operator "****"
        Wrong_Number,      // empty, or not the number last accepted
        Unknown_Section,   // not in TSEC or "*" for a job or an order; not "*" for an event
        Already_Open,      // the operator has an operation in progress (started elsewhere meanwhile)
        Refused,           // the database refused the row; message says why
    };
    Status status = Status::Refused;
    std::string message;
};

// Writes the operation row, started at the clock reading `now`, in one transaction that first
// checks the three codes again (in the order of the statuses above) and that the operator has no
// operation open. Nothing is written unless the status is Started.
Start_Result Add_Operation(db::Database& main, const Operation_Entry& entry, const db::Date& now);

// The refusal the number box gives a number of this text's length when it is not known: "Evènement
// inconnu", "Saisir un n° d'affaire", "Affaire inconnue", "OF inconnu" or "Saisie incorrecte"
// (untranslated); "" for an empty text.
std::string Unknown_Number_Message(std::string_view typed);

// The hours done on `day` by the operator (THEU opened as a table on PrimaryKey), Null as 0.
double Day_Hours(db::Database& main, db::Recordset& hours, std::string_view operatorCode, const db::Date& day);

}  // namespace terminal
