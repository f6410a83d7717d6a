// The administration's place in the office program: its windows on the main menu and the
// structure upgrade in the start-up. main() calls Wire_Administration before the main menu loads.
#pragma once

namespace core {

void Wire_Administration();

}  // namespace core
