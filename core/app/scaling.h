// Screen scaling: a window designed for a 12000 × 9000 twips screen is put under the main menu
// window, given its width, and its controls enlarged by the same factor.
#pragma once

#include <cstdint>

namespace ui {
class Form;
}

namespace core {

// Calibre_Ecran: scales a window being loaded. 0 when the screen is exactly 9000 twips high,
// −2 when the window is minimised, −1 when it is wider than the main menu window (nothing
// changed in those cases); otherwise the window's state after the scaling. The main menu window
// is the first loaded window. Controls whose name begins with "Z" are left alone.
std::int16_t Calibre_Ecran(ui::Form& form, bool flag = true);

}  // namespace core
