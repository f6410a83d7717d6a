// PALUSK, the shop-floor terminal: the view, the first window, the event loop.
#include "qtview/view.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    if (!qtview::DisplayAvailable("palusk")) return 1;
    ui::App app("PALUSK");
    qtview::Application qt(argc, argv, app);
    app.FormFromDesign(qtview::PlaceholderDesign("FSAI", "PALUSK")).Show();
    return qt.Run();
}
