// The far memory pool's blocks, chains and free list, the chain copies and the
// comparison and word primitives.
#include "storage/far_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/memory.h"
#include "storage/letters.h"

namespace rx {

// Invariants of the pool, between any two calls of this module:
// - every block of a chain or of the free list starts on a paragraph of the
//   pool [start, end), is 1 to 255 paragraphs long and ends at or below end;
// - no paragraph belongs to two blocks: the free list and the chains never
//   overlap, and no chain runs into itself;
// - every chain ends with a link of 0;
// - a chain's capacity is the sum of its blocks' capacities (16 * size - 3 each).
// FormatFarPool establishes them for the free list; AllocChain only splits a
// block into two that together are exactly the old one, MergeChainBlocks only
// joins blocks that touch, and FreeChain only relinks. MarkChain checks them
// for one chain; the record cache checks the whole pool in debug builds.

namespace {

uint8_t* BlockAt(uint16_t segment) {
    return FarAddress(segment, 0);
}

unsigned LinkOffset(uint8_t size) {
    return 16u * size - 2u;
}

void SetLink(uint16_t segment, uint16_t link) {
    uint8_t* b = BlockAt(segment);
    const unsigned at = LinkOffset(b[0]);
    b[at] = static_cast<uint8_t>(link);
    b[at + 1] = static_cast<uint8_t>(link >> 8);
}

unsigned CapacityOf(unsigned paragraphs) {
    return 16u * paragraphs - kBlockOverhead;
}

// Paragraphs of a block whose data area holds n bytes (at least one paragraph).
unsigned ParagraphsFor(unsigned n) {
    return std::max(1u, (n + kBlockOverhead + 15u) / 16u);
}

} // namespace

uint8_t BlockSize(uint16_t segment) {
    return BlockAt(segment)[0];
}

uint16_t BlockLink(uint16_t segment) {
    const uint8_t* b = BlockAt(segment);
    const unsigned at = LinkOffset(b[0]);
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

unsigned BlockCapacity(uint16_t segment) {
    return CapacityOf(BlockSize(segment));
}

unsigned ChainCapacity(uint16_t chain) {
    unsigned total = 0;
    for (uint16_t s = chain; s != 0; s = BlockLink(s)) total += BlockCapacity(s);
    return total;
}

void FormatFarPool(uint16_t start, uint16_t end) {
    for (uint32_t s = start; s < end;) {
        const auto size = static_cast<uint8_t>(std::min<uint32_t>(kMaxBlockParagraphs, end - s));
        const uint32_t next = s + size;
        BlockAt(static_cast<uint16_t>(s))[0] = size;
        SetLink(static_cast<uint16_t>(s), next < end ? static_cast<uint16_t>(next) : 0);
        s = next;
    }
}

void AllocChain(unsigned n, uint16_t& FreeHead) {
    const uint16_t chain = FreeHead;
    unsigned needed = n;
    uint16_t block = FreeHead;
    // Whole blocks while each holds less than what is still needed.
    while (block != 0 && BlockCapacity(block) < needed) {
        needed -= BlockCapacity(block);
        block = BlockLink(block);
    }
    if (block == 0) {
        FreeHead = 0; // used up: the caller gives the blocks back
        return;
    }
    // The request ends in this block: cut off just enough for the rest.
    const uint8_t size = BlockSize(block);
    const uint16_t link = BlockLink(block);
    const unsigned part = ParagraphsFor(needed); // <= size, since the block holds needed
    if (part < size) {
        const auto rest = static_cast<uint16_t>(block + part);
        BlockAt(rest)[0] = static_cast<uint8_t>(size - part);
        SetLink(rest, link);
        BlockAt(block)[0] = static_cast<uint8_t>(part);
        FreeHead = rest;
    } else {
        FreeHead = link;
    }
    SetLink(block, 0);
    MergeChainBlocks(chain);
#ifdef ROSTERIX_CHECK_INVARIANTS
    if (ChainCapacity(chain) < n) {
        std::fputs("far pool: a chain does not cover its request\n", stderr);
        std::abort();
    }
#endif
}

void FreeChain(uint16_t chain, uint16_t& FreeHead) {
    if (chain == 0) return;
    uint16_t last = chain;
    while (BlockLink(last) != 0) last = BlockLink(last);
    SetLink(last, FreeHead);
    FreeHead = chain;
}

void MergeChainBlocks(uint16_t chain) {
    for (uint16_t s = chain; s != 0; s = BlockLink(s)) {
        for (;;) {
            const uint16_t next = BlockLink(s);
            const unsigned size = BlockSize(s);
            if (next == 0 || next != s + size || size + BlockSize(next) > kMaxBlockParagraphs)
                break;
            // The second block's link word is the last word of the joined block.
            BlockAt(s)[0] = static_cast<uint8_t>(size + BlockSize(next));
        }
    }
}

void PutFarString(uint8_t*& p, std::string_view s) {
    const auto length = static_cast<uint8_t>(std::min<std::size_t>(s.size(), 255));
    *p++ = length;
    p = std::copy_n(reinterpret_cast<const uint8_t*>(s.data()), length, p);
}

void ChainToFlat(uint16_t chain, std::span<uint8_t> dest) {
    std::size_t at = 0;
    for (uint16_t s = chain; s != 0 && at < dest.size(); s = BlockLink(s)) {
        const std::size_t n = std::min<std::size_t>(BlockCapacity(s), dest.size() - at);
        std::copy_n(BlockAt(s) + 1, n, dest.data() + at);
        at += n;
    }
}

void FlatToChain(std::span<const uint8_t> source, uint16_t chain) {
    std::size_t at = 0;
    for (uint16_t s = chain; s != 0 && at < source.size(); s = BlockLink(s)) {
        const std::size_t n = std::min<std::size_t>(BlockCapacity(s), source.size() - at);
        std::copy_n(source.data() + at, n, BlockAt(s) + 1);
        at += n;
    }
}

namespace {

template <class T> bool Apply(T a, T b, CompareOp op) {
    switch (op) {
    case CompareOp::Equal:
        return a == b;
    case CompareOp::Less:
        return a < b;
    case CompareOp::Greater:
        return a > b;
    case CompareOp::NotEqual:
        return a != b;
    case CompareOp::LessEqual:
        return a <= b;
    case CompareOp::GreaterEqual:
        return a >= b;
    }
    return false;
}

} // namespace

bool CompareNumbers4(float a, float b, CompareOp op) {
    return Apply(a, b, op);
}

bool CompareText(std::string_view a, std::string_view b, CompareOp op) {
    if (a.empty() || b.empty())
        return op == CompareOp::Greater || op == CompareOp::GreaterEqual ||
               op == CompareOp::NotEqual;
    return Apply(PrefixOrder(a, b), 0, op); // a common prefix counts as equal
}

void KeepWord(uint8_t* ch, uint8_t& len, int n, bool fromEnd) {
    if (len == 0) return;
    if (n < 1) n = 1;
    constexpr uint8_t kBlank = ' ';
    // The words as [first, end) pairs, in the order they are counted.
    int found = 0;
    int first = 0, end = 0;
    if (!fromEnd) {
        for (int i = 0; i < len && found < n;) {
            while (i < len && ch[i] == kBlank) ++i;
            if (i == len) break;
            const int w = i;
            while (i < len && ch[i] != kBlank) ++i;
            first = w;
            end = i;
            ++found;
        }
    } else {
        for (int i = len; i > 0 && found < n;) {
            while (i > 0 && ch[i - 1] == kBlank) --i;
            if (i == 0) break;
            const int e = i;
            while (i > 0 && ch[i - 1] != kBlank) --i;
            first = i;
            end = e;
            ++found;
        }
    }
    if (found == 0) {
        ch[0] = kBlank;
        len = 1;
        return;
    }
    // With fewer than n words the last one counted stands.
    std::copy(ch + first, ch + end, ch);
    len = static_cast<uint8_t>(end - first);
}

bool MarkChain(uint16_t chain, uint16_t start, uint16_t end, std::vector<uint8_t>& used) {
    for (uint16_t s = chain; s != 0; s = BlockLink(s)) {
        if (s < start || s >= end) return false;
        const unsigned size = BlockSize(s);
        if (size == 0 || s + size > end) return false;
        for (unsigned p = 0; p < size; ++p) {
            uint8_t& mark = used[s - start + p];
            if (mark != 0) return false;
            mark = 1;
        }
    }
    return true;
}

} // namespace rx
