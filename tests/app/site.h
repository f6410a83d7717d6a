// A small site for the start-up tests: the paths database, a fresh production database and the
// other products' databases in DATA, the working folder as current folder, and the window model
// with its test driver.
#pragma once

#include "app/app_state.h"
#include "app/menu.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "ui/ui.h"

#include "schema/schema.h"
#include "support/program.h"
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

class Small_Site : public ::testing::Test, protected support::Program {
public:
    void SetUp() override {
        site = std::make_unique<support::SmallSite>();
        root = site->Root();
        folder = std::make_unique<support::CurrentFolder>(site->Work());
        Reset_Core();
        Start_Model();
    }
    void TearDown() override {
        End_Model();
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
};

}  // namespace app_test
