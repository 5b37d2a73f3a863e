// MoveBar, PickFromBlock and PickFromScrollList, with the line-offset page
// routines the scrolling pick list and the directory of lists share.
#include "screen/selection_bar.h"

#include <algorithm>

#include "common/colour_roles.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/page_scroll.h"
#include "screen/screen_image.h"

namespace rx {

namespace {

bool OnScreen(int row, int column) {
    return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

Rect RowOf(const Rect& R, int row) {
    return {static_cast<int8_t>(row), R.c1, static_cast<int8_t>(row), R.c2};
}

int PageLinesBelow(const AreaSave& page, int top) {
    const int h = page.B.r2 - page.B.r1 + 1;
    return page.rows - h - top;
}

} // namespace

void MoveBar(const Rect& R, const BarEchoAt& echoAt, int& row, uint16_t& key, uint16_t& ext) {
    const BarEcho echo = echoAt.echo;
    const int echoRow = echoAt.row;
    const int echoCol = echoAt.column;
    Rect L = RowOf(R, row);
    AreaSave W;
    W.B = L;
    OpenSaveArea(W);
    SaveArea(W);
    RefreshScreen();
    do {
        RestoreArea(W); // takes the previous highlight away
        RefreshRow(W.B.r1);
        W.A = W.B = L;
        SaveArea(W);
        if (echo == BarEcho::On) {
            for (int i = 0; i <= R.c2 - R.c1; ++i) {
                const uint8_t* saved = SaveAreaCell(W, 0, i);
                if (saved != nullptr && OnScreen(echoRow, echoCol + i))
                    ImageCell(echoRow, echoCol + i)[0] = saved[0];
            }
            RefreshRow(echoRow);
        }
        PaintArea(L.r1, L.c1, L.r2, L.c2, kRoleHighlightBar);
        RefreshRow(L.r1);
        GetKey(key, ext);
        if (key == Char::Space) ext = Scan::Down;
        if (ext == Scan::Up)
            L = RowOf(R, L.r1 - 1);
        else if (ext == Scan::Down)
            L = RowOf(R, L.r1 + 1);
        else
            break;
    } while (L.r1 >= R.r1 && L.r1 <= R.r2);
    row = L.r1;
    RestoreArea(W);
    FreeSaveArea(W);
}

void PickFromBlock(uint8_t n, const Rect& R, const BarEchoAt& echo, int& index, Status& result) {
    AreaSave W;
    W.B = BlockTextRect(CatalogueBlock(n));
    OpenSaveArea(W);
    SaveArea(W);
    uint16_t key = 0, ext = 0;
    do {
        // Drawn again each time, so a bar that leaves by the last row (or by
        // Enter, a letter, Up on the first row) starts again on the first.
        ShowCatalogueText(n);
        index = R.r1;
        MoveBar(R, echo, index, key, ext);
    } while (key != Char::Esc && ext != Scan::F10);
    index = index - R.r1 + 1;
    result = key == Char::Esc ? Status::Cancelled : Status::CarryOn;
    RestoreArea(W);
    FreeSaveArea(W);
}

void ShowPageLines(AreaSave& page, int top) {
    const Rect& B = page.B;
    for (int r = B.r1; r <= B.r2; ++r) {
        const int line = top + (r - B.r1);
        if (line < 0 || line >= page.rows) continue;
        for (int c = B.c1; c <= B.c2 && c - B.c1 < page.columns; ++c) {
            const uint8_t* cell = SaveAreaCell(page, line, c - B.c1);
            if (cell == nullptr || !OnScreen(r, c)) continue;
            uint8_t* img = ImageCell(r, c);
            img[0] = cell[0];
            img[1] = cell[1];
        }
    }
}

void ScrollPageLines(AreaSave& page, int& top, uint16_t ext) {
    // ScrollPage looks only at how far the page reaches past each edge of the
    // window, and only up to a window height: a stand-in page reaching at most
    // kReach lines past either edge moves exactly as the whole page would, and
    // fits the signed-byte rectangle whatever the page's length.
    constexpr int kReach = 40;
    const Rect& B = page.B;
    Rect stand = B;
    stand.r1 = static_cast<int8_t>(B.r1 - std::clamp(top, 0, kReach));
    stand.r2 = static_cast<int8_t>(B.r2 + std::clamp(PageLinesBelow(page, top), 0, kReach));
    const int before = stand.r1;
    ScrollPage(stand, B, ext, PageKeys::All);
    top -= stand.r1 - before;
}

void ViewPageLines(AreaSave& page, uint16_t exitKey, uint16_t& key, uint16_t& ext) {
    int top = 0;
    do {
        ShowPageLines(page, top);
        RefreshScreen();
        GetKey(key, ext);
        if (ext == 0 && key != Char::Esc) Bell();
        ScrollPageLines(page, top, ext);
    } while (ext != exitKey && ext != 0);
}

void PickFromScrollList(int echoRow, int echoCol, AreaSave& page, uint16_t& key, uint16_t& ext) {
    HideCursor();
    const Rect window = page.B;
    int row = window.r1;
    page.mode = kPageMode;
    int top = 0; // the page's first line at the window's first row
    do {
        ShowPageLines(page, top);
        MoveBar(window, {BarEcho::On, echoRow, echoCol}, row, key, ext);
        const bool above = row<window.r1, below = row> window.r2;
        const bool pageKey = ext == Scan::PgUp || ext == Scan::PgDn;
        if (above || below || pageKey) {
            if (pageKey) {
                if (PageLinesBelow(page, top) == 0) row = window.r2 - 1;
                if (top == 0) row = window.r1 + 1;
                // A window of one line has no second line for the bar.
                row = std::max<int>(window.r1, std::min<int>(row, window.r2));
            }
            ScrollPageLines(page, top, ext);
            if (above) ++row;
            if (below) --row;
        }
    } while (key != Char::Esc && ext != Scan::F10);
}

} // namespace rx
