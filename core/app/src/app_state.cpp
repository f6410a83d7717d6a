/*
 * Keeps the program's one App_State behind a pointer, so that a reset can swap in a fresh one; a
 * reference taken from App_Vars() before the reset must not be used after it.
 */
#include "app/app_state.h"

#include <cctype>
#include <memory>

namespace core {

namespace {

std::unique_ptr<App_State>& State() {
    // Never deleted, so the state outlives the other static objects at exit.
    static auto* state = new std::unique_ptr<App_State>(std::make_unique<App_State>());
    return *state;
}

}  // namespace

App_State& App_Vars() { return *State(); }

void Reset_App_Vars() { State() = std::make_unique<App_State>(); }

void Wire_Menu_Item(const std::string& item, Menu_Opener opener) {
    std::string key = item;
    // The map compares keys by exact letters, so a lookup must upper-case the name the same way.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    App_Vars().Menu_Openers.insert_or_assign(std::move(key), std::move(opener));
}

}  // namespace core
