// The record form layout: a centred column of numbered fields in a box, the
// field names with their value areas, and the status line of the data-entry
// screens.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "screen/field_column.h"
#include "storage/field_list.h"

namespace rx {

// The boxes of the record form and of the field-name form of a new list.
inline constexpr Rect kRecordFormBox{5, 13, 14, 66};
inline constexpr Rect kFieldNameFormBox{9, 6, 18, 60};

void PutNumber3(int row, int column, int n, uint8_t attribute);
void ShowStatusLine(bool showName, bool showRoom, bool showNumber);
void ShowRecordForm(const Rect& box, FieldList& record);

} // namespace rx
