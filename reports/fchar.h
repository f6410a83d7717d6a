// FCHAR, the workload print by section: a period, one section or all, three print buttons, quit.
#pragma once

#include "ui/ui.h"

namespace reports {

class FCHAR : public ui::Form {
public:
    explicit FCHAR(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Cmd_Imprimer_Click(int Index);

    ui::TextBox& Date_Box(int i) const { return Ctl<ui::TextBox>("CTX_DATE", i); }
    ui::DataCombo& DBC_SEC = Ctl<ui::DataCombo>("DBC_SEC");
};

}  // namespace reports
