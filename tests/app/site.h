// A small site for the start-up tests: the paths database, a fresh production database and the
// other products' databases in DATA, the working folder as current folder, and the window model
// with its test driver; the core's messages and program end go through the model.
#pragma once

#include "app/app_state.h"
#include "app/menu.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include "schema/schema.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace app_test {

namespace fs = std::filesystem;

class Small_Site : public ::testing::Test {
public:
    void SetUp() override {
        site = std::make_unique<support::SmallSite>();
        root = site->Root();
        folder = std::make_unique<support::CurrentFolder>(site->Work());
        core::Reset_Declare();
        core::Reset_App_Vars();
        app = std::make_unique<ui::App>("KORVATEL");
        driver = std::make_unique<ui::testing::Driver>(*app);
        core::Connect_Host_To_App();
    }
    void TearDown() override {
        driver.reset();
        app.reset();
        core::Reset_Declare();
        core::Reset_App_Vars();
        core::Host() = core::Host_Services{};
        folder.reset();
        site.reset();
    }

    std::string Data() const { return site->Data(); }
    fs::path Production() const { return site->Production(); }
    void Paths(const std::vector<std::tuple<int, std::string, db::Value>>& rows) { site->Paths(rows); }
    // Every product in DATA; the stock product only when asked.
    void Usual_Site(bool stock = true) { site->Usual(stock); }
    db::Database Open_Production() { return site->OpenProduction(); }

    // Loads and shows the main menu as the program does; true when the program is still running.
    bool Start() {
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Show(); });
        return !app->Ended();
    }

    std::unique_ptr<support::SmallSite> site;
    std::unique_ptr<support::CurrentFolder> folder;
    fs::path root;
    std::unique_ptr<ui::App> app;
    std::unique_ptr<ui::testing::Driver> driver;
};

}  // namespace app_test
