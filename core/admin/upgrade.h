// The structure upgrade of the production database (module M_PATCH_TMPS), the last step of the
// office program's start-up.
#pragma once

#include "db/db.h"

namespace core {

// Looks in the database for the fields and the table this version expects and adds what is
// missing, in this order: TMP_HTMPS.TMP_CODART, TMP_QTEOF, TMP_NBRHGAMME, TOPE.TOPE_IdZappette,
// the table THEU_DETAIL with its index NTX_DATE (made whole or not at all), TSEC.TSEC_Imput,
// TEVP.TEVP_Imput, TPAR.TPAR_VerrouTempsSaisi. Names are compared without regard to letter case.
// When something was added, one message says so (with a line per field added), or says that the
// upgrade could not be finished when a later step failed; a failure shows "Maj de structure : "
// and the engine's description and skips the remaining checks. True when something was added
// during this call (the program must then end and be started again).
bool Update_Data_Structure(db::Database& database);

// The same on the open production database (Declare().Main_Db).
bool Update_Data_Structure();

}  // namespace core
