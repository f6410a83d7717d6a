#include "reports/wiring.h"

#include "app/app_state.h"
#include "reports/fimphtps.h"
#include "reports/fimppaye.h"

namespace reports {

void Wire_Prints() {
    core::Wire_Menu_Item("M_STAT_HIST", [](ui::App& app, const core::Menu_Request& r) { app.Get<FIMPHTPS>().Show(r.mode); });
    core::Wire_Menu_Item("M_STAT_PAYE", [](ui::App& app, const core::Menu_Request& r) { app.Get<FIMPPAYE>().Show(r.mode); });
}

}  // namespace reports
