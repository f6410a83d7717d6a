// System information the programs ask for. The registry and the Windows system folder do not
// exist here: they answer "none".
#pragma once

#include <optional>
#include <string>

namespace sys {

// The Windows version "major.minor": none here (empty text).
std::string WindowsVersion();

// The Windows system folder: none here (empty text).
std::string SystemFolder();

// A text value of the registry: none here.
std::optional<std::string> RegistryValue(const std::string& key, const std::string& value);

}  // namespace sys
