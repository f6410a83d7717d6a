#include "admin/admin.h"

#include "admin/upgrade.h"
#include "app/app_state.h"

namespace core {

void Wire_Administration() {
    App_Vars().Update_Data_Structure = [] { return Update_Data_Structure(); };
}

}  // namespace core
