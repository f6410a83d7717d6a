/*
 * Picks the help file once by Windows version and files present, and keeps the choice in Declare()
 * for Show_Help to open later.
 */
#include "services/winver.h"

#include "services/declare.h"
#include "korvsys/files.h"
#include "korvsys/process.h"
#include "korvsys/system.h"

namespace core {

std::string Windows_Version() { return sys::WindowsVersion(); }

void Init_Help_File(const std::string& name) {
    Declare_State& s = Declare();
    s.Help_File = name + ".hlp";
    const std::string folder = sys::ProgramFolder() + "/";
    if (sys::FileExists(folder + name + ".chm")) {
        // "6.1" selects the .chm; "5.1" or an empty version selects the .hlp beside it. Without a
        // .chm the mode keeps its earlier value and the name has no folder.
        s.Help_Chm_Mode = Windows_Version().starts_with("6");
        s.Help_File = folder + name + (s.Help_Chm_Mode ? ".chm" : ".hlp");
    }
}

void Show_Help() {
    const std::string& file = Declare().Help_File;
    if (!file.empty() && sys::FileExists(file)) sys::OpenWithViewer(file);
}

}  // namespace core
