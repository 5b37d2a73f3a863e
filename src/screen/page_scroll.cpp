// ScrollPage, StartPageMode and ViewPage.
#include "screen/page_scroll.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/screen_image.h"

namespace rx {

namespace {

// Both edges move by the same amount, so the page keeps its height.
void MoveRows(Rect& page, int by) {
    page.r1 = static_cast<int8_t>(page.r1 + by);
    page.r2 = static_cast<int8_t>(page.r2 + by);
}

} // namespace

// The page rectangle moves and the window stays put: page.r1 above window.r1 means lines are
// hidden above, page.r2 below window.r2 means lines are hidden below.
void ScrollPage(Rect& page, const Rect& window, uint16_t ext, PageKeys keys) {
    const bool pageKeysOnly = keys == PageKeys::PageOnly;
    const int h = window.r2 - window.r1 + 1;
    switch (ext) {
    case Scan::Down:
        if (!pageKeysOnly && page.r2 > window.r2) MoveRows(page, -1);
        break;
    case Scan::Up:
        if (!pageKeysOnly && page.r1 < window.r1) MoveRows(page, 1);
        break;
    case Scan::PgDn:
        // A full step is h - 1 rows, which keeps one line of overlap. With a window on rows 5 to
        // 14 and page.r2 at 30, the first PgDn moves the page by -9 to 21 and the second by only
        // -7, so its last line stops on row 14.
        if (page.r2 > window.r2 + h - 1)
            MoveRows(page, -(h - 1));
        else if (page.r2 > window.r2)
            MoveRows(page, window.r2 - page.r2);
        if (pageKeysOnly) {
            ShowCatalogueText(98);
            RefreshRow(24);
        }
        break;
    case Scan::PgUp:
        if (window.r1 - page.r1 >= h)
            MoveRows(page, h - 1);
        else if (page.r1 < window.r1)
            MoveRows(page, window.r1 - page.r1);
        if (pageKeysOnly) {
            ShowCatalogueText(99);
            RefreshRow(24);
        }
        break;
    default:
        break;
    }
}

void StartPageMode(AreaSave& area) {
    area.mode = kPageMode;
    // These are differences, one less than the line and column counts, because both corners are
    // inclusive.
    const int rows = area.A.r2 - area.A.r1, columns = area.A.c2 - area.A.c1;
    area.A.r1 = area.B.r1;
    area.A.c1 = area.B.c1;
    area.A.r2 = static_cast<int8_t>(area.B.r1 + rows);
    area.A.c2 = static_cast<int8_t>(area.B.c1 + columns);
}

void ViewPage(AreaSave& area, uint16_t exitKey, uint16_t& key, uint16_t& ext) {
    StartPageMode(area);
    do {
        RestoreArea(area);
        RefreshScreen();
        GetKey(key, ext);
        // An ordinary key other than Esc rings the bell but still ends the loop.
        if (ext == 0 && key != Char::Esc) Bell();
        ScrollPage(area.A, area.B, ext, PageKeys::All);
    } while (ext != exitKey && ext != 0);
}

} // namespace rx
