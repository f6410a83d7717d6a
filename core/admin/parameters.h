// The general settings window FPARTMPS: the row of TPAR (company title, two flags of the hours
// entry, three display settings of the planning board), stored when the window is left.
#pragma once

#include "ui/form.h"

namespace core {

class FPARTMPS : public ui::Form {
public:
    explicit FPARTMPS(ui::App& app);
    static const ui::FormDesign& Design();
    // The menu item's read-only mark: the window then writes nothing.
    void Set_Read_Only(bool readOnly) { read_only_ = readOnly; }

private:
    void Form_Load() override;
    void CMD_ValDefaut_Click();
    void Cmd_Quitter_Click();

    bool read_only_ = false;

    ui::DataSource& DBD_PAR = Ctl<ui::DataSource>("DBD_PAR");
    ui::TextBox& CTX_TITRESOC = Ctl<ui::TextBox>("CTX_TITRESOC");
    ui::CheckBox& BXK_PlanPrev = Ctl<ui::CheckBox>("BXK_PlanPrev");
    ui::CheckBox& BXK_VerrouTmpsSaisi = Ctl<ui::CheckBox>("BXK_VerrouTmpsSaisi");
    ui::TextBox& CTX_Graph_Maxjours = Ctl<ui::TextBox>("CTX_Graph_Maxjours");
    ui::TextBox& CTX_Graph_Nbrfrac = Ctl<ui::TextBox>("CTX_Graph_Nbrfrac");
    ui::TextBox& CTX_Graph_LargFrac = Ctl<ui::TextBox>("CTX_Graph_LargFrac");
    ui::CommandButton& CMD_ValDefaut = Ctl<ui::CommandButton>("CMD_ValDefaut");
    ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
};

}  // namespace core
