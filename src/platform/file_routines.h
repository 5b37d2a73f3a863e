// The file routines built on the control-block calls: making a control block,
// opening a named file, reading bytes at a position, the free space of the data
// drive; with the globals they set.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/fcb.h"

namespace rx {

// Drive letter of the lists: 'B' at start-up, changed by the list-name dialogue.
extern char DataDrive;
// Free 512-byte sectors on DataDrive as DataDriveFree last counted them, at most 256.
extern uint16_t DataDriveFreeCount;
// The same count, not limited.
extern uint32_t DataDriveFreeSectors;
// Set by OpenNamedFile: its open met a critical error that the user gave up (7Fh).
extern bool CriticalErrorFlag;
// Set by OpenNamedFile when the open status is 0Fh, which no open returns.
extern bool DiskFullFlag;

// Drive byte from the letter ('A' to 'K' give 1 to 11, any other character the
// default drive 0); name and extension blank padded (or cut) to 8 and 3 bytes;
// bytes 12 to 36 zero.
void MakeFcb(Fcb& fcb, char driveLetter, std::string_view name, std::string_view ext);

// MakeFcb and FcbOpen. ok: the file exists when mustNotExist is false, or is
// absent (status FFh) when it is true; a given-up critical error gives false.
void OpenNamedFile(Fcb& fcb, bool mustNotExist, bool& ok, std::string_view ext, char driveLetter,
                   std::string_view name);

// Reads count bytes at byte offset position through a copy of an open control
// block (record size 1), which leaves the caller's block as it was.
void ReadBytesAt(Fcb fcb, uint8_t* buffer, uint16_t position, uint16_t count);

// DataDriveFreeCount := the free sectors on DataDrive, limited to 256.
void DataDriveFree();

// Where DataDriveFree counts: CountFreeSectors, unless a test puts a stand-in here.
extern uint32_t (*FreeSectorCounter)(int driveNumber);

} // namespace rx
