// The profile and rights editor F_INIMDP: profiles, their passwords (kept as salted hashes), their
// rights on the main menu's items and, on its second face, on single controls of another open
// window.
#pragma once

#include "app/app_state.h"
#include "ui/form.h"

#include <optional>
#include <string>

namespace core {

// A new profile's name as typed, trimmed; nullopt after the reason when it cannot be used (empty,
// longer than 8 characters, "*", or the name of a profile already there, letter case ignored).
struct Profile_Name_Check {
    std::optional<std::string> name;
    std::string refusal;  // the message, when refused
};
Profile_Name_Check Check_Profile_Name(const std::string& typed, bool exists);

// The rights grid's view of a menu item: its depth (from its number: a multiple of 1000 is 0,
// of 100 is 1, of 10 is 2, any other 3; 5 when the item no longer exists) and its label (the
// caption trimmed, its first "&" removed, four blanks a level, at most 60 characters).
struct Menu_Right_Line {
    int level = 5;
    std::string label;
};
Menu_Right_Line Menu_Right_Label(int number, const std::string& caption);

class F_INIMDP : public ui::Form {
public:
    explicit F_INIMDP(ui::App& app);
    static const ui::FormDesign& Design();
    void Set_Read_Only(bool readOnly) { read_only_ = readOnly; }

private:
    void Form_Load() override;
    void Cmd_ADD_Click();
    void Cmd_Quitter_Click();
    void Select_Profile();
    void Refresh_Profiles();
    void Delete_Profile(const std::string& name);
    void DBG_PRF_Click(int Col, int Row);
    void DBG_PRF_KeyUp(int& KeyCode, int Shift);
    void DBG_MDP_Click(int Col, int Row);
    void DBG_MDP_DataFill(int Col, int Row);
    void DBG_MDP_KeyDown(int& KeyCode, int Shift);
    void DBG_MDP_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);
    bool Code_Password(int Row);
    void Keep_Cell(ui::Grid& grid, int NewRow, bool& Cancel);
    void DBG_AUT_DataFill(int Col, int Row);
    void DBG_AUT_Change(int Col, int Row);
    void DBG_AUT_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);
    void Cmd_avance_Click();
    void Add_Protected_Control(int Row);
    void DBG_CHP_Change(int Col, int Row);
    void DBG_CHP_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);
    void CMD_Voir_Avance_Click();
    void Cmd_close_avance_Click();
    void Show_Rights(int row, const std::string& access);
    bool Last_Password_Empty() const;
    void Set_Control_Rights_Query();

    bool read_only_ = false;
    std::string profile_;            // the selected profile
    std::string protected_window_;   // fixed by the last "Avancé"
    std::string top_access_;         // the access of the last top-level row met while filling

    ui::DataSource& DBD_PRF = Ctl<ui::DataSource>("DBD_PRF");
    ui::DataSource& DBD_MDP = Ctl<ui::DataSource>("DBD_MDP");
    ui::DataSource& DBD_AUT = Ctl<ui::DataSource>("DBD_AUT");
    ui::DataSource& DBD_CHP = Ctl<ui::DataSource>("DBD_CHP");
    ui::Grid& DBG_PRF = Ctl<ui::Grid>("DBG_PRF");
    ui::Grid& DBG_MDP = Ctl<ui::Grid>("DBG_MDP");
    ui::Grid& DBG_AUT = Ctl<ui::Grid>("DBG_AUT");
    ui::Grid& DBG_CHP = Ctl<ui::Grid>("DBG_CHP");
    ui::Grid& DBG_ListeChp = Ctl<ui::Grid>("DBG_ListeChp");
    ui::Frame& Frm_menus = Ctl<ui::Frame>("Frm_menus");
    ui::Frame& Frm_avance = Ctl<ui::Frame>("Frm_avance");
    ui::Frame& FRM_ChoixChp = Ctl<ui::Frame>("FRM_ChoixChp");
    ui::CommandButton& Cmd_avance = Ctl<ui::CommandButton>("Cmd_avance");
    ui::CommandButton& Cmd_close_avance = Ctl<ui::CommandButton>("Cmd_close_avance");
    ui::CommandButton& CMD_Voir_Avance = Ctl<ui::CommandButton>("CMD_Voir_Avance");
    ui::PressButton& Cmd_ADD = Ctl<ui::PressButton>("Cmd_ADD");
    ui::PressButton& Cmd_Quitter = Ctl<ui::PressButton>("Cmd_Quitter");
};

}  // namespace core
