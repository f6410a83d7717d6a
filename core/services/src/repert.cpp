#include "services/declare.h"
#include "services/paths.h"
#include "korvsys/files.h"
#include "korvsys/winpath.h"

namespace core {

std::string Repert_Pere(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        char c = path[i - 1];
        if (c == '\\' || c == '/' || c == ':') return std::string(path.substr(0, i));
    }
    return {};
}

std::string Join_Path(std::string_view folder, std::string_view file) {
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined += file;
    return joined;
}

std::string Data_Folder_Of(std::string_view folder) {
    // The name after the last separator that is not the closing one. A folder stored without
    // its closing separator gives its last name whole.
    auto is_sep = [](char c) { return c == '\\' || c == '/'; };
    const std::size_t len = folder.size();
    if (len < 2) return std::string(folder);
    const std::size_t end = is_sep(folder[len - 1]) ? len - 1 : len;
    for (std::size_t p = len - 1; p-- > 0;)
        if (is_sep(folder[p])) return std::string(folder.substr(p + 1, end - p - 1));
    return std::string(folder);
}

}  // namespace core
