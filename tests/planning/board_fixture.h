// The small site both headless planning tests start from: the production database and the
// commercial one in a temporary folder named `tag`, the clock fixed on Monday 09/03/2026 at 09:00,
// the rows of the test's own written by Fill, then a window model with its test driver and the
// main menu loaded.
#pragma once

#include "app/app_state.h"
#include "app/menu.h"
#include "fixtures/fixtures.h"
#include "korvsys/clock.h"
#include "schema/schema.h"
#include "services/declare.h"
#include "support/program.h"
#include "support/support.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace planning_test {

class Board_Site : public ::testing::Test, protected support::Program {
protected:
    explicit Board_Site(const char* tag) : dir{tag} {}

    sys::FixedClock clock{{2026, 3, 9, 9, 0, 0}};
    support::TempDir dir;

    void SetUp() override {
        sys::SetCurrentClock(&clock);
        std::filesystem::create_directories(dir.path() / "DATA");
        Reset_Core();
        schema::CreateProductionDatabase(dir.path() / "DATA" / "DURVINAS.mdb");
        fixtures::CreateDatabase(dir.path() / "DATA" / "PELSTRA.mdb", fixtures::CommercialTables());
        support::Open_Main_Db(dir.path() / "DATA");
        core::Declare_State& s = core::Declare();
        s.Commercial_Db_Folder = s.Main_Db_Folder;
        s.Commercial_Db_File = "PELSTRA.mdb";
        s.Commercial_Db = db::Database::Open(dir.path() / "DATA" / "PELSTRA.mdb");
        s.Child_Form_Top = 1500;
        s.Child_Form_Height = 7500;
        s.Theoretical_Hours = 7.5;
        Fill();
        Start_Model();
        menu = &app->FormFromDesign(core::MENUTMPS::Design());
        menu->Load();
    }
    void TearDown() override {
        End_Model();
        sys::SetCurrentClock(nullptr);
    }

    // The test's own rows, written in the main database before the model starts.
    virtual void Fill() = 0;

    ui::Form* menu = nullptr;
};

}  // namespace planning_test
