// The key read of every interactive screen, with the colour-scheme hot keys.
#pragma once

#include <cstdint>

namespace rx {

// Alt-1 to Alt-9 switch to colour schemes 1 to 9 at once and never reach the caller.
void GetKey(uint16_t& ch, uint16_t& ext);

// What an Alt-digit does: selects colour scheme n (1 to 9) and shows it. The
// settings layer installs it at start-up; until then the keys are only dropped.
using ColourHotKeyHandler = void (*)(int n);
void InstallColourHotKeyHandler(ColourHotKeyHandler handler);

} // namespace rx
