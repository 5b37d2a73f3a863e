// Decoding catalogue text into the screen image, block areas and the pop-up.
#include "screen/catalogue_text.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/colour_roles.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue.h"
#include "screen/screen_image.h"

namespace rx {

namespace {

Rect RectAt(const uint8_t* p) {
    return {static_cast<int8_t>(p[0]), static_cast<int8_t>(p[1]), static_cast<int8_t>(p[2]),
            static_cast<int8_t>(p[3])};
}

// The encoded-row walker behind DecodeTextLine and SkipTextLine. Output starts
// at column c1 and the row ends once an item has left the position beyond c2;
// an item that runs past c2 writes on into the following cells of the image,
// as the encoding defines, but never outside the image. A skip only counts
// the cells of each item.
bool WalkLine(int row, int c1, int c2, TextCursor& ptr, bool draw) {
    int position = row * kScreenColumns + c1;
    const int last = row * kScreenColumns + c2;
    uint8_t* image = ImageCell(0, 0);
    auto put = [&](uint8_t ch, uint8_t attr) {
        if (draw && position >= 0 && position < kScreenCells) {
            image[2 * position] = ch;
            image[2 * position + 1] = attr;
        }
        ++position;
    };
    while (position <= last) {
        if (ptr.end - ptr.p < 2) {
            ptr.p = ptr.end;
            return false;
        }
        const uint8_t op = ptr.p[0];
        const int k = ptr.p[1];
        ptr.p += 2;
        const std::ptrdiff_t left = ptr.end - ptr.p;
        switch (op) {
        case 0: // k raw bytes, character and attribute alternately
            if (left < k) return ptr.p = ptr.end, false;
            if (!draw) position += k / 2;
            for (int i = 0; draw && i + 1 < k; i += 2) put(ptr.p[i], ptr.p[i + 1]);
            ptr.p += k;
            break;
        case 1: // one character in k attributes
            if (left < 1 + k) return ptr.p = ptr.end, false;
            if (!draw) position += k;
            for (int i = 0; draw && i < k; ++i) put(ptr.p[0], ptr.p[1 + i]);
            ptr.p += 1 + k;
            break;
        case 2: // k characters in one attribute
            if (left < 1 + k) return ptr.p = ptr.end, false;
            if (!draw) position += k;
            for (int i = 0; draw && i < k; ++i) put(ptr.p[1 + i], ptr.p[0]);
            ptr.p += 1 + k;
            break;
        case 3: // one cell k times
            if (left < 2) return ptr.p = ptr.end, false;
            if (!draw) position += k;
            for (int i = 0; draw && i < k; ++i) put(ptr.p[0], ptr.p[1]);
            ptr.p += 2;
            break;
        default: // not an opcode: the text is damaged
            ptr.p = ptr.end;
            return false;
        }
        // Items that write nothing cannot end a row; a row of them only ends
        // when the text runs out, which the checks above catch.
    }
    return true;
}

} // namespace

Rect BlockClearRect(const uint8_t* block) {
    return RectAt(block);
}
Rect BlockTextRect(const uint8_t* block) {
    return RectAt(block + kBlockTextRectAt);
}

bool DecodeTextLine(int row, int c1, int c2, TextCursor& ptr) {
    return WalkLine(row, c1, c2, ptr, true);
}

bool SkipTextLine(int c1, int c2, TextCursor& ptr) {
    return WalkLine(0, c1, c2, ptr, false);
}

void ShowCatalogueText(uint8_t n) {
    const uint8_t* p = CatalogueBlock(n);
    Rect t = BlockTextRect(p);
    TextCursor ptr{p + kBlockRowsAt, CatalogueEnd()};
    for (int row = t.r1; row <= t.r2; ++row)
        if (!DecodeTextLine(row, t.c1, t.c2, ptr)) break;
}

void ClearBlockArea(uint8_t n) {
    Rect c = BlockClearRect(CatalogueBlock(n));
    for (int r = std::max<int>(c.r1, 0); r <= std::min<int>(c.r2, kScreenRows - 1); ++r)
        for (int col = std::max<int>(c.c1, 0); col <= std::min<int>(c.c2, kScreenColumns - 1);
             ++col) {
            uint8_t* cell = ImageCell(r, col);
            cell[0] = ' ';
            cell[1] = kRoleNormal;
        }
}

namespace {

void MessageWait(uint8_t n, std::span<const PlacedText> texts, uint16_t& key, uint16_t& ext,
                 const ByteSet& keys) {
    AreaSave area;
    area.mode = kPlainSave;
    area.B = BlockClearRect(CatalogueBlock(n));
    OpenSaveArea(area);
    SaveArea(area);
    ShowCatalogueText(n);
    for (const PlacedText& text : texts)
        ShowField(static_cast<int>(text.text.size()), text.text, text.row, text.column);
    // The message has no input: the cursor is hidden while it waits, and comes
    // back where it was.
    int cursorRow = 0, cursorColumn = 0;
    GetCursor(cursorRow, cursorColumn);
    HideCursor();
    do {
        RefreshScreen();
        ReadKeyFlushed(key, ext);
    } while (!(ext < 256 && keys.test(ext)) && key != Char::Esc);
    RestoreArea(area);
    SetCursor(cursorRow, cursorColumn);
    RefreshScreen();
    FreeSaveArea(area);
}

} // namespace

void ShowMessageWait(uint8_t n, uint16_t& key, uint16_t& ext, const ByteSet& keys) {
    MessageWait(n, {}, key, ext, keys);
}

void ShowMessageWithTexts(uint8_t n, std::span<const PlacedText> texts, uint16_t& key,
                          uint16_t& ext) {
    MessageWait(n, texts, key, ext, AllBytes());
}

std::string NumberCells(int number) {
    const std::string digits = std::to_string(std::clamp(number, 0, 999));
    return std::string(3 - digits.size(), ' ') + digits;
}

void ShowMessageWithNumber(uint8_t n, int number, int row, int column, uint16_t& key,
                           uint16_t& ext) {
    const std::array<PlacedText, 1> cells{{{NumberCells(number), row, column}}};
    ShowMessageWithTexts(n, cells, key, ext);
}

} // namespace rx
