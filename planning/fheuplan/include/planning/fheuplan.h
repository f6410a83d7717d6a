// The planning window FHEUPLAN: two faces, one over the other. The board (tab strip
// SST_PlanGraph over the frame Frm_plangraph: week row DBG_SEM, day header DBG_Entete_Graph,
// board grid DBG_PLANGRAPH, start date, scroll, zoom and selection) shows the planned hours
// from Board_Start_Date on per job, job and section, section or operator; the entry sheet
// (FRM1_Feuille: date box CTX_Date, grid DBG_HEUP bound to DBD_HEUP) shows the rows of one date.
//
// The code is split by concern: fheuplan.cpp (events wiring, load, activation, unload, keys,
// tab change, quit), fheuplan_design.cpp, fheuplan_build.cpp (Affich_Graph, the range, the day
// header, the week row, Recaler_Graph), fheuplan_jobs.cpp (tabs 0 and 1), fheuplan_loads.cpp
// (tabs 2 and 3), fheuplan_navigation.cpp (scroll, zoom, start date, header double click,
// closing the board), fheuplan_select.cpp (the selection frame and its tests),
// fheuplan_sheet.cpp (the entry sheet's date box and grid).
#pragma once

#include "planning/rules.h"
#include "ui/form.h"

#include "db/db.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <optional>
#include <string>

namespace planning {

// Columns of the entry grid DBG_HEUP.
namespace heup {
inline constexpr int Operator = 1, Section = 2, Number = 3, Planned = 4, Notes = 5, Date = 6, Operator_Name = 7,
                     Section_Label = 8;
}

// Tabs of SST_PlanGraph.
namespace tab {
inline constexpr int Summary = 0, Detail = 1, Sections = 2, Operators = 3;
}

class FHEUPLAN : public ui::Form {
public:
    explicit FHEUPLAN(ui::App& app);
    static const ui::FormDesign& Design();

    // --- Board construction (fheuplan_build.cpp) ---
    // Builds the board: scope -1 a full build (range, header, week row, width), else the planning
    // row whose pair alone is redrawn on tabs 0 and 1. The width is taken by a full build only.
    // False when nothing is planned from the start date on (the board is then closed) or when the
    // first query failed.
    bool Affich_Graph(int scope, std::optional<double> width = std::nullopt);
    // The week row from the header's first visible day.
    void Calcul_Semaines();
    // Sizes the board's row-header column so that its column 1 lies under the header's.
    void Recaler_Graph();

    // --- Drawing (fheuplan_jobs.cpp, fheuplan_loads.cpp) ---
    void Affiche_Graph_Affaires(int scope);
    void Affiche_Graph_DetAff(int scope);
    void Affiche_Graph_Sections();
    void Affiche_Graph_Oper();
    // Draws the current tab (-1: every row).
    void Draw_Current_Tab(int scope);

    // --- Row helpers ---
    std::string Get_Row_Job(int row) const;
    // The section of a tab-1 row; "Entête de ligne incorrect" and "" when the header holds none.
    std::string Get_Row_Section(int row);
    void Get_Period_Bounds(int row, int column, db::Date& first, db::Date& last) const;
    db::Date Column_To_Date(int column) const { return planning::Column_To_Date(Board_Start_Date, column); }
    int Date_To_Column(const db::Date& d) const { return planning::Date_To_Column(Board_Start_Date, d, Day_Count); }

    // --- Selection (fheuplan_select.cpp): tests of the current job (Jobs_Table) or order
    // (Orders_Table) against the criteria, read once per drawing; a field is read only where a
    // criterion asks for it ---
    bool Calc_Select_Aff(const Criteria& c);
    bool Calc_Sel_OF(const Criteria& c);
    Criteria Read_Criteria();

    // --- Entry sheet (fheuplan_sheet.cpp) ---
    void Refresh_Spread();
    void Affiche_Infos(int row);

    // --- Board navigation (fheuplan_navigation.cpp) ---
    void Cmd_Close_Graph_Click();
    void Cmd_VisuGraph_Click();
    void Scroll_To_Column(int column);

    // State read by the tests and the other files of the window.
    const db::Date& Start_Date() const { return Board_Start_Date; }
    std::int32_t Days() const { return Day_Count; }
    double Board_Column_Width() const { return Column_Width; }
    int Access() const { return Access_Level; }

protected:
    // --- window (fheuplan.cpp) ---
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
    void SST_PlanGraph_Click(int PreviousTab);
    void Cmd_Quitter_Click();
    void Read_User_Field_Labels();
    // Which face is seen: the other is hidden, so that its controls take no key or click.
    void Show_Board_Face();
    void Show_Sheet_Face();

    // --- navigation (fheuplan_navigation.cpp) ---
    void Cmd_mois_back_Click();
    void Cmd_mois_fwd_Click();
    void Cmd_sem_back_Click();
    void Cmd_sem_fwd_Click();
    void CMD_ZOOM_Click(int Index);
    void CTX_DatDebGraph_LostFocus();
    void DBG_Entete_Graph_DblClick(int Col, int Row);
    void Board_TopLeftChange(int OldLeft, int OldTop, int NewLeft, int NewTop);
    int Filled_Header_Columns() const;

    // --- selection frame (fheuplan_select.cpp) ---
    void Cmd_Select_Click();
    void Cmd_FermerSelect_Click();
    void Cmd_Sel_OK_Click();
    void Selection_Date_LostFocus(ui::TextBox& box);
    std::optional<Planned_Span> Planned_Span_Of(const std::string& number);
    void Selection_Error(const std::string& label, const std::exception& e);  // one per drawing

    // --- entry sheet (fheuplan_sheet.cpp) ---
    void CTX_Date_KeyPress(int& KeyAscii);
    void CTX_Date_LostFocus();
    void Cmd_Cal_Date_Click();
    void DBG_HEUP_GotFocus();
    void DBG_HEUP_DataFill(int Col, int Row);
    void Fill_Display_Columns(int row);
    void Lock_Entry_Grid();  // every cell locked, no permanent edit mode
    // An active operator's last and first names (DBD_OPE).
    std::optional<std::pair<std::string, std::string>> Find_Operator(const std::string& code);

    // --- drawing helpers (fheuplan_jobs.cpp, fheuplan_loads.cpp) ---
    void Prepare_Job_Board();              // full redraw: rows, widths, white sheet, silver days
    void Prepare_Row_Pair(int row);        // one-row redraw: the pair cleared, silver days again
    void Prepare_Load_Board();             // tabs 2 and 3: one row, silver column headers
    bool Calendar_Has(const db::Date& d);  // the day has a TCAL row (rate 0 or Null included)
    struct Section_Info {
        bool found = false;
        double capacity = 0;
        std::string label;
    };
    // A section of TSEC (DBD_SEC), looked up once per build.
    const Section_Info& Section(const std::string& code);
    // The planned hours of every job, order and operator on that section and day (closed rows
    // left out).
    double Section_Load(const db::Date& day, const std::string& section);
    void Forget_Lookups();
    const std::map<std::string, std::string>& Active_Operator_Names();
    static std::string Upper_Code(const std::string& code);
    std::optional<db::Date> Latest_Delivery();
    void Write_Day_Header();
    void Paint_Load(int col, int row, long long load, const std::string& text);
    void Paint_Day(int col, int row, double planned, double done, Colour planned_colour);
    void Set_Day_Widths();  // every day column Column_Width wide, the row headers kept
    void Add_Row_Pair();
    void Reserve_Pairs(db::Recordset& q, bool by_section);
    // The pairs of the job views' queries (by job, by job and section), counted once per build
    // (the queries are read once per build); -1 until counted.
    int pairs_[2] = {-1, -1};
    int rows_drawn_ = 0;  // a full redraw of a job view: the rows drawn so far, the empty pair included
    void Draw_Loads(db::Recordset& q, const char* code_field, const std::function<std::string(const std::string&)>& header_of,
                    const std::function<long long(const std::string&, double)>& load_of);
    struct Item;
    struct Drawing;  // what a drawing of a job view reads once: criteria, field positions
    Drawing Start_Drawing();
    // The labels, planned start and end and selection of a job or order (tab 1: detail labels).
    Item Look_Up_Item(const std::string& number, bool detail, const Drawing& drawing);
    void Put_Marks(int row, const db::Date& start, const db::Date& end, bool normal_weight);
    // One message per drawing.
    void Drawing_Error(const std::string& label, const std::exception& e);

    // --- the editing half (fheuplan_edit.cpp, fheuplan_lists.cpp, fheuplan_periods.cpp,
    // fheuplan_drag.cpp, fheuplan_frames.cpp) ---
    void Wire_Editing();    // the constructor's wiring of the editing half
    void Editing_Loaded();  // the end of the load: buttons and locks by access level
    bool Writes() const { return Access_Level == 2; }
    // Entry grid.
    void DBG_HEUP_Change(int Col, int Row);
    void DBG_HEUP_Click(int Col, int Row);
    void DBG_HEUP_KeyDown(int& KeyCode, int Shift);
    void DBG_HEUP_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);
    void DBG_HEUP_EditError(int Col, int Row, int Code);
    void Mark_Row(int row);
    void Keep_Unchecked_Row_Out();
    bool Any_List_Visible() const;
    void Show_List(ui::Frame& frame, ui::Grid& grid);
    void Hide_Frame(ui::Frame& frame);
    void Close_Detail(ui::Frame& frame);
    void Cmd_AFFAIRE_Click();
    // Code checks and pick lists.
    bool Control_Saisie(int Col, int Row, const std::string& Text);
    void List_Pick(ui::Grid& list);
    void List_KeyDown(ui::Grid& list, int& KeyCode);
    void Ensure_Job_List();
    // Period commands.
    void CMD_REFRESH_Click();
    void Glisser_Plage(int row, int first_column, int target_column, int length);
    void M_ChoixOpe_Click();
    void M_SupprPeriod_Click();
    void M_AllongePeriod_Click();
    void DBG_SELECT_Toggle(int Col, int Row);
    void DBG_SELECT_DataFill(int Col, int Row);
    void Cmd_OkChoixOpe_Click();
    void Cmd_Fermer_ChoixOpe_Click();
    void Period_Failure(const std::string& handler, const std::exception& e, int redraw_scope);
    // Drag and the board's mouse.
    void DBG_PLANGRAPH_MouseDown(int Button, int Shift, double X, double Y);
    void DBG_PLANGRAPH_MouseMove(int Button, int Shift, double X, double Y);
    void DBG_PLANGRAPH_MouseUp(int Button, int Shift, double X, double Y);
    void DBG_PLANGRAPH_RightClick(int Col, int Row);
    void Drop(double X);
    int Row_Under(double Y, double& top, double& height);
    // Frames.
    void DBG_PLANGRAPH_DblClick(int Col, int Row);
    void DBG_PLANGRAPH_KeyDown(int& KeyCode, int Shift);
    void Show_Job_Frame(int row);
    void Show_Section_Frame(int row);
    void Show_Operator_Frame(int row);
    std::string Find_Number_Client(const std::string& number);
    void Show_Frame(ui::Frame& frame, ui::TextBox& focus);

    // ---------------------------------------------------------------------------------------
    // Window state.
    // ---------------------------------------------------------------------------------------
    db::Recordset Orders_Table;         // TOFA on PrimaryKey
    db::Recordset Calendar_Table;       // TCAL, read only, on its primary index
    db::Recordset Hours_Table;          // THEU on PrimaryKey (the period commands write through it)
    db::Recordset Standard_Jobs_Table;  // TAFS on PrimaryKey, opened on first need
    db::Recordset Jobs_Table;           // TAFF on PrimaryKey: the keyed look-up of the listed jobs
    db::Recordset Plan_By_Job;          // tab 0: NumAff, CODSEC, DATEP, HEURES, HReel
    db::Recordset Plan_By_Job_Section;  // tab 1: the same and CODOPE
    db::Recordset Plan_By_Section;      // tab 2: NumAff, CODSEC, DATEP, HEURES
    db::Recordset Plan_By_Operator;     // tab 3: NumAff, CODOPE, DATEP, HEURES
    db::Recordset Section_Load_Query;   // the planned load of one section on one day (prepared once)
    int Access_Level = 2;
    db::Date Board_Start_Date{};
    bool First_Activation = true;
    std::int32_t Day_Count = 0;
    int Columns_Per_Day = 1;
    double Column_Width = kDefaultColumnWidth;
    double Min_Column_Width = kMinColumnWidth;
    bool Order_Message_Shown = false;
    // A drag on the board (the editing half of the window).
    bool Drag_Armed = false;
    int Drag_Row = 0, Drag_Start_Column = 0, Drag_End_Column = 0;
    double Drag_Area_Left = 0, Drag_Cell_Width = 0;
    // The start-date box has been changed once (its leaving rebuilds from then on).
    bool Start_Date_Changed = false;
    // A drawing shows one message at most, and one of the selection tests.
    bool drawing_error_shown_ = false;
    bool selection_error_shown_ = false;
    // The entry grid takes typing (the editing half sets it for a read-write profile); until
    // then every cell is locked.
    bool Entry_Editing = false;
    int filled_row_ = 0;  // the row whose display columns the row fill last wrote
    // The operator choice: the period, number and section it was opened for.
    struct Choice {
        db::Date first{}, last{};
        std::string number, section;
        int row = 0;
    };
    Choice choice_;
    std::pair<int, int> changed_cell_{};  // the entry grid's cell typed into since it was checked
    bool choice_filling_ = false;
    // The drop waits for the release or the first move without a button.
    double drag_marker_left_ = 0, drag_marker_width_ = 0;
    bool drag_pressed_above_ = false;
    // Board_TopLeftChange is following a move made by code.
    bool following_ = false;
    // The load failed: the first activation closes the window.
    bool load_failed_ = false;
    // The last Affich_Graph could not read the hours (not: found nothing planned).
    bool graph_failed_ = false;
    // Look-ups of one build: days without a calendar row by column, sections, section loads.
    std::vector<char> day_off_;
    std::map<std::string, Section_Info> sections_;
    std::map<std::pair<std::int32_t, std::string>, double> section_loads_;
    bool section_loads_read_ = false;
    std::map<std::string, std::string> operator_names_;
    bool operator_names_read_ = false;

    // ---------------------------------------------------------------------------------------
    // Controls.
    // ---------------------------------------------------------------------------------------
    // The board.
    ui::TabSet& SST_PlanGraph = Ctl<ui::TabSet>("SST_PlanGraph");
    ui::Frame& Frm_plangraph = Ctl<ui::Frame>("Frm_plangraph");
    ui::Grid& DBG_SEM = Ctl<ui::Grid>("DBG_SEM");
    ui::Grid& DBG_Entete_Graph = Ctl<ui::Grid>("DBG_Entete_Graph");
    ui::Grid& DBG_PLANGRAPH = Ctl<ui::Grid>("DBG_PLANGRAPH");
    ui::TextBox& CTX_DatDebGraph = Ctl<ui::TextBox>("CTX_DatDebGraph");
    ui::CommandButton& Cmd_mois_back = Ctl<ui::CommandButton>("Cmd_mois_back");
    ui::CommandButton& Cmd_mois_fwd = Ctl<ui::CommandButton>("Cmd_mois_fwd");
    ui::CommandButton& Cmd_sem_back = Ctl<ui::CommandButton>("Cmd_sem_back");
    ui::CommandButton& Cmd_sem_fwd = Ctl<ui::CommandButton>("Cmd_sem_fwd");
    ui::CommandButton& Cmd_Close_Graph = Ctl<ui::CommandButton>("Cmd_Close_Graph");
    ui::CommandButton& CMD_REFRESH = Ctl<ui::CommandButton>("CMD_REFRESH");
    ui::CommandButton& Cmd_Select = Ctl<ui::CommandButton>("Cmd_Select");
    // The selection frame.
    ui::Frame& Frm_Select = Ctl<ui::Frame>("Frm_Select");
    ui::CheckBox& CHK_Sel_Aff = Ctl<ui::CheckBox>("CHK_Sel_Aff");
    ui::CheckBox& CHK_Sel_OF = Ctl<ui::CheckBox>("CHK_Sel_OF");
    ui::CheckBox& CHK_Sel_Neuf = Ctl<ui::CheckBox>("CHK_Sel_Neuf");
    ui::CheckBox& CHK_Sel_Repar = Ctl<ui::CheckBox>("CHK_Sel_Repar");
    ui::PictureBox& Pic_Sel_AFF = Ctl<ui::PictureBox>("Pic_Sel_AFF");
    ui::PictureBox& Pic_Sel_OF = Ctl<ui::PictureBox>("Pic_Sel_OF");
    ui::TextBox& CTX_SEL_CODCLI = Ctl<ui::TextBox>("CTX_SEL_CODCLI");
    ui::TextBox& CTX_SEL_CM = Ctl<ui::TextBox>("CTX_SEL_CM");
    ui::Label& CTL_Sel_AffUser1 = Ctl<ui::Label>("CTL_Sel_AffUser1");
    ui::TextBox& CTX_Sel_AffUser1 = Ctl<ui::TextBox>("CTX_Sel_AffUser1");
    ui::Label& CTL_Sel_AffUser2 = Ctl<ui::Label>("CTL_Sel_AffUser2");
    ui::TextBox& CTX_Sel_AffUser2 = Ctl<ui::TextBox>("CTX_Sel_AffUser2");
    ui::TextBox& CTX_Sel_Codart = Ctl<ui::TextBox>("CTX_Sel_Codart");
    ui::TextBox& CTX_Sel_Imput = Ctl<ui::TextBox>("CTX_Sel_Imput");
    ui::TextBox& CTX_Sel_CLIOF = Ctl<ui::TextBox>("CTX_Sel_CLIOF");
    ui::TextBox& CTX_Sel_MinDatdeb = Ctl<ui::TextBox>("CTX_Sel_MinDatdeb");
    ui::TextBox& CTX_Sel_MaxDatdeb = Ctl<ui::TextBox>("CTX_Sel_MaxDatdeb");
    ui::TextBox& CTX_Sel_MinDatfin = Ctl<ui::TextBox>("CTX_Sel_MinDatfin");
    ui::TextBox& CTX_Sel_MaxDatfin = Ctl<ui::TextBox>("CTX_Sel_MaxDatfin");
    ui::CommandButton& Cmd_Sel_OK = Ctl<ui::CommandButton>("Cmd_Sel_OK");
    ui::CommandButton& Cmd_FermerSelect = Ctl<ui::CommandButton>("Cmd_FermerSelect");
    // Frames of the editing half, hidden here.
    ui::Frame& Frm_info_graph = Ctl<ui::Frame>("Frm_info_graph");
    ui::Frame& Frm_detail = Ctl<ui::Frame>("Frm_detail");
    ui::Frame& Frm_ChoixOpe = Ctl<ui::Frame>("Frm_ChoixOpe");
    ui::Frame& Frm_DetAff = Ctl<ui::Frame>("Frm_DetAff");
    ui::Frame& Frm_DetSec = Ctl<ui::Frame>("Frm_DetSec");
    ui::Frame& Frm_DetOper = Ctl<ui::Frame>("Frm_DetOper");
    // The entry sheet.
    ui::Frame& FRM1_Feuille = Ctl<ui::Frame>("FRM1_Feuille");
    ui::TextBox& CTX_Date = Ctl<ui::TextBox>("CTX_Date");
    ui::TextBox& CTX_NOMOPE = Ctl<ui::TextBox>("CTX_NOMOPE");
    ui::CommandButton& Cmd_Cal_Date = Ctl<ui::CommandButton>("Cmd_Cal_Date");
    ui::CommandButton& Cmd_AFFAIRE = Ctl<ui::CommandButton>("Cmd_AFFAIRE");
    ui::CommandButton& Cmd_VisuGraph = Ctl<ui::CommandButton>("Cmd_VisuGraph");
    ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
    ui::Grid& DBG_HEUP = Ctl<ui::Grid>("DBG_HEUP");
    ui::DataSource& DBD_HEUP = Ctl<ui::DataSource>("DBD_HEUP");
    ui::DataSource& DBD_SEC = Ctl<ui::DataSource>("DBD_SEC");
    ui::DataSource& DBD_OPE = Ctl<ui::DataSource>("DBD_OPE");
    ui::DataSource& DBD_AFF = Ctl<ui::DataSource>("DBD_AFF");
    // The pick lists of the entry grid (the editing half fills and opens them).
    ui::Frame& FRM1_OPE = Ctl<ui::Frame>("FRM1_OPE");
    ui::Frame& FRM1_SEC = Ctl<ui::Frame>("FRM1_SEC");
    ui::Frame& FRM1_AFF = Ctl<ui::Frame>("FRM1_AFF");
    ui::Grid& DBG_OPE = Ctl<ui::Grid>("DBG_OPE");
    ui::Grid& DBG_SEC = Ctl<ui::Grid>("DBG_SEC");
    ui::Grid& DBG_AFF = Ctl<ui::Grid>("DBG_AFF");
    // The frames of the board and the operator choice.
    ui::Grid& DBG_DetAFF = Ctl<ui::Grid>("DBG_DetAFF");
    ui::Grid& DBG_DetSec = Ctl<ui::Grid>("DBG_DetSec");
    ui::Grid& DBG_DetOper = Ctl<ui::Grid>("DBG_DetOper");
    ui::PictureBox& Pic_DetAff_FRMOF = Ctl<ui::PictureBox>("Pic_DetAff_FRMOF");
    ui::TextBox& CTX_DetAff_TotH = Ctl<ui::TextBox>("CTX_DetAff_TotH");
    ui::TextBox& CTX_DetSec_TotH = Ctl<ui::TextBox>("CTX_DetSec_TotH");
    ui::TextBox& CTX_Detoper_TotH = Ctl<ui::TextBox>("CTX_Detoper_TotH");
    ui::TextBox& CTX_DETAIL = Ctl<ui::TextBox>("CTX_DETAIL");
    ui::Grid& DBG_SELECT = Ctl<ui::Grid>("DBG_SELECT");
    ui::PictureBox& Pic_pointer = Ctl<ui::PictureBox>("Pic_pointer");
    ui::Menu& M_AffectOpe = Ctl<ui::Menu>("M_AffectOpe");
};

// The statements of the board's four grouped queries from a start date (the Jet dialect), and of
// the planned load of every section and day from a bound start date.
std::string Job_Summary_Sql(const db::Date& start);
std::string Job_Section_Sql(const db::Date& start);
std::string Section_Load_Sql(const db::Date& start);
std::string Operator_Load_Sql(const db::Date& start);
std::string Day_Section_Loads_Sql();

// The job list of the pick list (DBD_AFF): read when the list is first needed.
inline constexpr const char* kJobListSql = "select *  from TAFF  where TAFF_Etat <> \"S\" order by TAFF_NumAff desc;";

// Hangs the planning window on its menu item M_PLAN_MAN and its task button.
void Wire_Planning();

}  // namespace planning
