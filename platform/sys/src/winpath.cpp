/*
 * Turns a stored Windows path into one of this machine, in two steps: first the text is rewritten
 * with the drive's folder in front, then its parts are matched with what is on disk. The second
 * step is skipped when the path already exists as written.
 */
#include "korvsys/winpath.h"

#include "korvsys/files.h"

#include <cctype>

namespace sys {

bool HasDriveLetter(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string MapWindowsPath(std::string_view path, const DriveFolders& drives) {
    std::string rest(path);
    for (char& c : rest)
        if (c == '\\') c = '/';
    std::string mapped;
    if (HasDriveLetter(path)) {
        char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        auto it = drives.byDrive.find(drive);
        std::string base = it != drives.byDrive.end() ? it->second : drives.defaultFolder;
        // The separators after the drive go too, so "D:\DATA" and "D:DATA" both become
        // "/srv/d/DATA" when D is given as "/srv/d".
        rest.erase(0, 2);
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        // An empty folder gets no slash, which would turn a relative path into one from the root.
        if (!base.empty() && base.back() != '/') base += '/';
        mapped = base + rest;
    } else {
        mapped = rest;
    }
    if (mapped.empty()) return mapped;
    // Case-insensitive resolution of the leading part that exists; the rest keeps its letters.
    bool closing = mapped.back() == '/';
    std::string result = mapped.front() == '/' ? "/" : "";
    // A path that is there as written resolves to itself, part by part: nothing to look for.
    std::error_code ec;
    bool resolving = !fs::exists(mapped, ec);
    std::size_t pos = 0;
    while (pos < mapped.size()) {
        std::size_t end = mapped.find('/', pos);
        if (end == std::string::npos) end = mapped.size();
        std::string part = mapped.substr(pos, end - pos);
        pos = end + 1;
        // Doubled separators give empty parts and so shrink to one.
        if (part.empty()) continue;
        if (!result.empty() && result.back() != '/') result += '/';
        if (resolving && part != "." && part != "..") {
            if (auto r = ResolveNoCase(fs::path(result + part))) {
                result = r->string();
                continue;
            }
            // Once a part is not found, nothing below it can be there either; the remaining parts
            // keep their letters without further searches.
            resolving = false;
        }
        result += part;
    }
    // The loop drops a closing separator, so it is put back here; a result of "/" alone already
    // has it.
    if (closing && (result.empty() || result.back() != '/')) result += '/';
    return result;
}

}  // namespace sys
