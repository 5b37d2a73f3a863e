// NumberFieldLines, CentredFirstRow, SetFieldPositions and ShowFieldColumn.
#include "screen/field_column.h"

#include "screen/form_input.h"
#include "screen/screen_image.h"

namespace rx {

// Only the character byte of each cell is written, so the attributes already in the image stay.
// Single digits leave column + 1 untouched.
void NumberFieldLines(int row, int column, int n) {
    for (int k = 1; k <= n && k <= 9; ++k) {
        ImageCell(row + k - 1, column)[0] = static_cast<uint8_t>('0' + k);
        ImageCell(row + k - 1, column + 2)[0] = '.';
    }
    if (n >= 10) {
        ImageCell(row + 9, column)[0] = '1';
        ImageCell(row + 9, column + 1)[0] = '0';
        ImageCell(row + 9, column + 2)[0] = '.';
    }
}

// An odd spare row falls below the lines: box rows 5 to 14 with n = 3 give 5 + 7 / 2 = 8.
int CentredFirstRow(const Rect& box, int n) {
    return box.r1 + (box.r2 - box.r1 + 1 - n) / 2;
}

void SetFieldPositions(int row, int column, FieldList& list) {
    for (int i = 1; i <= list.count && i <= kMaxFields; ++i) {
        list.entry(i).row = static_cast<uint16_t>(row + i - 1);
        list.entry(i).column = static_cast<uint16_t>(column);
    }
}

void ShowFieldColumn(const Rect& box, FieldList& list) {
    const int r = CentredFirstRow(box, list.count);
    NumberFieldLines(r, box.c1, list.count);
    // Positions must be set before ShowForm, which reads them from the entries.
    SetFieldPositions(r, box.c1 + 4, list);
    ShowForm(list);
}

} // namespace rx
