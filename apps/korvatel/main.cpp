// KORVATEL, the office program: the view, the first window (the main menu, whose load handler runs
// the start-up), the event loop. The exit status tells a failed start from a program that ended as
// it should (Exit_Done, Exit_Failed).
#include "admin/admin.h"
#include "app/menu.h"
#include "hours/fheu.h"
#include "hours_tools/windows.h"
#include "korvsys/process.h"
#include "korvsys/system.h"
#include "planning/fheuplan.h"
#include "qtview/view.h"
#include "reports/wiring.h"
#include "routing/routing.h"
#include "services/declare.h"
#include "services/translate_form.h"
#include "tables/tables.h"
#include "ui/ui.h"
#include "xlsx/workbook.h"

int main(int argc, char** argv) {
    if (!qtview::DisplayAvailable("korvatel")) return 1;
    int status = 0;
    {
        ui::App app("KORVATEL");
        xlsx::Workbook_Output workbooks;  // grid exports; the view prints and hands exports on
        app.SetGridOutput(&workbooks);
        qtview::Application qt(argc, argv, app);
        sys::SetCommandLine(argc, argv);  // what the view left of it
        core::Wire_Administration();
        routing::Wire_Routings();
        reference::Wire_Reference_Tables();
        core::Connect_Host_To_App();
        reports::Wire_Prints();
        timerec::Wire_Hours_Tools();
        hours::Wire_Hours_Entry();
        planning::Wire_Planning();
        status = qt.Run([&] { app.Get<core::MENUTMPS>().Show(); });
        // The windows are gone: once every database is closed with its journal, nothing is left
        // to take apart but what the user copied, which the toolkit hands over as it ends.
        if (!qt.HoldsClipboard()) {
            core::End_Declare();
            sys::EndProcess(status);
        }
    }
    core::End_Declare();
    sys::EndProcess(status);
}
