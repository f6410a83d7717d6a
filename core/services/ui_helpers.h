// The helpers that act on the window model: the focused box, a window's unsaved edits, keystroke
// sending and the help setting of a window.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {
class Form;
}

namespace core {

// Key-press filter of the focused numeric box (its text and selection); beeps when it refuses.
std::int16_t Numeric_Key_Filter(std::int16_t key, int mode = 1);

// Selects the whole text of the focused text box; anything else is left alone.
void Select_Active_Text();

// True when a bound control of the window holds an unsaved change.
bool Dirty(const ui::Form& form);

// Queues keystrokes for the focused window (the window model's Send_Keys queue). wait has no
// effect.
void Send_Keys(std::string_view keys, bool wait = false);

// The help adjustment of the hours list window, made only with the compiled help file.
void Set_Form_Help(ui::Form& form);

}  // namespace core
