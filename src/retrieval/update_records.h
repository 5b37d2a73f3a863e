// Changing chosen fields of the records of a list: maintenance choice 1.
#pragma once

#include "common/types.h"
#include "lists/field_picker.h"

namespace rx {

// The field picker of UpdateRecords: F6 may make every field changeable.
inline constexpr PickOptions kUpdateRecordsPick{
    .blockA = 23, .blockB = 30, .allowAll = true, .maxPicks = 10, .markOff = ' ', .markOn = 0x1B};

// Opens a list, lets the user pick the fields to change, then pages through
// the records with only those fields editable, and saves the list. status:
// Finished when done, or when the list-name dialogue was left.
void UpdateRecords(Status& status);

} // namespace rx
