/*
 * Answers "none" to questions about Windows and keeps the command line, as one text, for later
 * reading.
 */
#include "korvsys/system.h"

namespace sys {

std::string WindowsVersion() { return {}; }

std::string SystemFolder() { return {}; }

std::optional<std::string> RegistryValue(const std::string&, const std::string&) { return std::nullopt; }

namespace {
std::string& Command_Line_Text() {
    static std::string text;
    return text;
}
}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
    std::string text;
    // Starts after the program's name. Arguments "a" and "b c" give "a b c": the bounds between
    // them are not kept.
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        if (!text.empty()) text += ' ';
        text += argv[i];
    }
    Command_Line_Text() = text;
}

std::string CommandLine() { return Command_Line_Text(); }

}  // namespace sys
