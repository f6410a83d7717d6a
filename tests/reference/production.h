// A fresh production database and a commercial one in a folder of their own, opened as the program
// opens them, the main menu's design loaded first as the program's first window (its task buttons
// and its items' read-only marks), the window model and its test driver; the core's messages go
// through the model.
#pragma once

#include "app/app_state.h"
#include "app/menu.h"
#include "fixtures/fixtures.h"
#include "schema/schema.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "support/program.h"
#include "support/support.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace reference_test {

namespace fs = std::filesystem;

class Production : public ::testing::Test, protected support::Program {
public:
    void SetUp() override {
        fs::create_directories(dir / "DATA");
        Reset_Core();
        schema::CreateProductionDatabase(dir / "DATA" / "DURVINAS.mdb");
        {
            auto commercial = fixtures::CreateDatabase(dir / "DATA" / "PELSTRA.mdb", fixtures::CommercialTables());
            for (const char* code : {"AB", "AC", "L'AB", "ZZ"})
                commercial.Execute("INSERT INTO TIMP (TIMP_CODE, TIMP_LIBELLE) VALUES (?, ?)",
                                   {code, std::string("Imputation ") + code});
        }
        Start_Program();
    }
    // The databases opened as the program opens them, the window model, its driver and the main
    // menu's design.
    void Start_Program() {
        support::Open_Main_Db(dir / "DATA");
        core::Declare_State& s = core::Declare();
        s.Commercial_Db_Folder = s.Main_Db_Folder;
        s.Commercial_Db_File = "PELSTRA.mdb";
        s.Child_Form_Top = 1500;
        s.Child_Form_Height = 7500;
        Start_Model();
        menu = &app->FormFromDesign(core::MENUTMPS::Design());
        menu->Load();
    }
    void TearDown() override {
        if (driver) driver->Verify();
        End_Model();
    }

    // The logged-in profile, with its menu item's read-only mark and its control rights.
    void Profile(const std::string& name, const std::vector<std::string>& readOnlyItems = {}) {
        core::App_Vars().Current_Profile = name;
        for (const auto& item : readOnlyItems) menu->Find(item)->SetTag("*RO*");
    }
    void Control_Right(const std::string& profile, const std::string& window, const std::string& control, int level) {
        Db().Execute("INSERT INTO TZCH2 (TZCH_PROFIL, TZCH_FRMNOM, TZCH_CHPNOM, TZCH_CHPTAG, TZCH_ACCES) "
                     "VALUES (?, ?, ?, 'Grille de saisie', ?)",
                     {profile, window, control, level});
    }

    db::Database& Db() { return core::Declare().Main_Db; }
    ui::testing::Driver& d() { return *driver; }
    long Count(const std::string& sql, const std::vector<db::Value>& params = {}) {
        return Db().OpenRecordset(sql, db::RecordsetType::Snapshot, params).RecordCount();
    }
    // One column of a table's rows, in the order given.
    std::vector<std::string> Column(const std::string& sql, const std::vector<db::Value>& params = {}) {
        std::vector<std::string> out;
        for (auto rs = Db().OpenRecordset(sql, db::RecordsetType::Snapshot, params); !rs.EOF(); rs.MoveNext())
            out.push_back(rs.Get(0).IsNull() ? "<Null>" : rs.Get(0).AsText());
        return out;
    }

    support::TempDir temp{"reference"};
    fs::path dir = temp.path();
    ui::Form* menu = nullptr;
};

}  // namespace reference_test
