// System initialisation: the display, the settings, the drives, the colour
// scheme, the screen image and the memory the program may use; and the hooks
// through which lower layers reach help and the colour schemes.
#pragma once

#include <cstdint>

namespace rx {

void DetectScreen();
// All start-up work before the catalogue. Returns false after writing the
// failure message to standard output: the program then ends.
bool InitialiseSystem();

} // namespace rx
