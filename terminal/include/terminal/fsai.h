// FSAI, "Pointage des heures": the terminal's one window. Its load is the program's start-up; an
// operator starts an operation by typing an operator code, a job, order or event number and a
// section, and ends it by typing the operator code again; "Clôturer la journée" ends them all.
//
//   ui::App app("PALUSK");
//   core::Connect_Host_To_App();
//   app.Get<terminal::FSAI>().Show();
#pragma once

#include "ui/app.h"
#include "ui/form.h"
#include "record/operation_close.h"

#include <cstdint>
#include <string>

namespace terminal {

class FSAI : public ui::Form {
public:
    explicit FSAI(ui::App& app);
    static const ui::FormDesign& Design();

    // Procedures the window's handlers share.
    void Clear_Entry();
    std::string Get_Day_Hours();
    // Writes the operation of the three entry boxes; false when nothing was written (message shown).
    bool Start_Operation();
    // Ends the operation of a TPALUSK row; false when nothing was booked (message shown).
    bool Close_Operation(const record::Operation_Key& operation);
    void Confirm_Close_All();
    void Close_All_Operations();
    void Create_Local_Database();

    bool Number_Pending() const { return number_pending_; }

private:
    void Form_Load() override;
    void Form_Activate() override;

    void CTX_CODOPE_KeyDown(int& KeyCode, int Shift);
    void CTX_CODOPE_GotFocus();
    void CTX_CODOPE_LostFocus();
    void CTX_AFFOF_Change();
    void CTX_AFFOF_KeyDown(int& KeyCode, int Shift);
    void CTX_AFFOF_LostFocus();
    void CTX_CODSEC_KeyDown(int& KeyCode, int Shift);
    void CTX_CODSEC_LostFocus();
    void CMD_ListeOPE_Click();
    void CMD_ListeSEC_Click();
    void DBG_OPE_Pick();
    void DBG_SEC_Pick();
    void DBG_SAI_DataFill(int Col, int Row, int DataType, bool fGetData, bool& Cancel);
    void Cmd_Cloturer_Press();
    void Refresh_List();

    void Refuse_Number(const std::string& message);
    void Accept_Number(const std::string& text, const std::string& client);
    bool Operator_Known(const std::string& code, std::string* name = nullptr);
    bool Start_Up();

    ui::Grid& DBG_SAI;
    ui::DataSource& DBD_SAI;
    ui::DataSource& DBD_OPE;
    ui::DataSource& DBD_SEC;
    ui::TextBox& CTX_CODOPE;
    ui::TextBox& CTX_OPE;
    ui::TextBox& CTX_AFFOF;
    ui::TextBox& CTX_CLIENT;
    ui::TextBox& CTX_CODSEC;
    ui::TextBox& CTX_SEC;
    ui::TextBox& CTX_TotHeu;
    ui::Label& CTL_TotHeu;
    ui::CommandButton& CMD_ListeOPE;
    ui::CommandButton& CMD_ListeSEC;
    ui::Frame& FRM1_OPE;
    ui::Frame& FRM1_SEC;
    ui::Grid& DBG_OPE;
    ui::Grid& DBG_SEC;
    ui::PressButton& Cmd_Fermer_OPE;
    ui::PressButton& Cmd_Fermer_SEC;
    ui::PressButton& CMD_REFRESH;
    ui::PressButton& Cmd_Cloturer;
    ui::PressButton& Cmd_Close;

    bool number_pending_ = false;
    bool refused_start_ = false;  // the last start was refused by the database: keep the entry
    bool refused_close_ = false;  // likewise for the last close
};

}  // namespace terminal
