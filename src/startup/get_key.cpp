// GetKey: ReadKey with Alt-1 to Alt-9 handled inside.
#include "startup/get_key.h"

#include "config/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/screen_image.h"

namespace rx {

// Reads keys until one has an extended code outside the Alt1 to Alt9 range; a code of Alt1 + 2
// stores scheme 3, redraws and reads again.
void GetKey(uint16_t& ch, uint16_t& ext) {
    for (;;) {
        ReadKey(ch, ext);
        if (ext < Scan::Alt1 || ext > Scan::Alt9) return;
        SystemConfig.colourSchemeNumber = static_cast<uint8_t>(ext - (Scan::Alt1 - 1));
        ApplyColourScheme(ColourScheme(SystemConfig.colourSchemeNumber));
        RefreshScreen();
    }
}

} // namespace rx
