// FCHARDETAIL, the detailed workload plan: a period, the weekly load or the progress of the
// made-to-measure jobs, three print buttons, the workbook export, quit.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "db/db.h"
#include "reports/planning.h"
#include "ui/ui.h"

namespace reports {

// Opens a saved workbook with the desktop's program for it; tests replace it.
std::function<void(const std::string&)>& Workbook_Opener();

class FCHARDETAIL : public ui::Form {
public:
    explicit FCHARDETAIL(ui::App& app);
    static const ui::FormDesign& Design();

    // The fill: TMP_CHA in the mode; false when it refused or failed (after its message).
    bool Prepa(Plan_Mode mode);

    std::int16_t Smallest_Week = 0;
    std::string Excel_App;  // the workbook of the last export

private:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void CTX_Date_LostFocus(int Index);
    void Cmd_Imprimer_Click(int Index);
    void Cmd_Excel_Click();
    bool Check_Both_Dates();
    Plan_Mode Mode() const;

    ui::TextBox& Date_Box(int i) const { return Ctl<ui::TextBox>("CTX_DATE", i); }
    std::optional<db::Database> Jobs_Lookup;  // the commercial base, opened at load
    Plan_Fill last_;                          // the period the last fill took
};

}  // namespace reports
