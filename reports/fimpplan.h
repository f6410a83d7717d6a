// FIMPPLAN, the daily planning print: a day that carries hours rows, a summary or a detailed
// edition, three print buttons, quit.
#pragma once

#include <cstdint>
#include <set>

#include "ui/ui.h"

namespace reports {

class FIMPPLAN : public ui::Form {
public:
    explicit FIMPPLAN(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void CTX_DATE_LostFocus();
    void Cmd_Imprimer_Click(int Index);
    void Cmd_Quitter_Click();

    ui::TextBox& CTX_DATE = Ctl<ui::TextBox>("CTX_DATE");
    std::set<std::int32_t> days_;  // the days of DBD_HEU, read when the window loads
};

}  // namespace reports
