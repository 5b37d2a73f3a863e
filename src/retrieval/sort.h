// Sorting the open list in place by up to three keys, through the record
// cache: a partition-exchange sort by the first key, then the second and third
// keys inside the runs of records equal in the earlier keys.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace rx {

inline constexpr int kMaxSortKeys = 3;

// The key order: true when X sorts before Y ascending. Numbers (as ReadNumber
// reads them; a text of 38 characters or more is never one) come first, by
// value, then texts in TextOrder (accented letters beside their base letters,
// then by code), a text that begins another first. Numbers of the same value
// (1 and 1.0) are tied, and so are equal texts; the order is the same for
// every pair wherever the keys stand, so the sort always ends.
bool KeyBefore(std::string_view X, std::string_view Y);

// Sorts records 1 to RecordCount of the open list, whose record cache is
// started. Key k (1..nkeys) is field keys[k - 1], the word WordSelector[k] of
// it, descending when desc[k - 1] is 1. Records move in the cache only; the
// list's save writes them. WorkRec and KeyRec are used and left empty.
void SortList(std::span<const uint16_t> desc, std::span<const uint16_t> keys, int nkeys);

// What the sorts since the counts were last cleared did, for tests and the
// benchmark.
struct SortCounts {
    uint32_t keys = 0;       // keys computed from a record
    uint32_t reads = 0;      // records read through the cache (ReadRecord)
    uint32_t exchanges = 0;  // records exchanged, by either way
    uint32_t chainSwaps = 0; // of those, resident records whose chains were swapped
};
extern SortCounts SortStatistics; // the counts since they were last cleared

} // namespace rx
