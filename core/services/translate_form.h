// Translation of a loaded window's texts, and the font of translated windows.
#pragma once

#include <string>

namespace ui {
class Form;
}

namespace core {

// Translates the caption and the controls' texts of a loaded window in place and gives its
// controls the translation font and character set. Nothing happens while translation is off.
void Translate_Form(ui::Form& form);

// Points every data-source control of the window, in the order of its controls, at the database
// file given (whatever its design named), then translates the window's texts.
void Set_Data_Controls(ui::Form& form, const std::string& databasePath);

}  // namespace core

namespace core {

// Points the core's message boxes and program end at the window model's application object
// (App::MsgBox, App::End), and shows the hourglass (App::MousePointer) while a statement waits for
// a lock another program holds. Both programs call it once their App exists, on the thread that
// runs their windows.
void Connect_Host_To_App();

}  // namespace core
