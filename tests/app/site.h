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

#include "fixtures/fixtures.h"
#include "schema/schema.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
        root = fs::temp_directory_path() /
               ("korv_app_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "DATA");
        fs::create_directories(root / "work");
        saved = fs::current_path();
        fs::current_path(root / "work");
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
        fs::current_path(saved);
        fs::remove_all(root);
    }

    std::string Data() const { return (root / "DATA").string() + "/"; }
    fs::path Production() const { return root / "DATA" / "DURVINAS.mdb"; }

    void Paths(const std::vector<std::tuple<int, std::string, db::Value>>& rows) {
        auto d = fixtures::CreateDatabase(root / "DBPATH.MDB", fixtures::PathsTables());
        for (const auto& [code, file, folder] : rows)
            d.Execute("INSERT INTO TPATH (TPATH_CODE, TPATH_NOMMDB, TPATH_path) VALUES (?, ?, ?)",
                      {code, file, folder});
    }
    // Every product in DATA; the stock product only when asked.
    void Usual_Site(bool stock = true) {
        std::vector<std::tuple<int, std::string, db::Value>> rows{
            {2, "PELSTRA.mdb", Data()}, {3, "DURVINAS.mdb", Data()}, {5, "SUVELIAN.mdb", Data()},
            {6, "DURVINAS.mdb", Data()}};
        if (stock) rows.push_back({1, "FARNOLIS.mdb", Data()});
        Paths(rows);
        schema::CreateProductionDatabase(Production());
        if (stock) fixtures::CreateDatabase(root / "DATA" / "FARNOLIS.mdb", fixtures::StockTables());
        fixtures::CreateDatabase(root / "DATA" / "PELSTRA.mdb", fixtures::CommercialTables());
        fixtures::CreateDatabase(root / "DATA" / "SUVELIAN.mdb", fixtures::PurchasingTables());
    }
    db::Database Open_Production() { return db::Database::Open(Production()); }

    // Loads and shows the main menu as the program does; true when the program is still running.
    bool Start() {
        app->Dispatch([&] { app->Get<core::MENUTMPS>().Show(); });
        return !app->Ended();
    }

    fs::path root, saved;
    std::unique_ptr<ui::App> app;
    std::unique_ptr<ui::testing::Driver> driver;
};

}  // namespace app_test
