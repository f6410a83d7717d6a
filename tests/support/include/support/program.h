// The programs' own state around a test: the core reset as at a program's start, a window model
// with its test driver and the core's messages going through it, the production database opened
// as the programs open it.
//
//   class Hours : public ::testing::Test, protected support::Program {
//       void SetUp() override { Reset_Core(); Start_Model(); }
//       void TearDown() override { End_Model(); }
//   };
#pragma once

#include "ui/testing/driver.h"
#include "ui/ui.h"

#include <filesystem>
#include <memory>

namespace support {

class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

protected:
    // The declarations, the application variables and the core's messages as at a start.
    static void Reset_Core();
    // A new window model named `name` with its test driver; the core's messages and the program's
    // end go through the model.
    void Start_Model(const char* name = "KORVATEL");
    // The driver and the model gone, then the core reset.
    void End_Model();

    std::unique_ptr<ui::App> app;
    std::unique_ptr<ui::testing::Driver> driver;
};

// The production database of the folder `data` (DURVINAS.mdb) opened as the programs' main
// database, the folder named DATA.
void Open_Main_Db(const std::filesystem::path& data);

}  // namespace support
