// The body of the program: start-up, the menus and the closing screen.
#pragma once

#include <cstdint>

namespace rx {

extern bool QuitRequested; // the user chose to leave: the main menu loop ends
extern bool ShowMenuHint;  // the main menu shows its hint line (until the first choice)

// Runs the program from start-up to the closing screen. Returns true when the
// user leaves, false at once after a start-up failure (its message already
// written), so that the program ends with a status that says so.
bool MainProgram();

} // namespace rx
