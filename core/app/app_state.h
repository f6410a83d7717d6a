// The module state of the office program's start-up, login, rights and main menu: the variables
// the other windows read, and the wiring through which the later windows hang on the menu.
// One instance per program, reached through App_Vars().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ui {
class App;
}

namespace core {

// Access levels of menu items, windows and controls.
using Access_Level = std::int16_t;
inline constexpr Access_Level Access_Hidden = 0;
inline constexpr Access_Level Access_Read_Only = 1;
inline constexpr Access_Level Access_Read_Write = 2;

// What the menu hands to the window one of its items opens.
struct Menu_Request {
    std::string item;        // the menu item's name, e.g. "M_OPE": the window's rights key
    bool read_only = false;  // the item carries the read-only mark: the window must write nothing
    int mode = 0;            // ui::vbModeless or ui::vbModal, as the menu shows this window
};

// Opens (loads and shows, in request.mode) the window of a menu item.
using Menu_Opener = std::function<void(ui::App&, const Menu_Request&)>;

struct App_State {
    // Login (set once, by Check_Login).
    std::string Current_Profile;  // "*" when no profile exists
    bool Logged_In = false;
    // No profile is defined: the user has every right. A flag of its own, so that a profile that
    // happens to be named "*" gets no special rights.
    bool All_Rights = false;

    // TPAR_VerrouTempsSaisi, read at start-up (Null = False); the settings window rewrites it.
    bool Lock_Entered_Times = false;
    // The window state last chosen with F12 (0 normal, 2 maximised).
    std::int16_t Window_State_Pref = 0;

    // Wiring: the opener of each menu item's window (by item name, letter case ignored), set by
    // the subsystems that own the windows before the main menu loads.
    std::map<std::string, Menu_Opener, std::less<>> Menu_Openers;
    // The structure upgrade of the production database (last step of the start-up): true when it
    // appended a field or a table, and the program must then end. None: nothing to upgrade.
    std::function<bool()> Update_Data_Structure;
    // The macros of the active window, run by the main menu's macro button; none: the button
    // stays hidden.
    std::function<void()> Run_Form_Macro;
};

App_State& App_Vars();
// A fresh state (tests).
void Reset_App_Vars();

// Hangs a window on a menu item (a name of Menu_Items(), e.g. "M_OPE"); its task button, if it
// has one, runs the same opener. Replaces an earlier opener of the same item.
void Wire_Menu_Item(const std::string& item, Menu_Opener opener);

}  // namespace core
