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
#include <vector>

namespace terminal {

class FSAI : public ui::Form {
public:
    explicit FSAI(ui::App& app);
    static const ui::FormDesign& Design();

    // Procedures the window's handlers share.
    void Clear_Entry();
    std::string Get_Day_Hours();
    // Writes the operation of the three entry boxes, after checking them again. True when the row
    // is written, or when the entry is over anyway (the operator had an operation open); false
    // when a code was refused or the database refused the row: the entry stays for correction.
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

    // Confirms the start, then writes it; the entry is emptied unless a code must be corrected.
    void Confirm_Start();
    // Gives the focus back to the entry box that had it last (the number box while a number is
    // pending, the operator box when none had it).
    void Back_To_Entry();
    // The operations of the list that are the terminal's own (not the other clocking source's).
    std::vector<record::Operation_Key> Listed_Operations();
    // Ends one operation; `quietWhenGone` skips the message for an operation closed elsewhere.
    bool Close_Listed(const record::Operation_Key& operation, bool quietWhenGone);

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
    bool Section_Known(const std::string& code, std::string* label = nullptr);
    void Section_Unknown();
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
    std::string validated_number_;          // the number last accepted with Enter, as stored
    ui::TextBox* entry_box_ = nullptr;      // the entry box that had the focus last
    bool refused_close_ = false;  // the last close was refused by the database: keep the entry
};

}  // namespace terminal
