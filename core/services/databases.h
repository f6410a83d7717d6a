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

// Where the engine's components are looked for: the system folder (ending with "\") and the
// folder of the data-access library read from the registry. Both empty when the system has none,
// as here; a component is then looked for by its bare file name.
struct Engine_Folders {
    std::string system;
    std::string dao;
};
Engine_Folders Find_Engine_Folders();

// The folders from the system's answers: the system folder as the system gives it (trimmed, cut
// at its first NUL, "\" added; empty when the system gives none) and the registry's "Path"
// value of the data-access library's key (the part before "DAO350"; empty when absent or when
// "DAO350" does not occur).
Engine_Folders Engine_Folders_From(const std::string& systemAnswer, const std::optional<std::string>& daoPath);

// The components under test on this platform: the engine libraries the database layer loads, each
// named by the file the loader took it from, or else by its folder (the system folder) followed by
// its file name.
std::vector<Engine_Component> Engine_Components(const Engine_Folders& folders);

// What the check makes of one component.
enum class Component_Check {
    Skipped,        // no version information: no log line, no message
    Same,           // expected version and build
    Other_Build,    // same version, other build: a log line
    Wrong_Version,  // other version: the message, then the program ends
};
Component_Check Check_Component(const Engine_Component& c);

// The component log's line of a build difference.
std::string Component_Log_Line(const Engine_Component& c);

// Writes DAOCHECK.LOG (Windows code page, CR LF) in `folder` while checking the components in
// order. False after the message when a component's version is wrong (the caller ends the
// program); the log then holds the lines written so far. Throws when the log cannot be written.
bool Check_Components(const std::vector<Engine_Component>& components, const std::string& folder);

// Ouverture_Bases: the component check, the opening of every needed product database, the
// rebuilding of BDLOC.MDB in the working folder, the translations. The scratch database is kept
// beside it (BDLOC.MDB.start) under a key of what it was made from (this program, the format, the
// templates, the translation settings and database): the next start that would make the same
// copies it instead of making it again. True when the start-up may go
// on; false after its message when it must end. Ends the program itself (End_Program) when a
// component's version is wrong and when the application's database is not open.
bool Ouverture_Bases();

// The rebuilding of the scratch database alone (steps of Ouverture_Bases after the opening), for
// a program whose databases are already open: deletes and creates `folder`/BDLOC.MDB, copies into
// it every table of the application's database whose name begins with "TMP_" (fields and rows,
// no indexes) and opens it as Local_Db. Throws db::Error on failure (FileInUse when another
// running copy holds it).
void Rebuild_Scratch_Database(const std::string& folder, bool oldFormat);

// True when the file is one of the database files the programs use: a product database, the
// paths database, the translation database or a workstation's scratch database. Compared by the
// file's identity, so that another spelling of the same file (letter case, "..", a link) is
// still found.
bool Is_Program_Database(const std::string& file);

}  // namespace core
