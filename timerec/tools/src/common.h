// What the tool windows share: the folder explorer panel of the import, archive and restore, the
// read-only mark of a window opened from a marked menu item, and their placing under the menu.
#pragma once

#include "ui/design.h"
#include "ui/form.h"

#include <string>

namespace timerec::detail {

// The explorer panel Frm_Explore (drive list Drive1, folder list Dir1, Cmd_Fermer) at `at`, and
// the button Cmd_Explore that shows it, appended to a design.
void Add_Explorer(ui::FormDesign& design, ui::design::Rect panel, ui::design::Rect button, ui::Color back);

// Wires the panel: a drive chosen points the folder list at it (a drive that cannot be read says
// why and changes nothing); a folder chosen is written into `folderBox`, with a closing "\" when
// `closingSeparator`.
void Wire_Explorer(ui::Form& form, const std::string& folderBox, bool closingSeparator);

// A window opened read only: " (Lecture seule)" after its caption and its run button disabled.
void Mark_Read_Only(ui::Form& form, const std::string& runButton);

// Centred in the area under the main menu; the caption gets 20 blanks and the data folder's name.
void Place_Child(ui::Form& form);

}  // namespace timerec::detail
