// The far memory pool: blocks of paragraphs in the conventional-memory arena,
// chained by segment, with the free list, the copies between a chain and a flat
// buffer, and the comparison and word primitives of sorting and selection. The
// pool has no state of its own: the free-list head and the chains belong to the
// record cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/types.h"

namespace rx {

// A block: byte 0 its size in paragraphs (1 to 255), bytes 1 .. 16 * size - 3
// its data area, the last two bytes the segment of the next block of its chain
// (0 ends the chain).
inline constexpr unsigned kMaxBlockParagraphs = 255;
inline constexpr unsigned kBlockOverhead = 3;

uint8_t BlockSize(uint16_t segment);
uint16_t BlockLink(uint16_t segment);
// Bytes in the data area of the block at segment.
unsigned BlockCapacity(uint16_t segment);
// Sum of the capacities of the chain's blocks (0 for chain 0).
unsigned ChainCapacity(uint16_t chain);

// Cuts [start, end) into blocks of 255 paragraphs, the last taking the
// remainder, each linked to the next in address order. The caller then sets
// its free-list head to start (or to 0 when end <= start: nothing was cut).
void FormatFarPool(uint16_t start, uint16_t end);

// Takes a chain whose capacity covers n bytes from the head of the free list.
// The chain starts at the old FreeHead, which the caller reads before the call;
// FreeHead becomes the rest of the free list. When the free list runs out,
// FreeHead is 0 and the blocks taken are still linked as they were: the caller
// treats that as a failure and gives them back with FreeHead := the chain.
void AllocChain(unsigned n, uint16_t& FreeHead);
// Puts the chain in front of the free list. Chain 0 is nothing to free.
void FreeChain(uint16_t chain, uint16_t& FreeHead);
// Joins blocks of the chain that follow each other in memory and in the chain,
// as long as the joined size stays within 255 paragraphs.
void MergeChainBlocks(uint16_t chain);

// The length byte and the characters of s at p; p advances past them.
void PutFarString(uint8_t*& p, std::string_view s);
// A length byte and that many characters from p into s (cut to its capacity);
// p advances by the full length + 1.
template <std::size_t N> void GetFarString(const uint8_t*& p, PString<N>& s) {
    const uint8_t length = *p++;
    s.assign(std::string_view(reinterpret_cast<const char*>(p), length));
    p += length;
}

// Copies the data areas of the chain, in chain order, to consecutive bytes of
// dest: its whole capacity, or as much of it as dest holds.
void ChainToFlat(uint16_t chain, std::span<uint8_t> dest);
// Fills the data areas of the chain, in order, from consecutive bytes of
// source, each to its capacity, until the chain or the source ends.
void FlatToChain(std::span<const uint8_t> source, uint16_t chain);

// Operators of the two comparisons.
enum class CompareOp : uint8_t {
    Equal = 0,
    Less = 1,
    Greater = 2,
    NotEqual = 3,
    LessEqual = 4,
    GreaterEqual = 5,
};

// a op b for the 4-byte (single-precision) numbers read from field text.
bool CompareNumbers4(float a, float b, CompareOp op);
// a op b on the letters the two texts have in common (PrefixOrder): a text of
// one or more characters that begins the other counts as equal; with an empty
// string only ">", ">=" and "<>" hold; otherwise the first difference in base
// letters, then in codes (0 to 255), decides.
bool CompareText(std::string_view a, std::string_view b, CompareOp op);

// Reduces s (characters at ch, length len) to its n-th word, words being runs
// of characters other than blank; from the end when fromEnd. Too few words
// give the last (or, from the end, the first) word; no word gives one blank; an
// empty s stays empty.
void KeepWord(uint8_t* ch, uint8_t& len, int n, bool fromEnd);

template <std::size_t N> void KeepNthWord(PString<N>& s, int n) {
    KeepWord(s.ch.data(), s.len, n, false);
}
template <std::size_t N> void KeepNthWordFromEnd(PString<N>& s, int n) {
    KeepWord(s.ch.data(), s.len, n, true);
}

// For the invariant checks: marks in used (one byte per paragraph of [start,
// end), index segment - start) the paragraphs of the chain's blocks. False when
// a block lies outside [start, end), has size 0, covers a paragraph already
// marked, or the chain does not end.
bool MarkChain(uint16_t chain, uint16_t start, uint16_t end, std::vector<uint8_t>& used);

} // namespace rx
