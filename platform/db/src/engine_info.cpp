#include "db/engine_info.h"

#include <dlfcn.h>
#include <sqlite3.h>

namespace db {

void SplitEngineVersion(const std::string& text, std::string& version, std::string& build) {
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
    if (second == std::string::npos) {
        version = text;
        build.clear();
    } else {
        version = text.substr(0, second);
        build = text.substr(second + 1);
    }
}

namespace {

// The file that holds the code of `symbol`, as the dynamic loader knows it.
std::string LoadedFrom(const void* symbol) {
    Dl_info info{};
    if (::dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

}  // namespace

std::vector<EngineLibrary> EngineLibraries() {
    EngineLibrary sqlite;
    // Where the library was loaded from does not change while it is loaded: asked once.
    static const std::string loadedFrom = LoadedFrom(reinterpret_cast<const void*>(&sqlite3_libversion));
    sqlite.path = loadedFrom;
    sqlite.file = "libsqlite3.so";
    SplitEngineVersion(sqlite3_libversion(), sqlite.version, sqlite.build);
    SplitEngineVersion(SQLITE_VERSION, sqlite.expectedVersion, sqlite.expectedBuild);
    return {sqlite};
}

}  // namespace db
