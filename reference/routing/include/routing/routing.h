// The routing editor FGAMM (operations of an article in one variant, kept in TGAM), the
// article-code composer FCOMPART it opens, and two dialogs the suite's other products show: the
// lot choice FCHXLOTS and the document template choice FCHXMODL.
#pragma once

#include "app/app_state.h"
#include "db/db.h"
#include "ui/form.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace routing {

// Hangs the routing editor on its menu item and task button.
void Wire_Routings();

class FGAMM : public ui::Form {
public:
    explicit FGAMM(ui::App& app);
    static const ui::FormDesign& Design();

    // Loads the routing of the header's article and variant into the grid.
    void Affiche_Detail();
    core::Access_Level Level() const { return access_; }

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;

    // Header
    void CTX_CODART_PERE_Change();
    void CTX_CODART_PERE_GotFocus();
    void CTX_CODART_PERE_KeyDown(int& KeyCode, int Shift);
    void CTX_CODART_PERE_KeyPress(int& KeyAscii);
    void CTX_TGAM_VarGam_GotFocus();
    void Article_Left();
    void Load_Other_Routing();
    bool Check_Article_Code();
    bool Family_Code(const std::string& code);

    // Entry grid
    void DBG_SaisieGam_GotFocus();
    void DBG_SaisieGam_Click(int Col, int Row);
    void DBG_SaisieGam_Change(int Col, int Row);
    void DBG_SaisieGam_LeaveCell(int Col, int Row, int NewCol, int NewRow, bool& Cancel);
    void DBG_SaisieGam_KeyDown(int& KeyCode, int Shift);
    bool Check_Operation_Number(int row);
    void Delete_Rows();
    void Insert_Row();
    void New_Row();
    void Mark_Row(int row);

    // Pick lists
    void Show_List(ui::Control& panel, ui::Control& grid);
    void Section_Chosen();
    void DBG_ListeSec_KeyDown(int& KeyCode, int Shift);
    void DBG_FOU_KeyDown(int& KeyCode, int Shift);
    void Supplier_Chosen();
    void Cmd_CloseFou_Click();
    void DBG_ListeArti_KeyDown(int& KeyCode, int Shift);
    void Article_Chosen();
    void Article_List_Closed();
    void Position_Article_List(const std::string& code);
    bool Seek_Section(const std::string& code);

    // Record
    void Cmd_Update_Click();
    bool Write_Routing(int& refused_row);
    void Cmd_Annul_Click();
    void Cmd_Delete_Click();
    void Cmd_Quitter_Click();
    void Cmd_Imprimer_Click();
    void Print_Listing();

    // Labour cost, renumbering, insertion
    void Cmd_Calcul_PDR_Click();
    void CTX_Pas_KeyPress(int& KeyAscii);
    void CTX_Pas_LostFocus();
    void Cmd_Renumeroter_Click();
    void Cmd_Inserer_Click();
    void CTX_CodartINS_GotFocus();
    void Take_Composed_Code(const char* box);
    void CTX_CodartINS_KeyPress(int& KeyAscii);
    void Close_Insertion();
    void Cmd_OKInserer_Click();

    bool Writable() const { return access_ == core::Access_Read_Write; }

    core::Access_Level access_ = core::Access_Read_Write;
    std::string list_caller_ = "CTX_CODART_PERE";
    bool section_entered_ = false;
    bool supplier_warned_ = false;
    bool article_typed_ = false;  // the header's article box changed since the window opened
    db::Recordset supplier_table_;
    // The routing the grid was loaded from, and its article's label.
    std::string loaded_article_, loaded_variant_, loaded_label_;
    // The stored routing as the grid read it (none when it could not be read).
    std::optional<std::uint64_t> loaded_fingerprint_;
    // The grid's columns' fields and their types, read at the first save.
    std::vector<std::string> field_names_;
    std::vector<db::FieldType> field_types_;
};

// The article-code composer: the segments of a family's code, checked on Enter, the code handed
// back to the routing editor through Article_Code_Exchange.
class FCOMPART : public ui::Form {
public:
    explicit FCOMPART(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void CTX_ARG_GotFocus(int i);
    void CTX_ARG_KeyPress(int i, int& KeyAscii);
    void CTX_ARG_LostFocus(int i);
    void Build_Code_Suffix();
    void Cmd_OK_Click();
    void Cmd_Annuler_Click();
    std::vector<bool> changed_ = std::vector<bool>(10, false);  // each segment box typed into since the load
};

// The lot choice: the quantity of a stock exit spread over the lots of the hand-over block.
class FCHXLOTS : public ui::Form {
public:
    explicit FCHXLOTS(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Fill_Lot_Grid();
    void Cmd_Annuler_Click();
    void Cmd_Terminer_Click();
    bool refuse_ = false;
    bool filled_ = false;  // filled at the first activation: later ones keep what was typed
};

// The document template choice: the templates of a folder whose names start with a prefix.
class FCHXMODL : public ui::Form {
public:
    explicit FCHXMODL(ui::App& app);
    static const ui::FormDesign& Design();
    static constexpr const char* Standard = "*Standard*";

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Apply();
    void Abandon();
};

}  // namespace routing
