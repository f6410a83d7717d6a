#include "services/host.h"
#include "services/translate_form.h"
#include "ui/app.h"
#include "korvsys/locale.h"

#include "db/db.h"

#include <memory>
#include <thread>

namespace core {

void Connect_Host_To_App() {
    Host_Services& h = Host();
    h.Program_Name = ui::App::Current().Title();
    ui::App::Current().SetDecimalSeparator(sys::DecimalSeparator());
    h.Message = [](const std::string& text, const std::string& title) {
        if (ui::App* app = ui::App::CurrentOrNull()) app->MsgBox(text, ui::vbOKOnly, title);
    };
    h.End = [](int status) {
        if (ui::App* app = ui::App::CurrentOrNull()) app->End(status);
    };
    // While a statement of the windows' thread waits for a lock another program holds, the
    // hourglass; then the pointer the program had.
    db::SetLockWaitHook([windows = std::this_thread::get_id(), before = std::make_shared<int>(ui::vbDefault)](
                            bool waiting) {
        ui::App* app = ui::App::CurrentOrNull();
        if (!app || std::this_thread::get_id() != windows) return;
        if (waiting) {
            *before = app->MousePointer();
            app->SetMousePointer(ui::vbHourglass);
        } else {
            app->SetMousePointer(*before);
        }
    });
}

}  // namespace core
