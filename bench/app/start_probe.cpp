// A process that starts, shows its first window offscreen and ends: the office program up to its
// main menu (run from a site's working folder), or with --empty one empty window of the view.
#include "app/menu.h"
#include "services/translate_form.h"
#include "qtview/view.h"
#include "ui/ui.h"

#include <cstring>

int main(int argc, char** argv) {
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    ui::App app("KORVATEL");
    qtview::Application qt(argc, argv, app);
    if (empty) {
        ui::FormDesign blank;
        blank.name = "FVIDE";
        blank.caption = "KORVATEL";
        app.FormFromDesign(blank).Show();
    } else {
        core::Connect_Host_To_App();
        app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
        if (app.Ended()) return 1;
    }
    qt.view().ProcessEvents();
    return 0;
}
