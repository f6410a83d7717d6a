/*
 * Maps a stored path through the configured drive folders; when no default folder is set, a copy
 * receives one derived from the working folder, leaving the shared settings unchanged.
 */
#include "services/declare.h"
#include "services/paths.h"
#include "korvsys/files.h"
#include "korvsys/winpath.h"

namespace core {

std::string Local_Path(std::string_view stored) {
    const sys::DriveFolders& set = Declare().Drive_Folders;
    if (!set.defaultFolder.empty()) return sys::MapWindowsPath(stored, set);
    sys::DriveFolders drives = set;
    drives.defaultFolder = Repert_Pere(sys::WorkingFolder());
    return sys::MapWindowsPath(stored, drives);
}

}  // namespace core
