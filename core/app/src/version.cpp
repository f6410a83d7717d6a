/*
 * Turns the build's version numbers into the short text compared with the database and the longer
 * one shown in the caption. The short text omits the revision, so builds differing only there
 * accept the same database.
 */
#include "app/version.h"

#ifndef KORV_VERSION_MAJOR
#error "KORV_VERSION_MAJOR, KORV_VERSION_MINOR and KORV_VERSION_REVISION come from the build"
#endif

namespace core {

Program_Version This_Version() {
    return {KORV_VERSION_MAJOR, KORV_VERSION_MINOR, KORV_VERSION_REVISION};
}

std::string Version_Text(const Program_Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

std::string Compose_Caption(const std::string& designCaption, const Program_Version& v,
                            const std::string& dataFolderName) {
    // Revision 7 gives "07", 12 gives "012" then "12", and 123 shows as "23".
    std::string revision = "0" + std::to_string(v.revision);
    revision = revision.substr(revision.size() - 2);
    return designCaption + "   V" + Version_Text(v) + "." + revision + std::string(26, ' ') +
           dataFolderName;
}

}  // namespace core
