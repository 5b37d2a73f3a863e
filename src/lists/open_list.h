// Opening and closing a list: the list-name dialogue, then opening or creating
// the list file and loading its field names; and saving a changed list when it
// is closed, with the screens shown meanwhile.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "lists/list_name_dialogue.h"
#include "platform/fcb.h"

namespace rx {

// The common start of every function that works on a list. Shows the
// function's screen (blocks textA and textB), runs the list-name dialogue,
// then, as options ask, loads the field names of the existing list into
// NameMap, or creates the new list's file (and with resetNames gives NameMap
// NumberFieldValue empty names). status: Cancelled when the user gave up or
// the list could not be opened or created, and then no list file is left open;
// otherwise Done.
void OpenList(const ListOpenOptions& options, Status& status, uint8_t textA, uint8_t textB);

// Reads the header and the field names (from record 1) of the list whose file
// is open in ListFcb. No names (no record, or none in it): message 59, the
// list name blanked, NameMap empty and status Cancelled; otherwise status stays.
void LoadFieldNames(Status& status);

// The 512-byte sectors the save of the open list needs free on its drive: the
// save writes a whole new copy beside the file, which stays until the copy is
// complete; the copy holds at least the header and every record counted.
uint32_t SectorsToSave();

// Shows block n over the screen as it is now, but only once the save of the
// list has been committed (or there was nothing to save) at the next
// CloseList: a message that says the records are kept. A save that fails
// drops it.
void TellAfterSave(uint8_t n);

// After a close that committed a list: block 216 when the disk did not
// confirm the save (FcbCloseUnconfirmed), which is kept all the same.
void TellIfUnconfirmed();

// Saves a changed list (the "writing" screen, every changed record, the
// header) and closes its file; the file of a list that was only read is let
// go unwritten (FcbAbandon).
void CloseList();
// How the last CloseList ended: Ok when nothing needed saving or the save was
// committed; CriticalError when a critical error was given up or a transfer
// abandoned, so that the file keeps its content from before; Failed when the
// close was refused.
extern FileStatus CloseListStatus;

} // namespace rx
