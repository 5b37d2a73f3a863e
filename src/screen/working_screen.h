// The working screen shown while lengthy file work runs.
#pragma once

namespace rx {

// Clears the screen, shows the working block and hides the cursor.
void ShowWorkingScreen();

} // namespace rx
