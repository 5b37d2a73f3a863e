// Record access of the open list through the cache of packed records: the
// current record, reading and writing it, loading blocks of records from the
// list file, evicting ranges of them and saving the changed ones.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "storage/field_list.h"
#include "storage/list_file.h"

namespace rx {

// Eight 512-byte file records: the block being read or written. The help
// viewer also loads its topic here.
inline constexpr int kMaxBlockRecords = 8;

// Set at start-up from the memory the program may use.
extern uint16_t MemoryTop;    // first paragraph above the memory the program may use
extern uint16_t FarPoolStart; // first paragraph of the far memory pool
extern uint16_t BlockRecords; // records per cache block
inline constexpr std::size_t kTransferBufferSize = kMaxBlockRecords * 512;
// The records of one cache block on their way between the file and the cache.
extern std::array<uint8_t, kTransferBufferSize> TransferBuffer;

// 1-based number of the record ReadRecord and WriteRecord act on; callers set it.
extern uint16_t CurrentRecord;
// 1 once a record was written or deleted since the list was opened: CloseList saves.
extern uint8_t ListChanged;
// 1 while a block read into TransferBuffer is being moved into the cache.
extern uint8_t BlockLoading;

// Where the packed records are: for record k (1..254) the segment of its chain
// in the far memory pool (0 = not resident), its changed flag (1 = the
// resident copy differs from the file) and its reformat flag (1 = the record
// changed places in an exchange without being read: the save formats it
// afresh, as if it had been read and written back). segment[0] is the head of
// the free list.
// Code that moves chains between records (sorting, extraction, closing up after
// deletions) keeps the invariants stated in record_cache.cpp: a record's chain
// belongs to that record only, and a changed record is resident.
struct RecordCacheTable {
    std::array<uint16_t, kMaxRecords + 1> segment{};
    std::array<uint8_t, kMaxRecords + 1> changed{};
    std::array<uint8_t, kMaxRecords + 1> reformat{};
};
extern RecordCacheTable RecordCache; // where each record of the open list is cached
extern uint16_t& FreeHead;           // RecordCache.segment[0]

// The packed image of one record between a field list and a chain: the values
// in field order, each as a length byte and its characters (at most 410 bytes),
// with room for the rest of the chain's last block.
inline constexpr std::size_t kFlatBufferSize = 1024;
extern std::array<uint8_t, kFlatBufferSize> FlatBuffer; // the packed record being moved

// Set when a write of changed records did not reach the file (the transfer was
// abandoned): the list can no longer be saved whole. Cleared by StartRecordCache.
extern bool RecordWriteFailed;

// Begins work on the open list: LoadBuf and SaveBuf get NameMap's count of empty
// fields, no record is resident or changed, ListChanged is 0, the pool is
// formatted from FarPoolStart to MemoryTop, and the block that begins at
// CurrentRecord is loaded (nothing when CurrentRecord is past RecordCount).
void StartRecordCache();
// Copies record CurrentRecord (1..RecordCount, or a resident record past it)
// into list's fields, loading its block first when it is not resident.
void ReadRecord(FieldList& list);
// ReadRecord for the fields wanted names only (every field when it is empty):
// list's other values are left empty.
void ReadRecordFields(FieldList& list, std::span<const uint16_t> wanted);
// Makes list the new content of record CurrentRecord, in the cache only.
void WriteRecord(const FieldList& list);
// Renumbers record k to file record k + 1 (records that lay elsewhere are
// copied to their new place first; the tables are zero beyond RecordCount) and
// writes every changed record, in
// runs of up to BlockRecords consecutive changed records per block write.
void FlushAllRecords();

// Reads the file records of up to BlockRecords records from first on into
// buffer (slot s holds record first + s), one block read per run of records
// that lie in consecutive file records.
void LoadRecordBlock(uint8_t* buffer, int first);
// Moves records first .. first + BlockRecords - 1 (not past RecordCount) from
// TransferBuffer into the cache; records already resident are left as they are.
void CacheLoadRange(int first);
// Packs list into a new chain for CurrentRecord, evicting the range of records
// farthest from it while the pool has no room.
void CacheStoreRecord(const FieldList& list);
// Writes back the changed records of first .. first + BlockRecords - 1 (within
// 1..254) and releases every resident one of them.
void FlushCacheRange(int first);
// Bytes of list's packed form: the value lengths plus one per field.
unsigned PackedSize(const FieldList& list);

bool RecordResident(int k);

// The moves of records in the cache; nothing outside storage writes RecordCache.

// Exchanges records a and b, both resident: their chains change places and
// both are changed.
void ExchangeRecords(int a, int b);
// Records a and b change places without being read: their chains and file
// records are exchanged; a resident one is then changed, the other gets the
// reformat flag, so the file ends as an exchange through ReadRecord and
// WriteRecord would leave it.
void SwapRecordPlaces(int a, int b);
// Record from becomes record to: what to holds is released, and from's chain,
// changed flag and file record pass to it; from is then neither resident nor
// changed.
void MoveRecord(int from, int to);
// Record k, resident, differs from the file: the save writes it.
void MarkRecordChanged(int k);
// Gives record k's chain back to the pool and clears its changed flag: the record
// is then neither resident nor changed.
void ReleaseRecord(int k);

// True when the cache and the pool hold their invariants (checked after every
// operation in debug builds).
bool RecordCacheConsistent();

} // namespace rx
