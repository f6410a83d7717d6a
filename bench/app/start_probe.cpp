// A process that starts the office program up to its main menu shown offscreen (run from a site's
// working folder) and ends.
#include "admin/admin.h"
#include "app/menu.h"
#include "services/translate_form.h"
#include "qtview/view.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    ui::App app("KORVATEL");
    qtview::Application qt(argc, argv, app);
    core::Wire_Administration();  // as the program: the structure check ends the start-up
    core::Connect_Host_To_App();
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
    if (app.Ended()) return 1;
    qt.view().ProcessEvents();
    return 0;
}
