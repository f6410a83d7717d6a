#include "routing/routing.h"

#include "app/app_state.h"
#include "ui/ui.h"

namespace routing {

void Wire_Routings() {
    core::Wire_Menu_Item("M_GAMM", [](ui::App& app, const core::Menu_Request& request) {
        app.Get<FGAMM>().Show(request.mode);  // open already: brought forward
    });
}

}  // namespace routing
