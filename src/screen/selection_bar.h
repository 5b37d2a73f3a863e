// Selection bars: a highlight bar moved over the rows of a rectangle, over the
// lines of a catalogue block, and over a page that scrolls under a window.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "screen/area_save.h"

namespace rx {

// Whether the characters under the bar are copied to an echo position.
enum class BarEcho : uint8_t { Off, On };

// The echo of a bar and where it goes.
struct BarEchoAt {
    BarEcho echo = BarEcho::Off;
    int row = 0;
    int column = 0;
};

// Bar over screen row row of R (columns R.c1 to R.c2) until a key other than
// Up or Down (Space counts as Down) or until the bar leaves R's rows: row is
// then R.r1 - 1 or R.r2 + 1. With echo, the characters under the bar are
// copied to the echo position onwards after every move. The bar row is left
// unpainted in the image, not refreshed.
void MoveBar(const Rect& R, const BarEchoAt& echo, int& row, uint16_t& key, uint16_t& ext);

// Shows block n and picks a row of R with the bar until F10 or Esc; any other
// key that ends the bar draws the block again with the bar on the first row.
// index: the 1-based row within R. result: CarryOn for F10, Cancelled for Esc.
// The block is removed from the image afterwards.
void PickFromBlock(uint8_t n, const Rect& R, const BarEchoAt& echo, int& index, Status& result);

// A page taller than its window, held in page's buffer: page.rows lines of
// page.columns cells, page.B the window. Pages of hundreds of lines do not fit
// the signed-byte page rectangle, so these routines keep the page's position
// as top, the page line shown on the window's first row, and move it by the
// rules of ScrollPage.
void ShowPageLines(AreaSave& page, int top);
void ScrollPageLines(AreaSave& page, int& top, uint16_t ext);
// ViewPage for such a page: scrolls from its first line until the exit key or
// an ordinary key; an ordinary key other than Esc rings the bell first.
void ViewPageLines(AreaSave& page, uint16_t exitKey, uint16_t& key, uint16_t& ext);

// Picks a line of a page (as above) with the bar until F10 or Esc. The bar
// stays at the window's edge while Up and Down scroll the page under it; PgUp
// and PgDn page. The highlighted line is echoed at (echoRow, echoCol), where
// the chosen line stays.
void PickFromScrollList(int echoRow, int echoCol, AreaSave& page, uint16_t& key, uint16_t& ext);

} // namespace rx
