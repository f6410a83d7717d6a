/*
 * Ties each menu item to its window: the handler fetches the form from the app and passes the menu
 * request to its Open.
 */
#include "hours_tools/windows.h"

#include "ui/app.h"

namespace timerec {

namespace {

template <class W>
void Hang(const char* item) {
    core::Wire_Menu_Item(item, [](ui::App& app, const core::Menu_Request& r) { app.Get<W>().Open(r); });
}

}  // namespace

void Wire_Hours_Tools() {
    Hang<FHEULISTE>("M_LISTHEU");
    Hang<FPOINTEUSE>("M_POINTEUSE");
    Hang<FASCTMPS>("M_TMPS_IMPORT_ASCII");
    Hang<FBARTMPS>("M_TMPS_IMPORT_CODBAR");
    Hang<FARCHIVE>("M_ARCHIVE");
    Hang<FRESTAURE>("M_RESTAURE");
}

}  // namespace timerec
