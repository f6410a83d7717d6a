// Starting other programs: never through a shell, with exactly the arguments given.
#pragma once

#include <string>
#include <vector>

namespace sys {

// Starts `program` detached (its own session, not waited for by the caller) with exactly these
// arguments. A program named without a folder is searched in PATH. Returns an empty text when it
// started, else the reason.
std::string StartDetached(const std::string& program, const std::vector<std::string>& arguments);

// Opens a file with the desktop's default viewer (xdg-open) when the file exists. True when the
// viewer was started.
bool OpenWithViewer(const std::string& file);

// The warning sound. Nothing audible here: a bell on the terminal when there is one.
void Beep();

// Ends the process at once with this status: no unload handling runs.
[[noreturn]] void ExitNow(int status);

// A program's last step, once everything it opened is closed: the standard streams are flushed and
// the process ends, the system taking back its memory whole instead of every object of the
// program and of its libraries being taken apart one by one (some 3% of a start-up that ends
// there). Built with the address sanitizer it ends through exit, so that the leak check still runs.
[[noreturn]] void EndProcess(int status);

}  // namespace sys
