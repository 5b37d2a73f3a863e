// The row encoder of the data builder: each kind of row gets its cheapest
// items, counts stay within their limits, and every row decodes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/row_encoding.h"

namespace rx::data {
namespace {

// Builds rows of cells by hand or from a fixed pseudo-random sequence, passes them to EncodeRow
// and judges the bytes in three ways: against bytes written out here, against the lowest cost an
// exhaustive search finds, and by decoding them back to the same row. In the expected bytes an
// item opens with an opcode and a count, and the count is in bytes for raw items (opcode 0) but in
// cells for the others.
std::vector<Cell> Text(const std::string& s, uint8_t attr) {
    std::vector<Cell> cells;
    for (char c : s) cells.push_back({static_cast<uint8_t>(c), attr});
    return cells;
}

std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cheapest cost of any split into items, by trying every split: a
// check on the encoder's programme that shares none of its code.
std::size_t CheapestByExhaustion(const std::vector<Cell>& cells, std::size_t from) {
    // Nothing left to encode costs nothing, which ends the recursion.
    if (from == cells.size()) return 0;
    std::size_t best = SIZE_MAX;
    // The first item ends just before to, so it holds at least one cell. Ten cells have 512
    // splits, and one more cell doubles that, so the search suits short rows; it models no limit
    // on counts.
    for (std::size_t to = from + 1; to <= cells.size(); ++to) {
        const std::size_t m = to - from;
        bool sameChar = true, sameAttr = true;
        for (std::size_t i = from; i < to; ++i) {
            sameChar = sameChar && cells[i].ch == cells[from].ch;
            sameAttr = sameAttr && cells[i].attr == cells[from].attr;
        }
        std::size_t cost = 2 + 2 * m; // raw
        // Opcode, count, the shared byte, then one byte per cell: two cells cost 5 against 6 raw,
        // while a single cell costs 4 in any form.
        if (sameAttr || sameChar) cost = std::min(cost, 3 + m);
        if (sameAttr && sameChar) cost = std::min(cost, std::size_t{4});
        best = std::min(best, cost + CheapestByExhaustion(cells, to));
    }
    return best;
}

std::vector<Cell> Decoded(const std::vector<uint8_t>& bytes, std::size_t width) {
    std::vector<Cell> cells;
    std::size_t pos = 0;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(DecodeRow(bytes, pos, width, cells));
    EXPECT_EQ(pos, bytes.size()) << "items left over after the row";
    return cells;
}

struct Case {
    const char* what;
    std::vector<Cell> row;
    std::vector<uint8_t> expected;
};

TEST(EncodeRow, ChoosesTheCheapestItems) {
    // The key cap row shows when splitting pays: 9 + 5 + 7 = 21 bytes against 26 for one raw item
    // of twelve cells.
    const std::vector<Case> cases = {
        {"a blank row is one repeated cell", std::vector<Cell>(80, Cell{' ', 1}), {3, 80, ' ', 1}},
        {"text in one colour is one attribute item",
         Text("Hello", 7),
         {2, 5, 7, 'H', 'e', 'l', 'l', 'o'}},
        {"one character in many colours is one character item",
         {{'x', 1}, {'x', 2}, {'x', 3}, {'x', 4}, {'x', 5}},
         {1, 5, 'x', 1, 2, 3, 4, 5}},
        {"cells all different are raw",
         {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 4}},
         {0, 8, 'a', 1, 'b', 2, 'c', 3, 'd', 4}},
        {"text, then a blank fill",
         Join(Text("Menu", 3), std::vector<Cell>(20, Cell{' ', 1})),
         {2, 4, 3, 'M', 'e', 'n', 'u', 3, 20, ' ', 1}},
        {"a key cap inside an instruction",
         Join(Join(Text("Press ", 7), Text("F1", 6)), Text(" now", 7)),
         {2, 6, 7, 'P', 'r', 'e', 's', 's', ' ', 2, 2, 6, 'F', '1', 2, 4, 7, ' ', 'n', 'o', 'w'}},
        {"a long run is split at 255",
         std::vector<Cell>(300, Cell{'-', 5}),
         {3, 255, '-', 5, 3, 45, '-', 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeRow(c.row), c.expected) << c.what;
        EXPECT_EQ(Decoded(EncodeRow(c.row), c.row.size()), c.row) << c.what;
    }
}

TEST(EncodeRow, RawItemsHoldAtMost127Cells) {
    std::vector<Cell> row;
    for (int i = 0; i < 200; ++i)
        row.push_back({static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(1 + i % 20)});
    const std::vector<uint8_t> bytes = EncodeRow(row);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        ASSERT_EQ(bytes[pos], 0) << "only raw items fit cells that all differ";
        // 127 cells take 254 bytes; 128 would need 256, more than the count byte can hold.
        EXPECT_LE(bytes[pos + 1], 254);
        EXPECT_EQ(bytes[pos + 1] % 2, 0);
        pos += 2 + bytes[pos + 1];
    }
    EXPECT_EQ(Decoded(bytes, row.size()), row);
}

TEST(EncodeRow, MatchesTheCheapestSplitOnMixedRows) {
    // Short rows over two characters and two colours hit every opcode and
    // every tie; each must cost what exhaustive search finds and decode back.
    uint32_t seed = 12345;
    // The fixed seed gives the same rows in every run. The high half is taken because the low bits
    // of such a generator repeat quickly.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 400; ++round) {
        std::vector<Cell> row(1 + next() % 10);
        for (Cell& c : row)
            c = {static_cast<uint8_t>(next() % 2 ? 'a' : ' '),
                 static_cast<uint8_t>(1 + next() % 2)};
        const std::vector<uint8_t> bytes = EncodeRow(row);
        // Sizes are compared, not bytes, because different splits can cost the same.
        EXPECT_EQ(bytes.size(), CheapestByExhaustion(row, 0)) << "round " << round;
        EXPECT_EQ(Decoded(bytes, row.size()), row) << "round " << round;
    }
}

} // namespace
} // namespace rx::data
