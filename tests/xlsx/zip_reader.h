// Reads the parts of a zip file (a workbook is one), for tests that look inside what was written.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testzip {

// Every part by name, inflated; nullopt when the file is not a readable zip.
std::optional<std::map<std::string, std::string>> Read_Parts(const std::filesystem::path& file);

}  // namespace testzip
