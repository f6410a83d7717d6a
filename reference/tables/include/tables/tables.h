// The reference tables' windows: the operators (FOPE), sections (FSEC) and payroll events (FEVP)
// editors and the working-day calendar (FCAL), hung on the main menu by Wire_Reference_Tables.
#pragma once

#include "tables/table_editor.h"

#include "db/db.h"
#include "ui/form.h"

#include <optional>
#include <string>

namespace reference {

// Hangs the four windows on their menu items: "Opérateurs", "Sections", "Evènements non
// productifs" (modeless, each with its task button) and "Calendrier" (modal).
void Wire_Reference_Tables();

// Operators (TOPE): active ones first; the "Img" column opens the operator's documents.
class FOPE : public Table_Editor {
public:
    explicit FOPE(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Leave_Cell_Checks(int Col, int Row, int NewCol, int NewRow, bool& Cancel) override;
    void Grid_Clicked(int Col, int Row) override;
};

// Sections (TSEC), with the list of the commercial product's imputations (TIMP).
class FSEC : public Table_Editor {
public:
    explicit FSEC(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Point_Other_Sources() override;
    void Grid_Focus_Gained() override;
    void Grid_Other_Key(int& KeyCode, int Shift) override;
    void Leave_Cell_Checks(int Col, int Row, int NewCol, int NewRow, bool& Cancel) override;
    void DBG_TSEC_Change(int Col, int Row);
    void DBG_ListeImput_KeyDown(int& KeyCode, int Shift);
    void Choose_Imputation();
    void Open_List(const std::string& from);
    void Close_List(bool focusGrid);
    bool Commercial_Absent() const { return commercial_absent_; }

    bool commercial_absent_ = false;
    ui::Grid& DBG_TSEC = Ctl<ui::Grid>("DBG_TSEC");
    ui::Frame& FRM1_ListeImput = Ctl<ui::Frame>("FRM1_ListeImput");
    ui::DataSource& DBD_TIMPUT = Ctl<ui::DataSource>("DBD_TIMPUT");
    ui::Grid& DBG_ListeImput = Ctl<ui::Grid>("DBG_ListeImput");
};

// Payroll events (TEVP): a code typed twice is told at once.
class FEVP : public Table_Editor {
public:
    explicit FEVP(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Leave_Cell_Always(int Col, int Row, int NewCol, int NewRow, bool& Cancel) override;

    bool duplicate_reported_ = false;
};

// The working-day calendar (TCAL) and the default rate of each weekday (TPAR).
class FCAL : public ui::Form {
public:
    explicit FCAL(ui::App& app);
    static const ui::FormDesign& Design();
    bool Read_Only() const { return read_only_; }

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Date_Box_KeyPress(int& KeyAscii);
    void Rate_Box_KeyPress(int& KeyAscii);
    void Cmd_Ajouter_Click();
    void Cmd_AjouterJour_Click();
    void Cmd_DEL_Click();
    void DBG_CAL_KeyDown(int& KeyCode, int Shift);
    void Refresh_Grid();
    void Find_Day(const std::string& criteria, const db::Date& date);
    double Rate_Of(int weekday) const;  // the box as it stands; an error when it holds no number
    std::string Label_Of(int weekday) const;

    bool read_only_ = false;
    ui::DataSource& DBD_CAL = Ctl<ui::DataSource>("DBD_CAL");
    ui::Grid& DBG_CAL = Ctl<ui::Grid>("DBG_CAL");
    ui::TextBox& CTX_DATFIN = Ctl<ui::TextBox>("CTX_DATFIN");
    ui::TextBox& CTX_JOURNEE = Ctl<ui::TextBox>("CTX_JOURNEE");
    ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
};

}  // namespace reference
