/*
 * Loads libxlsxwriter at the first call and fills a table of its functions, which later calls
 * return as it stands. call_once makes other threads wait for that first load. A failure is final
 * too: its text is kept and given again at each later call.
 */
#include "lxw.h"

#include <dlfcn.h>

#include <mutex>

namespace xlsx::detail {

const Lxw_Api* Lxw(std::string* why) {
    static std::once_flag once;
    static Lxw_Api api;
    static const Lxw_Api* loaded = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        void* lib = dlopen(KORV_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            failure = std::string("la bibliothèque d'écriture des classeurs (" KORV_XLSXWRITER_SONAME
                                  ") n'a pas pu être chargée") + (e ? std::string(" : ") + e : std::string());
            return;
        }
        bool complete = true;
// One missing function is enough for Lxw to return null; when several are missing, the message
// names the last.
#define KORV_LXW_RESOLVE(name)                                                       \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, #name));              \
    if (!api.name) {                                                                 \
        complete = false;                                                            \
        failure = "la bibliothèque " KORV_XLSXWRITER_SONAME " n'a pas la fonction " #name; \
    }
        KORV_LXW_FUNCTIONS(KORV_LXW_RESOLVE)
#undef KORV_LXW_RESOLVE
        if (complete) loaded = &api;  // the library stays loaded for the program's life
    });
    if (!loaded && why) *why = failure;
    return loaded;
}

}  // namespace xlsx::detail
