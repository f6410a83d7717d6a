// The hours entry FHEU: the hours of one day in a grid bound to THEU, with its checks and row
// rules, the pick lists of operators, sections, jobs and orders and payroll events, the payroll
// events booked for a day or a period, the grid toolbar and the job or order detail. The job
// and order detail windows FHEUAFF and FHEUOF.
#pragma once

#include "hours/rules.h"
#include "record/sibling_tables.h"
#include "ui/form.h"

#include "db/db.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace hours {

class FHEU : public ui::Form {
public:
    explicit FHEU(ui::App& app);
    static const ui::FormDesign& Design();

    // Writes into CTX_TOTOPE the done hours of that operator on the visible rows of the grid.
    void Show_Operator_Total(const std::string& code);
    // Loads the day of CTX_Date into the grid.
    void Load_Day_Hours();
    // Fills the day list of the period frame.
    void Select_Dates();
    // The window's access: 2 read and write, anything else read only.
    int Access() const { return Access_Level; }

private:
    // --- window ---
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Paint() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

    // --- date box and buttons ---
    void CTX_Date_KeyPress(int& KeyAscii);
    void CTX_Date_LostFocus();
    void UpDown1_Move(int days);
    bool Read_Date_Box(const char* message);
    void Cmd_AFFAIRE_Click();
    void Cmd_ToolBar_Click(int index);
    void Cmd_Quitter_Click();
    void DBD_HEU_Validate(int& Action, int& Save);
    void DBD_HEU_Error(int DataErr, int& Response);

    // --- grid ---
    void DBG_HEU_Change(int Col, int Row);
    void Cell_Changed(int Col, int Row);
    void DBG_HEU_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);
    void DBG_HEU_Click(int Col, int Row);
    void DBG_HEU_GotFocus();
    void DBG_HEU_EditError(int Col, int Row, int Code);
    void DBG_HEU_KeyDown(int& KeyCode, int Shift);
    void DBG_HEU_DataFill(int Col, int Row, int DataType, bool fGetData, bool& Cancel);
    void Copy_Previous_Row(int row);
    bool Delete_With_Confirmation();
    void Find_Row_Operator(int row);
    void Fill_Details(int row);
    bool Check_Number_Cell(int row);
    Row_Texts Row_At(int row) const;
    void Put_Row(int row, const Row_Texts& texts);
    void Mark_Row_Changed(int row);
    bool Merge_Into(int row, int other);

    // --- look-ups ---
    Check_Context Context();
    bool Cell_Check(int column, const std::string& value);
    std::optional<std::string> Job_State_Of(std::string_view job);
    std::optional<std::string> State_Label(std::string_view code);
    bool Any_List_Visible() const;
    void Show_List(ui::Frame& frame, ui::Grid& grid);
    void Open_Job_Lists();

    // --- pick lists ---
    void List_Choice(ui::Grid& list);
    void List_KeyDown(ui::Grid& list, int& KeyCode);
    void Close_List(ui::Frame& frame, bool hide);
    void SST_AffOF_Click(int PreviousTab);
    void DBG_AFF_DataFill(int Row);

    // --- payroll events ---
    void Cmd_Jour_Click();
    void Cmd_Periode_Click();
    void Cmd_OKJour_Click();
    void Cmd_OKPeriode_Click();
    void Date_Box_LostFocus(ui::TextBox& box, const char* message, bool rebuild);
    void Open_Picker(ui::TextBox& box);

    // Window state.
    db::Recordset Orders_Table;
    db::Recordset Calendar_Table;
    db::Recordset Vehicle_Lines_Table;
    db::Recordset Jobs_Table;       // TAFF on PrimaryKey: the keyed look-up of the listed jobs
    db::Recordset Operators_Table;  // TOPE, TSEC, TEVP on PrimaryKey: the checks' keyed look-ups
    db::Recordset Sections_Table;
    db::Recordset Events_Table;
    struct Job_State {
        std::string label;
        bool blocked = false;
    };
    std::map<std::string, Job_State> States_;  // TETAT, read once: its first row of each code
    int Access_Level = 2;
    bool First_Activation = true;
    bool Warning_Shown = false;
    bool loading_day_ = false;
    bool number_refused_ = false;
    bool lists_open_ = false;   // the job and order lists have been read
    bool jobs_listed_ = false;  // the commercial product lists at least one job  // a job number was refused while the cursor was leaving its cell
    int filled_row_ = 0;  // the row whose look-ups the row fill last made
    // What one load of the day looked up, each key read once: the rows of a day repeat the same
    // operators, sections, jobs and orders. Held while the load runs, then let go, so that a
    // change typed afterwards reads the tables as they are.
    struct Load_Memo {
        std::unordered_map<std::string, std::optional<std::string>> names, section_labels;
        std::unordered_map<std::string, std::optional<record::Order_Row>> orders;
        std::unordered_map<std::string, std::optional<record::Job_Row>> jobs;
    };
    std::optional<Load_Memo> memo_;

    ui::TextBox& CTX_Date = Ctl<ui::TextBox>("CTX_Date");
    ui::TextBox& CTX_TOTOPE = Ctl<ui::TextBox>("CTX_TOTOPE");
    ui::UpDown& UpDown1 = Ctl<ui::UpDown>("UpDown1");
    ui::CommandButton& Cmd_Cal_Date = Ctl<ui::CommandButton>("Cmd_Cal_Date");
    ui::CommandButton& Cmd_AFFAIRE = Ctl<ui::CommandButton>("Cmd_AFFAIRE");
    ui::CommandButton& Cmd_Jour = Ctl<ui::CommandButton>("Cmd_Jour");
    ui::CommandButton& Cmd_Periode = Ctl<ui::CommandButton>("Cmd_Periode");
    ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
    ui::Frame& FRM1_Feuille = Ctl<ui::Frame>("FRM1_Feuille");
    ui::Grid& DBG_HEU = Ctl<ui::Grid>("DBG_HEU");
    ui::DataSource& DBD_HEU = Ctl<ui::DataSource>("DBD_HEU");
    ui::DataSource& DBD_OPE = Ctl<ui::DataSource>("DBD_OPE");
    ui::DataSource& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
    ui::DataSource& DBD_EVP = Ctl<ui::DataSource>("DBD_EVP");
    ui::DataSource& DBD_AFF = Ctl<ui::DataSource>("DBD_AFF");
    ui::DataSource& DBD_OFA = Ctl<ui::DataSource>("DBD_OFA");
    ui::Frame& FRM1_OPE = Ctl<ui::Frame>("FRM1_OPE");
    ui::Frame& FRM1_SEC = Ctl<ui::Frame>("FRM1_SEC");
    ui::Frame& FRM1_AFF = Ctl<ui::Frame>("FRM1_AFF");
    ui::Frame& FRM1_EVP = Ctl<ui::Frame>("FRM1_EVP");
    ui::Grid& DBG_OPE = Ctl<ui::Grid>("DBG_OPE");
    ui::Grid& DBG_SEC = Ctl<ui::Grid>("DBG_SEC");
    ui::Grid& DBG_AFF = Ctl<ui::Grid>("DBG_AFF");
    ui::Grid& DBG_OFA = Ctl<ui::Grid>("DBG_OFA");
    ui::Grid& DBG_EVP = Ctl<ui::Grid>("DBG_EVP");
    ui::TabSet& SST_AffOF = Ctl<ui::TabSet>("SST_AffOF");
    ui::Frame& Frm_Jour = Ctl<ui::Frame>("Frm_Jour");
    ui::Frame& Frm_Periode = Ctl<ui::Frame>("Frm_Periode");
    ui::DataCombo& DBC_EVPJour = Ctl<ui::DataCombo>("DBC_EVPJour");
    ui::DataCombo& DBC_EVP = Ctl<ui::DataCombo>("DBC_EVP");
    ui::DataCombo& DBC_OPE = Ctl<ui::DataCombo>("DBC_OPE");
    ui::TextBox& CTX_JOUR = Ctl<ui::TextBox>("CTX_JOUR");
    ui::TextBox& CTX_DATDEB = Ctl<ui::TextBox>("CTX_DATDEB");
    ui::TextBox& CTX_DATFIN = Ctl<ui::TextBox>("CTX_DATFIN");
    ui::Grid& DBG_SELECT = Ctl<ui::Grid>("DBG_SELECT");
    ui::CommandButton& Cmd_OKPeriode = Ctl<ui::CommandButton>("Cmd_OKPeriode");
    ui::CommandButton& Cmd_OKJour = Ctl<ui::CommandButton>("Cmd_OKJour");
};

// The detail of a job (commercial product) and the time spent on its number.
class FHEUAFF : public ui::Form {
public:
    explicit FHEUAFF(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
};

// The detail of a manufacturing order and the time spent on it.
class FHEUOF : public ui::Form {
public:
    explicit FHEUOF(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
};

// Shows the order detail for a number beginning with a digit, the job detail for any other; the
// caller never passes an empty number or an event's.
void Show_Detail(ui::App& app, const std::string& number);

// Hangs the hours entry on its menu item and task button.
void Wire_Hours_Entry();

}  // namespace hours
