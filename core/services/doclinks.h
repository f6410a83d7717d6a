// Document links: the suite's document-link program started on one record of the system, and the
// hook the windows call when they are activated.
#pragma once

#include <string>

namespace ui {
class Form;
}

namespace core {

// What starts the document-link program: the program (VDOLVANE.exe in the folder above the
// program's folder), the database it needs (DOLVANE.MDB in the stock folder, or in the working
// folder without a stock product), and its one argument: the stock folder, the entity type and
// the key joined by commas, as the program reads it.
struct Document_Link_Command {
    std::string program;
    std::string database;
    std::string argument;
};
Document_Link_Command Document_Link(const std::string& stockFolder, const std::string& programFolder,
                                    const std::string& type, const std::string& key);

// Starts the document-link program on a record (the operators editor: type "VOXA-OPER" and the
// operator code), without a shell and without waiting for it. Both files are looked for without
// regard to letter case; when either is missing nothing starts and a message says the module is
// needed; a program that cannot start gives a message with the cause. programFolder: the
// running program's folder when empty.
void Open_Document_Links(const std::string& type, const std::string& key, const std::string& programFolder = {});

// Called by the windows when they are activated, with the production database's name. Does
// nothing.
void Db_Hook(const std::string& databaseName, ui::Form& window);

}  // namespace core
