// The screen image, refresh with attribute translation, area save and restore,
// the pop-up message and the colour hot keys.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/page_scroll.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"
#include "support/catalogue_builder.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::CraftCatalogue;
using test::CraftedBlock;
using test::TextRow;

// Each test changes the screen image through the screen functions, with block 40 as the only
// catalogue block, and compares it with what the headless display shows. The two differ until a
// refresh, so ImageCell answers for the image and the Headless functions for the display.
class ScreenTest : public ::testing::Test {
  protected:
    // The run 2, 6, 13 is six characters sharing attribute 13, so row 11 reads Hello! with its H
    // at column 20. The runs starting with 3 repeat one cell six times.
    void SetUp() override {
        // Block 40: a 3 x 6 pop-up at rows 10-12, columns 20-25, every cell written.
        CraftedBlock popup{{10, 20, 12, 25},
                           {10, 20, 12, 25},
                           {3, 6, '#', 14, 2, 6, 13, 'H', 'e', 'l', 'l', 'o', '!', 3, 6, '#', 14}};
        home.write('A', "ROSTERIX.TXT", CraftCatalogue({{40, popup}}));
        ASSERT_TRUE(test::StartUp());
    }
    // Copies 25 x 80 cells of two bytes, 4000 in all, which relies on the cells lying in one
    // unbroken run from (0, 0).
    std::vector<uint8_t> Image() const {
        const uint8_t* p = ImageCell(0, 0);
        return {p, p + 4000};
    }
    test::TestHome home;
};

TEST_F(ScreenTest, NothingShowsBeforeARefresh) {
    ClearScreen();
    RefreshScreen();
    int flushes = HeadlessFlushCount();
    ShowCatalogueText(40);
    // The block is in the image by now, but the display still has the blank and no flush has been
    // counted.
    EXPECT_EQ(HeadlessChar(11, 20), ' ');
    EXPECT_EQ(HeadlessFlushCount(), flushes);
    RefreshScreen();
    EXPECT_EQ(HeadlessChar(11, 20), 'H');
}

TEST_F(ScreenTest, RefreshTranslatesEveryLogicalAttributeThroughTheScheme) {
    for (int k : {1, 3, 7}) {
        ApplyColourScheme(ColourScheme(k));
        ClearScreen();
        // The logical attribute doubles as the column, so column a must show entry a - 1 of the
        // scheme: attribute 20 takes entry 19.
        for (int a = 1; a <= 20; ++a) ImageCell(2, a)[1] = static_cast<uint8_t>(a);
        RefreshScreen();
        for (int a = 1; a <= 20; ++a)
            EXPECT_EQ(HeadlessAttr(2, a), ColourScheme(k)[a - 1])
                << "scheme " << k << " attr " << a;
        // A value no screen uses (from a damaged file) shows as normal text.
        ImageCell(2, 30)[1] = 0;
        // 0 and 200 lie just below and far above the valid range 1 to 20; used as an index
        // unchecked, either would read outside the scheme's 20 entries.
        ImageCell(2, 31)[1] = 200;
        RefreshRow(2);
        EXPECT_EQ(HeadlessAttr(2, 30), ColourScheme(k)[0]);
        EXPECT_EQ(HeadlessAttr(2, 31), ColourScheme(k)[0]);
    }
}

TEST_F(ScreenTest, PartialRefreshCopiesOnlyItsCells) {
    ClearScreen();
    RefreshScreen();
    for (int r = 0; r < 25; ++r) ImageCell(r, 5)[0] = 'Z';
    RefreshRow(3);
    // Both corners are inclusive: column 5 is the area's right edge and row 8 its last row, and
    // both must reach the display.
    RefreshArea({7, 4, 8, 5});
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(HeadlessChar(r, 5), (r == 3 || r == 7 || r == 8) ? 'Z' : ' ') << r;
}

TEST_F(ScreenTest, BlankKeepsColoursClearBlockSetsNormal) {
    ClearScreen();
    PaintArea(10, 20, 12, 25, 9);
    FillCells(ImageCell(10, 20), 'q', 9, 6);
    // Covers columns 20 to 22 only, so the q at column 23 survives, and the blanked cells keep
    // attribute 9.
    BlankArea(10, 20, 10, 22);
    EXPECT_EQ(ImageCell(10, 20)[0], ' ');
    EXPECT_EQ(ImageCell(10, 20)[1], 9);
    EXPECT_EQ(ImageCell(10, 23)[0], 'q');
    // Works on the block's clear rectangle and resets the attribute too: (11, 25) goes from 9 to
    // 1.
    ClearBlockArea(40);
    EXPECT_EQ(ImageCell(11, 25)[1], 1);
    EXPECT_EQ(ImageCell(10, 23)[0], ' ');
}

TEST_F(ScreenTest, ShowFieldWritesCharactersPadsAndRefreshesItsRow) {
    ClearScreen();
    PaintArea(5, 10, 5, 17, 4);
    FillCells(ImageCell(5, 10), 'x', 4, 8);
    // Three characters in a field of 8 leave five blanks to write over the old x cells. No refresh
    // is called here, so the display check shows that ShowField does its own.
    ShowField(8, "ABC", 5, 10);
    EXPECT_EQ(HeadlessRowText(5).substr(10, 8), "ABC     ");
    EXPECT_EQ(ImageCell(5, 12)[1], 4);
}

TEST_F(ScreenTest, MessageWaitRestoresTheImageExactly) {
    ClearScreen();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            // Characters and attributes vary on different patterns, and the attributes stay within
            // 1 to 20, so a cell restored wrongly is likely to show in the comparison.
            ImageCell(r, c)[0] = static_cast<uint8_t>('a' + (r + c) % 26);
            ImageCell(r, c)[1] = static_cast<uint8_t>(1 + (r * c) % 20);
        }
    auto before = Image();
    HeadlessPushText("x");
    uint16_t key = 0, ext = 0;
    SetCursor(3, 7);
    HeadlessRecordScreens(true);
    ShowMessageWait(40, key, ext, AllBytes());
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(HeadlessChar(11, 20), ImageCell(11, 20)[0]) << "the display is refreshed";
    // No cursor beside the message; back where it was afterwards.
    EXPECT_EQ(HeadlessCursorRowsAtReads(), std::vector<int>{kScreenRows});
    EXPECT_EQ(HeadlessCursorRow(), 3);
    EXPECT_EQ(HeadlessCursorColumn(), 7);
}

TEST_F(ScreenTest, MessageWaitWithRestrictedKeysWaitsForOneOfThemOrEsc) {
    ByteSet keys;
    keys.set(Scan::F10);
    uint16_t key = 0, ext = 0;
    // The letters and F2 are outside the set and must be swallowed; the wait ends only at F10,
    // with nothing left in the queue.
    HeadlessPushText("ab");
    HeadlessPushScan(Scan::F2);
    HeadlessPushScan(Scan::F10);
    ShowMessageWait(40, key, ext, keys);
    EXPECT_EQ(ext, Scan::F10);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    // Esc was never put in the set, yet it ends the wait.
    HeadlessPushText("a\x1b");
    ShowMessageWait(40, key, ext, keys);
    EXPECT_EQ(key, Char::Esc);
}

TEST_F(ScreenTest, PageModeRestoreScrollsThePageThroughTheWindow) {
    // A 6-row page saved from rows 0-5, shown in a 3-row window at rows 10-12.
    ClearScreen();
    for (int r = 0; r < 6; ++r) FillCells(ImageCell(r, 0), static_cast<uint8_t>('0' + r), 1, 4);
    AreaSave area;
    // B is first the rectangle to save and later the window to show, so it must be changed after
    // SaveArea and before StartPageMode. The page rectangle A then begins at the window's top: 10
    // + 6 - 1 gives its last row, 15.
    area.B = {0, 0, 5, 3};
    OpenSaveArea(area);
    SaveArea(area);
    area.B = {10, 0, 12, 3};
    StartPageMode(area);
    EXPECT_EQ(area.A.r1, 10);
    EXPECT_EQ(area.A.r2, 15);
    RestoreArea(area);
    EXPECT_EQ(ImageCell(10, 0)[0], '0');
    EXPECT_EQ(ImageCell(12, 3)[0], '2');
    ScrollPage(area.A, area.B, Scan::PgDn, PageKeys::All); // step of h - 1 = 2 rows
    RestoreArea(area);
    EXPECT_EQ(ImageCell(10, 0)[0], '2');
    ScrollPage(area.A, area.B, Scan::PgDn, PageKeys::All); // clamped: last line at the bottom
    RestoreArea(area);
    EXPECT_EQ(ImageCell(10, 0)[0], '3');
    EXPECT_EQ(ImageCell(12, 0)[0], '5');
    FreeSaveArea(area);
}

TEST_F(ScreenTest, AltDigitsSwitchSchemesInsideGetKey) {
    // GetKey acts on Alt-5 itself and goes on reading, so Alt-0 is needed to make the single call
    // return.
    HeadlessPushScan(Scan::Alt1 + 4); // Alt-5
    HeadlessPushScan(Scan::Alt0);
    uint16_t ch = 0, ext = 0;
    GetKey(ch, ext);
    EXPECT_EQ(ext, Scan::Alt0) << "Alt-0 is an ordinary extended key";
    EXPECT_EQ(SystemConfig.colourSchemeNumber, 5);
    EXPECT_EQ(TranslateAttribute(3), ColourScheme(5)[2]);
    EXPECT_EQ(HeadlessAttr(0, 0), ColourScheme(5)[0]) << "the screen was redrawn";
    // The border follows the high half of the normal-text attribute: a value of 0x1E would give 1
    // + 0x10 = 0x11.
    EXPECT_EQ(HeadlessBorder(), (ColourScheme(5)[0] >> 4) + 0x10);
}

} // namespace
} // namespace rx
