// PALUSK, the shop-floor terminal: the view, the first window, the event loop.
#include "qtview/view.h"
#include "services/translate_form.h"
#include "terminal/fsai.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    if (!qtview::DisplayAvailable("palusk")) return 1;
    ui::App app("PALUSK");
    qtview::Application qt(argc, argv, app);
    core::Connect_Host_To_App();
    // The window's load is the start-up; it ends the program after its message when it cannot run.
    app.Dispatch([&] { app.Get<terminal::FSAI>().Show(); });
    if (app.Ended()) return 1;
    return qt.Run();
}
