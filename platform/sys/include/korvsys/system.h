// System information the programs ask for. The registry and the Windows system folder do not
// exist here: they answer "none".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sys {

// The Windows version "major.minor": none here (empty text).
std::string WindowsVersion();

// The Windows system folder: none here (empty text).
std::string SystemFolder();

// A text value of the registry: none here.
std::optional<std::string> RegistryValue(const std::string& key, const std::string& value);

// The program's command line: the arguments main() got after the program's name, less the
// options the view took for itself, joined by one blank each as the platform hands a command line
// over ("" when there is none). main() records it once; the windows read it.
void SetCommandLine(int argc, const char* const* argv);
std::string CommandLine();

}  // namespace sys
