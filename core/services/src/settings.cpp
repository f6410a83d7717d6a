/*
 * Reads the local settings file and turns its "KEY = value" lines into variables.
 * Read_Settings_Lines supplies trimmed lines; Parse_Params_Locaux and Parse_Translation_Settings
 * each go through them for their own keys and ignore the others. When a key is repeated, the last
 * line that gives a usable value wins. The first parser returns the text of an error, while the
 * second lets it be thrown to its caller.
 */
#include "services/settings.h"

#include "services/helpers.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/runtime.h"
#include "korvsys/files.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace core {

namespace {

// Removes blanks only; tabs stay.
std::string Trim(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// "K=" or "K =" at the start of the line, letters in any case.
bool Has_Key(const std::string& line, std::string_view key) {
    // Only the line is put in capitals, so key must be given in capitals. The "=" has to follow
    // the key at once or after one blank, which keeps "MIRE" from matching a "MIRESTK=" line.
    std::string u = Upper_Text(line);
    return u.starts_with(std::string(key) + "=") || u.starts_with(std::string(key) + " =");
}

// The rest of the line after its first "=", trimmed; the whole line when it holds no "=".
std::string After_Equal(const std::string& line) {
    auto p = line.find('=');
    return Trim(p == std::string::npos ? std::string_view(line) : std::string_view(line).substr(p + 1));
}

// Tells a key left without a value; the callers then keep what the variable already holds.
bool Equal_Is_Last(const std::string& line) { return !line.empty() && line.back() == '='; }

constexpr std::string_view kDefaultPassword = "QUOZ";

constexpr std::string_view kPictureKeys[8] = {"MIRESTK", "MIRECOM",  "MIREPROD", "MIREPRIX",
                                              "MIREACH", "MIRETMPS", "MIRE7",    "MIRE8"};

// A number as the platform converts a text: either separator, blanks around. An empty value is
// no number (only a typed box reads blank as 0).
double Number_Of(const std::string& text) {
    if (Trim(text).empty()) throw Runtime_Error(Err_Type_Mismatch, "Incompatibilité de type");
    return Text_To_Double(text);
}

std::int16_t Whole_Part16(const std::string& text) {
    // Rounding down first leaves CInt nothing to round: 2.7 gives 2. A value beyond 16 bits still
    // throws.
    double v = std::floor(Number_Of(text));
    return CInt(v);
}

}  // namespace

// Repert_Pere keeps the closing separator, so the name is simply added: from C:\SUITE\EXE comes
// C:\SUITE\MALTRESO.ini.
std::string Settings_File_Path() { return Repert_Pere(sys::WorkingFolder()) + "MALTRESO.ini"; }

std::optional<std::vector<std::string>> Read_Settings_Lines() {
    // No lines from a file that is not there, nor from a folder of its name.
    auto lines = sys::ReadLinesCp1252(Settings_File_Path());
    if (!lines) return std::nullopt;
    std::vector<std::string> kept;
    for (const auto& raw : *lines) {
        std::string line = Trim(raw);
        // The first blank line ends the settings; whatever follows it is not read.
        if (line.empty()) break;
        kept.push_back(line);
    }
    return kept;
}

// Sets defaults before reading, so an empty list of lines is a valid call. Returns an empty text
// on success. On an error it stops at once: values already read stay, and later lines are not
// applied.
std::string Parse_Params_Locaux(const std::vector<std::string>& lines, Settings_Vars& v) {
    v.Splash_Enabled = true;
    for (auto& p : v.Splash_Pictures) p.clear();
    v.Devcal_Setting.clear();
    v.Calendar_Style = 0;
    v.Drive_Folders.byDrive.clear();
    v.Default_Password = kDefaultPassword;
    for (const std::string& line : lines) {
        if (Has_Key(line, "MIRE")) {
            if (line.size() >= 3 && Upper_Text(line.substr(line.size() - 3)) == "OFF") v.Splash_Enabled = false;
        }
        for (std::size_t k = 0; k < 8; ++k) {
            if (!Has_Key(line, kPictureKeys[k])) continue;
            auto first = line.find('"');
            // Needs two distinct quotes, the second closing the line; with no quote, first is npos
            // and fails the comparison. In MIRECOM="a.bmp" first = 8 and the size is 15, so 5
            // characters are taken from position 9.
            if (line.back() == '"' && first < line.size() - 1)
                v.Splash_Pictures[k] = line.substr(first + 1, line.size() - first - 2);
        }
        if (Has_Key(line, "DEVCAL") && !Equal_Is_Last(line)) v.Devcal_Setting = After_Equal(line);
        // LECTEUR_x = folder: where the stored paths of drive x are on this machine.
        {
            std::string u = Upper_Text(line);
            // The size test must come before u[8] is read. The folder is stored under the capital
            // letter, so "lecteur_d = E:\DATA" is found under 'D'.
            if (u.size() > 9 && u.starts_with("LECTEUR_") && std::isalpha(static_cast<unsigned char>(u[8])) &&
                Has_Key(line, u.substr(0, 9)) && !Equal_Is_Last(line))
                v.Drive_Folders.byDrive[u[8]] = After_Equal(line);
        }
        if (Has_Key(line, "MDP_DEFAUT") && !Equal_Is_Last(line)) {
            const std::string value = After_Equal(line);
            // Any other form falls back to the default, even after an earlier valid line.
            const bool four_capitals = value.size() == 4 && std::all_of(value.begin(), value.end(), [](char c) {
                return c >= 'A' && c <= 'Z';
            });
            v.Default_Password = four_capitals ? value : std::string(kDefaultPassword);
        }
        std::string packed;
        // Without its blanks the line matches however many stood before "=", but the value loses
        // its inner blanks too.
        for (char c : line)
            if (c != ' ') packed += c;
        if (Has_Key(packed, "SITE") && !Equal_Is_Last(packed)) v.Site_Setting = After_Equal(packed);
        if (Upper_Text(packed).starts_with("CALENDRIER") && !Equal_Is_Last(packed)) {
            try {
                // CInt rounds here, halves to even, where the translation settings round down.
                v.Calendar_Style = CInt(Number_Of(After_Equal(packed)));
            } catch (const Runtime_Error& e) {
                return e.what();
            }
        }
    }
    return {};
}

// Texts are gathered first and converted afterwards, so the order of the lines does not matter.
// With language 0 the rest keeps its defaults, and a faulty CHARSET raises nothing.
Translation_Settings Parse_Translation_Settings(const std::vector<std::string>& lines) {
    std::optional<std::string> language, charset, font, codepage;
    for (const std::string& line : lines) {
        if (Has_Key(line, "LANGUE")) language = After_Equal(line);
        else if (Has_Key(line, "CHARSET")) charset = After_Equal(line);
        else if (Has_Key(line, "FONT")) font = After_Equal(line);
        else if (Has_Key(line, "CODEPAGE")) codepage = After_Equal(line);
    }
    Translation_Settings t;
    // A missing LANGUE line means 0, but "LANGUE=" with nothing after it throws a type mismatch.
    t.language = language ? Whole_Part16(*language) : 0;
    if (t.language != 0) {
        t.charset = charset ? Whole_Part16(*charset) : 0;
        t.font = font.value_or("");
        t.codepage = codepage.value_or("");
    }
    return t;
}

}  // namespace core
