// The program's own version, defined once in the build (KORV_VERSION_MAJOR/MINOR/REVISION).
#pragma once

#include <string>

namespace core {

struct Program_Version {
    int major = 0, minor = 0, revision = 0;
};

// The version this program was built as.
Program_Version This_Version();

// "major.minor": what TPAR_Ver must hold.
std::string Version_Text(const Program_Version& v);

// The main menu's caption: the design caption, "   V", major.minor.rr (the revision with a "0"
// in front, cut to its last two characters), 26 blanks and the data folder's name.
std::string Compose_Caption(const std::string& designCaption, const Program_Version& v,
                            const std::string& dataFolderName);

}  // namespace core
