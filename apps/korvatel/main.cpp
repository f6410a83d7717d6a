// KORVATEL, the office program: the view, the first window (the main menu, whose load handler runs
// the start-up), the event loop.
#include "app/menu.h"
#include "qtview/view.h"
#include "services/translate_form.h"
#include "ui/ui.h"
#include "xlsx/workbook.h"

int main(int argc, char** argv) {
    if (!qtview::DisplayAvailable("korvatel")) return 1;
    ui::App app("KORVATEL");
    xlsx::Workbook_Output workbooks;  // grid exports; the view prints and hands exports on
    app.SetGridOutput(&workbooks);
    qtview::Application qt(argc, argv, app);
    core::Connect_Host_To_App();
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
    if (app.Ended()) return 0;  // the start-up ended the program after its message
    return qt.Run();
}
