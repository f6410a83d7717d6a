// FIMPHTPS, the hours history print: a period, an operator, a section and one kind of
// imputation with its value, typed or picked from the choice list the window fills for the kind.
#pragma once

#include <string>

#include "ui/ui.h"

namespace reports {

class FIMPHTPS : public ui::Form {
public:
    explicit FIMPHTPS(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void BXO_AFFOF_Click(int Index);
    void DBG_Liste_Click(int Col, int Row);
    void Find_In_List(const std::string& text);
    void List_KeyDown(ui::DataCombo& list, int& KeyCode);
    void Cmd_Imprimer_Click(int Index);
    void Cmd_Quitter_Click();
    int Chosen_Option() const;
    ui::TextBox* Value_Box(int option) const;  // nullptr for option 3

    ui::TextBox& Date_Box(int i) const { return Ctl<ui::TextBox>("CTX_DATE", i); }
    ui::DataCombo& DBC_OPE = Ctl<ui::DataCombo>("DBC_OPE");
    ui::DataCombo& DBC_SEC = Ctl<ui::DataCombo>("DBC_SEC");
    ui::DataSource& DBD_Liste = Ctl<ui::DataSource>("DBD_Liste");
    ui::Grid& DBG_Liste = Ctl<ui::Grid>("DBG_Liste");
    ui::Label& CTL_TitreChoix = Ctl<ui::Label>("CTL_TitreChoix");
    ui::Label& CTL_Infos = Ctl<ui::Label>("CTL_Infos");
    ui::CommandButton& CMD_ClearAff = Ctl<ui::CommandButton>("CMD_ClearAff");
    std::string attached_;  // the commercial base attached to the list's database, for option 1
};

}  // namespace reports
