// Opening the product databases at start-up, the check of the database engine's components and
// the workstation's scratch database BDLOC.MDB.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace core {

// A component of the database engine as the check sees it. A component whose version cannot be
// read (found version empty) is skipped.
struct Engine_Component {
    std::string path;               // shown in the log and the message
    std::string found_version;      // "major.minor"
    std::string found_build;        // "build.revision" (or the patch level)
    std::string expected_version;
    std::string expected_build;
};

// The components under test on this platform: the engine libraries the database layer loads.
std::vector<Engine_Component> Engine_Components();

// The component log's line of a build difference.
std::string Component_Log_Line(const Engine_Component& c);

// Writes DAOCHECK.LOG (Windows code page, CR LF) in `folder` while checking the components in
// order. False after the message when a component's version is wrong (the caller ends the
// program); the log then holds the lines written so far. Throws when the log cannot be written.
bool Check_Components(const std::vector<Engine_Component>& components, const std::string& folder);

// Ouverture_Bases: the component check, the opening of every needed product database, the
// rebuilding of BDLOC.MDB in the working folder, the translations. True when the start-up may go
// on; false after its message when it must end. Ends the program itself (End_Program) when a
// component's version is wrong and when the application's database is not open.
bool Ouverture_Bases();

// The rebuilding of the scratch database alone (steps of Ouverture_Bases after the opening), for
// a program whose databases are already open: deletes and creates `folder`/BDLOC.MDB, copies into
// it every table of the application's database whose name begins with "TMP_" (fields and rows,
// no indexes) and opens it as Local_Db. Throws db::Error on failure (FileInUse when another
// running copy holds it).
void Rebuild_Scratch_Database(const std::string& folder, bool oldFormat);

}  // namespace core
