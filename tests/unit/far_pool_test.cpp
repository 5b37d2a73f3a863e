// The far memory pool: formatting, allocation, freeing, joining, the copies
// between chains and flat buffers, and the comparison and word primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "storage/far_pool.h"

namespace rx {
namespace {

constexpr uint16_t kStart = 0x4000;

struct Block {
    uint16_t segment;
    unsigned size;
    uint16_t link;
    bool operator==(const Block&) const = default;
};

std::vector<Block> Blocks(uint16_t chain) {
    std::vector<Block> out;
    for (uint16_t s = chain; s != 0 && out.size() < 1000; s = BlockLink(s))
        out.push_back({s, BlockSize(s), BlockLink(s)});
    return out;
}

// Paragraphs covered by the chains, or -1 when they overlap or leave the pool.
int Covered(const std::vector<uint16_t>& chains, uint16_t start, uint16_t end) {
    std::vector<uint8_t> used(end - start, 0);
    for (uint16_t c : chains)
        if (!MarkChain(c, start, end, used)) return -1;
    return static_cast<int>(std::count(used.begin(), used.end(), 1));
}

TEST(FarPool, FormatCutsBlocksOf255WithTheRemainderLast) {
    const struct {
        unsigned paragraphs;
        std::vector<unsigned> sizes;
    } cases[] = {
        {300, {255, 45}},  {255, {255}}, {256, {255, 1}},
        {510, {255, 255}}, {1, {1}},     {600, {255, 255, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraphs);
        FormatFarPool(kStart, static_cast<uint16_t>(kStart + c.paragraphs));
        std::vector<Block> expected;
        uint16_t at = kStart;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const auto next = static_cast<uint16_t>(at + c.sizes[i]);
            expected.push_back({at, c.sizes[i], i + 1 < c.sizes.size() ? next : uint16_t{0}});
            at = next;
        }
        EXPECT_EQ(Blocks(kStart), expected);
        EXPECT_EQ(Covered({kStart}, kStart, static_cast<uint16_t>(kStart + c.paragraphs)),
                  static_cast<int>(c.paragraphs));
    }
}

TEST(FarPool, AllocationSplitsTheFirstBlockAndFreeingPrependsTheChain) {
    FormatFarPool(kStart, kStart + 300);
    uint16_t head = kStart;
    const uint16_t chain = head;
    AllocChain(100, head);
    ASSERT_EQ(Blocks(chain).size(), 1u);
    EXPECT_GE(ChainCapacity(chain), 100u);
    EXPECT_EQ(BlockLink(chain), 0);
    // The remainder of the first block heads the free list and keeps its link.
    EXPECT_EQ(head, chain + BlockSize(chain));
    EXPECT_EQ(BlockSize(head), 255u - BlockSize(chain));
    EXPECT_EQ(BlockLink(head), kStart + 255);
    EXPECT_EQ(Covered({chain, head}, kStart, kStart + 300), 300);

    const uint16_t formerHead = head;
    FreeChain(chain, head);
    EXPECT_EQ(head, chain);
    EXPECT_EQ(BlockLink(chain), formerHead);
    EXPECT_EQ(Covered({head}, kStart, kStart + 300), 300);
}

TEST(FarPool, ExhaustionExactlySetsTheHeadToZero) {
    const struct {
        unsigned paragraphs;
        unsigned request;
        bool fits; // the chain covers the request
    } cases[] = {
        {7, 109, true},                              // one block, exactly its capacity
        {7, 110, false},                             // one byte more than the pool holds
        {300, 4077 + 717, true},                     // both blocks whole
        {300, 4077 + 718, false}, {300, 4077, true}, // the first block whole; the second stays free
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.paragraphs << " paragraphs, " << c.request << " bytes");
        const auto end = static_cast<uint16_t>(kStart + c.paragraphs);
        FormatFarPool(kStart, end);
        const std::vector<Block> fresh = Blocks(kStart);
        uint16_t head = kStart;
        AllocChain(c.request, head);
        if (c.fits) {
            EXPECT_GE(ChainCapacity(kStart), c.request);
            EXPECT_EQ(Covered({kStart, head}, kStart, end), static_cast<int>(c.paragraphs));
            EXPECT_EQ(head == 0, c.request != 4077);
        } else {
            // A failure leaves the blocks linked as they were: giving them back
            // restores the free list.
            EXPECT_EQ(head, 0);
            EXPECT_EQ(Blocks(kStart), fresh);
        }
    }
}

// Four one-paragraph chains at S, S+1, S+2, S+3 and the rest of a 40-paragraph pool.
struct SmallPool {
    uint16_t head = kStart;
    uint16_t a = 0, b = 0, c = 0, d = 0;
    SmallPool() {
        FormatFarPool(kStart, kStart + 40);
        for (uint16_t* chain : {&a, &b, &c, &d}) {
            *chain = head;
            AllocChain(13, head);
        }
    }
};

TEST(FarPool, AllocationJoinsBlocksThatTouch) {
    SmallPool pool;
    EXPECT_EQ(pool.b, kStart + 1);
    FreeChain(pool.d, pool.head);
    FreeChain(pool.c, pool.head);
    FreeChain(pool.b, pool.head); // free list: S+1, S+2, S+3, then S+4 onwards
    const uint16_t chain = pool.head;
    AllocChain(40, pool.head);
    // Three whole blocks of 13 bytes and one paragraph of the next: all touch and join.
    EXPECT_EQ(Blocks(chain), (std::vector<Block>{{kStart + 1, 4, 0}}));
    EXPECT_EQ(ChainCapacity(chain), 61u);
    EXPECT_EQ(pool.head, kStart + 5);
    EXPECT_EQ(Covered({pool.a, chain, pool.head}, kStart, kStart + 40), 40);

    // Blocks that follow each other in the chain but not in memory stay apart.
    SmallPool apart;
    FreeChain(apart.b, apart.head);
    FreeChain(apart.d, apart.head); // S+3, S+1, then S+4 onwards
    const uint16_t second = apart.head;
    AllocChain(26, apart.head); // exactly the two one-paragraph blocks
    const auto blocks = Blocks(second);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (Block{kStart + 3, 1, kStart + 1}));
    EXPECT_EQ(blocks[1], (Block{kStart + 1, 1, 0}));
    EXPECT_EQ(apart.head, kStart + 4);
}

TEST(FarPool, JoiningStopsAt255Paragraphs) {
    FormatFarPool(kStart, kStart + 400);
    // Two blocks side by side, 255 and 145 paragraphs: never one block.
    uint16_t head = kStart;
    AllocChain(4077 + 100, head);
    const auto blocks = Blocks(kStart);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size, 255u);
    EXPECT_EQ(blocks[1].segment, kStart + 255);
}

TEST(FarPool, CopiesFollowTheChainOrderAndStayInsideTheirBuffers) {
    SmallPool pool;
    FreeChain(pool.a, pool.head);
    FreeChain(pool.c, pool.head); // free list: S+2, S, then S+4 onwards: no block touches the next
    const uint16_t chain = pool.head;
    AllocChain(30, pool.head);
    ASSERT_EQ(Blocks(chain).size(), 3u);
    ASSERT_EQ(ChainCapacity(chain), 39u);

    std::vector<uint8_t> source(39);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
    FlatToChain(source, chain);
    // The data areas in chain order: S+2, S, S+4.
    EXPECT_EQ(FarAddress(kStart + 2, 1)[0], 1);
    EXPECT_EQ(FarAddress(kStart, 1)[0], 14);
    EXPECT_EQ(FarAddress(kStart + 4, 1)[0], 27);
    EXPECT_EQ(Blocks(chain).back().link, 0); // the copy left the links alone

    std::vector<uint8_t> flat(39 + 8, 0xEE);
    ChainToFlat(chain, flat);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), flat.begin()));
    EXPECT_EQ(flat[39], 0xEE);

    // A short destination takes only what it holds.
    std::vector<uint8_t> room(20 + 4, 0xEE);
    ChainToFlat(chain, std::span<uint8_t>(room.data(), 20));
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 20, room.begin()));
    EXPECT_EQ(room[20], 0xEE);
}

TEST(FarPool, MarkChainFindsOverlapsAndBlocksOutsideThePool) {
    SmallPool pool;
    std::vector<uint8_t> used(40, 0);
    EXPECT_TRUE(MarkChain(pool.a, kStart, kStart + 40, used));
    EXPECT_FALSE(MarkChain(pool.a, kStart, kStart + 40, used)); // the same paragraph twice
    std::vector<uint8_t> narrow(10, 0);
    EXPECT_FALSE(MarkChain(pool.head, kStart, kStart + 10, narrow)); // runs past the end
    std::vector<uint8_t> later(30, 0);
    EXPECT_FALSE(MarkChain(pool.a, kStart + 10, kStart + 40, later)); // starts before it
}

// Random allocations and frees keep the pool whole: the free list and the chains
// cover it exactly, and every chain keeps its bytes.
TEST(FarPool, RandomUseKeepsEveryParagraphAndEveryByte) {
    constexpr uint16_t kEnd = kStart + 700;
    FormatFarPool(kStart, kEnd);
    uint16_t head = kStart;
    struct Held {
        uint16_t chain;
        std::vector<uint8_t> bytes;
    };
    std::vector<Held> held;
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        if (held.empty() || random() % 3 != 0) {
            std::vector<uint8_t> bytes(random() % 411);
            for (auto& b : bytes) b = static_cast<uint8_t>(random());
            const uint16_t chain = head;
            AllocChain(static_cast<unsigned>(bytes.size()), head);
            if (chain == 0 || head == 0) {
                head = chain; // given back
                if (held.empty()) continue;
                const std::size_t victim = random() % held.size();
                FreeChain(held[victim].chain, head);
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(victim));
                continue;
            }
            ASSERT_GE(ChainCapacity(chain), bytes.size());
            FlatToChain(bytes, chain);
            held.push_back({chain, bytes});
        } else {
            const std::size_t victim = random() % held.size();
            FreeChain(held[victim].chain, head);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        std::vector<uint16_t> chains{head};
        for (const Held& h : held) chains.push_back(h.chain);
        ASSERT_EQ(Covered(chains, kStart, kEnd), 700);
        for (const Held& h : held) {
            std::vector<uint8_t> flat(ChainCapacity(h.chain));
            ChainToFlat(h.chain, flat);
            ASSERT_TRUE(std::equal(h.bytes.begin(), h.bytes.end(), flat.begin()));
        }
    }
}

TEST(FarPool, FarStringsCarryTheirLength) {
    std::array<uint8_t, 64> buffer{};
    uint8_t* p = buffer.data();
    PutFarString(p, "SMITH");
    PutFarString(p, "");
    PutFarString(p, std::string(20, 'X'));
    EXPECT_EQ(p - buffer.data(), 6 + 1 + 21);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[6], 0);

    const uint8_t* q = buffer.data();
    PString<40> a, b;
    PString<8> cut;
    GetFarString(q, a);
    GetFarString(q, b);
    GetFarString(q, cut); // cut to its capacity, the pointer past the whole string
    EXPECT_EQ(a.view(), "SMITH");
    EXPECT_EQ(b.view(), "");
    EXPECT_EQ(cut.view(), std::string(8, 'X'));
    EXPECT_EQ(q, p);
}

TEST(FarPool, CompareTextTreatsACommonPrefixAsEqual) {
    using Op = CompareOp;
    const struct {
        std::string a, b;
        Op op;
        bool result;
    } cases[] = {
        {"SMITH", "SM", Op::Equal, true},     {"SM", "SMITH", Op::Equal, true},
        {"SM", "SMITH", Op::Less, false},     {"SMITH", "SM", Op::GreaterEqual, true},
        {"SMITH", "SM", Op::NotEqual, false}, {"", "X", Op::Greater, true},
        {"X", "", Op::Greater, true},         {"", "X", Op::Less, false},
        {"", "", Op::Equal, false},           {"", "", Op::NotEqual, true},
        {"X", "", Op::GreaterEqual, true},    {"", "X", Op::LessEqual, false},
        {"ABC", "ABD", Op::Less, true},       {"ABC", "ABD", Op::NotEqual, true},
        {"ABD", "ABC", Op::Greater, true},    {"ABD", "ABC", Op::LessEqual, false},
        {"B", "AZZ", Op::Greater, true},  // the first difference decides, not the length
        {"\x80", "A", Op::Greater, true}, // codes compare unsigned
        {"a", "B", Op::Greater, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << '"' << c.a << "\" op " << static_cast<int>(c.op) << " \"" << c.b << '"');
        EXPECT_EQ(CompareText(c.a, c.b, c.op), c.result);
    }
}

TEST(FarPool, CompareNumbers4ComparesValues) {
    using Op = CompareOp;
    const struct {
        float a, b;
        Op op;
        bool result;
    } cases[] = {
        {601, 500, Op::Greater, true},   {50, 500, Op::Greater, false}, {1, 1.0f, Op::Equal, true},
        {-2, 1, Op::Less, true},         {3, 3, Op::LessEqual, true},   {3, 3, Op::NotEqual, false},
        {2, 3, Op::GreaterEqual, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareNumbers4(c.a, c.b, c.op), c.result) << c.a << " " << c.b;
}

TEST(FarPool, KeepNthWordCountsFromEitherEnd) {
    const struct {
        std::string s;
        int n;
        bool fromEnd;
        std::string result;
    } cases[] = {
        {"JOHN SMITH", 1, false, "JOHN"},
        {"JOHN SMITH", 2, false, "SMITH"},
        {"JOHN SMITH", 3, false, "SMITH"},
        {"   ", 1, false, " "},
        {"", 1, false, ""},
        {"  JOHN   Q  ", 2, false, "Q"},
        {"A B C", 1, false, "A"},
        {"JOHN SMITH", 1, true, "SMITH"},
        {"A B C", 2, true, "B"},
        {"A B C", 5, true, "A"},
        {"   ", 2, true, " "},
        {"", 1, true, ""},
        {" X ", 1, true, "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << '"' << c.s << "\" " << c.n << (c.fromEnd ? " from the end" : ""));
        PString<40> s;
        s.assign(c.s);
        if (c.fromEnd)
            KeepNthWordFromEnd(s, c.n);
        else
            KeepNthWord(s, c.n);
        EXPECT_EQ(s.view(), c.result);
    }
}

} // namespace
} // namespace rx
