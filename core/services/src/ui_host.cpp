#include "services/host.h"
#include "services/translate_form.h"
#include "ui/app.h"

namespace core {

void Connect_Host_To_App() {
    Host_Services& h = Host();
    h.Program_Name = ui::App::Current().Title();
    h.Message = [](const std::string& text, const std::string& title) {
        if (ui::App* app = ui::App::CurrentOrNull()) app->MsgBox(text, ui::vbOKOnly, title);
    };
    h.End = [](int status) {
        if (ui::App* app = ui::App::CurrentOrNull()) app->End(status);
    };
}

}  // namespace core
