// A window that hosts the grid tools the way the hours windows will: a grid bound to THEU with a
// column of each kind the dialogs tell apart, the five toolbar buttons, and date boxes in the
// places the pickers must handle (in a frame in a tab, near the screen's right and bottom edges).
#pragma once

#include <filesystem>
#include <string>

#include "ui/form.h"

namespace gridtest {

inline constexpr const char* kHostQuery = "select * from THEU order by THEU_Date DESC, THEU_CodOpe";

class FHOST : public ui::Form {
public:
    explicit FHOST(ui::App& app);
    static const ui::FormDesign& Design();
    // The database the data source reads; set before the window loads.
    static std::string& Database();
    // The window's own query (as the hours entry sets one for another day).
    void Set_Own_Query(const std::string& sql);

private:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    ui::Grid& DBG_HEU = Ctl<ui::Grid>("DBG_HEU");
    ui::DataSource& DBD_HEU = Ctl<ui::DataSource>("DBD_HEU");
};

// A small production database: THEU with a handful of hours whose notes hold apostrophes and the
// words of a query.
void Make_Hours_Database(const std::filesystem::path& file);

}  // namespace gridtest
