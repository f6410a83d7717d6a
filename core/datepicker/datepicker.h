// Date pickers: F4 in a date box (or its calendar button) opens a calendar beside the box; a day
// chosen is written into the box that had the focus. F_CALENDAR uses the calendar control,
// F_CALENDAR2 the month view; the CALENDRIER setting chooses.
#pragma once

#include <optional>

#include "db/db.h"
#include "ui/form.h"

namespace core {

// True from the moment a date box asks for a picker until the picker is gone: the windows' own
// checks of a date box skip while it is set (opening the picker takes the focus from the box).
bool& Calendar_Request_Flag();

// Opens the picker the settings choose, modal; the month view when the calendar cannot open.
// Errors are ignored; the flag is false afterwards, on every path.
void Show_Calendar();

// The key-down handling every date box shares: F4 is consumed and opens the picker.
void Date_Box_KeyDown(int& KeyCode, int Shift);

// Where a picker of this size goes beside a control (twips, screen): right of it, its top on
// the control's top; moved to the control's left or its bottom on the control's bottom when it
// would pass the screen's edge. Over a grid: centred on the window.
struct Picker_Place {
    double left = 0, top = 0;
};
Picker_Place Place_Picker(const ui::Control& target, double width, double height, double screenWidth,
                          double screenHeight);

class F_CALENDAR : public ui::Form {
public:
    explicit F_CALENDAR(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;

    ui::Control* Picker_Target = nullptr;
    ui::CalendarControl& CAL = Ctl<ui::CalendarControl>("CAL");
};

class F_CALENDAR2 : public ui::Form {
public:
    explicit F_CALENDAR2(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void CAL_KeyDown(int& KeyCode, int Shift);
    void Form_Unload(int& Cancel) override;

    ui::Control* Picker_Target = nullptr;
    std::optional<db::Date> Picker_Start_Date;
    ui::CalendarControl& CAL = Ctl<ui::CalendarControl>("CAL");
};

}  // namespace core
