// Browsing the open list from the maintenance functions: the record form,
// which entry/ owns and start-up installs here, and dropping what a cancelled
// browse wrote to the list file.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace rx {

// When a record shown is written back: only when a value changed, or always.
enum class SaveRule : uint8_t { WhenChanged, Always };

// The record form paging through the records of the open list (cache started,
// CurrentRecord set): status Cancelled when the user abandoned the run.
using RecordBrowser = void (*)(Status& status, SaveRule save);
void InstallRecordBrowser(RecordBrowser browser);
// Runs the installed record form; without one, status Cancelled.
void BrowseRecords(Status& status, SaveRule save);

// Drops every record the record cache wrote to the open list's file since it
// was opened (evictions of a browse that was then cancelled), so the file is as
// it was, and opens the file again. The header in memory is kept. False when
// the file cannot be opened again (nothing is open then).
bool DiscardListWrites();

} // namespace rx
