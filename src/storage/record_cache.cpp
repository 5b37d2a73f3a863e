// The record cache of the open list: packed records in far-pool chains, block
// loads from the list file, eviction of the range farthest from the current
// record, and the save of the changed records.
#include "storage/record_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "storage/far_pool.h"
#include "storage/record_transfer.h"

namespace rx {

uint16_t MemoryTop = 0;
uint16_t FarPoolStart = 0;
uint16_t BlockRecords = 8;

std::array<uint8_t, kTransferBufferSize> TransferBuffer{};
uint16_t CurrentRecord = 0;
uint8_t ListChanged = 0;
uint8_t BlockLoading = 0;
RecordCacheTable RecordCache;
uint16_t& FreeHead = RecordCache.segment[0];
std::array<uint8_t, kFlatBufferSize> FlatBuffer{};
bool RecordWriteFailed = false;

// Invariants of the cache, between any two of its operations:
// - a record with the changed flag set is resident (its segment is not 0);
// - a resident record's chain holds exactly one packed record: the values of
//   the open list's fields (as many as NameMap had when the cache was started),
//   each a length byte of at most 40 and its characters, within the chain's
//   capacity, which FlatBuffer can hold;
// - a record that is not resident has segment 0;
// - the free list and the chains are chains of the pool [FarPoolStart,
//   MemoryTop) as the pool requires (far_pool.cpp), and no two of them share a
//   paragraph;
// - a changed record is written to the file before its chain is released, so
//   no change is lost by an eviction.
// RecordCacheConsistent checks them; debug builds do so after every operation.

namespace {

uint16_t poolStart = 0; // the pool as StartRecordCache formatted it
uint16_t poolEnd = 0;
int cacheFields = 0; // fields of every packed record: NameMap's count at the start
// Evictions render and write here, so that they never touch TransferBuffer,
// which may hold a block that is still being moved into the cache.
std::array<uint8_t, kTransferBufferSize> evictionBuffer{};
std::array<uint8_t, kFileRecordSize> singleRecord{}; // a record read on its own
// The save's copies of records that move to another file record.
std::array<uint8_t, std::size_t{kMaxRecords} * kFileRecordSize> moveBuffer{};

constexpr unsigned kPackedLimit = kMaxFields * (kValueCapacity + 1); // 410

int Block() {
    return std::clamp<int>(BlockRecords, 1, kMaxBlockRecords);
}
int Count() {
    return std::min<int>(ListHeader.RecordCount(), kMaxRecords);
}
bool Valid(int k) {
    return k >= 1 && k <= kMaxRecords;
}
std::span<uint8_t, kFileRecordSize> Slot(uint8_t* at) {
    return std::span<uint8_t, kFileRecordSize>(at, kFileRecordSize);
}

void CheckInvariants() {
#ifdef ROSTERIX_CHECK_INVARIANTS
    if (!RecordCacheConsistent()) {
        std::fputs("record cache: invariant broken\n", stderr);
        std::abort();
    }
#endif
}

// Copies record k's chain into FlatBuffer and unpacks its values into list:
// every one, or (wanted not empty) only the fields it names, the others left
// empty.
void Fetch(int k, FieldList& list, std::span<const uint16_t> wanted = {}) {
    ChainToFlat(RecordCache.segment[k], FlatBuffer);
    const uint8_t* p = FlatBuffer.data();
    const uint8_t* end = FlatBuffer.data() + FlatBuffer.size();
    EditText value;
    for (int i = 1; i <= std::min<int>(list.count, kMaxFields); ++i) {
        if (p >= end || *p >= end - p) {
            list.entry(i).value.clear();
            p = end;
            continue;
        }
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), i) == wanted.end()) {
            list.entry(i).value.clear();
            p += 1 + *p;
            continue;
        }
        GetFarString(p, value);
        list.entry(i).set(value.view());
    }
}

// Fetches record k into SaveBuf and formats it into slot. SaveBuf takes the
// list's field count for this, whatever count its last user left in it, so an
// eviction never drops fields.
void Render(int k, uint8_t* slot) {
    const uint16_t fields = SaveBuf.count;
    SaveBuf.count = static_cast<uint16_t>(cacheFields);
    Fetch(k, SaveBuf);
    FormatRecord(SaveBuf, Slot(slot));
    SaveBuf.count = fields;
}

// Packs list into a fresh chain for record k (not resident), making room first.
void StoreRecordAt(int k, const FieldList& list) {
    if (RecordResident(k)) ReleaseRecord(k);
    // Packed before the allocation: an eviction renders through FlatBuffer and
    // SaveBuf, and list may be either's source.
    std::array<uint8_t, kPackedLimit> packed{};
    uint8_t* p = packed.data();
    for (int i = 1; i <= std::min<int>(list.count, kMaxFields); ++i)
        PutFarString(p, list.entry(i).value.view());
    const auto size = static_cast<unsigned>(p - packed.data());

    bool reformatted = false;
    uint16_t chain = 0;
    for (;;) {
        chain = FreeHead;
        AllocChain(size, FreeHead);
        // A free list that ran out, even exactly, counts as a failure.
        if (chain != 0 && FreeHead != 0) break;
        FreeHead = chain;
        int lo = 0, hi = 0;
        for (int r = 1; r <= kMaxRecords; ++r) {
            if (r == k || !RecordResident(r)) continue;
            if (lo == 0) lo = r;
            hi = r;
        }
        if (lo != 0) {
            if (k - lo > hi - k)
                FlushCacheRange(lo);
            else
                FlushCacheRange(hi - Block() + 1);
            continue;
        }
        // Nothing else is resident, so the whole pool is free: cut it afresh.
        // At least 300 paragraphs always hold one record.
        if (reformatted || poolEnd <= poolStart) return;
        FormatFarPool(poolStart, poolEnd);
        FreeHead = poolStart;
        reformatted = true;
    }
    // The chain gets the packed record and zeros up to its capacity.
    const std::size_t filled = std::min<std::size_t>(ChainCapacity(chain), FlatBuffer.size());
    std::copy(packed.begin(), packed.begin() + size, FlatBuffer.begin());
    std::fill(FlatBuffer.begin() + size, FlatBuffer.begin() + std::max<std::size_t>(filled, size),
              uint8_t{0});
    FlatToChain(std::span<const uint8_t>(FlatBuffer.data(), filled), chain);
    RecordCache.segment[k] = chain;
}

// Reads one record on its own, when its block load could not keep it resident.
void LoadSingleRecord(int k) {
    const unsigned fileRecord = ListHeader.RecordTable(k);
    if (fileRecord >= 2)
        ReadFileRecords(ListFcb, fileRecord, singleRecord.data(), 1);
    else
        singleRecord.fill(0);
    const uint16_t fields = LoadBuf.count;
    LoadBuf.count = static_cast<uint16_t>(cacheFields);
    ParseRecord(singleRecord, LoadBuf, ValueLayout, kValueCapacity);
    StoreRecordAt(k, LoadBuf);
    LoadBuf.count = fields;
}

// Formats the file record in slot afresh, as loading it into the cache and
// writing it back would: its values parsed as a block load parses them, then
// formatted under the open list's names with as many fields as the cache keeps.
void Reformat(uint8_t* slot) {
    const uint16_t loadFields = LoadBuf.count;
    const uint16_t saveFields = SaveBuf.count;
    LoadBuf.count = static_cast<uint16_t>(cacheFields);
    ParseRecord(Slot(slot), LoadBuf, ValueLayout, kValueCapacity);
    SaveBuf.count = static_cast<uint16_t>(cacheFields);
    for (int i = 1; i <= cacheFields; ++i) {
        if (i <= LoadBuf.count)
            SaveBuf.entry(i).set(LoadBuf.entry(i).value.view());
        else
            SaveBuf.entry(i).value.clear();
    }
    FormatRecord(SaveBuf, Slot(slot));
    LoadBuf.count = loadFields;
    SaveBuf.count = saveFields;
}

// Reads the file record of each record in moved into its slot of moveBuffer,
// one block read for each run of them that lies in consecutive file records;
// read[i] tells whether moved[i] was read whole. A run that comes short is read
// again a record at a time, so each record fares as if read on its own.
void ReadMovedRecords(const std::vector<int>& moved, std::vector<uint8_t>& read) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < moved.size(); ++i)
        if (ListHeader.RecordTable(moved[i]) >= 2) order.push_back(i);
    const auto fileRecord = [&moved](std::size_t i) {
        return static_cast<unsigned>(ListHeader.RecordTable(moved[i]));
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return fileRecord(x) < fileRecord(y); });
    const auto slot = [](std::size_t i) { return moveBuffer.data() + i * kFileRecordSize; };
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && j - i < static_cast<std::size_t>(Block()) &&
               fileRecord(order[j]) == fileRecord(order[i]) + (j - i))
            ++j;
        const auto n = static_cast<unsigned>(j - i);
        bool whole = false;
        if (n > 1) {
            whole = ReadFileRecords(ListFcb, fileRecord(order[i]), evictionBuffer.data(), n);
            if (whole) {
                for (std::size_t r = i; r < j; ++r)
                    std::memcpy(slot(order[r]), evictionBuffer.data() + (r - i) * kFileRecordSize,
                                kFileRecordSize);
            }
        }
        for (std::size_t r = i; r < j; ++r)
            read[order[r]] =
                whole || ReadFileRecords(ListFcb, fileRecord(order[r]), slot(order[r]), 1) ? 1 : 0;
        i = j;
    }
}

} // namespace

bool RecordResident(int k) {
    return Valid(k) && RecordCache.segment[k] != 0;
}

void ReleaseRecord(int k) {
    if (!Valid(k)) return;
    FreeChain(RecordCache.segment[k], FreeHead);
    RecordCache.segment[k] = 0;
    RecordCache.changed[k] = 0;
}

unsigned PackedSize(const FieldList& list) {
    unsigned size = 0;
    for (int i = 1; i <= std::min<int>(list.count, kMaxFields); ++i)
        size += 1u + list.entry(i).value.len;
    return size;
}

void StartRecordCache() {
    cacheFields = std::min<int>(NameMap.count, kMaxFields);
    ResetFieldList(LoadBuf, cacheFields, kValueCapacity);
    ResetFieldList(SaveBuf, cacheFields, kValueCapacity);
    RecordCache = {};
    ListChanged = 0;
    BlockLoading = 0;
    RecordWriteFailed = false;
    poolStart = FarPoolStart;
    poolEnd = MemoryTop;
    FormatFarPool(poolStart, poolEnd);
    FreeHead = poolEnd > poolStart ? poolStart : 0;
    if (CurrentRecord >= 1) {
        LoadRecordBlock(TransferBuffer.data(), CurrentRecord);
        CacheLoadRange(CurrentRecord);
    }
    CheckInvariants();
}

void ReadRecord(FieldList& list) {
    ReadRecordFields(list, {});
}

void ReadRecordFields(FieldList& list, std::span<const uint16_t> wanted) {
    const int k = CurrentRecord;
    if (!RecordResident(k) && Valid(k) && k <= Count()) {
        const int first = k == 1 || RecordResident(k - 1) ? k : std::max(1, k - Block() + 1);
        LoadRecordBlock(TransferBuffer.data(), first);
        CacheLoadRange(first);
        // A pool so full that the load evicted the record itself.
        if (!RecordResident(k)) LoadSingleRecord(k);
    }
    if (RecordResident(k)) {
        Fetch(k, list, wanted);
    } else {
        for (int i = 1; i <= std::min<int>(list.count, kMaxFields); ++i)
            list.entry(i).value.clear();
    }
    CheckInvariants();
}

void WriteRecord(const FieldList& list) {
    const int k = CurrentRecord;
    if (!Valid(k)) return;
    ReleaseRecord(k);
    StoreRecordAt(k, list);
    if (RecordResident(k)) RecordCache.changed[k] = 1;
    ListChanged = 1;
    CheckInvariants();
}

void LoadRecordBlock(uint8_t* buffer, int first) {
    const int count = Count();
    int remaining = Block();
    int k = std::max(first, 1);
    while (remaining > 0 && k <= count) {
        const int start = ListHeader.RecordTable(k);
        int n = 1;
        while (n < remaining && k + n <= count && ListHeader.RecordTable(k + n) == start + n) ++n;
        if (start >= 2) {
            ReadFileRecords(ListFcb, static_cast<unsigned>(start), buffer,
                            static_cast<unsigned>(n));
        } else {
            std::memset(buffer, 0, std::size_t(n) * kFileRecordSize); // no place in the file
        }
        buffer += std::size_t(n) * kFileRecordSize;
        remaining -= n;
        k += n;
    }
}

void CacheLoadRange(int first) {
    const int last = std::min(first + Block() - 1, Count());
    const uint8_t savedLoading = BlockLoading;
    const uint16_t savedCurrent = CurrentRecord;
    const uint16_t savedFields = LoadBuf.count;
    BlockLoading = 1;
    // Records resident before the load may be newer than the block. Storing an
    // earlier record of the range can evict one of them (writing it back if it
    // was changed); the block still holds its old content, so it is never
    // refilled from there, only read again from the file when it is wanted.
    std::array<bool, kMaxBlockRecords> residentBefore{};
    for (int k = std::max(first, 1); k <= last; ++k)
        residentBefore[static_cast<std::size_t>(k - first)] = RecordResident(k);
    for (int k = std::max(first, 1); k <= last; ++k) {
        if (residentBefore[static_cast<std::size_t>(k - first)] || RecordResident(k)) continue;
        LoadBuf.count = static_cast<uint16_t>(cacheFields);
        ParseRecord(Slot(TransferBuffer.data() + std::size_t(k - first) * kFileRecordSize), LoadBuf,
                    ValueLayout, kValueCapacity);
        CurrentRecord = static_cast<uint16_t>(k);
        CacheStoreRecord(LoadBuf);
    }
    LoadBuf.count = savedFields;
    CurrentRecord = savedCurrent;
    BlockLoading = savedLoading;
}

void CacheStoreRecord(const FieldList& list) {
    if (Valid(CurrentRecord)) StoreRecordAt(CurrentRecord, list);
}

void FlushCacheRange(int first) {
    const int lo = std::max(first, 1);
    const int hi = std::min(first + Block() - 1, kMaxRecords);
    if (lo > hi) return;
    // One block write when every record of the range is changed and they lie in
    // consecutive file records. The eviction buffer is not TransferBuffer, so
    // this holds while a block is loading too.
    bool whole = ListHeader.RecordTable(lo) >= 2;
    for (int k = lo; k <= hi && whole; ++k) {
        whole = RecordResident(k) && RecordCache.changed[k] != 0 &&
                ListHeader.RecordTable(k) == ListHeader.RecordTable(lo) + (k - lo);
    }
    if (whole) {
        for (int k = lo; k <= hi; ++k) {
            Render(k, evictionBuffer.data() + std::size_t(k - lo) * kFileRecordSize);
            ReleaseRecord(k);
            RecordCache.reformat[static_cast<std::size_t>(k)] = 0;
        }
        if (!WriteFileRecords(ListFcb, ListHeader.RecordTable(lo), evictionBuffer.data(),
                              static_cast<unsigned>(hi - lo + 1)))
            RecordWriteFailed = true;
        return;
    }
    for (int k = lo; k <= hi; ++k) {
        if (!RecordResident(k)) continue;
        // A record outside the list (its table entry cleared) has no place to go.
        const unsigned fileRecord = ListHeader.RecordTable(k);
        if (RecordCache.changed[k] != 0 && fileRecord >= 2) {
            Render(k, evictionBuffer.data());
            if (!WriteFileRecords(ListFcb, fileRecord, evictionBuffer.data(), 1))
                RecordWriteFailed = true;
            RecordCache.reformat[static_cast<std::size_t>(k)] = 0;
        }
        ReleaseRecord(k);
    }
}

void FlushAllRecords() {
    const int count = Count();
    // A list from elsewhere (or a damaged one) may keep record k somewhere other
    // than file record k + 1. Every such record that the cache does not hold
    // changed is read first, all of them before anything is written, and then
    // written at its new place, so renumbering loses none of them.
    // Records an exchange moved without reading them are written afresh too.
    std::vector<int> moved;
    for (int k = 1; k <= count; ++k) {
        if ((ListHeader.RecordTable(k) != k + 1 || RecordCache.reformat[k] != 0) &&
            !(RecordResident(k) && RecordCache.changed[k]))
            moved.push_back(k);
    }
    std::vector<uint8_t> read(moved.size(), 0);
    ReadMovedRecords(moved, read);
    for (std::size_t i = 0; i < moved.size(); ++i) {
        uint8_t* slot = moveBuffer.data() + i * kFileRecordSize;
        // No place in the file, or none there (past its end): the record is
        // written as the cache reads it, empty values under the list's names. An
        // abandoned read fails the control block, and with it the save.
        if (read[i] != 0) {
            if (RecordCache.reformat[static_cast<std::size_t>(moved[i])] != 0) Reformat(slot);
            continue;
        }
        if (RecordResident(moved[i])) {
            Render(moved[i], slot);
        } else {
            const uint16_t fields = SaveBuf.count;
            ResetFieldList(SaveBuf, cacheFields, kValueCapacity);
            FormatRecord(SaveBuf, Slot(slot));
            SaveBuf.count = fields;
        }
    }

    SetSavedLayout(count);

    for (std::size_t i = 0; i < moved.size();) {
        std::size_t j = i + 1;
        while (j < moved.size() && moved[j] == moved[j - 1] + 1 &&
               j - i < static_cast<std::size_t>(Block()))
            ++j;
        if (!WriteFileRecords(ListFcb, static_cast<unsigned>(moved[i] + 1),
                              moveBuffer.data() + i * kFileRecordSize,
                              static_cast<unsigned>(j - i)))
            RecordWriteFailed = true;
        i = j;
    }

    for (int k = 1; k <= count;) {
        if (RecordCache.changed[k] == 0 || !RecordResident(k)) {
            ++k;
            continue;
        }
        const int j = k;
        while (k <= count && k - j < Block() && RecordCache.changed[k] != 0 && RecordResident(k)) {
            Render(k, TransferBuffer.data() + std::size_t(k - j) * kFileRecordSize);
            ++k;
        }
        if (!WriteFileRecords(ListFcb, static_cast<unsigned>(j + 1), TransferBuffer.data(),
                              static_cast<unsigned>(k - j)))
            RecordWriteFailed = true;
    }
    ClearFieldList(LoadBuf);
    ClearFieldList(SaveBuf);
    CheckInvariants();
}

bool RecordCacheConsistent() {
    if (poolEnd <= poolStart) return true; // not started
    std::vector<uint8_t> used(std::size_t(poolEnd - poolStart), 0);
    if (!MarkChain(FreeHead, poolStart, poolEnd, used)) return false;
    std::array<uint8_t, kFlatBufferSize> flat{};
    for (int k = 1; k <= kMaxRecords; ++k) {
        const uint16_t chain = RecordCache.segment[k];
        if (chain == 0) {
            if (RecordCache.changed[k] != 0) return false;
            continue;
        }
        if (!MarkChain(chain, poolStart, poolEnd, used)) return false;
        const unsigned capacity = ChainCapacity(chain);
        if (capacity > flat.size()) return false;
        ChainToFlat(chain, flat);
        unsigned at = 0;
        for (int i = 0; i < cacheFields; ++i) {
            if (at >= capacity || flat[at] > kValueCapacity) return false;
            at += 1u + flat[at];
        }
        if (at > capacity) return false;
    }
    return true;
}

void ExchangeRecords(int a, int b) {
    std::swap(RecordCache.segment[static_cast<std::size_t>(a)],
              RecordCache.segment[static_cast<std::size_t>(b)]);
    MarkRecordChanged(a);
    MarkRecordChanged(b);
}

void MoveRecord(int from, int to) {
    const auto f = static_cast<std::size_t>(from);
    const auto t = static_cast<std::size_t>(to);
    ReleaseRecord(to);
    RecordCache.segment[t] = RecordCache.segment[f];
    RecordCache.changed[t] = RecordCache.changed[f];
    RecordCache.reformat[t] = RecordCache.reformat[f];
    RecordCache.segment[f] = 0;
    RecordCache.changed[f] = 0;
    RecordCache.reformat[f] = 0;
    ListHeader.RecordTable(to) = ListHeader.RecordTable(from);
}

void SwapRecordPlaces(int a, int b) {
    if (!Valid(a) || !Valid(b) || a == b) return;
    const auto x = static_cast<std::size_t>(a);
    const auto y = static_cast<std::size_t>(b);
    std::swap(RecordCache.segment[x], RecordCache.segment[y]);
    std::swap(ListHeader.RecordTable(a), ListHeader.RecordTable(b));
    for (const std::size_t k : {x, y}) {
        const bool resident = RecordCache.segment[k] != 0;
        RecordCache.changed[k] = resident ? 1 : 0;
        if (!resident) RecordCache.reformat[k] = 1;
    }
    ListChanged = 1;
    CheckInvariants();
}

void MarkRecordChanged(int k) {
    RecordCache.changed[static_cast<std::size_t>(k)] = 1;
}

} // namespace rx
