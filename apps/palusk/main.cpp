// PALUSK, the shop-floor terminal: the view, the first window (whose load is the start-up; it ends
// the program after its message when it cannot run), the event loop.
#include "korvsys/process.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/translate_form.h"
#include "terminal/fsai.h"
#include "terminal/terminal_state.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    if (!qtview::DisplayAvailable("palusk")) return 1;
    int status = 0;
    {
        ui::App app("PALUSK");
        qtview::Application qt(argc, argv, app);
        core::Connect_Host_To_App();
        status = qt.Run([&] { app.Get<terminal::FSAI>().Show(); });
    }
    // The windows are gone: every database is closed with its journal.
    terminal::Reset_Terminal();
    core::End_Declare();
    sys::EndProcess(status);
}
