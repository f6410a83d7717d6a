// What the core asks of the program that hosts it: showing a message and ending at once. The
// programs point these at their dialog service; tests point them at a script.
#pragma once

#include <functional>
#include <string>

namespace core {

struct Host_Services {
    // An OK-only message box. An empty title means the program's name.
    std::function<void(const std::string& text, const std::string& title)> Message;
    // Ends the program at once. When it returns, the process exits anyway.
    std::function<void(int status)> End;
    std::string Program_Name = "KORVATEL";
};

Host_Services& Host();

// An OK-only message box through the host (on the error stream when the host shows none).
void Msg_Box(const std::string& text, const std::string& title = {});

// The process's exit status when the program ends: as designed (the user quit, or a step whose
// rule is to end the program: the structure upgrade, an archive, a restore), or on a failure
// (refused login, missing database, wrong version, second copy, an error no handler trapped).
inline constexpr int Exit_Done = 0;
inline constexpr int Exit_Failed = 1;

// Ends the program at once, without unload handling, with that exit status.
[[noreturn]] void End_Program(int status);

}  // namespace core
