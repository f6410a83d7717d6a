#include "services/declare.h"
#include "services/paths.h"
#include "korvsys/files.h"
#include "korvsys/winpath.h"

namespace core {

std::string Local_Path(std::string_view stored) {
    sys::DriveFolders drives = Declare().Drive_Folders;
    if (drives.defaultFolder.empty()) drives.defaultFolder = Repert_Pere(sys::WorkingFolder());
    return sys::MapWindowsPath(stored, drives);
}

}  // namespace core
