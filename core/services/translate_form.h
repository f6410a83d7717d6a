// Translation of a loaded window's texts, and the font of translated windows.
#pragma once

namespace ui {
class Form;
}

namespace core {

// Translates the caption and the controls' texts of a loaded window in place and gives its
// controls the translation font and character set. Nothing happens while translation is off.
void Translate_Form(ui::Form& form);

}  // namespace core

namespace core {

// Points the core's message boxes and program end at the window model's application object
// (App::MsgBox, App::End). Both programs call it once their App exists.
void Connect_Host_To_App();

}  // namespace core
