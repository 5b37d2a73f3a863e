// Saving and restoring a rectangle of the screen image, plainly or as a page
// scrolled under a window.
#pragma once

#include <cstdint>
#include <vector>

#include "common/types.h"

namespace rx {

inline constexpr uint8_t kPlainSave = 0;
inline constexpr uint8_t kPageMode = 200;

struct AreaSave {
    uint8_t mode = kPlainSave;
    Rect A;                      // page rectangle (a copy of B in plain mode)
    Rect B;                      // the area on screen
    std::vector<uint8_t> buffer; // (rows + 1) x (columns + 1) cells
    uint16_t rows = 0, columns = 0;
};

void OpenSaveArea(AreaSave& area);
void SaveArea(AreaSave& area);
void RestoreArea(AreaSave& area);
void FreeSaveArea(AreaSave& area);

// Cell (row, column) of the buffer, or nullptr outside it.
uint8_t* SaveAreaCell(AreaSave& area, int row, int column);

} // namespace rx
