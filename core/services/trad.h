// Translation of the user interface's French texts into the language chosen in the settings file,
// from the translation database BDTRAD.MDB through the scratch table TMP_TRAD.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Loads the translations of the chosen language into TMP_TRAD of Local_Db and opens it for
// look-ups. With no language chosen, or no translated row, translation stays off. A second load
// empties TMP_TRAD first. Ends the program when a language is chosen and the translation database
// is missing.
void Ouvre_Trad();

struct Translation_Settings;
// The same from settings already read and understood (Parse_Translation_Settings). True when it
// ended without a message.
bool Ouvre_Trad(const Translation_Settings& t);

// The translation state Ouvre_Trad(t) leaves, over a Local_Db that already holds what it loaded
// (a copy of a scratch database it filled): nothing is read from the translation database. Throws
// when TMP_TRAD cannot be opened for look-ups (the state is then as with translation off).
void Ouvre_Trad_Loaded(const Translation_Settings& t);

// The translation of a French text, with its leading and trailing blanks kept; the text itself
// when there is none or translation is off. raw: no code-page conversion of the translation.
std::string TRAD(std::string_view text, bool raw = false);

// The first n characters of a UTF-8 text.
std::string Left_Chars(std::string_view text, std::size_t n);

}  // namespace core
