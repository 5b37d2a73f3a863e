// GetKey: ReadKey with Alt-1 to Alt-9 handled inside.
#include "screen/get_key.h"

#include "platform/console.h"
#include "platform/keys.h"

namespace rx {

namespace {

ColourHotKeyHandler colourHotKey = nullptr;

} // namespace

void InstallColourHotKeyHandler(ColourHotKeyHandler handler) {
    colourHotKey = handler;
}

void GetKey(uint16_t& ch, uint16_t& ext) {
    for (;;) {
        ReadKey(ch, ext);
        if (ext < Scan::Alt1 || ext > Scan::Alt9) return;
        if (colourHotKey != nullptr) colourHotKey(ext - (Scan::Alt1 - 1));
    }
}

} // namespace rx
