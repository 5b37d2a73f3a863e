// ShowWorkingScreen.
#include "screen/working_screen.h"

#include "platform/console.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"

namespace rx {

void ShowWorkingScreen() {
    ClearScreen();
    ShowCatalogueText(62);
    HideCursor();
    // ClearScreen blanks only the image; this refresh carries the whole composed screen to the
    // display.
    RefreshScreen();
}

} // namespace rx
