/*
 * Ties five main-menu entries to their report windows, each handler asking the app for its window
 * when the entry is chosen and passing the request's mode to Show.
 */
#include "reports/wiring.h"

#include "app/app_state.h"
#include "reports/fchar.h"
#include "reports/fchardetail.h"
#include "reports/fimphtps.h"
#include "reports/fimppaye.h"
#include "reports/fimpplan.h"

namespace reports {

// The handlers capture nothing and receive the app at each call, so they hold no reference to it.
void Wire_Prints() {
    core::Wire_Menu_Item("M_STAT_HIST", [](ui::App& app, const core::Menu_Request& r) { app.Get<FIMPHTPS>().Show(r.mode); });
    core::Wire_Menu_Item("M_STAT_PAYE", [](ui::App& app, const core::Menu_Request& r) { app.Get<FIMPPAYE>().Show(r.mode); });
    core::Wire_Menu_Item("M_PLAN_EDIT", [](ui::App& app, const core::Menu_Request& r) { app.Get<FIMPPLAN>().Show(r.mode); });
    core::Wire_Menu_Item("M_PLANN_CHAR", [](ui::App& app, const core::Menu_Request& r) { app.Get<FCHAR>().Show(r.mode); });
    core::Wire_Menu_Item("M_PLANN_CHARDET", [](ui::App& app, const core::Menu_Request& r) { app.Get<FCHARDETAIL>().Show(r.mode); });
}

}  // namespace reports
