// Keyboard macros: texts of keystrokes in the Send_Keys notation, with the marker "[ImpEcran]"
// where the active window is to be printed, kept in TMACRO of the production database for one
// window (by its name) or for every window ("*"). The editor FMACRO, the runner Run_Form_Macro
// with its choice window FSELMACRO, and the player Play_Macro.
#pragma once

#include "ui/form.h"

#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr std::string_view Print_Marker = "[ImpEcran]";

// What the runner hands the choice window: the query of the active window's macros and the
// database it read them from.
struct Macro_Vars {
    std::string Macro_List_Sql;
    std::string Macro_Db_Name;
};
Macro_Vars& Macro_State();

// A macro text cut at its print markers (exact letters): the keys before each marker, the
// print, and the keys after the last one. Empty parts are left out.
struct Macro_Step {
    bool print = false;  // print the active window; else send `keys`
    std::string keys;
    friend bool operator==(const Macro_Step&, const Macro_Step&) = default;
};
std::vector<Macro_Step> Split_Macro(std::string_view text);

// Why a macro text cannot be played ("" when it can): each part between the markers must be
// keystroke notation.
std::string Macro_Text_Error(std::string_view text);

// Plays a macro text: its keys go to the window that has the focus when they are delivered (the
// player does not wait for them); each marker prints the active window in landscape and puts the
// printer's orientation back. A text that is not keystroke notation plays nothing and says why.
void Play_Macro(const std::string& text);

// Runs the macros of the active window (its own and those for every window): none, nothing; one,
// played at once; several, chosen in FSELMACRO.
void Run_Form_Macro();

// The editor, opened from the main menu. Read only (the menu item's mark), it writes nothing.
class FMACRO : public ui::Form {
public:
    explicit FMACRO(ui::App& app);
    static const ui::FormDesign& Design();
    void Set_Read_Only(bool readOnly) { read_only_ = readOnly; }

    void Disable_Macro_Editing();
    void Enable_Macro_Editing();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
    void Cmd_ADD_Click();
    void Cmd_Update_Click();
    void Cmd_Annul_Click();
    void Cmd_Quitter_Click();
    void Entry_KeyPress(int& KeyAscii);
    void CTX_FORNAME_LostFocus();
    void DBG_AIDE_DblClick(int Col, int Row);
    void DBG_LSTMAC_KeyDown(int& KeyCode, int Shift);
    bool Table_Empty();
    bool Go_To_Macro(const std::string& name);

    bool read_only_ = false;
    bool adding_ = false;

    ui::DataSource& DBD_LSTMAC = Ctl<ui::DataSource>("DBD_LSTMAC");
    ui::Grid& DBG_LSTMAC = Ctl<ui::Grid>("DBG_LSTMAC");
    ui::TextBox& CTX_NOMMACRO = Ctl<ui::TextBox>("CTX_NOMMACRO");
    ui::TextBox& CTX_FORNAME = Ctl<ui::TextBox>("CTX_FORNAME");
    ui::TextBox& CTX_DETMACRO = Ctl<ui::TextBox>("CTX_DETMACRO");
    ui::Grid& DBG_AIDE = Ctl<ui::Grid>("DBG_AIDE");
    ui::CommandButton& Cmd_ADD = Ctl<ui::CommandButton>("Cmd_ADD");
    ui::CommandButton& Cmd_Update = Ctl<ui::CommandButton>("Cmd_Update");
    ui::CommandButton& Cmd_Annul = Ctl<ui::CommandButton>("Cmd_Annul");
    ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
};

// The choice among the active window's macros; the chosen one plays once the window is closed.
class FSELMACRO : public ui::Form {
public:
    explicit FSELMACRO(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void DBG_LSTMAC_KeyDown(int& KeyCode, int Shift);
    void DBG_LSTMAC_MouseUp(int Button, int Shift, double X, double Y);

    bool double_click_ = false;

    ui::DataSource& DBD_LSTMAC = Ctl<ui::DataSource>("DBD_LSTMAC");
    ui::Grid& DBG_LSTMAC = Ctl<ui::Grid>("DBG_LSTMAC");
    ui::CommandButton& Cmd_Quitter = Ctl<ui::CommandButton>("Cmd_Quitter");
};

}  // namespace core
