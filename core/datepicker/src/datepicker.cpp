/*
 * Lets the user pick a day in a modal window and writes it, as dd/mm/yyyy text, into the control
 * that was active before. F4 in a date box raises the request flag and calls Show_Calendar, which
 * opens one of two picker windows. Each picker finds its target and its position while loading,
 * sets the day shown when activated, then ends through Choose or Escape, which both unload it. The
 * request flag is shared through Calendar_Request_Flag and is lowered on unload and again when
 * Show_Calendar returns.
 */
#include "datepicker/datepicker.h"

#include "services/declare.h"
#include "services/runtime.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace core {

namespace {

// The active control of the active window: what the picker writes into.
ui::Control* Active_Target(ui::App& app) {
    // The pickers call this while loading and keep the answer, so it relies on the caller's window
    // still being the active one then.
    ui::Form* f = app.ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

void Place(ui::Form& picker, ui::Control* target) {
    if (!target) return;
    // Passes the picker's current width and height through unchanged, so any resizing has to come
    // before this call.
    const ui::Screen& s = picker.app().GetScreen();
    Picker_Place p = Place_Picker(*target, picker.Width(), picker.Height(), s.Width, s.Height);
    picker.Move(p.left, p.top, picker.Width(), picker.Height());
}

// Writes the chosen day into the target, then the picker goes.
void Choose(ui::Form& picker, ui::Control* target, const ui::CalendarControl& cal) {
    const db::Date day = Make_Date(cal.Year(), cal.Month(), cal.Day());
    // A grid's text goes to the cell named by Row and Col, so both are first pointed at the
    // cursor's cell; the general branch would skip that step.
    if (auto* g = dynamic_cast<ui::Grid*>(target)) {
        g->SetRow(g->ActiveRow());
        g->SetCol(g->ActiveCol());
        g->SetText(Format(day, "dd/mm/yyyy"));
    } else if (target) {
        target->SetText(Format(day, "dd/mm/yyyy"));
    }
    picker.Unload();
}

// Enter takes the day shown, Esc leaves without one.
void Picker_Key(ui::Form& picker, ui::Control* target, const ui::CalendarControl& cal, int& KeyCode) {
    // The key is zeroed before the window goes, so it counts as consumed and nothing else acts on
    // it.
    if (KeyCode == ui::key::Return) {
        KeyCode = 0;
        Choose(picker, target, cal);
    } else if (KeyCode == ui::key::Escape) {
        KeyCode = 0;
        picker.Unload();
    }
}

void Show_Today(ui::CalendarControl& cal, std::optional<db::Date> day = std::nullopt) {
    int y = 0, m = 0, d = 0;
    Date_Parts(day ? *day : Today(), y, m, d);
    cal.SetDate(y, m, d);
}

}  // namespace

bool& Calendar_Request_Flag() {
    // One flag for the whole program, created on first use; callers read and write it through the
    // returned reference.
    static bool flag = false;
    return flag;
}

Picker_Place Place_Picker(const ui::Control& target, double width, double height, double screenWidth,
                          double screenHeight) {
    const ui::Form& window = target.Parent();
    // Over a grid the picker is centred on the window: left 1000, window width 9000 and picker
    // width 4000 give 1000 + 5000 / 2 = 3500.
    if (target.GetKind() == ui::Kind::Grid)
        return {window.Left() + (window.Width() - width) / 2, window.Top() + (window.Height() - height) / 2};
    double x = target.Left() + target.Width(), y = target.Top();
    // A control's position is relative to its container, so the offsets of all enclosing
    // containers are added before the window's own.
    for (const ui::Control* c = target.Container(); c; c = c->Container()) {
        x += c->Left();
        y += c->Top();
    }
    x += window.Left();
    y += window.Top();
    // Too low for the screen, the picker's bottom is aligned with the control's: y 9000, picker
    // height 3000, control height 300 and screen height 11000 give 6300, ending at 9300.
    if (y + height > screenHeight) y = y - height + target.Height();
    // x is the control's right edge here, so taking off both widths puts the picker against its
    // left edge.
    if (x + width > screenWidth) x = x - width - target.Width();
    return {x, y};
}

namespace {

// Shows a picker modal; a picker that failed to open does not stay behind. False when it failed.
template <class Picker>
bool Open_Picker(ui::App& app) {
    try {
        app.Get<Picker>().Show(ui::vbModal);
        return true;
    } catch (const ui::EndProgram&) {
        throw;
    } catch (...) {
    }
    try {
        if (ui::Form* f = app.FormByName(Picker::Design().name, false); f && f->IsLoaded()) f->Unload();
    } catch (const ui::EndProgram&) {
        throw;
    } catch (...) {
    }
    return false;
}

}  // namespace

void Show_Calendar() {
    // A destructor lowers the flag on every way out, including the early returns and an EndProgram
    // passing through.
    struct Lower_Flag {
        ~Lower_Flag() { Calendar_Request_Flag() = false; }
    } lower;
    ui::App* app = ui::App::CurrentOrNull();
    if (!app) return;
    if (Declare().Calendar_Style != 0) {
        Open_Picker<F_CALENDAR2>(*app);
        return;
    }
    // The second picker is a fallback for a failed opening only; closing the first without a
    // choice still counts as success.
    if (!Open_Picker<F_CALENDAR>(*app)) Open_Picker<F_CALENDAR2>(*app);
}

void Date_Box_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::key::F4) return;
    KeyCode = 0;
    Calendar_Request_Flag() = true;
    Show_Calendar();
}

// ---------------------------------------------------------------------------------------------
// F_CALENDAR: the calendar control, a fixed size; the window sees the keys first
// ---------------------------------------------------------------------------------------------

const ui::FormDesign& F_CALENDAR::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("F_CALENDAR", "", 4035, 3555)
            .Border(ui::BorderStyle::FixedSingle).NoTitleBar().NoControlBox().NoMinButton().NoMaxButton()
            .NotInTaskbar().KeyPreview()
            .Controls({
                Calendar("CAL", {30, 30, 3975, 3495}).Font(ui::Font{"Arial", 9}).Tab(0),
            });
    return design;
}

F_CALENDAR::F_CALENDAR(ui::App& app) : Form(app, Design()) {
    CAL.DateClick = [this](int, int, int) { Choose(*this, Picker_Target, CAL); };
}

void F_CALENDAR::Form_Load() {
    Picker_Target = Active_Target(app());
    Place(*this, Picker_Target);
}

void F_CALENDAR::Form_Activate() { Show_Today(CAL); }

void F_CALENDAR::Form_KeyDown(int& KeyCode, int) { Picker_Key(*this, Picker_Target, CAL, KeyCode); }

void F_CALENDAR::Form_Unload(int&) { Calendar_Request_Flag() = false; }

// ---------------------------------------------------------------------------------------------
// F_CALENDAR2: the month view, the window sized to it
// ---------------------------------------------------------------------------------------------

const ui::FormDesign& F_CALENDAR2::Design() {
    using namespace ui::design;
    static const ui::FormDesign design =
        Window("F_CALENDAR2", "", 3600, 3000)
            .Border(ui::BorderStyle::None).NoTitleBar().NoControlBox().NoMinButton().NoMaxButton().NotInTaskbar()
            .Controls({
                // The size the month view draws a whole month in at its font.
                MonthView("CAL", {0, 0, 3720, 3060}).Font(ui::Font{"MS Sans Serif", 9.75}).Tab(0),
            });
    return design;
}

F_CALENDAR2::F_CALENDAR2(ui::App& app) : Form(app, Design()) {
    CAL.DateClick = [this](int, int, int) { Choose(*this, Picker_Target, CAL); };
    // This window has no KeyPreview, so Enter and Esc are taken from the month view itself.
    CAL.KeyDown = [this](int& k, int s) { CAL_KeyDown(k, s); };
}

void F_CALENDAR2::Form_Load() {
    // Ten units more than the month view, which then moves to 5, 5, leave a margin of 5 on each
    // side. This precedes Place, which reads the window's size.
    Move(Left(), Top(), CAL.Width() + 10, CAL.Height() + 10);
    CAL.Move(5, 5);
    Picker_Target = Active_Target(app());
    Place(*this, Picker_Target);
    // Cleared on each load, so a grid or an empty box opens on today and not on a date kept from
    // an earlier load.
    Picker_Start_Date.reset();
    // A box whose text is no date opens on today.
    if (Picker_Target && Picker_Target->GetKind() != ui::Kind::Grid && !Picker_Target->Text().empty())
        Picker_Start_Date = Text_To_Date(Picker_Target->Text());
}

void F_CALENDAR2::Form_Activate() { Show_Today(CAL, Picker_Start_Date); }

void F_CALENDAR2::CAL_KeyDown(int& KeyCode, int) { Picker_Key(*this, Picker_Target, CAL, KeyCode); }

void F_CALENDAR2::Form_Unload(int&) { Calendar_Request_Flag() = false; }

}  // namespace core
