// Page scrolling: a page taller than its window moved under the window by the
// cursor and page keys.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "screen/area_save.h"

namespace rx {

// The keys that move a page: the cursor and page keys, or the page keys only
// (Up and Down then do nothing and the page keys show the opening screen's hints).
enum class PageKeys : uint8_t { All, PageOnly };

// Moves page against window for one key (extended code ext).
void ScrollPage(Rect& page, const Rect& window, uint16_t ext, PageKeys keys);
void StartPageMode(AreaSave& area);
// Scrolls a page-mode area until the exit key or an ordinary key.
void ViewPage(AreaSave& area, uint16_t exitKey, uint16_t& key, uint16_t& ext);

} // namespace rx
