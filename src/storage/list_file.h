// The list file format: a 1024-byte header (two file records) and one 512-byte
// record per list record, holding the field names beside the values.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/fcb.h"
#include "platform/file_routines.h"

namespace rx {

inline constexpr int kMaxRecords = 254;
inline constexpr uint16_t kFileRecordSize = 512;
inline constexpr int kHeaderSize = 1024;

namespace HeaderOffset {
inline constexpr int ListName = 0x000;     // 8 bytes, blank padded
inline constexpr int Blanks1 = 0x008;      // 32 blanks
inline constexpr int Banner = 0x152;       // 54 bytes
inline constexpr int Created = 0x194;      // "MM-DD-YY"
inline constexpr int Updated = 0x19C;      // "MM-DD-YY"
inline constexpr int Blanks2 = 0x1BA;      // 8 blanks
inline constexpr int RecordCount = 0x1FC;  // 0 to 254
inline constexpr int One = 0x1FE;          // always 1
inline constexpr int RecordTable = 0x200;  // byte k-1: file record of record k
inline constexpr int LastInUse = 0x300;    // RecordCount + 1
inline constexpr int SavedFlag = 0x302;    // 1 once records have been saved
inline constexpr int PresentFlags = 0x303; // byte k-1: record k exists, k = 1..253
} // namespace HeaderOffset

// Record 254 has no present flag: its byte would lie past the header.
inline constexpr int kPresentFlagRecords = 253;

inline constexpr char kBanner[] = "This list was created by the ROSTERIX! list processor.";
static_assert(sizeof kBanner - 1 == 54);

// The marks of the field encoding of a list record: a field mark before the
// name and after name and value, each of the latter two followed by a value mark.
inline constexpr uint8_t kFieldMark = 0xC3; // the only delimiter inside records
inline constexpr uint8_t kValueMark = 0xAE;
inline constexpr int kPairMarks = 5; // the marks around one name and value

// The 90 bytes before the fields of every data record.
inline constexpr std::array<uint8_t, 90> RecordPrefix = [] {
    std::array<uint8_t, 90> p{};
    const uint8_t head[9] = {0x01, 0x00, 0xFF, 0x03, 0xB3, 0x31, 0x2E, 0x2E, 0xAF};
    for (int i = 0; i < 9; ++i) p[i] = head[i];
    for (int i = 9; i < 89; ++i) p[i] = 0x2E;
    p[89] = kValueMark;
    return p;
}();

// What the fields of a record may use: the rest of its 512 bytes, 422.
inline constexpr int kRecordFieldRoom = kFileRecordSize - static_cast<int>(RecordPrefix.size());

struct ListHeaderBytes {
    std::array<uint8_t, kHeaderSize> b{};

    uint8_t& RecordCount() { return b[HeaderOffset::RecordCount]; }
    uint8_t RecordCount() const { return b[HeaderOffset::RecordCount]; }
    // Record k (1..254).
    uint8_t& RecordTable(int k) { return b[HeaderOffset::RecordTable + k - 1]; }
    // Record k (1..253); record 254 has none.
    uint8_t& PresentFlags(int k) { return b[HeaderOffset::PresentFlags + k - 1]; }
};

// The header of the open list, in memory while the list is open.
extern ListHeaderBytes ListHeader;

// Control block of the open list's file: drive DataDrive, the list name,
// extension DOC, record size 512 once opened or created. The record cache and
// the record transfer routines read and write the list through it.
extern Fcb ListFcb;

// The in-memory ListHeader becomes a new, empty header: zeros, the blank
// fields, no record, last file record in use 1, byte 1FEh 1.
void InitListHeader();

// Today's date as the header stores it, "MM-DD-YY", at offset of ListHeader.
void PutHeaderDate(int offset);

// The list name field of ListHeader: set to the 8 bytes of name, to the
// characters of text (at most 8; the bytes after them are left as they are),
// or to blanks.
void SetHeaderListName(const std::array<uint8_t, 8>& name);
void SetHeaderListName(std::string_view text);
void BlankHeaderListName();

// The operations on the record table of ListHeader; nothing else writes it.

// One more record: the new last record lies at the file record after the last
// one in use and is present.
void AppendRecordSlot();
// The list keeps records 1 to n: count n, last file record in use n + 1, the
// table and the present flags cleared beyond n.
void CutListTo(int n);
// Records first to first + n - 1 now lie where a save keeps them: record k at
// file record k + 1.
void PlaceRecords(int first, int n);
// The layout a save leaves for n records: count n, record k at file record
// k + 1 and present, nothing beyond n, the saved flag set, last in use n + 1.
void SetSavedLayout(int n);

} // namespace rx
