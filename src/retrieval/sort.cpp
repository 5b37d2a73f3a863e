// The sort of the open list. Each key is computed once: the keys of the sort
// are kept in a table by record and key, outside the simulated memory, and
// exchanged with the records, so the comparisons, the exchanges and the order
// they produce, ties included, are those of computing every key afresh from
// its record (docs/decisions.md, "Sorting").
#include "retrieval/sort.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "lists/field_picker.h"
#include "retrieval/key_text.h"
#include "storage/field_list.h"
#include "storage/letters.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"

namespace rx {

SortCounts SortStatistics;

namespace {

// Text order: accented letters beside their base letters, then by code; a
// text that begins the other comes first.
bool TextBefore(std::string_view x, std::string_view y) {
    return TextOrder(x, y) < 0;
}

// The keys of the sort in progress.
std::span<const uint16_t> sortDesc;
std::span<const uint16_t> sortKeys;
int sortKeyCount = 0;

// A key as the comparisons use it: its text, and whether it reads as a number
// and which (ReadNumber's reading, made once).
struct SortKeyEntry {
    EditText text;
    bool number = false;
    float value = 0;
};

// The keys of the records in their places: keys[r][k - 1] is key k of the
// record now at place r, valid when known[r] is 1. An exchange of two records
// exchanges their rows.
struct KeyTable {
    std::vector<std::array<SortKeyEntry, kMaxSortKeys>> keys;
    std::vector<uint8_t> known;
};
KeyTable sortTable;

int RecordCount() {
    return std::min<int>(ListHeader.RecordCount(), kMaxRecords);
}

// Every key of record r: the value of key k's field, the word of it that key
// k uses, in capitals; the record is read once for all of them, and only the
// key fields are unpacked.
void ComputeKeys(int r) {
    CurrentRecord = static_cast<uint16_t>(r);
    ReadRecordFields(LoadBuf, sortKeys.first(static_cast<std::size_t>(sortKeyCount)));
    ++SortStatistics.reads;
    auto& row = sortTable.keys[static_cast<std::size_t>(r)];
    for (int k = 1; k <= sortKeyCount; ++k) {
        const int field = sortKeys[static_cast<std::size_t>(k - 1)];
        SortKeyEntry& entry = row[static_cast<std::size_t>(k - 1)];
        EditText& key = entry.text;
        key.clear();
        if (field >= 1 && field <= LoadBuf.count) key = LoadBuf.entry(field).value;
        SelectWord(key, WordSelector[static_cast<std::size_t>(k)]);
        UpcaseText(key);
        entry.value = 0;
        entry.number = ReadNumber(key.view(), entry.value);
        ++SortStatistics.keys;
    }
    sortTable.known[static_cast<std::size_t>(r)] = 1;
}

// Key k of record r.
const SortKeyEntry& SortKey(int r, int k) {
    if (sortTable.known[static_cast<std::size_t>(r)] == 0) ComputeKeys(r);
    return sortTable.keys[static_cast<std::size_t>(r)][static_cast<std::size_t>(k - 1)];
}

// The key order of X and Y, each already read as a number or not.
bool OrderedBefore(std::string_view X, bool xNumber, float x, std::string_view Y, bool yNumber,
                   float y) {
    if (xNumber && yNumber) return x < y;
    if (xNumber != yNumber) return xNumber;
    return TextBefore(X, Y);
}

// KeyBefore of the keys' texts, from the numbers they were read as.
bool EntryBefore(const SortKeyEntry& X, const SortKeyEntry& Y) {
    return OrderedBefore(X.text.view(), X.number, X.value, Y.text.view(), Y.number, Y.value);
}

// X comes before Y in key k's direction.
bool Before(const SortKeyEntry& X, const SortKeyEntry& Y, int k) {
    return sortDesc[static_cast<std::size_t>(k - 1)] == 1 ? EntryBefore(Y, X) : EntryBefore(X, Y);
}

bool Same(const SortKeyEntry& a, const SortKeyEntry& b) {
    return a.text.view() == b.text.view();
}

// Exchanges the contents of records a and b: resident ones by their chains,
// others by their places in the file, without reading them (the save then
// writes them as if they had been read and written back). Both end changed.
void SwapRecords(int a, int b) {
    ++SortStatistics.exchanges;
    std::swap(sortTable.keys[static_cast<std::size_t>(a)],
              sortTable.keys[static_cast<std::size_t>(b)]);
    std::swap(sortTable.known[static_cast<std::size_t>(a)],
              sortTable.known[static_cast<std::size_t>(b)]);
    if (RecordResident(a) && RecordResident(b)) {
        ExchangeRecords(a, b);
        ++SortStatistics.chainSwaps;
        return;
    }
    SwapRecordPlaces(a, b);
}

// Sorts records lo..hi by key k. The partition starts again, the
// pivot read afresh from mid, after every exchange; its scans pass over keys
// equal to the pivot and stop at mid at the latest, so it ends with every
// record left of mid not after the one at mid and every record right of it not
// before it.
void SortRange(int lo, int hi, int k) {
    if (lo >= hi) return;
    const int mid = (lo + hi) / 2;
    for (;;) {
        int i = lo - 1;
        int j = hi + 1;
        const SortKeyEntry P = SortKey(mid, k);
        SortKeyEntry K;
        do {
            K = SortKey(++i, k);
            while (i < mid && Same(K, P)) K = SortKey(++i, k);
        } while (i != mid && !Before(P, K, k));
        do {
            K = SortKey(--j, k);
            while (j > mid && Same(K, P)) K = SortKey(--j, k);
        } while (j != mid && !Before(K, P, k));
        if (i == j) break;
        SwapRecords(i, j);
    }
    SortRange(lo, mid - 1, k);
    SortRange(mid + 1, hi, k);
}

// Key k (2 or 3), sorted inside each run of records whose earlier keys have
// the same text.
void SortEqualRuns(int k) {
    const int count = RecordCount();
    int s = 1;
    while (s < count) {
        int e = s + 1;
        const SortKeyEntry A = SortKey(s, k - 1);
        SortKeyEntry B = SortKey(e, k - 1);
        SortKeyEntry C, D;
        if (k == 3) {
            C = SortKey(s, 1);
            D = SortKey(e, 1);
        }
        while (Same(A, B) && Same(C, D) && e <= count) {
            ++e;
            if (e <= count) {
                B = SortKey(e, k - 1);
                if (k == 3) D = SortKey(e, 1);
            }
        }
        if (e - 1 > s) SortRange(s, e - 1, k);
        s = e;
    }
}

} // namespace

// A text of kNumberTextLimit characters or more never reads as a number, so it
// is a text here too, after every number. Comparing it as text against a
// number instead would make the order circular (3 before 10 by value, 10
// before a long "2019-..." by text, and that before 3), and the partition
// would then exchange the same records for ever.
bool KeyBefore(std::string_view X, std::string_view Y) {
    float x = 0, y = 0;
    const bool xNumber = ReadNumber(X, x);
    const bool yNumber = ReadNumber(Y, y);
    return OrderedBefore(X, xNumber, x, Y, yNumber, y);
}

void SortList(std::span<const uint16_t> desc, std::span<const uint16_t> keys, int nkeys) {
    nkeys = std::clamp(nkeys, 0, std::min<int>(kMaxSortKeys, static_cast<int>(keys.size())));
    if (nkeys == 0 || desc.size() < static_cast<std::size_t>(nkeys)) return;
    sortDesc = desc;
    sortKeys = keys;
    sortKeyCount = nkeys;
    const std::size_t places = static_cast<std::size_t>(RecordCount()) + 1;
    sortTable.keys.assign(places, {});
    sortTable.known.assign(places, 0);
    SortRange(1, RecordCount(), 1);
    for (int k = 2; k <= nkeys; ++k) SortEqualRuns(k);
    sortDesc = {};
    sortKeys = {};
    sortKeyCount = 0;
    sortTable = {};
}

} // namespace rx
