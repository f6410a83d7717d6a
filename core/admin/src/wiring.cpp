/*
 * Hangs the administration windows on the main menu and gives App_State its structure upgrade and
 * macro actions. The lambdas are only stored here and run later, so the wiring has to be done
 * before the menu loads, and again after Reset_App_Vars().
 */
#include "admin/admin.h"

#include "admin/macros.h"
#include "admin/parameters.h"
#include "admin/profiles.h"
#include "admin/release_notes.h"
#include "admin/upgrade.h"
#include "app/app_state.h"
#include "ui/ui.h"

namespace core {

void Wire_Administration() {
    App_State& vars = App_Vars();
    vars.Update_Data_Structure = [] { return Update_Data_Structure(); };
    vars.Run_Form_Macro = [] { Run_Form_Macro(); };
    // The read-only mark is passed on before Show, because a modal Show returns only once the
    // window is closed.
    Wire_Menu_Item("M_PARAM", [](ui::App& app, const Menu_Request& request) {
        auto& w = app.Get<FPARTMPS>();
        w.Set_Read_Only(request.read_only);
        w.Show(request.mode);
    });
    Wire_Menu_Item("M_INFOS", [](ui::App& app, const Menu_Request& request) { app.Get<F_EVOLUTION>().Show(request.mode); });
    Wire_Menu_Item("M_SECUR", [](ui::App& app, const Menu_Request& request) {
        auto& w = app.Get<F_INIMDP>();
        w.Set_Read_Only(request.read_only);
        w.Show(request.mode);
    });
    Wire_Menu_Item("M_MACROS", [](ui::App& app, const Menu_Request& request) {
        auto& w = app.Get<FMACRO>();
        w.Set_Read_Only(request.read_only);
        w.Show(request.mode);
    });
}

}  // namespace core
