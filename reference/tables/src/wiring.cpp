/*
 * Ties four menu keys to their windows; an opener fetches its window from the app only when
 * invoked, then shows it in the requested mode.
 */
#include "tables/tables.h"

#include "app/app_state.h"
#include "ui/ui.h"

namespace reference {

namespace {

template <class W>
core::Menu_Opener Opener() {
    return [](ui::App& app, const core::Menu_Request& request) { app.Get<W>().Show(request.mode); };
}

}  // namespace

void Wire_Reference_Tables() {
    // This key and "M_SEC" are also the rights keys of their windows.
    core::Wire_Menu_Item("M_OPE", Opener<FOPE>());
    core::Wire_Menu_Item("M_SEC", Opener<FSEC>());
    core::Wire_Menu_Item("M_TAB_EVP", Opener<FEVP>());
    core::Wire_Menu_Item("M_CAL", Opener<FCAL>());
}

}  // namespace reference
