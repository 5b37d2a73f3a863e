// The three shipped data files as built from data/: the layout the program
// reads, and the cells each screen needs, checked with a decoder of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "catalogue_sum.h"

namespace rx {
namespace {

// Binary mode keeps CR and LF bytes as they are on platforms that translate line ends. A file that
// cannot be opened gives an empty vector and no error, which the minimum-size checks in the tests
// turn into a failure.
std::vector<uint8_t> Built(const char* name) {
    std::ifstream in(std::filesystem::path(ROSTERIX_DATA_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 0x34, 0x12 gives 0x1234. Reading past the end throws from at() instead of
// returning garbage.
unsigned Word(const std::vector<uint8_t>& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}

// Corners are inclusive, so a width is c2 - c1 + 1. Only the rows decide whether a box is empty.
struct Box {
    int r1, c1, r2, c2;
    bool empty() const { return r1 > r2; }
    bool operator==(const Box&) const = default;
};

// The bytes are signed, so 0xFF reads as -1. The caller must make sure that four bytes are there.
Box BoxAt(const uint8_t* p) {
    return {static_cast<int8_t>(p[0]), static_cast<int8_t>(p[1]), static_cast<int8_t>(p[2]),
            static_cast<int8_t>(p[3])};
}

struct Cell {
    uint8_t ch, attr;
};

// Decodes one row of width cells from data[pos]; fails on running out of data
// or past the row's last cell.
bool DecodeRow(const std::vector<uint8_t>& data, std::size_t end, std::size_t& pos,
               std::size_t width, std::vector<Cell>& row) {
    row.clear();
    while (row.size() < width) {
        if (pos + 2 > end) return false;
        const uint8_t op = data[pos], k = data[pos + 1];
        pos += 2;
        // Bytes after the two-byte head: op 0 has k bytes of character and attribute pairs, op 3
        // one pair to repeat, ops 1 and 2 one shared byte and k varying ones. The run 2, 6, 13 and
        // six letters therefore needs 7.
        std::size_t need = op == 0 ? k : op == 3 ? 2 : 1u + k;
        // A k of zero would add no cell, and an odd k in op 0 would end in half a pair; both count
        // as damage.
        if (op > 3 || k == 0 || pos + need > end || (op == 0 && k % 2 != 0)) return false;
        // In op 0, k counts bytes and not cells, so it yields k / 2 cells.
        for (std::size_t i = 0; i < (op == 0 ? k / 2u : k); ++i) {
            switch (op) {
            case 0:
                row.push_back({data[pos + 2 * i], data[pos + 2 * i + 1]});
                break;
            case 1:
                // One character shared by k cells, each with its own attribute.
                row.push_back({data[pos], data[pos + 1 + i]});
                break;
            case 2:
                // The reverse: one attribute shared by k characters.
                row.push_back({data[pos + 1 + i], data[pos]});
                break;
            default:
                row.push_back({data[pos], data[pos + 1]});
                break;
            }
        }
        pos += need;
    }
    // The loop can overshoot, since a run is added whole: two runs of 4 in a row of 6 make 8
    // cells, and the row is refused. Runs may not cross from one row into the next.
    return row.size() == width;
}

// The catalogue, decoded block by block: text rectangle rows as cells.
class ShippedCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        file = Built("ROSTERIX.TXT");
        ASSERT_GE(file.size(), 1024u);
        // S marks the end of the used bytes in the text area; what follows is padding. Block
        // offsets count from byte 512, so text is cut there and can be indexed with them directly.
        S = Word(file, 2) + 9;
        text.assign(file.begin() + 512, file.end());
    }
    // The offset words start at byte 6 of the header: block 40 has its word at byte 86, and the
    // last block, 252, at bytes 510 and 511, the header's end.
    std::size_t Offset(int n) const { return Word(file, 6 + 2 * static_cast<std::size_t>(n)); }
    Box Clear(int n) const { return BoxAt(text.data() + Offset(n)); }
    Box Text(int n) const { return BoxAt(text.data() + Offset(n) + 4); }
    // A block is its clear rectangle, its text rectangle, then the rows from byte 8. One position
    // runs through all rows, because a row's start is known only once the row before it is
    // decoded. An empty text rectangle gives no rows.
    std::vector<std::vector<Cell>> Rows(int n) const {
        std::vector<std::vector<Cell>> rows;
        const Box t = Text(n);
        std::size_t pos = Offset(n) + 8;
        for (int r = t.r1; r <= t.r2; ++r) {
            std::vector<Cell> row;
            // The limit is S and not the size of text, so a row that runs into the padding fails.
            EXPECT_TRUE(DecodeRow(text, S, pos, static_cast<std::size_t>(t.c2 - t.c1 + 1), row))
                << "block " << n << " row " << r;
            rows.push_back(row);
        }
        return rows;
    }
    // The cell of block n at screen position (r, c), if its text covers it.
    const Cell* At(int n, int r, int c) {
        const Box t = Text(n);
        if (t.empty() || r < t.r1 || r > t.r2 || c < t.c1 || c > t.c2) return nullptr;
        // The pointer returned leads into this cache and holds only until the next call that finds
        // a covered cell, so callers finish with one cell before asking for another.
        cache = Rows(n);
        return &cache[static_cast<std::size_t>(r - t.r1)][static_cast<std::size_t>(c - t.c1)];
    }
    std::vector<uint8_t> file, text;
    std::size_t S = 0;
    std::vector<std::vector<Cell>> cache;
};

TEST_F(ShippedCatalogue, LayoutAndWordSumAgreeWithTheProgram) {
    EXPECT_EQ(S % 2, 0u);
    // The text area is rounded up to the next multiple of 512, and a full 512 is added when S is
    // already a multiple: S = 1000 gives a file of 1536 bytes, S = 1024 one of 2048.
    EXPECT_EQ(file.size(), 512 + S - S % 512 + 512) << "the text area is padded to A bytes";
    uint16_t sum = 0;
    // The sum wraps at 16 bits. S has to be even, as checked above, or the last byte would be left
    // out. A change to the catalogue's content normally changes the sum, and the constant then has
    // to follow.
    for (std::size_t i = 0; i < S / 2; ++i) sum = static_cast<uint16_t>(sum + Word(text, 2 * i));
    EXPECT_EQ(sum, kCatalogueWordSum);
    for (std::size_t i = S; i < text.size(); ++i) ASSERT_EQ(text[i], 0) << "padding at " << i;
}

TEST_F(ShippedCatalogue, EveryBlockDecodesWithinTheScreen) {
    for (int n = 0; n < 253; ++n) {
        // Has to come before Text and Clear, which read the eight rectangle bytes through a raw
        // pointer.
        ASSERT_LE(Offset(n) + 8, S) << "block " << n;
        const Box t = Text(n), c = Clear(n);
        for (const auto& row : Rows(n))
            for (const Cell& cell : row)
                ASSERT_TRUE(cell.attr >= 1 && cell.attr <= 20) << "block " << n;
        if (n == 93) continue; // a list of printer names, never drawn whole
        if (!t.empty()) {
            EXPECT_TRUE(t.r1 >= 0 && t.r2 <= 24 && t.c1 >= 0 && t.c2 <= 79) << "block " << n;
        }
        if (!c.empty()) {
            EXPECT_TRUE(c.r1 >= 0 && c.r2 <= 24 && c.c1 >= 0 && c.c2 <= 79) << "block " << n;
        }
    }
}

TEST_F(ShippedCatalogue, TheNullBlockIsEmptyAndSharedWithNoRealBlock) {
    EXPECT_TRUE(Text(103).empty());
    EXPECT_TRUE(Clear(103).empty());
    for (int n = 0; n < 253; ++n) {
        if (n == 103) continue;
        EXPECT_NE(Offset(n), Offset(103)) << "block " << n;
    }
    // Unused numbers share one empty block.
    std::set<std::size_t> emptyShared;
    // Numbers in this list whose block has a rectangle, such as 105, are passed over; the empty
    // ones must all have the same offset, so the set holds at most one.
    for (int n : {0, 17, 27, 33, 44, 50, 105, 252})
        if (Text(n).empty() && Clear(n).empty()) emptyShared.insert(Offset(n));
    EXPECT_LE(emptyShared.size(), 1u);
}

TEST_F(ShippedCatalogue, PopUpsCoverExactlyWhatTheySave) {
    // ShowMessageWait saves the clear rectangle and draws the text rectangle.
    for (int n : {34, 35, 36, 37, 40,  42,  43,  46,  52,  53,  54, 59,
                  65, 79, 86, 87, 101, 102, 104, 105, 106, 200, 201}) {
        EXPECT_FALSE(Text(n).empty()) << "block " << n;
        // With the rectangles equal, every cell the message draws is among those saved, and none
        // is left behind on restore.
        EXPECT_EQ(Text(n), Clear(n)) << "block " << n;
    }
    // 73 + 6 = 79, the last column of the screen.
    EXPECT_LE(Text(52).c2, 73) << "block 52 is shown 6 columns further right";
}

TEST_F(ShippedCatalogue, MenusLeaveTheChoiceBoxToThePrompt) {
    const Cell* box = At(18, 24, 48);
    ASSERT_NE(box, nullptr) << "block 18 holds the choice box";
    EXPECT_EQ(box->ch, ' ');
    EXPECT_EQ(box->attr, 4) << "the box takes the input-area role from the block";
    // A null pointer means that the block's text does not cover the cell, so drawing any of these
    // leaves the box from block 18 alone.
    for (int n : {32, 64, 51, 80, 92, 20}) EXPECT_EQ(At(n, 24, 48), nullptr) << "block " << n;
    EXPECT_EQ(Text(64).r1, 22);
    EXPECT_LT(Text(32).r2, Text(64).r1) << "the hint lies in cells the main menu leaves blank";
    EXPECT_LE(Text(100).r2, 21) << "the system prompt follows at row 22";
}

TEST_F(ShippedCatalogue, TheCellsTheProgramWritesAreLeftBlank) {
    // Boxes the program writes characters into take their colour from the block:
    // input boxes role 4, printer boxes role 8 (0: any role, the program paints).
    const struct {
        int block, row, c1, c2, attr;
    } boxes[] = {
        {1, 10, 28, 28, 0},  {1, 12, 32, 39, 4},  {1, 16, 51, 52, 4},  {19, 13, 39, 39, 0},
        {19, 15, 44, 51, 4}, {71, 8, 39, 39, 0},  {71, 10, 40, 47, 4}, {71, 15, 39, 39, 0},
        {71, 17, 43, 50, 4}, {81, 8, 39, 39, 0},  {81, 10, 40, 47, 4}, {81, 15, 39, 39, 0},
        {81, 17, 40, 47, 4}, {68, 9, 39, 39, 0},  {68, 10, 40, 47, 4}, {68, 15, 43, 78, 8},
        {12, 9, 39, 39, 0},  {12, 10, 40, 47, 4}, {12, 12, 48, 49, 4}, {12, 17, 43, 78, 8},
        {8, 22, 53, 53, 4},  {3, 14, 72, 73, 4},  {6, 21, 55, 56, 4},  {11, 24, 11, 18, 0},
        {11, 24, 51, 53, 0}, {11, 24, 76, 78, 0}, {28, 15, 47, 47, 0}, {28, 13, 69, 69, 4},
    };
    for (const auto& b : boxes) {
        for (int c = b.c1; c <= b.c2; ++c) {
            SCOPED_TRACE(testing::Message()
                         << "block " << b.block << " (" << b.row << "," << c << ")");
            const Cell* cell = At(b.block, b.row, c);
            // A box with a role must lie inside its block, which gives it its colour; one marked 0
            // may lie outside.
            if (cell == nullptr) {
                // Only cells the program paints itself may lie outside the block.
                EXPECT_EQ(b.attr, 0) << "the block must hold this box";
                continue;
            }
            EXPECT_EQ(cell->ch, ' ');
            if (b.attr != 0) {
                EXPECT_EQ(cell->attr, b.attr);
            }
        }
    }
    // The list-name forms leave rows 21 to 23 to the drive indicator, the final
    // question and the name check.
    for (int n : {1, 19, 71, 81, 68, 12})
        for (int r = 21; r <= 23; ++r)
            for (int c = 0; c < 80; ++c) {
                // Cells outside the block's text are not drawn by it, so they pass as blank.
                const Cell* cell = At(n, r, c);
                if (cell != nullptr) {
                    ASSERT_EQ(cell->ch, ' ') << "block " << n << " (" << r << "," << c << ")";
                }
            }
}

// The field pickers draw numbers, names, bar, marks and word digits in rows 6
// to 15, columns 18 to 33; the search text stands on row 9, columns 13 to 65.
TEST_F(ShippedCatalogue, PickerAndSearchTextsLeaveTheProgramsCellsBlank) {
    const struct {
        int block, r1, c1, r2, c2;
    } areas[] = {{29, 6, 18, 15, 33},
                 {30, 6, 18, 15, 33},
                 {31, 6, 18, 15, 33},
                 {26, 9, 13, 9, 65},
                 {27, 9, 13, 9, 65}};
    // Both ends are inclusive, and cells that a block does not cover need no check.
    for (const auto& a : areas)
        for (int r = a.r1; r <= a.r2; ++r)
            for (int c = a.c1; c <= a.c2; ++c) {
                const Cell* cell = At(a.block, r, c);
                if (cell != nullptr) {
                    ASSERT_EQ(cell->ch, ' ') << "block " << a.block << " (" << r << "," << c << ")";
                }
            }
}

TEST_F(ShippedCatalogue, OpeningHintsShareRow24) {
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    for (int n : {96, 98, 99}) EXPECT_EQ(Text(n), (Box{24, 0, 24, 79})) << "block " << n;
    EXPECT_EQ(Text(55).r1, 23) << "the help background stays below the topic window";
}

TEST(ShippedSettings, PrinterTableMatchesBlock93) {
    const std::vector<uint8_t> sys = Built("ROSTERIX.SYS");
    const std::vector<uint8_t> txt = Built("ROSTERIX.TXT");
    ASSERT_GE(sys.size(), 281u);
    // Skips the 512-byte header here and the clear rectangle below; the text rectangle's height is
    // then the number of printers.
    const std::size_t at = 512 + Word(txt, 6 + 2 * 93);
    const Box names = BoxAt(txt.data() + at + 4);
    EXPECT_EQ(names.c2 - names.c1 + 1, 36) << "every name encodes exactly 36 cells";
    const int printers = names.r2 - names.r1 + 1;
    EXPECT_TRUE(printers >= 1 && printers <= 100);
    // 207 bytes come before the printer records of 74 bytes each, so one printer gives 281, the
    // minimum asked for above. Adding a name to block 93 therefore means adding a record to
    // ROSTERIX.SYS as well.
    EXPECT_EQ(sys.size(), 207u + 74u * static_cast<unsigned>(printers));
    EXPECT_EQ(sys[4], 0);
    EXPECT_EQ(sys[5], 2);
    const unsigned number = Word(sys, 0);
    // The stored printer number counts from 1, so 0 is as wrong as one past the table.
    EXPECT_TRUE(number >= 1 && number <= static_cast<unsigned>(printers));
    EXPECT_LE(sys[6], 10);
    // Ten schemes of 20 attributes fill bytes 7 to 206: k = 45 is scheme 3, role 6.
    for (int k = 0; k < 200; ++k) {
        const uint8_t a = sys[7 + static_cast<std::size_t>(k)];
        // Compares the foreground in the low four bits with the background in bits 4 to 6; the top
        // bit is masked out. 0x11 would fail as 1 on 1, while 0x1F passes.
        EXPECT_NE(a & 0x0F, (a >> 4) & 0x07)
            << "scheme " << k / 20 + 1 << " role " << k % 20 + 1 << " would vanish";
    }
    for (int p = 0; p < printers; ++p) {
        // Records are counted from 0, so the second one starts at byte 281. The starts of
        // sequences 2, 3 and 4 lie 8 bytes apart, and only their first bytes are checked.
        const std::size_t base = 207 + 74 * static_cast<std::size_t>(p);
        EXPECT_EQ(sys[base + 17], 0x0D) << "printer " << p + 1 << ": sequence 3 is CR";
        EXPECT_EQ(sys[base + 9], 0x0A) << "printer " << p + 1 << ": sequence 2 is LF";
        EXPECT_EQ(sys[base + 25], 0x0C) << "printer " << p + 1 << ": sequence 4 ejects";
    }
}

// The help file: header words back to back, and every topic within the
// viewer's limits.
TEST(ShippedHelp, TopicsFitTheViewer) {
    const std::vector<uint8_t> hlp = Built("ROSTERIX.HLP");
    ASSERT_GE(hlp.size(), 512u);
    for (int t = 0; t < 252; ++t) {
        const unsigned start = Word(hlp, 6 + 2 * static_cast<std::size_t>(t));
        // A topic ends where the next one starts, so 252 topics need 253 words; the last is at
        // bytes 510 and 511, the end of the header.
        const unsigned end = Word(hlp, 8 + 2 * static_cast<std::size_t>(t));
        ASSERT_LE(start, end) << "topic " << t;
        ASSERT_LE(512 + end, hlp.size()) << "topic " << t;
        // Equal offsets mean a topic without text, which has no rectangles to check.
        if (start == end) continue;
        ASSERT_LE(end - start, 4096u) << "topic " << t;
        const Box page = BoxAt(hlp.data() + 512 + start);
        const Box window = BoxAt(hlp.data() + 512 + start + 4);
        const int lines = page.r2 - page.r1 + 1;
        // The page starts on the window's first row, at most 22, so 100 lines end at row 121 or
        // earlier, still within a signed byte.
        EXPECT_TRUE(lines >= 1 && lines <= 100) << "topic " << t;
        EXPECT_TRUE(window.r1 >= 0 && window.r2 <= 22 && window.c1 >= 0 && window.c2 <= 79);
        EXPECT_EQ(page.r1, window.r1) << "topic " << t << ": page and window rows align";
        EXPECT_EQ(page.c1, window.c1) << "topic " << t;
        EXPECT_EQ(page.c2, window.c2) << "topic " << t;
        // A window taller than its page would have rows with no line to show.
        EXPECT_LE(window.r2 - window.r1 + 1, lines) << "topic " << t;
        // Positions here count from the start of the file, not from byte 512 as in the catalogue
        // fixture, so the end is given as 512 + end too.
        std::size_t pos = 512 + start + 8;
        std::vector<Cell> row;
        for (int i = 0; i < lines; ++i)
            ASSERT_TRUE(DecodeRow(hlp, 512 + end, pos,
                                  static_cast<std::size_t>(page.c2 - page.c1 + 1), row))
                << "topic " << t << " line " << i + 1;
        // Bytes left over would mean that the page rectangle and the encoded lines disagree.
        EXPECT_EQ(pos, 512 + end) << "topic " << t << " ends with its last line";
    }
    for (int t : {2, 9, 14, 21, 23, 24})
        EXPECT_LT(Word(hlp, 6 + 2 * static_cast<std::size_t>(t)),
                  Word(hlp, 8 + 2 * static_cast<std::size_t>(t)))
            << "topic " << t << " is written";
    const unsigned opening = Word(hlp, 6 + 2 * 24);
    // The first byte of a topic is the top row of its page rectangle.
    EXPECT_EQ(hlp[512 + opening], 0) << "the opening page starts at row 0, so block 96 shows";
}

} // namespace
} // namespace rx
