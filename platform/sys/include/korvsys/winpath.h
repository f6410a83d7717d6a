// Windows paths in stored data (a drive letter, backslashes) turned into paths of this machine.
//
// The rule:
//   1. every "\" becomes "/";
//   2. a leading drive letter ("D:", any case) is replaced by the folder given for that drive,
//      and by the default folder (the site folder: the parent of the working folder) when none
//      is given; "D:\DATA\" thus becomes "<folder of D>/DATA/";
//      a drive alone or with a relative rest ("D:" or "D:DATA") is read from that drive's folder;
//   3. each component of the result is then found without regard to letter case where it exists
//      (components that do not exist yet keep their letters).
// A path without a drive letter keeps its place: only its backslashes change.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sys {

struct DriveFolders {
    std::map<char, std::string> byDrive;  // upper-case letter -> local folder
    std::string defaultFolder;            // the site folder
};

// True when the text starts with a drive letter and ":".
bool HasDriveLetter(std::string_view path);

// Applies the rule above. A closing separator of the input is kept.
std::string MapWindowsPath(std::string_view path, const DriveFolders& drives);

}  // namespace sys
