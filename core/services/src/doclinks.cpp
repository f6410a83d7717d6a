/*
 * Builds the command for the external document-link program and starts it once its database and
 * executable have both been found on disk.
 */
#include "services/doclinks.h"

#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/trad.h"
#include "korvsys/files.h"
#include "korvsys/process.h"

namespace core {

// Folders are joined without adding a separator, so stockFolder must already end with one. The
// argument carries the folder as stored, whereas the caller maps the database and program paths
// through Local_Path before using them.
Document_Link_Command Document_Link(const std::string& stockFolder, const std::string& programFolder,
                                    const std::string& type, const std::string& key) {
    Document_Link_Command c;
    c.database = stockFolder + "DOLVANE.MDB";
    c.program = Repert_Pere(programFolder) + "VDOLVANE.exe";
    c.argument = stockFolder + "," + type + "," + key;
    return c;
}

void Open_Document_Links(const std::string& type, const std::string& key, const std::string& programFolder) {
    const Document_Link_Command c = Document_Link(Declare().Stock_Db_Folder,
                                                  programFolder.empty() ? sys::ProgramFolder() : programFolder, type, key);
    const auto database = sys::ResolveNoCase(Local_Path(c.database));
    const auto program = sys::ResolveNoCase(Local_Path(c.program));
    // An unresolved path is tested before it is dereferenced; either file missing gives the same
    // message and nothing is started.
    if (!database || !sys::FileExists(*database) || !program || !sys::FileExists(*program)) {
        Msg_Box(TRAD("Cette fonction nécessite le module de gestion des liens documentaire (contacter Brundavex)"));
        return;
    }
    // An empty result means the program was started; otherwise the text is the reason, shown in
    // the message.
    const std::string failure = sys::StartDetached(program->string(), {c.argument});
    if (!failure.empty())
        Msg_Box(TRAD("Le programme de gestion des liens documentaires n'a pas pu être lancé : ") + program->string() +
                " (" + failure + ")");
}

void Db_Hook(const std::string&, ui::Form&) {}

}  // namespace core
