// The two date boxes of a print window's period, as every print window has them: F4 or the
// calendar button beside a box opens the date picker, Enter moves on, leaving a box rewrites its
// date as "dd/mm/yyyy" and answers a text that is no date with "Date incorrecte.".
#pragma once

#include <functional>

#include "ui/ui.h"

namespace reports {

// Wires CTX_DATE(0) and CTX_DATE(1) and their calendar buttons; lostFocus(i) runs when box i
// loses the focus and no picker is being opened.
void Wire_Period_Boxes(ui::Form& form, const char* startButton, const char* endButton,
                       std::function<void(int)> lostFocus);

// A box's text rewritten as the date it denotes; a text that is no date: the message, the box
// emptied and given the focus, false. An empty box is left alone (true).
bool Check_Date_Box(ui::TextBox& box);

}  // namespace reports
