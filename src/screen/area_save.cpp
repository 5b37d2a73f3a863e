// Rectangle save and restore of the screen image.
#include "screen/area_save.h"

#include "platform/console.h"
#include "screen/screen_image.h"

namespace rx {

void OpenSaveArea(AreaSave& area) {
    if (!area.B.empty()) {
        area.rows = static_cast<uint16_t>(area.B.r2 - area.B.r1 + 1);
        area.columns = static_cast<uint16_t>(area.B.c2 - area.B.c1 + 1);
        area.buffer.assign(static_cast<std::size_t>(area.rows + 1) * (area.columns + 1) * 2, 0);
    }
    if (area.mode == kPlainSave) area.A = area.B;
}

uint8_t* SaveAreaCell(AreaSave& area, int row, int column) {
    if (row < 0 || column < 0 || row > area.rows || column > area.columns) return nullptr;
    std::size_t index = (static_cast<std::size_t>(row) * (area.columns + 1) + column) * 2;
    if (index + 1 >= area.buffer.size()) return nullptr;
    return area.buffer.data() + index;
}

namespace {
bool OnScreen(int r, int c) {
    return r >= 0 && r < kScreenRows && c >= 0 && c < kScreenColumns;
}
} // namespace

void SaveArea(AreaSave& area) {
    if (area.B.empty()) return;
    for (int r = area.B.r1; r <= area.B.r2; ++r)
        for (int c = area.B.c1; c <= area.B.c2; ++c) {
            uint8_t* cell = SaveAreaCell(area, r - area.B.r1, c - area.B.c1);
            if (cell == nullptr || !OnScreen(r, c)) continue;
            const uint8_t* img = ImageCell(r, c);
            cell[0] = img[0];
            cell[1] = img[1];
        }
}

void RestoreArea(AreaSave& area) {
    if (area.B.empty()) return;
    // Plain mode: A equals B, so the buffer goes back where it came from. Page
    // mode: A is where the page's top-left cell would be, so moving A scrolls.
    for (int r = area.B.r1; r <= area.B.r2; ++r)
        for (int c = area.B.c1; c <= area.B.c2; ++c) {
            uint8_t* cell = SaveAreaCell(area, r - area.A.r1, c - area.A.c1);
            if (cell == nullptr || !OnScreen(r, c)) continue;
            uint8_t* img = ImageCell(r, c);
            img[0] = cell[0];
            img[1] = cell[1];
        }
}

void FreeSaveArea(AreaSave& area) {
    area.buffer.clear();
    area.buffer.shrink_to_fit();
}

} // namespace rx
