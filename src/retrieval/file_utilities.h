// The file utilities: append, rename, copy and delete lists; and the working
// screen shown before lengthy file work.
#pragma once

namespace rx {

// Clears the screen, shows the working block and hides the cursor.
void ShowWorkingScreen();

} // namespace rx
