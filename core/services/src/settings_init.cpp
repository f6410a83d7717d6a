/*
 * Fills the shared state from the settings file; a parsing error is shown in a message and not
 * passed on.
 */
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"
#include "korvsys/files.h"

namespace core {

void Init_Params_Locaux() {
    Declare_State& s = Declare();
    s.Drive_Folders.defaultFolder = Repert_Pere(sys::WorkingFolder());
    auto lines = Read_Settings_Lines();
    if (!lines) {
        // Parsing no lines still sets the defaults.
        Parse_Params_Locaux({}, s);
        return;
    }
    std::string error = Parse_Params_Locaux(*lines, s);
    if (!error.empty()) Msg_Box("Procedure Init_Params_Locaux : " + error);
}

}  // namespace core
