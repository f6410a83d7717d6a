// The settings file MALTRESO.ini beside the paths database, read-only, in the Windows code page.
// Lines are read down to the first blank line; keys are matched in any letter case as "K=" or
// "K =".
#pragma once

#include "services/declare.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

// The settings file's path: Repert_Pere(working folder) + "MALTRESO.ini".
std::string Settings_File_Path();

// The lines the readers look at: the file's lines, trimmed, down to the first blank one.
// nullopt when there is no such file.
std::optional<std::vector<std::string>> Read_Settings_Lines();

// The start-up reader over given lines: sets its defaults, then reads MIRE, the eight picture keys
// (MIRESTK, MIRECOM, MIREPROD, MIREPRIX, MIREACH, MIRETMPS, MIRE7, MIRE8 for product codes 1 to
// 8), DEVCAL, LECTEUR_x (the local folder of drive x), SITE, CALENDRIER and MDP_DEFAUT (the
// password of new profiles: four capital letters, else "QUOZ"). Returns the error
// description when a line cannot be read (reading stops there), else "".
std::string Parse_Params_Locaux(const std::vector<std::string>& lines, Settings_Vars& vars);

// Init_Params_Locaux: reads the file into Declare(); a failure shows
// "Procedure Init_Params_Locaux : " and the description, keeping what was read.
void Init_Params_Locaux();

// The translation keys over given lines: language, character set, font and code page, converted as the
// translation loader takes them. Throws Runtime_Error when LANGUE or CHARSET is not a number.
struct Translation_Settings {
    std::int16_t language = 0;
    std::int16_t charset = 0;
    std::string font;
    std::string codepage;  // CODEPAGE: a single-byte character set name, kept only with a language
};
Translation_Settings Parse_Translation_Settings(const std::vector<std::string>& lines);

}  // namespace core
