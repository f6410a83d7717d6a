// The hours tools of the office program: the list of every hour (FHEULISTE), the monitor of the
// operations in progress (FPOINTEUSE), the import of a fixed-width text file (FASCTMPS), the
// integration of clocked segments (FBARTMPS), the archive (FARCHIVE) and the restore (FRESTAURE).
//
// Each window is opened from its menu item through Open(request): a request marked read only
// makes the window write nothing (its writing buttons disabled, its handlers refusing too).
#pragma once

#include "app/app_state.h"
#include "db/db.h"
#include "hours_tools/rules.h"
#include "ui/form.h"

#include <optional>
#include <string>
#include <vector>

namespace timerec {

// Hangs the six windows on their menu items.
void Wire_Hours_Tools();

// ---- FHEULISTE ---------------------------------------------------------------------------------

class FHEULISTE : public ui::Form {
public:
    explicit FHEULISTE(ui::App& app);
    static const ui::FormDesign& Design();
    void Open(const core::Menu_Request& request);

    void Show_Detail(int row);
    void Clear_Row_Selection();
    const Query_History& History() const { return history_; }

    static constexpr const char* kInitialQuery = "select * from THEU order by THEU_Date DESC, THEU_CodOpe";

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& Cancel) override;

    void DBG_Liste_DataFill(int Col, int Row);
    void DBG_Liste_Click(int Col, int Row);
    void DBG_Liste_KeyDown(int& KeyCode, int Shift);
    void CMD_Modif_Click();
    void CMD_OKModif_Click();
    void CMD_Suppr_Click();
    void Close_Detail();
    void Filter(const std::string& query);
    void Cmd_ToolBar_Click(int index);
    void Cmd_RestaureSQL_Click();
    void CMD_REFRESH_Click();
    bool Refuse_Read_Only();

    bool read_only_ = false;
    bool Window_Loading = false;
    Query_History history_;
    int detail_row_ = -1;                  // the grid row shown in the frame
    std::optional<db::Bookmark> detail_;   // its record
    db::Recordset Operators_, Sections_;

    ui::Grid& DBG_Liste = Ctl<ui::Grid>("DBG_Liste");
    ui::DataSource& DBD_HEU = Ctl<ui::DataSource>("DBD_HEU");
    ui::Frame& FRM_Detail = Ctl<ui::Frame>("FRM_Detail");
    ui::TextBox& CTX_NBRHREA = Ctl<ui::TextBox>("CTX_NBRHREA");
};

// ---- FPOINTEUSE --------------------------------------------------------------------------------

class FPOINTEUSE : public ui::Form {
public:
    explicit FPOINTEUSE(ui::App& app);
    static const ui::FormDesign& Design();
    void Open(const core::Menu_Request& request);

    void Confirm_Close_All();
    void Close_All_Operations();

private:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void Refresh_List();
    void Timer2_Tick();
    void Cmd_Cloturer_Click();

    bool read_only_ = false;
    db::Recordset Hours_Table;

    ui::Grid& DBG_SAI = Ctl<ui::Grid>("DBG_SAI");
    ui::DataSource& DBD_SAI = Ctl<ui::DataSource>("DBD_SAI");
    ui::Shape& SHP_Bip = Ctl<ui::Shape>("SHP_Bip");
    ui::Label& CTL_Time = Ctl<ui::Label>("CTL_Time");
};

// ---- FASCTMPS ----------------------------------------------------------------------------------

// Books the records of a file's content into THEU, in file order, one transaction committed up to
// a failing record. `count` is the number of records processed; the failure's description is
// returned ("" when every record was booked).
struct Import_Result {
    long count = 0;
    long booked = 0;
    std::string error;
};
Import_Result Import_Hours(db::Database& main, std::string_view content);
// Reads the whole import file into `content`. Returns the failure's description, "" when read: a
// file that is not there, a folder, a pipe or a device (never opened: nothing to wait for), a file
// that cannot be read.
std::string Read_Import_File(const std::string& file, std::string& content);

class FASCTMPS : public ui::Form {
public:
    explicit FASCTMPS(ui::App& app);
    static const ui::FormDesign& Design();
    void Open(const core::Menu_Request& request);

private:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void Cmd_OK_Click();

    bool read_only_ = false;
};

// ---- FBARTMPS ----------------------------------------------------------------------------------

struct Integration_Result {
    enum class Status { Done, No_Segment, No_Piece, Failed };
    Status status = Status::Done;
    long written = 0;    // THEU rows written
    long ignored = 0;    // rows ending before they start, left out
    bool wrote = false;  // step 8 was reached (the count box shows `written`)
    std::string error;
};
// The integration of the segments of [first, last] (operators beginning with `prefix` when not
// empty) into THEU of `main`, the pieces going through TMP_CAL of `local`.
Integration_Result Integrate_Clockings(db::Database& main, db::Database& local, const db::Date& first,
                                       const db::Date& last, const std::string& prefix);

class FBARTMPS : public ui::Form {
public:
    explicit FBARTMPS(ui::App& app);
    static const ui::FormDesign& Design();
    void Open(const core::Menu_Request& request);
    db::Date Filled_Until() const { return Filled_Until_Date_; }

private:
    void Form_Load() override;
    std::optional<db::Date> Leave_Date_Box(const char* name);
    void CTX_DATDEB_LostFocus();
    void CTX_DATFIN_LostFocus();
    void Cmd_OK_Click();

    bool read_only_ = false;
    db::Date Filled_Until_Date_;
};

// ---- FARCHIVE, FRESTAURE -----------------------------------------------------------------------

class FARCHIVE : public ui::Form {
public:
    explicit FARCHIVE(ui::App& app);
    static const ui::FormDesign& Design();
    void Open(const core::Menu_Request& request);

private:
    void Form_Load() override;
    void Date_LostFocus(const char* box, const char* message);
    void Cmd_OK_Click();
    bool Crea_MDBArchive(const Archive_Name& name, bool& replace);
    bool Crea_Requetes(const std::string& attached, Archive_Statements& statements);
    void Run(const Archive_Name& name, bool replace);

    bool read_only_ = false;
};

class FRESTAURE : public ui::Form {
public:
    explicit FRESTAURE(ui::App& app);
    static const ui::FormDesign& Design();
    void Open(const core::Menu_Request& request);

private:
    void Form_Load() override;
    void Cmd_OK_Click();
    bool Check_Archive_File();
    bool Check_Archive_Content(db::Database& exclusive, const std::string& attached);

    bool read_only_ = false;
    Archive_Name archive_;
    db::Date check_date_;
};

}  // namespace timerec
