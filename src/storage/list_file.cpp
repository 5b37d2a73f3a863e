// The in-memory header of the open list, its file's control block, the reset
// of the header, its dates and the operations on its record table.
#include "storage/list_file.h"

#include <algorithm>

namespace rx {

// Keeps the open list's header as raw bytes and edits them in place. The record operations hold
// the count, the last file record in use and the table in step: the header fills file records 0
// and 1, so record k normally lies at k + 1.
ListHeaderBytes ListHeader;
Fcb ListFcb;

void InitListHeader() {
    ListHeader.b.fill(0);
    // One run covers the name and the first blanks, which adjoin.
    for (int i = HeaderOffset::ListName; i < HeaderOffset::Blanks1 + 32; ++i) ListHeader.b[i] = ' ';
    for (int i = HeaderOffset::Blanks2; i < HeaderOffset::Blanks2 + 8; ++i) ListHeader.b[i] = ' ';
    ListHeader.RecordCount() = 0;
    ListHeader.b[HeaderOffset::LastInUse] = 1;
    ListHeader.b[HeaderOffset::One] = 1;
}

void PutHeaderDate(int offset) {
    const DosDate d = GetDate();
    // 5 March 2024 gives "03-05-24".
    const int parts[3] = {d.month, d.day, d.year % 100};
    for (int i = 0; i < 3; ++i) {
        ListHeader.b[offset + 3 * i] = static_cast<uint8_t>('0' + parts[i] / 10 % 10);
        ListHeader.b[offset + 3 * i + 1] = static_cast<uint8_t>('0' + parts[i] % 10);
        if (i < 2) ListHeader.b[offset + 3 * i + 2] = '-';
    }
}

void SetHeaderListName(const std::array<uint8_t, 8>& name) {
    std::copy(name.begin(), name.end(), ListHeader.b.begin() + HeaderOffset::ListName);
}

void SetHeaderListName(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 8);
    // "AB" over "ROSTER" leaves "ABSTER", so a shorter text needs BlankHeaderListName first.
    std::copy_n(text.begin(), n, ListHeader.b.begin() + HeaderOffset::ListName);
}

void BlankHeaderListName() {
    std::fill_n(ListHeader.b.begin() + HeaderOffset::ListName, 8, uint8_t{' '});
}

namespace {

// Record k lies at fileRecord (0: nowhere) and is present or not.
void SetRecordEntry(int k, int fileRecord, bool present) {
    ListHeader.RecordTable(k) = static_cast<uint8_t>(fileRecord);
    if (k <= kPresentFlagRecords) ListHeader.PresentFlags(k) = present ? 1 : 0;
}

} // namespace

// The count must be below 254 on entry, as count + 1 has to fit a byte. From 4 records, record 5
// goes to file record 6.
void AppendRecordSlot() {
    uint8_t& count = ListHeader.RecordCount();
    ++count;
    ListHeader.b[HeaderOffset::LastInUse] = static_cast<uint8_t>(count + 1);
    SetRecordEntry(count, count + 1, true);
}

void CutListTo(int n) {
    ListHeader.RecordCount() = static_cast<uint8_t>(n);
    ListHeader.b[HeaderOffset::LastInUse] = static_cast<uint8_t>(n + 1);
    // Table entry 0 means no place in the file, so the cache releases such a record without
    // writing it.
    for (int k = n + 1; k <= kMaxRecords; ++k) SetRecordEntry(k, 0, false);
}

void PlaceRecords(int first, int n) {
    for (int k = first; k < first + n; ++k) ListHeader.RecordTable(k) = static_cast<uint8_t>(k + 1);
}

// Overwrites the old places, so FlushAllRecords reads the records that must move before it calls
// this.
void SetSavedLayout(int n) {
    ListHeader.RecordCount() = static_cast<uint8_t>(n);
    for (int k = 1; k <= kMaxRecords; ++k) SetRecordEntry(k, k <= n ? k + 1 : 0, k <= n);
    ListHeader.b[HeaderOffset::SavedFlag] = 1;
    ListHeader.b[HeaderOffset::LastInUse] = static_cast<uint8_t>(n + 1);
}

} // namespace rx
