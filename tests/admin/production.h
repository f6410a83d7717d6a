// A production database of the schema in a folder of its own, opened as the program opens it,
// with the window model and its test driver; the core's messages go through the model.
#pragma once

#include "schema/schema.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "app/app_state.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace admin_test {

namespace fs = std::filesystem;

class Production : public ::testing::Test {
public:
    void SetUp() override {
        fs::create_directories(dir / "DATA");
        core::Reset_Declare();
        core::Reset_App_Vars();
        schema::CreateProductionDatabase(dir / "DATA" / "DURVINAS.mdb");
        core::Declare_State& s = core::Declare();
        s.Main_Db_Folder = (dir / "DATA").string() + "/";
        s.Main_Db_File = "DURVINAS.mdb";
        s.Main_Db = db::Database::Open(dir / "DATA" / "DURVINAS.mdb");
        s.Data_Folder_Name = "DATA";
        app = std::make_unique<ui::App>("KORVATEL");
        driver = std::make_unique<ui::testing::Driver>(*app);
        core::Connect_Host_To_App();
    }
    void TearDown() override {
        if (driver) driver->Verify();
        driver.reset();
        app.reset();
        core::Reset_Declare();
        core::Reset_App_Vars();
        core::Host() = core::Host_Services{};
    }
    db::Database& Db() { return core::Declare().Main_Db; }
    ui::testing::Driver& d() { return *driver; }
    long Count(const std::string& sql, const std::vector<db::Value>& params = {}) {
        return Db().OpenRecordset(sql, db::RecordsetType::Snapshot, params).RecordCount();
    }

    support::TempDir temp{"admin"};
    fs::path dir = temp.path();
    std::unique_ptr<ui::App> app;
    std::unique_ptr<ui::testing::Driver> driver;
};

}  // namespace admin_test
