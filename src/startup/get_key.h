// The key read of every interactive screen, with the colour-scheme hot keys.
#pragma once

#include <cstdint>

namespace rx {

// Alt-1 to Alt-9 switch to colour schemes 1 to 9 at once and never reach the caller.
void GetKey(uint16_t& ch, uint16_t& ext);

} // namespace rx
