// KORVATEL, the office program: the view, the first window, the event loop.
#include "qtview/view.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    if (!qtview::DisplayAvailable("korvatel")) return 1;
    ui::App app("KORVATEL");
    qtview::Application qt(argc, argv, app);
    app.FormFromDesign(qtview::PlaceholderDesign("MENUTMPS", "KORVATEL")).Show();
    return qt.Run();
}
