// The Windows version, the program's help file.
#pragma once

#include <string>

namespace core {

// The Windows version "major.minor"; this machine has none and answers "".
std::string Windows_Version();

// Chooses the help file: name + ".hlp"; when name + ".chm" is in the program's folder, that
// folder's .chm when Windows reports a major version 6, else its .hlp.
void Init_Help_File(const std::string& name);

// Opens the help file with the desktop's viewer when it exists; nothing otherwise.
void Show_Help();

}  // namespace core
