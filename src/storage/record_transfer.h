// Record transfer: formatting a field list into a 512-byte data record and
// parsing one back, reading and writing the list header; with the block
// transfers of list files and their counts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/types.h"
#include "platform/fcb.h"
#include "storage/field_list.h"
#include "storage/list_file.h"

namespace rx {

// Writes at dest C3h, the name, C3h AEh, the value, C3h AEh (the field encoding of
// a list record) and advances dest past the kPairMarks + name + value bytes.
void AppendFieldPair(uint8_t*& dest, std::string_view name, std::string_view value);

// What ParseRecord takes from a record. Bytes 0-2 are selectors indexed by the
// run number mod 3 (2 = the run is taken); byte 3 is the number of leading
// bytes dropped from a taken run, and 0 also means the target list is rebuilt
// (one entry per taken run) rather than its existing entries filled.
struct RecordLayout {
    std::array<uint8_t, 4> b;
};
inline constexpr RecordLayout ValueLayout{{0x02, 0x00, 0x01, 0x01}}; // runs 3, 6, 9, ... less AE
inline constexpr RecordLayout NameLayout{{0x00, 0x01, 0x02, 0x00}};  // runs 2, 5, 8, ...

using RecordBytes = std::span<uint8_t, kFileRecordSize>;
using ConstRecordBytes = std::span<const uint8_t, kFileRecordSize>;

// The data record of list's values under NameMap's names: the prefix, then for
// each of the first min(list count, NameMap count) fields whose include flag is
// set in NameMap the pair C3 name C3 AE value C3 AE, then zeros. The fields may
// use 422 bytes: when the values do not all fit, each value is cut to the room
// left after the names and marks of the fields that follow it.
void FormatRecord(const FieldList& list, RecordBytes dest);

// The bytes record's fields take in a record block with the names of NameMap;
// FormatRecord keeps every value whole when this is at most kRecordFieldRoom.
int RecordFieldBytes(const FieldList& record);

// Extracts names or values from a record into list (runs cut to the capacity).
// Rebuild mode: list gets one entry per taken run, at most 10 (further fields
// are ignored); a record without C3 leaves it with count 0. Fill mode: list
// keeps its count; its entries are emptied, then filled from the record in
// order, so fields the record lacks (or a record without C3) read as empty.
void ParseRecord(ConstRecordBytes source, FieldList& list, const RecordLayout& layout,
                 uint16_t capacity);

// File records 0 and 1 of ListFcb into ListHeader. Bytes past the end of the
// file keep what they held. A record count above 254 is taken as 254, and a
// record table entry of records 1..count that points into the header (0 or 1)
// as k + 1, the place the system gives record k.
void ReadListHeader();
// Byte 1FEh := 1, the banner, then ListHeader to file records 0 and 1.
void WriteListHeader();
// WriteListHeader for a list that was only read: it writes only when that
// changes the file's header, and never over a damaged list, one whose header
// the file does not hold whole, whose record count or record table had to be
// mended as it was read (ReadListHeader), or that counts records the file does
// not hold. True when it wrote.
bool WriteChangedListHeader();

// Random block transfers of count (1 to 8) file records of 512 bytes through
// fcb, from file record first on. A read zeroes the buffer first, so records
// past the end of the file (or not delivered) read as zeros. Both return false
// when the transfer did not move every record (an abandoned transfer).
bool ReadFileRecords(Fcb& fcb, unsigned first, uint8_t* buffer, unsigned count);
bool WriteFileRecords(Fcb& fcb, unsigned first, const uint8_t* buffer, unsigned count);

// The transfers list storage has made (header and records), for tests and
// benchmarks.
struct TransferCounts {
    uint32_t reads = 0, recordsRead = 0;
    uint32_t writes = 0, recordsWritten = 0;
    uint32_t incomplete = 0; // transfers that did not move every record: an abandoned
                             // one, or a read past the end of the file
};
extern TransferCounts StorageTransfers; // counts since start-up, for tests and benchmarks

} // namespace rx
