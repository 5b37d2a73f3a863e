// The screen image, its drawing operations and the refresh to the display.
#include "screen/screen_image.h"

#include <algorithm>
#include <array>

#include "common/colour_roles.h"
#include "platform/console.h"

namespace rx {

// Until SetImageSegment is called the image lies 0x1000 paragraphs, or 64 KB, above the data
// segment.
FarPtr ScreenImage{static_cast<uint16_t>(kDataSegment + 0x1000), 0};
uint16_t DisplaySegment = kColourSegment;

namespace {

// Entry i serves logical attribute i + 1. These values hold until ApplyColourScheme overwrites all
// 20.
std::array<uint8_t, 20> translation = {0x07, 0x70, 0x0F, 0x70, 0x07, 0x07, 0x07, 0x70, 0x0F, 0x07,
                                       0x70, 0x70, 0x0F, 0x07, 0x0F, 0x0F, 0x07, 0x07, 0x0F, 0x07};

// The address is worked out again on each call because SetImageSegment can move the image.
uint8_t* ImageBase() {
    return FarAddress(ScreenImage);
}

int ClampRow(int r) {
    return std::clamp(r, 0, kScreenRows - 1);
}
int ClampColumn(int c) {
    return std::clamp(c, 0, kScreenColumns - 1);
}

} // namespace

bool MonochromeAdapter() {
    return DisplaySegment == kMonochromeSegment;
}

// The answer goes only into the argument. MonochromeAdapter reads DisplaySegment, so it sees the
// result only if the caller stores it there.
void GetVideoSegment(uint16_t& segment) {
    segment = GetVideoMode() == kMonochromeVideoMode ? kMonochromeSegment : kColourSegment;
}

void SetImageSegment(uint16_t segment) {
    ScreenImage = {segment, 0};
}

// Coordinates off the screen are pulled to the nearest edge cell, so the pointer always lies
// inside the image. Code that should ignore such cells has to clip before calling.
uint8_t* ImageCell(int row, int column) {
    return ImageBase() + 2 * (ClampRow(row) * kScreenColumns + ClampColumn(column));
}

void ClearScreen() {
    FillCells(ImageBase(), ' ', kRoleNormal, kScreenCells);
}

// Rectangles come from the catalogue and the callers; cells outside the screen
// are left alone.
void BlankArea(int r1, int c1, int r2, int c2) {
    // Clipping comes first because ImageCell would turn an outside position into an edge cell and
    // blank that instead.
    for (int r = std::max(r1, 0); r <= std::min(r2, kScreenRows - 1); ++r)
        for (int c = std::max(c1, 0); c <= std::min(c2, kScreenColumns - 1); ++c)
            ImageCell(r, c)[0] = ' ';
}

void PaintArea(int r1, int c1, int r2, int c2, uint8_t attribute) {
    for (int r = std::max(r1, 0); r <= std::min(r2, kScreenRows - 1); ++r)
        for (int c = std::max(c1, 0); c <= std::min(c2, kScreenColumns - 1); ++c)
            ImageCell(r, c)[1] = attribute;
}

// The fill runs on from row to row and stops at the end of the image, however large count is.
void FillCells(uint8_t* cell, uint8_t character, uint8_t attribute, int count) {
    uint8_t* end = ImageBase() + 2 * kScreenCells;
    for (int i = 0; i < count && cell + 1 < end; ++i, cell += 2) {
        cell[0] = character;
        cell[1] = attribute;
    }
}

void ShowField(int width, std::string_view text, int row, int column) {
    if (row >= 0 && row < kScreenRows) {
        for (int i = 0; i < width && column + i < kScreenColumns; ++i) {
            // Skipped columns still use up text: at column -2 the third character lands in column
            // 0.
            if (column + i < 0) continue;
            uint8_t ch = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
            ImageCell(row, column + i)[0] = ch;
        }
    }
    RefreshRow(row);
}

uint8_t TranslateAttribute(uint8_t logical) {
    // Only 1 to 20 are used; anything else from a damaged file shows as normal text.
    if (logical < 1 || logical > 20) logical = 1;
    return translation[logical - 1];
}

// The image keeps logical attributes; physical ones exist only in this one-row buffer. Larger
// counts go out in row-sized pieces. Nothing is flushed here, so the callers flush once when all
// their pieces are written.
void CopyCells(const uint8_t* source, int firstCell, int count) {
    std::array<uint8_t, 2 * kScreenColumns> row{};
    while (count > 0) {
        int n = std::min(count, kScreenColumns);
        for (int i = 0; i < n; ++i) {
            row[2 * i] = source[2 * i];
            row[2 * i + 1] = TranslateAttribute(source[2 * i + 1]);
        }
        VideoWrite(firstCell, row.data(), n);
        source += 2 * n;
        firstCell += n;
        count -= n;
    }
}

void RefreshScreen() {
    CopyCells(ImageBase(), 0, kScreenCells);
    VideoFlush();
}

void RefreshRow(int row) {
    if (row >= 0 && row < kScreenRows)
        CopyCells(ImageBase() + 2 * row * kScreenColumns, row * kScreenColumns, kScreenColumns);
    VideoFlush();
}

void RefreshArea(const Rect& area) {
    int c1 = std::max<int>(area.c1, 0), c2 = std::min<int>(area.c2, kScreenColumns - 1);
    for (int r = std::max<int>(area.r1, 0); r <= std::min<int>(area.r2, kScreenRows - 1); ++r) {
        // An area wholly to the left or right of the screen has no columns left after clipping.
        if (c1 > c2) break;
        int first = r * kScreenColumns + c1;
        CopyCells(ImageBase() + 2 * first, first, c2 - c1 + 1);
    }
    VideoFlush();
}

// Reads 20 bytes from scheme and copies them, so the caller's buffer need not outlive the call.
// Cells already displayed keep their old colours until the next refresh.
void ApplyColourScheme(const uint8_t* scheme) {
    std::copy(scheme, scheme + translation.size(), translation.begin());
    // The border follows the high four bits of the first attribute: 0x1F gives 1, passed on as
    // 0x11.
    VideoSetBorder(static_cast<uint8_t>((scheme[0] >> 4) + 0x10));
}

void SetCursorShape(bool insert) {
    SetCursorBlock(insert);
}

} // namespace rx
