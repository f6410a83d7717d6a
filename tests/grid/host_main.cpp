// The host window as a program, to try the grid tools by hand: grid_host DURVINAS.mdb
// (the production database of a site, e.g. site/DATA/DURVINAS.mdb). Exports go to the folder it is
// started from.
#include <iostream>

#include "host.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/translate_form.h"
#include "ui/ui.h"
#include "xlsx/workbook.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "grid_host DURVINAS.mdb" << std::endl;
        return 2;
    }
    if (!qtview::DisplayAvailable("grid_host")) return 1;
    gridtest::FHOST::Database() = argv[1];
    ui::App app("KORVATEL");
    xlsx::Workbook_Output workbooks;
    app.SetGridOutput(&workbooks);
    qtview::Application qt(argc, argv, app);
    core::Connect_Host_To_App();
    core::Declare().Child_Form_Top = 0;
    core::Declare().Child_Form_Height = static_cast<std::int32_t>(app.GetScreen().Height);
    app.Dispatch([&] { app.Get<gridtest::FHOST>().Show(); });
    return qt.Run();
}
