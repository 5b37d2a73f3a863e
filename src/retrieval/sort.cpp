// The sort of the open list. Keys are computed afresh from the record each time
// they are compared (there is no table of keys), so the sort needs no memory
// beyond two record buffers, and the order it produces, ties included, is the
// one its partition steps give.
#include "retrieval/sort.h"

#include <algorithm>
#include <utility>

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

int RecordCount() {
    return std::min<int>(ListHeader.RecordCount(), kMaxRecords);
}

// Key k of record r: the value of field, the word of it that key k uses, in
// capitals.
EditText SortKey(int r, int field, int k) {
    CurrentRecord = static_cast<uint16_t>(r);
    ReadRecord(LoadBuf);
    ++SortStatistics.reads;
    EditText key;
    if (field >= 1 && field <= LoadBuf.count) key = LoadBuf.entry(field).value;
    SelectWord(key, WordSelector[static_cast<std::size_t>(k)]);
    UpcaseText(key);
    ++SortStatistics.keys;
    return key;
}

// X comes before Y in key k's direction.
bool Before(const EditText& X, const EditText& Y, int k) {
    return sortDesc[static_cast<std::size_t>(k - 1)] == 1 ? KeyBefore(Y.view(), X.view())
                                                          : KeyBefore(X.view(), Y.view());
}

bool Same(const EditText& a, const EditText& b) {
    return a.view() == b.view();
}

// Exchanges the contents of records a and b: resident ones by their chains,
// others through WorkRec and KeyRec. Both end changed.
void SwapRecords(int a, int b) {
    ++SortStatistics.exchanges;
    if (RecordResident(a) && RecordResident(b)) {
        ExchangeRecords(a, b);
        ++SortStatistics.chainSwaps;
        return;
    }
    CurrentRecord = static_cast<uint16_t>(a);
    ReadRecord(WorkRec);
    CurrentRecord = static_cast<uint16_t>(b);
    ReadRecord(KeyRec);
    SortStatistics.reads += 2;
    WriteRecord(WorkRec);
    CurrentRecord = static_cast<uint16_t>(a);
    WriteRecord(KeyRec);
}

// Sorts records lo..hi by key k (of field). The partition starts again, the
// pivot read afresh from mid, after every exchange; its scans pass over keys
// equal to the pivot and stop at mid at the latest, so it ends with every
// record left of mid not after the one at mid and every record right of it not
// before it.
void SortRange(int lo, int hi, int field, int k) {
    if (lo >= hi) return;
    const int mid = (lo + hi) / 2;
    for (;;) {
        int i = lo - 1;
        int j = hi + 1;
        const EditText P = SortKey(mid, field, k);
        EditText K;
        do {
            K = SortKey(++i, field, k);
            while (i < mid && Same(K, P)) K = SortKey(++i, field, k);
        } while (i != mid && !Before(P, K, k));
        do {
            K = SortKey(--j, field, k);
            while (j > mid && Same(K, P)) K = SortKey(--j, field, k);
        } while (j != mid && !Before(K, P, k));
        if (i == j) break;
        SwapRecords(i, j);
    }
    SortRange(lo, mid - 1, field, k);
    SortRange(mid + 1, hi, field, k);
}

// Key k (2 or 3) of field, sorted inside each run of records whose earlier
// keys have the same text.
void SortEqualRuns(int field, int k) {
    const int count = RecordCount();
    const int previous = sortKeys[static_cast<std::size_t>(k - 2)];
    const int first = sortKeys[0];
    int s = 1;
    while (s < count) {
        int e = s + 1;
        const EditText A = SortKey(s, previous, k - 1);
        EditText B = SortKey(e, previous, k - 1);
        EditText C, D;
        if (k == 3) {
            C = SortKey(s, first, 1);
            D = SortKey(e, first, 1);
        }
        while (Same(A, B) && Same(C, D) && e <= count) {
            ++e;
            if (e <= count) {
                B = SortKey(e, previous, k - 1);
                if (k == 3) D = SortKey(e, first, 1);
            }
        }
        if (e - 1 > s) SortRange(s, e - 1, field, k);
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
    if (xNumber && yNumber) return x < y;
    if (xNumber != yNumber) return xNumber;
    return TextBefore(X, Y);
}

void SortList(std::span<const uint16_t> desc, std::span<const uint16_t> keys, int nkeys) {
    nkeys = std::clamp(nkeys, 0, std::min<int>(kMaxSortKeys, static_cast<int>(keys.size())));
    if (nkeys == 0 || desc.size() < static_cast<std::size_t>(nkeys)) return;
    sortDesc = desc;
    sortKeys = keys;
    ResetFieldList(WorkRec, NameMap.count, kValueCapacity);
    ResetFieldList(KeyRec, NameMap.count, kValueCapacity);
    SortRange(1, RecordCount(), keys[0], 1);
    for (int k = 2; k <= nkeys; ++k) SortEqualRuns(keys[static_cast<std::size_t>(k - 1)], k);
    ClearFieldList(WorkRec);
    ClearFieldList(KeyRec);
    sortDesc = {};
    sortKeys = {};
}

} // namespace rx
