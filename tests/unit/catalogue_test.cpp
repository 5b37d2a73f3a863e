// Loading and checking the message catalogue; decoding and showing its blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/headless.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"
#include "support/catalogue_builder.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::CraftCatalogue;
using test::CraftedBlock;
using test::TestHome;
using test::TextRow;

// Takes the character byte of each of the 80 cells and leaves the attribute byte out, so
// comparisons on this text do not see colours.
std::string ImageRowText(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(ImageCell(row, c)[0]));
    return s;
}

// Brings the system up to the point just before the catalogue load. The home member is built
// before SetUp runs, so the data files are in place by then. Tests call LoadCatalogue themselves,
// most after installing a file of their own over the built one.
class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DetectScreen();
        ASSERT_TRUE(InitialiseSystem());
    }
    void Install(const std::vector<uint8_t>& file) { home.write('A', "ROSTERIX.TXT", file); }
    TestHome home;
};

TEST_F(CatalogueTest, ShippedCatalogueLoadsAndEmptiesBlock103) {
    ASSERT_TRUE(LoadCatalogue());
    EXPECT_EQ(HeadlessStandardOutput(), "");
    const uint8_t* b = CatalogueBlock(103);
    EXPECT_TRUE(BlockClearRect(b).empty());
    EXPECT_TRUE(BlockTextRect(b).empty());
    ClearScreen();
    std::string before = ImageRowText(0);
    // With both rectangles empty, neither showing nor clearing block 103 may touch the cleared
    // screen, so its 25 rows must still be blank.
    ShowCatalogueText(103);
    ClearBlockArea(103);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(ImageRowText(r), std::string(80, ' '));
}

TEST_F(CatalogueTest, StartUpFailuresWriteTheExactLine) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* output;
    };
    const std::vector<uint8_t> good = test::BuiltFile("ROSTERIX.TXT");
    // The cases below change byte 532 and cut the file at 700 bytes, so the built file has to be
    // longer than that for the damage to be real.
    ASSERT_GT(good.size(), 1024u);
    const Case cases[] = {
        {"missing", [&] { std::filesystem::remove(home.drive('A') / "ROSTERIX.TXT"); },
         "ROSTERIX.TXT must be in default drive.\n"},
        {"one byte of the text changed",
         [&] {
             auto f = good;
             // XOR with 1 flips a bit and so changes the byte whatever its value. The offset is
             // byte 20 after the 512-byte header, in the summed text.
             f[512 + 20] ^= 0x01;
             Install(f);
         },
         "Data Integrity Error.\n"},
        {"short file", [&] { Install(std::vector<uint8_t>(good.begin(), good.begin() + 700)); },
         "Data Integrity Error.\n"},
        {"header only", [&] { Install(std::vector<uint8_t>(good.begin(), good.begin() + 512)); },
         "Data Integrity Error.\n"},
        {"empty file", [&] { Install({}); }, "Data Integrity Error.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the good file back first, since the case before left it damaged or removed; each
        // case then shows the effect of its own damage alone.
        Install(good);
        c.damage();
        // Resets after the damage and before the load, so the captured output holds just the line
        // this load writes.
        HeadlessReset();
        EXPECT_FALSE(LoadCatalogue());
        EXPECT_EQ(HeadlessStandardOutput(), c.output);
    }
}

TEST_F(CatalogueTest, BalancedButDamagedBlocksAreRefused) {
    // The word sum matches, yet the table or a block's rows point past the text.
    CraftedBlock runsOut{{5, 0, 5, 79}, {5, 0, 6, 79}, {3, 80, ' ', 1}}; // second row missing
    auto beyond = CraftCatalogue({});
    // Table entries are two bytes wide and start at offset 6, which puts the entry of block 7 in
    // bytes 20 and 21.
    beyond[6 + 2 * 7] = 0xF0; // offset of block 7 far past the text
    beyond[7 + 2 * 7] = 0xFF;
    // Re-balancing is not possible through the header (it is not summed), so
    // only the table entry is wrong here.
    for (const auto& file : {CraftCatalogue({{7, runsOut}}), beyond}) {
        Install(file);
        HeadlessReset();
        EXPECT_FALSE(LoadCatalogue());
        EXPECT_EQ(HeadlessStandardOutput(), "Data Integrity Error.\n");
    }
}

TEST_F(CatalogueTest, LengthWord503SumsTwoHundredFiftySixWords) {
    // L = 503: S = 512 summed bytes, A = 1024, two records read after the header.
    CraftedBlock row{{0, 0, 0, 79}, {0, 0, 0, 79}, {3, 80, '-', 1}};
    auto file = CraftCatalogue({{5, row}}, true, 512);
    // The length word is stored low byte first, so 503 (0x01F7) is F7 01 in bytes 2 and 3. These
    // two checks pin the layout that the offsets below rely on.
    ASSERT_EQ(file[2] | (file[3] << 8), 503);
    ASSERT_EQ(file.size(), 512u + 1024u);
    Install(file);
    ASSERT_TRUE(LoadCatalogue());

    auto lastWord = file;
    // Byte 511 after the header is the second half of word 256, the last one summed; a change here
    // must be noticed.
    lastWord[512 + 511] ^= 0x40; // word 256 is summed
    Install(lastWord);
    HeadlessReset();
    EXPECT_FALSE(LoadCatalogue());

    auto beyond = file;
    // The very next byte is the first outside the sum, so the same change must go unnoticed.
    // Together the two loads fix the boundary from both sides.
    beyond[512 + 512] ^= 0x40; // the second record lies beyond S
    Install(beyond);
    HeadlessReset();
    EXPECT_TRUE(LoadCatalogue());
}

TEST_F(CatalogueTest, DecodingRowsAndRectangles) {
    // A crafted block is its clear rectangle, its text rectangle and its items; a rectangle is
    // first row, first column, last row, last column. The item 3, 80, ' ', 4 is a run: 80 blanks
    // with attribute 4.
    CraftedBlock fullRow{{3, 0, 3, 79}, {3, 0, 3, 79}, {3, 80, ' ', 4}}; // one item, 80 cells
    CraftedBlock emptyText{{5, 0, 5, 9}, {5, 0, 4, 9}, {}};              // first row 5, last 4
    CraftedBlock emptyClear{{6, 0, 5, 9}, {6, 0, 6, 4}, TextRow("HELLO", 7)};
    // Item 0 carries two raw bytes, the cell 'a' with attribute 9. Item 1 repeats 'b' with
    // attributes 10 and 11. Item 2 gives 'c' and 'd' the shared attribute 13. That makes five
    // cells, filling columns 0 to 4.
    CraftedBlock mixed{{8, 0, 8, 4},
                       {8, 0, 8, 4},
                       {0, 2, 'a', 9, 1, 2, 'b', 10, 11, 2, 2, 13, 'c', 'd'}}; // ops 0, 1, 2
    Install(CraftCatalogue({{10, fullRow}, {11, emptyText}, {12, emptyClear}, {13, mixed}}));
    ASSERT_TRUE(LoadCatalogue());

    ClearScreen();
    // The row is already blank after ClearScreen, so it is filled with 'x' first; blanks found
    // afterwards must come from the decoded run.
    for (int c = 0; c < 80; ++c) ImageCell(3, c)[0] = 'x';
    ShowCatalogueText(10);
    EXPECT_EQ(ImageRowText(3), std::string(80, ' '));
    // The run's attribute must reach the last column and stop there: one cell too many would put 4
    // into the first cell of row 4.
    EXPECT_EQ(ImageCell(3, 79)[1], 4);
    EXPECT_EQ(ImageCell(4, 0)[1], 1) << "the row ends exactly at column 79";

    // The text rectangle ends one row above its start, so nothing is drawn and row 5 stays blank.
    // The blocks here use different rows, so the screen need not be cleared between them.
    ShowCatalogueText(11);
    EXPECT_EQ(ImageRowText(5), std::string(80, ' '));

    ShowCatalogueText(12);
    EXPECT_EQ(ImageRowText(6).substr(0, 5), "HELLO");
    ClearBlockArea(12); // empty clear rectangle blanks nothing
    EXPECT_EQ(ImageRowText(6).substr(0, 5), "HELLO");

    ShowCatalogueText(13);
    // Expected character and attribute per column, in the order the three items produce them.
    const uint8_t want[][2] = {{'a', 9}, {'b', 10}, {'b', 11}, {'c', 13}, {'d', 13}};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(ImageCell(8, c)[0], want[c][0]) << c;
        EXPECT_EQ(ImageCell(8, c)[1], want[c][1]) << c;
    }
}

} // namespace
} // namespace rx
