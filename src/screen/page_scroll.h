// Page scrolling: a page taller than its window moved under the window by the
// cursor and page keys.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "screen/area_save.h"

namespace rx {

// Moves page against window for one key (extended code ext). In page-keys-only
// mode Up and Down do nothing and the page keys show the opening screen's hints.
void ScrollPage(Rect& page, const Rect& window, uint16_t ext, bool pageKeysOnly);
void StartPageMode(AreaSave& area);
// Scrolls a page-mode area until the exit key or an ordinary key.
void ViewPage(AreaSave& area, uint16_t exitKey, uint16_t& key, uint16_t& ext);

} // namespace rx
