// The paths database DBPATH.MDB and the location of every product database.
#pragma once

#include "services/declare.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The folder part of a path: everything up to and including the last "\", "/" or ":"; the empty
// text when there is none. A path ending with a separator is returned whole ("/" is this
// machine's folder separator, so a root is its own parent).
std::string Repert_Pere(std::string_view path);

// A file of a folder: the two joined with one separator between them, whether or not the folder
// ends with one ("\" or "/"); the file alone when the folder is empty. Every folder read from the
// paths table or the settings is joined to its file this way, never by plain concatenation.
std::string Join_Path(std::string_view folder, std::string_view file);

// A folder as stored in the paths table or the settings, as a folder of this machine (see
// korvsys/winpath.h for the rule): backslashes become "/", a drive letter becomes its folder.
std::string Local_Path(std::string_view stored);

// The name of the last folder of a stored folder path, without its closing separator.
std::string Data_Folder_Of(std::string_view folder);

// Looks a product code up in the open Tpath_Table and fills its folder and file. False when the
// folder is set and the file is not there (after its message).
bool Control_Appli(std::int16_t code, std::string& folder, std::string& file);

// Reads the paths database once at start-up. May end the program (End_Program).
void Init_Path();

}  // namespace core
