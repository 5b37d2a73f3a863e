// The record form layout: a centred column of numbered fields in a box, the
// field names with their value areas, and the status line of the data-entry
// screens.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "storage/field_list.h"

namespace rx {

// The boxes of the record form and of the field-name form of a new list.
inline constexpr Rect kRecordFormBox{5, 13, 14, 66};
inline constexpr Rect kFieldNameFormBox{9, 6, 18, 60};

void PutNumber3(int row, int column, int n, uint8_t attribute);
// What the status line of row 24 shows: bits to combine.
enum StatusLineItem : unsigned {
    kStatusListName = 1,     // the list's name
    kStatusRoomLeft = 2,     // DataDriveFreeCount, the records there is room for
    kStatusRecordNumber = 4, // CurrentRecord
};
void ShowStatusLine(unsigned items);
void ShowRecordForm(const Rect& box, FieldList& record);

} // namespace rx
