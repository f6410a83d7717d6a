/*
 * Keeps the process's one Terminal_Vars, built on first use; Reset_Terminal swaps in a new one,
 * ending references taken before.
 */
#include "terminal/terminal_state.h"

#include <memory>

namespace terminal {

namespace {
std::unique_ptr<Terminal_Vars>& Instance() {
    static std::unique_ptr<Terminal_Vars> vars = std::make_unique<Terminal_Vars>();
    return vars;
}
}  // namespace

Terminal_Vars& Terminal() { return *Instance(); }

void Reset_Terminal() { Instance() = std::make_unique<Terminal_Vars>(); }

}  // namespace terminal
