// The main menu window MENUTMPS (the program's first window: its load handler runs the start-up),
// its menu tree and task buttons, and the welcome window FAcceuil shown under it.
//
// Later windows hang on the menu with Wire_Menu_Item (app_state.h). A window with a task button
// calls Allumer_Menu("<button>") in its load handler and Eteindre_Menu("<button>") in its unload
// handler. Dialogs centre themselves in the area under the menu with Child_Form_Position.
#pragma once

#include "ui/form.h"

#include <string>
#include <string_view>
#include <vector>

namespace core {

// One item of the main menu's tree, in design order.
struct Menu_Item_Info {
    const char* name;         // "M_OPE"
    const char* parent;       // the submenu it belongs to; "" for a title of the menu bar
    int number;               // its own number (the rights editor indents its list by it); 0 none
    const char* caption;      // the system's text
    const char* window;       // the window it opens; "" for submenus, separators and Quit
    int mode;                 // ui::vbModeless / ui::vbModal; -1 opens nothing
    const char* task_button;  // the task button standing for its window; "" none
};
const std::vector<Menu_Item_Info>& Menu_Items();
// The item a task button stands for ("" when the name is no task button's).
std::string Item_Of_Task_Button(std::string_view button);

class MENUTMPS : public ui::Form {
public:
    explicit MENUTMPS(ui::App& app);
    static const ui::FormDesign& Design();

    // Runs a menu item as its click does (the task buttons call it too).
    void Choose(const std::string& item);

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
    void Follow_Frame();

    bool menu_restore_pending_ = false;
    // The window system's frame the start-up laid the strip out with, and where it put the
    // welcome window (-1: nowhere).
    double laid_out_frame_ = 0;
    double welcome_top_ = -1;
};

class FAcceuil : public ui::Form {
public:
    explicit FAcceuil(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    bool calibre_ = false;
};

// Shows a task button of the main menu, right of the visible ones.
void Allumer_Menu(const std::string& name);
// Hides a control of the main menu and closes the gap it leaves among the task buttons.
void Eteindre_Menu(const std::string& name);

// Ends the program: every loaded window but the main menu first gets its unload handling (so
// that a row being edited is written), newest first; then the program ends at once.
[[noreturn]] void Quit_Program();
// The same unload handling without the end: every loaded window but the main menu and `keep`,
// newest first (a window about to take the production database for itself).
void Unload_Other_Windows(const ui::Form* keep);

// Where a child window of that size goes: centred in the area under the main menu, and
// horizontally on the main menu window. `offset` >= 0 puts its top that far below the area's
// top instead of centring it vertically.
void Child_Form_Position(ui::Form& form, double offset = -1);

// The pictures of the design: the welcome picture and the background of the menu strip ("" when
// the program was installed without them).
std::string Welcome_Design_Picture();
std::string Strip_Design_Picture();
// True when the file is there and holds a picture the view can show (PNG, JPEG, BMP or GIF).
bool Is_Readable_Picture(const std::string& path);

}  // namespace core
