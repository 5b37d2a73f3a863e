// PutNumber3, ShowStatusLine and ShowRecordForm.
#include "entry/record_form.h"

#include "common/colour_roles.h"
#include "platform/file_routines.h"
#include "screen/field_column.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"

namespace rx {

// Writes n left-aligned in three cells: 7 gives "7" and two blanks, 105 gives "105". Zero and
// negatives show as 0; from 1000 up only the last three digits appear.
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
            // Once a digit is out, later zeros must be written too, or 105 would read 15.
            if (n >= divisor || written) {
                put((n / divisor) % 10);
                n %= divisor;
                written = true;
            }
        }
    }
    // Blanks wipe digits left by a longer number, as when 100 drops to 99.
    for (; c <= column + 2; ++c) {
        uint8_t* cell = ImageCell(row, c);
        cell[0] = ' ';
        cell[1] = kRoleNormal;
    }
}

void ShowStatusLine(unsigned items) {
    if (items & kStatusListName) {
        for (int i = 0; i < 8; ++i) {
            uint8_t ch = ListHeader.b[HeaderOffset::ListName + i];
            // The name ends at its first blank; cells after it keep what they held, and attributes
            // stay untouched.
            if (ch == ' ') break;
            ImageCell(24, 11 + i)[0] = ch;
        }
    }
    if (items & kStatusRoomLeft) PutNumber3(24, 51, DataDriveFreeCount, kRoleEmphasis);
    if (items & kStatusRecordNumber) PutNumber3(24, 76, CurrentRecord, kRoleEmphasis);
    RefreshRow(24);
}

void ShowRecordForm(const Rect& box, FieldList& record) {
    ShowFieldColumn(box, NameMap);
    for (int i = 1; i <= record.count && i <= kMaxFields; ++i) {
        FieldEntry& e = record.entry(i);
        e.row = NameMap.entry(i).row;
        e.column = static_cast<uint16_t>(NameMap.entry(i).column + 10);
        // A skipped field still gets its position, but no input area is painted for it.
        if (e.inputMode != InputMode::Skipped)
            PaintArea(e.row, e.column, e.row, box.c2, kRoleInputArea);
    }
}

} // namespace rx
