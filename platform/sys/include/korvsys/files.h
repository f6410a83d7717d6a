// Files and folders. Names are found without regard to letter case, component by component, as
// on the platform the stored data comes from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

namespace fs = std::filesystem;

// The path of an existing file or folder whose components match `path` without regard to letter
// case (an exact match is preferred); nullopt when none exists.
std::optional<fs::path> ResolveNoCase(const fs::path& path);

// True when a file (not a folder) of that name exists, letter case ignored.
bool FileExists(const fs::path& path);
// True when a folder of that name exists, letter case ignored.
bool FolderExists(const fs::path& path);

// Deletes the file (letter case ignored); true when it was there and is gone.
bool DeleteFile(const fs::path& path);
// Deletes the file under its name as written, no other letter case looked for, a folder never;
// true when it was there and is gone.
bool DeleteFileAsWritten(const fs::path& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolder(const fs::path& path);

// The working folder (the current folder at start), without a closing separator.
std::string WorkingFolder();
// The folder of the running program, without a closing separator.
std::string ProgramFolder();
// The running program's own file as "path size time-of-change"; empty when it cannot be told.
std::string ProgramFileIdentity();

// Lines of a text file in the Windows code page, converted to UTF-8, line ends (CR LF, LF or a
// lone CR) removed. nullopt when the file cannot be read.
std::optional<std::vector<std::string>> ReadLinesCp1252(const fs::path& path);

// Writes UTF-8 lines as a Windows code page text with CR LF after each line, replacing the file.
// False when it cannot be written.
bool WriteLinesCp1252(const fs::path& path, const std::vector<std::string>& lines);
// The same under that very name, not looked for in other letter cases: for a name known to be free.
bool WriteLinesCp1252As(const fs::path& path, const std::vector<std::string>& lines);

// Names of the files of `folder` matching `pattern` ("*" any run, "?" one character, letter case
// ignored), in the order the folder lists them. Folders are not listed. Empty when the folder
// does not exist.
std::vector<std::string> FindFiles(const fs::path& folder, std::string_view pattern);

// Whether a name matches a pattern of "*" and "?", letter case ignored (ASCII letters).
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace sys
