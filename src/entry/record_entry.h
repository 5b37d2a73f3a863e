// The record form: new records keyed in at the end of the open list, or the
// records of the list browsed, changed and deleted one at a time.
#pragma once

#include "common/types.h"
#include "lists/list_browse.h"

namespace rx {

// Append keys new records in at the end of the list; Browse shows the records
// of the list one at a time, to change, delete or search them.
enum class EntryMode : uint8_t { Append, Browse };

// Runs the form on the open list (cache started, CurrentRecord set). On return
// status is Cancelled when the user abandoned the run.
void EditRecords(Status& status, EntryMode mode, SaveRule save);

} // namespace rx
