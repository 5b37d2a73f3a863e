// Operations on whole list files, choices 2 to 5 of the utilities menu: append
// one list to another, rename or move, copy and delete a list; and the copying
// of file records between two lists that extraction also uses. Every file is
// written through a shadow that only its close commits, so a failure leaves
// each list as it was.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "platform/fcb.h"

namespace rx {

// Whether copied records are rewritten under the open list's field names.
enum class Relabel : uint8_t { No, Yes };

// Copies n data records (512-byte file records) from source's random record on
// to dest's random record on, in blocks of 8 and a last block of 0 to 7, through
// TransferBuffer; both random records advance past them. Relabel::Yes: every record
// is parsed into LoadBuf (whose count the caller sets) and formatted again under
// NameMap's names, its values taken in field order, the ones beyond LoadBuf's
// count dropped and the missing ones empty. False when a transfer did not move
// every record (a short read or an abandoned transfer): the copy stops there.
bool CopyRecordBlocks(Fcb& source, Fcb& dest, uint16_t n, Relabel relabel);

// Creates the file of SecondListFcb as a copy of the open list: ListHeader with
// SecondListName as its list name, then the list's records byte for byte; closes
// both files. True once the new file is committed; otherwise no new file appears
// and the header keeps its old name.
bool CopyListFile();

// Appends every record of a second list to the end of a first, under the first
// list's field names; the second list is not changed.
void AppendList(Status& status);
// Gives a list a new name: in place on the same drive, otherwise by a copy on
// the new drive and the deletion of the old file once the copy is committed.
void RenameList(Status& status);
// Copies a list under a new name, on the same or another drive.
void CopyList(Status& status);
// Deletes a list file; the name field of its form starts empty.
void DeleteList(Status& status);

} // namespace rx
