// Finding and loading the print module (print_module.h). It is looked for beside the program, then
// where the build made it (the programs, tests and benchmarks run from the build tree); never in
// the working folder nor where a variable of the environment points.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "print_module.h"

namespace qtview::print {

std::vector<std::string> Print_Module_Files() {
    std::vector<std::string> files;
    std::error_code err;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", err);
    if (!err) files.push_back((program.parent_path() / KORV_QTPRINT_FILE_NAME).string());
    files.emplace_back(KORV_QTPRINT_BUILD_FILE);
    return files;
}

const Print_Support* Load_Print_Module(const std::vector<std::string>& files, std::string* why) {
    const std::string failed = "Impression impossible : ";
    for (const std::string& file : files) {
        std::error_code err;
        if (!std::filesystem::is_regular_file(file, err)) continue;
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);  // stays loaded for the program's life
        if (!module) {
            const char* e = dlerror();
            if (why) *why = failed + "le module d'impression " + file + " n'a pas pu être chargé" + (e ? std::string(" (") + e + ")" : "") + ".";
            return nullptr;
        }
        auto entry = reinterpret_cast<Print_Module_Entry>(dlsym(module, kPrintModuleEntry));
        const Print_Support* support = entry ? entry() : nullptr;
        if (!support && why) *why = failed + file + " n'est pas le module d'impression de cette version du programme.";
        return support;
    }
    if (why) {
        std::string where;
        for (std::size_t i = 0; i < files.size(); ++i)
            where += (i == 0 ? "" : i + 1 == files.size() ? " et " : ", ") + std::filesystem::path(files[i]).parent_path().string();
        *why = failed + "le module d'impression " KORV_QTPRINT_FILE_NAME " est introuvable (cherché dans " + where + ").";
    }
    return nullptr;
}

}  // namespace qtview::print
