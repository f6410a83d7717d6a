// The engine libraries the database layer loads, with the version each was found at and the one
// the layer was built against, for the start-up's check of the engine's components.
#pragma once

#include <string>
#include <vector>

namespace db {

struct EngineLibrary {
    std::string path;              // the file the library was loaded from; "" when unknown
    std::string file;              // its usual file name, for when the path is unknown
    std::string version;           // found: "major.minor"
    std::string build;             // found: the patch level
    std::string expectedVersion;   // built against: "major.minor"
    std::string expectedBuild;     // built against: the patch level
};

// In the order the layer depends on them (one today: the storage engine).
std::vector<EngineLibrary> EngineLibraries();

// Splits a version "major.minor.patch[.more]" into "major.minor" and the rest ("" when there is
// none): "3.40.1" gives "3.40" and "1", "3.8.10.2" gives "3.8" and "10.2".
void SplitEngineVersion(const std::string& text, std::string& version, std::string& build);

}  // namespace db
