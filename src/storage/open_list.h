// Opening a list: the list-name dialogue, then opening or creating the list
// file and loading its field names; with the open list's file control block,
// through which the record cache and the record transfer routines read and
// write the list.
#pragma once

#include <cstdint>

#include "platform/fcb.h"
#include "printing/list_name_dialogue.h"
#include "screen/types.h"

namespace rx {

// Control block of the open list's file: drive DataDrive, the list name,
// extension DOC, record size 512 once opened or created.
extern Fcb ListFcb;

// The common start of every function that works on a list. Shows the
// function's screen (blocks textA and textB), runs the list-name dialogue,
// then, as options ask, loads the field names of the existing list into
// NameMap, or creates the new list's file (and with resetNames gives NameMap
// NumberFieldValue empty names). status: Cancelled when the user gave up or
// the list could not be opened or created, and then no list file is left open;
// otherwise Done.
void OpenList(const ListOpenOptions& options, Status& status, uint8_t textA, uint8_t textB);

} // namespace rx
