/*
 * Gives a form's two CTX_DATE boxes shared keyboard, calendar and validation behaviour; the
 * caller's lostFocus adds what is special to its form, and receives 0 for the start box or 1 for
 * the end box.
 */
#include "reports/period_boxes.h"

#include "datepicker/datepicker.h"
#include "services/runtime.h"
#include "services/trad.h"
#include "services/ui_helpers.h"

namespace reports {

void Wire_Period_Boxes(ui::Form& form, const char* startButton, const char* endButton,
                       std::function<void(int)> lostFocus) {
    for (int i = 0; i <= 1; ++i) {
        ui::TextBox& box = form.Ctl<ui::TextBox>("CTX_DATE", i);
        box.KeyDown = [](int& KeyCode, int Shift) { core::Date_Box_KeyDown(KeyCode, Shift); };
        box.KeyPress = [](int& KeyAscii) {
            if (KeyAscii == ui::key::Return) {
                KeyAscii = 0;
                core::Send_Keys("{TAB}");
            }
        };
        box.LostFocus = [lostFocus, i] {
            if (!core::Calendar_Request_Flag()) lostFocus(i);  // the picker took the focus
        };
        // The handler holds a reference to the box, so it is valid only while the form keeps that
        // control.
        form.Ctl<ui::CommandButton>(i == 0 ? startButton : endButton).Click = [&box] {
            box.SetFocus();
            core::Send_Keys("{F4}");
        };
    }
}

bool Check_Date_Box(ui::TextBox& box) {
    // Empty counts as valid; callers that need a date must test for emptiness themselves.
    if (box.Text().empty()) return true;
    auto d = core::Text_To_Date(box.Text());
    if (!d) {
        box.Parent().app().MsgBox(core::TRAD("Date incorrecte."), ui::vbOKOnly);
        box.SetText("");
        box.SetFocus();
        return false;
    }
    box.SetText(core::Format(*d, "dd/mm/yyyy"));
    return true;
}

}  // namespace reports
