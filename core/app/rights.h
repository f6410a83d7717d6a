// Access rights of the logged-in profile: on the items of the main menu (hidden, or marked read
// only with "*RO*" in their Tag) and on single controls of the protected windows.
//
// What a window opened from the menu does with them, in its load handler, after its texts are
// translated and its data sources set:
//
//   level_ = core::Init_Acces_controles(core::Declare().Main_Db, *this, "M_OPE");
//   if (level_ < core::Access_Read_Write) { /* write nothing: lock what the window writes with */ }
//
// passing its own menu item's name as key. A window that does not call Init_Acces_controles
// still honours the read-only mark it was opened with (Menu_Request::read_only, or
// Menu_Item_Read_Only(item)).
#pragma once

#include "app/app_state.h"
#include "db/db.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Form;
class Control;
}

namespace core {

// The mark a read-only menu item carries in its Tag.
inline constexpr std::string_view Read_Only_Mark = "*RO*";

// The table names of this program (the suite's base name and the suffix "2").
inline constexpr const char* Table_Profiles = "TZPR2";
inline constexpr const char* Table_Menu_Rights = "TZMN2";
inline constexpr const char* Table_Control_Rights = "TZCH2";

// Applies a profile's menu rights (TZMN2) to the main menu window (the first loaded window):
// level 0 hides the item, level 1 puts the read-only mark into its Tag. Rows naming no item are
// ignored. Returns the description of the failure when the rights cannot be read (the login is
// then refused), nullopt when they were applied.
std::optional<std::string> Apply_Menu_Rights(db::Database& database, const std::string& profile);

// True when the main menu's item of that name (letter case ignored) carries the read-only mark.
bool Menu_Item_Read_Only(std::string_view item);

// Applies the window's rights and those of its controls (TZCH2) for the profile (default: the
// logged-in one); returns the window's level, 2 or 1. Level 1 when the menu item named `key`
// carries the read-only mark (the caption then ends with " (Lecture seule)"). A control never
// gets more rights than its window. Level 0 hides a tagged control (and the label captioned as a
// text box's tag); level 1 locks text boxes, disables combos, check and option boxes, tagged
// command and press buttons, and locks tagged grids. With no profile defined, nothing changes.
// A failure to read TZCH2 is thrown (db::Error) to the calling window.
Access_Level Init_Acces_controles(db::Database& database, ui::Form& form, std::string_view key,
                                  const std::optional<std::string>& profile = std::nullopt);

// The level-1 effect on one control (a window made read only by its own rule may call it).
void Make_Read_Only(ui::Control& control);

}  // namespace core
