#include "korvsys/system.h"

namespace sys {

std::string WindowsVersion() { return {}; }

std::string SystemFolder() { return {}; }

std::optional<std::string> RegistryValue(const std::string&, const std::string&) { return std::nullopt; }

}  // namespace sys
