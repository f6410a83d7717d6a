// Reading the sibling products' jobs (TAFF), job states (TETAT) and manufacturing orders (TOFA).
// They are read only here; each look-up passes its key as a value and releases the engine's locks.
#pragma once

#include "db/db.h"

#include <optional>
#include <string>
#include <string_view>

namespace record {

struct Job_Row {
    std::string number;    // TAFF_NumAff
    std::string client;    // TAFF_NomClient ("" when empty)
    std::string state;     // TAFF_Etat
    long long vehicles = 0;  // TAFF_QTE (0 when empty)
    std::string site;      // TAFF_SITE
    std::string counter_mark;  // TAFF_CM ("" when empty)
    std::string work;          // TAFF_LibOpe ("" when empty)
};

struct Order_Row {
    std::string number;    // TOFA_NumOF
    std::string standard_job;  // TOFA_IMPUT ("" when empty)
    std::string article;   // TOFA_CodArt ("" when empty)
};

// A job by number in TAFF opened as a table on PrimaryKey; nullopt when unknown.
std::optional<Job_Row> Find_Job(db::Database& database, db::Recordset& jobs, std::string_view number);

// A job as the job lists show them: one in state "S" is never listed, so it is not found either.
std::optional<Job_Row> Find_Listed_Job(db::Database& database, db::Recordset& jobs, std::string_view number);

// An order by number in TOFA opened as a table on PrimaryKey; nullopt when unknown.
std::optional<Order_Row> Find_Order(db::Database& database, db::Recordset& orders, std::string_view number);

// True when the first row of TETAT (a dynaset) with this state code forbids booking
// (TETAT_Bloque_Palusk True). A code found in no row is not blocked.
bool State_Blocked(db::Database& database, db::Recordset& states, std::string_view state);

}  // namespace record
