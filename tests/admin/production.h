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
#include "support/program.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace admin_test {

namespace fs = std::filesystem;

class Production : public ::testing::Test, protected support::Program {
public:
    void SetUp() override {
        fs::create_directories(dir / "DATA");
        Reset_Core();
        schema::CreateProductionDatabase(dir / "DATA" / "DURVINAS.mdb");
        support::Open_Main_Db(dir / "DATA");
        Start_Model();
    }
    void TearDown() override {
        if (driver) driver->Verify();
        End_Model();
    }
    db::Database& Db() { return core::Declare().Main_Db; }
    ui::testing::Driver& d() { return *driver; }
    long Count(const std::string& sql, const std::vector<db::Value>& params = {}) {
        return Db().OpenRecordset(sql, db::RecordsetType::Snapshot, params).RecordCount();
    }

    support::TempDir temp{"admin"};
    fs::path dir = temp.path();
};

}  // namespace admin_test
