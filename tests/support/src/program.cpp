/*
 * Starts and ends the application under test together with its driver, resets the shared state of
 * core, and points that state at a test's main database.
 */
#include "support/program.h"

#include "app/app_state.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"

namespace support {

void Program::Reset_Core() {
    core::Reset_Declare();
    core::Reset_App_Vars();
    core::Host() = core::Host_Services{};
}

void Program::Start_Model(const char* name) {
    app = std::make_unique<ui::App>(name);
    driver = std::make_unique<ui::testing::Driver>(*app);
    core::Connect_Host_To_App();
}

void Program::End_Model() {
    // The driver was built on a reference to *app, so it must go first.
    driver.reset();
    app.reset();
    Reset_Core();
}

void Open_Main_Db(const std::filesystem::path& data) {
    core::Declare_State& s = core::Declare();
    s.Main_Db_Folder = data.string() + "/";
    s.Main_Db_File = "DURVINAS.mdb";
    s.Data_Folder_Name = "DATA";
    s.Main_Db = db::Database::Open(data / "DURVINAS.mdb");
}

}  // namespace support
