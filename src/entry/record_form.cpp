// PutNumber3, ShowStatusLine, NumberFieldLines, CentredFirstRow,
// SetFieldPositions, ShowFieldColumn and ShowRecordForm.
#include "entry/record_form.h"

#include "platform/file_routines.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"

namespace rx {

void PutNumber3(int row, int column, int n, uint8_t attribute) {
    int c = column;
    auto put = [&](int digit) {
        uint8_t* cell = ImageCell(row, c++);
        cell[0] = static_cast<uint8_t>('0' + digit);
        cell[1] = attribute;
    };
    if (n <= 0) {
        put(0);
    } else {
        bool written = false;
        for (int divisor : {100, 10, 1}) {
            if (n >= divisor || written) {
                put((n / divisor) % 10);
                n %= divisor;
                written = true;
            }
        }
    }
    for (; c <= column + 2; ++c) {
        uint8_t* cell = ImageCell(row, c);
        cell[0] = ' ';
        cell[1] = 1;
    }
}

void ShowStatusLine(bool showName, bool showRoom, bool showNumber) {
    if (showName) {
        for (int i = 0; i < 8; ++i) {
            uint8_t ch = ListHeader.b[HeaderOffset::ListName + i];
            if (ch == ' ') break;
            ImageCell(24, 11 + i)[0] = ch;
        }
    }
    if (showRoom) PutNumber3(24, 51, DataDriveFreeCount, 15);
    if (showNumber) PutNumber3(24, 76, CurrentRecord, 15);
    RefreshRow(24);
}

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
    SetFieldPositions(r, box.c1 + 4, list);
    ShowForm(list);
}

void ShowRecordForm(const Rect& box, FieldList& record) {
    ShowFieldColumn(box, NameMap);
    for (int i = 1; i <= record.count && i <= kMaxFields; ++i) {
        FieldEntry& e = record.entry(i);
        e.row = NameMap.entry(i).row;
        e.column = static_cast<uint16_t>(NameMap.entry(i).column + 10);
        if (e.inputMode != InputMode::Skipped) PaintArea(e.row, e.column, e.row, box.c2, 4);
    }
}

} // namespace rx
