// The office program started once on the bench site, with the windows a benchmark opens wired to
// the main menu; each run then opens and closes them as the user does. For benchmarks that link
// the program's libraries (the support library itself does not).
#pragma once

#include "app/menu.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace bench {

struct Program {
    std::unique_ptr<ui::App> app;
    explicit Program(void (*wire)()) {
        app = std::make_unique<ui::App>("KORVATEL");
        core::Connect_Host_To_App();
        core::Host().Message = [](const std::string& text, const std::string&) { std::cerr << text << std::endl; };
        wire();
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Show(); });
        if (app->Ended()) {
            std::cerr << "the program did not start on the bench site" << std::endl;
            std::exit(1);
        }
    }
};

}  // namespace bench
