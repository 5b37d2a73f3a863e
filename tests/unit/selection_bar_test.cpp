// Selection bars: the bar over a rectangle, the pick from a catalogue block and
// the pick from a page scrolling under a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "screen/selection_bar.h"
#include "support/catalogue_builder.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// Block 75: four lines at rows 10-13, columns 30-39.
constexpr uint8_t kListBlock = 75;
// First row, first column, last row, last column. It has to match the rectangle and the four rows
// of ten characters that SetUp puts into the catalogue.
const Rect kListRows{10, 30, 13, 39};

// A key the bar gives no meaning to: a character code and no scan code.
constexpr Key kLetter{'x', 0};

// Whether (r, c) was shown in the bar's colours at key read k.
bool SeenBar(std::size_t k, int r, int c) {
    // Attributes are kept row by row, 80 to a row, as they appear after translation, so the bar's
    // attribute 2 is translated before the comparison. The cast keeps values above 127 from
    // turning negative.
    return static_cast<uint8_t>(HeadlessAttributesAtReads().at(k).at(
               static_cast<std::size_t>(r * 80 + c))) == TranslateAttribute(2);
}

class SelectionBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<uint8_t> rows;
        for (const char* line : {"ONE       ", "TWO       ", "THREE     ", "FOUR      "}) {
            auto r = TextRow(line, 7);
            rows.insert(rows.end(), r.begin(), r.end());
        }
        // The catalogue has to be in place before StartUp is called.
        home.write('A', "ROSTERIX.TXT",
                   CraftCatalogue({{kListBlock, {{10, 30, 13, 39}, {10, 30, 13, 39}, rows}}}));
        ASSERT_TRUE(StartUp());
        // If both attributes looked the same, SeenBar would be true for cells outside the bar too.
        ASSERT_NE(TranslateAttribute(1), TranslateAttribute(2));
        // Every cell different from its neighbours, so a restore that misses one shows.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                ImageCell(r, c)[0] = static_cast<uint8_t>('a' + (r * 7 + c) % 26);
                ImageCell(r, c)[1] = 1;
            }
        HeadlessSetExhaustedLimit(0);
        // Switched on last, so read 0 in the tests is the first key the test itself pushed.
        HeadlessRecordScreens(true);
    }
    TestHome home;
};

TEST_F(SelectionBarTest, MoveBarEndsOnAnyOtherKeyOrOneRowOutside) {
    // Rows go in and come out as screen rows. Leaving the rectangle gives the row just outside, 14
    // or 9, which lets the caller tell it from an ordinary end. Space on the last row reports its
    // own character together with the scan code of Down.
    const struct Case {
        const char* what;
        int start;
        std::vector<Key> keys;
        int row;
        uint16_t key, ext;
    } cases[] = {
        {"Space moves down", 10, {kSpace, kSpace, kEnter}, 12, Char::Enter, 0},
        {"Down and Up", 11, {kDown, kDown, kUp, kF10}, 12, 0, Scan::F10},
        {"Down on the last row", 13, {kDown}, 14, 0, Scan::Down},
        {"Space on the last row", 12, {kSpace, kSpace}, 14, ' ', Scan::Down},
        {"Up on the first row", 11, {kUp, kUp}, 9, 0, Scan::Up},
        {"a letter", 10, {kDown, kLetter}, 11, 'x', 0},
        {"a page key", 10, {kPgDn}, 10, 0, Scan::PgDn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Image();
        Push(c.keys);
        int row = c.start;
        uint16_t key = 0, ext = 0;
        MoveBar(kListRows, {}, row, key, ext);
        // An empty queue shows that the last key, and none before it, ended the call.
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(ext, c.ext);
        EXPECT_EQ(Image(), before) << "the bar is taken away again";
    }
}

TEST_F(SelectionBarTest, MoveBarHighlightsOneRowAndEchoesItsText) {
    ShowCatalogueText(kListBlock);
    // A screen is kept when a key is read, so screen k shows the state before key k takes effect.
    // Four keys give the bar rows 10, 11, 12 and 11.
    Push({kDown, kDown, kUp, kEsc});
    int row = 10;
    uint16_t key = 0, ext = 0;
    MoveBar(kListRows, {BarEcho::On, 20, 5}, row, key, ext);
    const char* echoed[] = {"ONE       ", "TWO       ", "THREE     ", "TWO       "};
    const int barRow[] = {10, 11, 12, 11};
    ASSERT_EQ(HeadlessScreensAtReads().size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Seen(k, 20, 5, 10), echoed[k]);
        // The bar is ten columns wide, so the echo covers columns 5 to 14, and 4 and 15 must stay
        // as they were.
        EXPECT_EQ(Seen(k, 20, 4, 1), ImageText(20, 4, 1)) << "the echo is as wide as the bar";
        EXPECT_EQ(Seen(k, 20, 15, 1), ImageText(20, 15, 1));
        // Rows 9 and 14 lie just outside the rectangle and must not be painted either.
        for (int r = 9; r <= 14; ++r) {
            EXPECT_EQ(SeenBar(k, r, 30), r == barRow[k]) << "row " << r;
            EXPECT_EQ(SeenBar(k, r, 39), r == barRow[k]) << "row " << r;
        }
        EXPECT_FALSE(SeenBar(k, barRow[k], 29));
        EXPECT_FALSE(SeenBar(k, barRow[k], 40));
    }
    EXPECT_EQ(key, Char::Esc);
    EXPECT_EQ(ImageText(20, 5, 10), "TWO       ") << "the echo stays in the image";
    // Attribute 7 is the one the block was drawn with, so the bar has put back what it covered.
    for (int c = 30; c <= 39; ++c) EXPECT_EQ(ImageCell(11, c)[1], 7) << "the bar row unpainted";
}

// The index counts from 1 within the rectangle. Four times Down from row 10 reaches row 14,
// outside, and the pick begins again at row 10, index 1. Esc gives Cancelled but still reports the
// line the bar was on.
TEST_F(SelectionBarTest, PickFromBlockGivesTheRowWithinTheRectangle) {
    const struct Case {
        const char* what;
        std::vector<Key> keys;
        int index;
        Status result;
    } cases[] = {
        {"F10 on the third line", {kDown, kDown, kF10}, 3, Status::CarryOn},
        {"Down on the last line wraps to the first",
         {kDown, kDown, kDown, kDown, kF10},
         1,
         Status::CarryOn},
        {"Space moves like Down", {kSpace, kF10}, 2, Status::CarryOn},
        {"Enter starts again on the first line",
         {kDown, kDown, kEnter, kDown, kF10},
         2,
         Status::CarryOn},
        {"Up on the first line stays there", {kUp, kF10}, 1, Status::CarryOn},
        {"Esc", {kDown, kEsc}, 2, Status::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Image();
        Push(c.keys);
        // Index and result start with values no case expects, so both must have been set by the
        // call.
        int index = 0;
        Status result = Status::Done;
        PickFromBlock(kListBlock, kListRows, {}, index, result);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Image(), before) << "no trace of the block is left";
    }
}

TEST_F(SelectionBarTest, PickFromBlockDrawsTheBlockAgainAfterTheBarLeavesIt) {
    // The fourth Down leaves the rectangle below row 13; the fifth read then finds the bar on row
    // 10 with the block's text complete.
    Push({kDown, kDown, kDown, kDown, kDown, kF10});
    int index = 0;
    Status result = Status::Done;
    PickFromBlock(kListBlock, kListRows, {BarEcho::On, 20, 5}, index, result);
    const int barRow[] = {10, 11, 12, 13, 10, 11};
    ASSERT_EQ(HeadlessScreensAtReads().size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Seen(k, 10, 30, 10), "ONE       ");
        EXPECT_EQ(Seen(k, 13, 30, 10), "FOUR      ");
        EXPECT_TRUE(SeenBar(k, barRow[k], 35));
        // The echo follows the bar over the wrap as well.
        EXPECT_EQ(Seen(k, 20, 5, 10), Seen(k, barRow[k], 30, 10));
    }
    EXPECT_EQ(index, 2);
    EXPECT_EQ(ImageText(20, 5, 10), "TWO       ");
}

// A page of n lines "NAME0001" ... in a window of rows 5-17 (or fewer when the
// page is shorter), columns 66-73.
AreaSave MakePage(int n) {
    AreaSave page;
    page.rows = static_cast<uint16_t>(n);
    page.columns = 8;
    // The buffer has room for one row and one column more than the page, with two bytes for each
    // cell.
    page.buffer.assign(static_cast<std::size_t>(n + 1) * 9 * 2, 0);
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "NAME%04d", i + 1);
        for (int c = 0; c < 8; ++c) {
            SaveAreaCell(page, i, c)[0] = static_cast<uint8_t>(name[c]);
            SaveAreaCell(page, i, c)[1] = 1;
        }
    }
    // At most 13 rows of the page are visible: 20 lines give rows 5 to 17, a single line gives row
    // 5 alone.
    page.B = {5, 66, static_cast<int8_t>(std::min(17, 4 + n)), 73};
    return page;
}

// Must write names just as MakePage does, counting lines from 1.
std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "NAME%04d", i);
    return name;
}

// What should be visible when a given key is read; the first read is 0.
struct Sight {
    std::size_t read;
    int firstLine; // the line on the window's first row
    int barRow;
};

void ExpectSights(const std::vector<Sight>& sights) {
    for (const Sight& s : sights) {
        SCOPED_TRACE("key read " + std::to_string(s.read));
        EXPECT_EQ(Seen(s.read, 5, 66, 8), Name(s.firstLine));
        EXPECT_TRUE(SeenBar(s.read, s.barRow, 66));
        EXPECT_TRUE(SeenBar(s.read, s.barRow, 73));
        EXPECT_EQ(Seen(s.read, 15, 44, 8), Name(s.firstLine + s.barRow - 5)) << "the echo";
    }
}

TEST_F(SelectionBarTest, ScrollListKeepsTheBarAtTheEdgeWhileThePageScrolls) {
    AreaSave page = MakePage(20);
    std::vector<Key> keys(12, kDown); // to the window's last row
    keys.insert(keys.end(), {kDown, kDown, kUp, kF10});
    Push(keys);
    uint16_t key = 0, ext = 0;
    PickFromScrollList(15, 44, page, key, ext);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    ExpectSights({{0, 1, 5}, {12, 1, 17}, {13, 2, 17}, {14, 3, 17}, {15, 3, 16}});
    EXPECT_EQ(ext, Scan::F10);
    EXPECT_EQ(ImageText(15, 44, 8), Name(14)) << "the chosen line stays in the echo";
    EXPECT_FALSE(SeenBar(15, 17, 66));
}

TEST_F(SelectionBarTest, ScrollListPagesWithPgUpAndPgDn) {
    AreaSave page = MakePage(20);
    // With 20 lines and 13 rows the top line can be 8 at most, so the first PgDn moves the page by
    // 7 and not by a full step.
    std::vector<Key> keys = {kUp, kPgDn, kPgDn, kPgUp};
    keys.insert(keys.end(), 11, kUp);
    keys.insert(keys.end(), {kUp, kEsc});
    Push(keys);
    uint16_t key = 0, ext = 0;
    PickFromScrollList(15, 44, page, key, ext);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    ExpectSights({
        {0, 1, 5},  // Up on the first line: nothing moves
        {1, 1, 5},  // PgDn from the top: the last line comes to the window's last row
        {2, 8, 6},  // and the bar goes to the second row
        {3, 8, 16}, // PgDn at the end: the bar to the last row but one
        {4, 1, 16}, // PgUp: back to the top, the bar where it was
        {15, 1, 5},
        {16, 1, 5}, // Up on the first line at the top
    });
    EXPECT_EQ(key, Char::Esc);
}

TEST_F(SelectionBarTest, ScrollListReachesTheEndOfAPageOfHundredsOfLines) {
    AreaSave page = MakePage(300);
    std::vector<Key> keys(30, kPgDn);
    keys.insert(keys.end(), {kDown, kF10});
    Push(keys);
    uint16_t key = 0, ext = 0;
    PickFromScrollList(15, 44, page, key, ext);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    // A page step is the window's height less one: 12 lines.
    ExpectSights(
        {{1, 13, 6}, {2, 25, 6}, {23, 277, 6}, {24, 288, 6}, {25, 288, 16}, {31, 288, 17}});
    EXPECT_EQ(ImageText(15, 44, 8), Name(300));
}

// First and last row of the window are the same here, so neither paging nor moving may take the
// bar off row 5 or scroll the page.
TEST_F(SelectionBarTest, ScrollListOfOneLineKeepsTheBarOnIt) {
    AreaSave page = MakePage(1);
    Push({kPgDn, kDown, kSpace, kUp, kF10});
    uint16_t key = 0, ext = 0;
    PickFromScrollList(15, 44, page, key, ext);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    ExpectSights({{0, 1, 5}, {1, 1, 5}, {2, 1, 5}, {3, 1, 5}, {4, 1, 5}});
    EXPECT_EQ(ImageText(15, 44, 8), Name(1));
}

} // namespace
} // namespace rx
