// The list maintenance menu (main-menu choice 4) and the two functions that
// change the fields of a list: adding fields and deleting them.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "lists/field_picker.h"

namespace rx {

// The field picker of DeleteFields; maxPicks becomes the list's field count.
inline constexpr PickOptions kDeleteFieldsPick{
    .blockA = 22, .blockB = 29, .maxPicks = 10, .markOff = ' ', .markOn = 0x1B};

// Update, add fields, delete fields, search, sort, back; Esc returns at once.
void MaintenanceMenu();

// Adds up to 10 - n new fields to a list of n fields, lets the user fill them
// in record by record, and rewrites every record with the new fields.
void AddFields(Status& status);
// Asks how many fields to add and their names; appends them to NameMap.
// status Cancelled on Esc at the count.
void EnterNewFieldNames(Status& status);
// Removes the picked fields from every record of a list; at least one stays.
void DeleteFields(Status& status);

// Marks records first to RecordCount changed and makes each resident, so the
// save writes every one of them formatted from NameMap (new names in, fields
// whose include flag is 0 left out). Records evicted meanwhile are written at
// eviction in the same form.
void MarkRecordsForRewrite(int first);

} // namespace rx
