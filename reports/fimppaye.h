// FIMPPAYE, the weekly payroll preparation print: the week's first and last day, three print
// buttons (preview, print, print with the printer's choice), quit.
#pragma once

#include "ui/ui.h"

namespace reports {

class FIMPPAYE : public ui::Form {
public:
    explicit FIMPPAYE(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void CTX_DATE_LostFocus(int Index);
    void Cmd_Imprimer_Click(int Index);
    void Cmd_Quitter_Click();

    ui::TextBox& Date_Box(int i) const { return Ctl<ui::TextBox>("CTX_DATE", i); }
};

}  // namespace reports
