// Finding a record by a text in one field, then paging on from it with F8
// finding the next: maintenance choice 4.
#pragma once

#include "common/types.h"
#include "lists/field_picker.h"

namespace rx {

// The field picker of SearchList: one field is searched, or with F6 every field.
inline constexpr PickOptions kSearchListPick{
    .blockA = 26, .blockB = 31, .allowAll = true, .maxPicks = 1, .markOff = ' ', .markOn = 0x1B};

// Opens a list, asks for the field (or every field) and the text, and opens
// the record form on the first record whose field contains the text (record 1
// when none does), with every field editable and, for every field, the cursor
// on the field that matched. SearchActive is true exactly while it runs.
void SearchList(Status& status);

} // namespace rx
