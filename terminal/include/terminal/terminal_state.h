// The terminal's program-wide module state: the open commercial database and the tables its entry
// boxes look codes up in, opened once by the start-up and kept until the program ends. The paths,
// the production and scratch databases and the translation settings are the core's module state
// (core::Declare()), which the shared translation reads.
#pragma once

#include "db/db.h"

namespace terminal {

struct Terminal_Vars {
    db::Database Terminal_Commercial_Db;  // not open without a commercial product
    db::Recordset Job_Table;              // TAFF, table, read only, PrimaryKey
    db::Recordset Terminal_Job_States;    // TETAT, dynaset, read only
    db::Recordset Terminal_Sections;      // TSEC, table, read only, PrimaryKey
    db::Recordset Terminal_Operators;     // TOPE, table, read only, PrimaryKey
    db::Recordset Terminal_Events;        // TEVP, table, read only, PrimaryKey
    db::Recordset Terminal_Hours;         // THEU, table, PrimaryKey
    db::Recordset Terminal_Orders;        // TOFA, table, PrimaryKey
};

// The program's one instance.
Terminal_Vars& Terminal();
// Closes everything and starts afresh (tests; a second start in one process).
void Reset_Terminal();

}  // namespace terminal
