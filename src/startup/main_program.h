// The body of the program: start-up, the menus and the closing screen.
#pragma once

#include <cstdint>

namespace rx {

extern bool QuitRequested;
extern bool ShowMenuHint;
extern uint8_t HelpContext; // help topic of the current screen

// Runs the program from start-up to the closing screen. Returns when the user
// leaves, or at once after a start-up failure (its message already written).
void MainProgram();

} // namespace rx
