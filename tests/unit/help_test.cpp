// Page scrolling and the help viewer: F1 help, the opening screen, and a
// missing or damaged help file.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/help.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/page_scroll.h"
#include "screen/screen_image.h"
#include "startup/main_program.h"
#include "support/catalogue_builder.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// Checks how a page of text moves in its window, first through ScrollPage alone and then through
// the help viewer with scripted keys. The viewer tests run on a crafted message catalogue and help
// file, so a short text on the screen tells which block or topic line is showing. With recording
// on, the console keeps one screen per key read: screen k shows the effect of the keys before key
// k, and the last key's own effect is not among them. Recording must therefore be switched on
// before the viewer is called.
TEST(ScrollPage, RulesOfTheTwentyThreeRowWindow) {
    const Rect window{0, 0, 22, 79};
    struct Case {
        const char* what;
        int lines;
        int startTop; // page first row before the key
        uint16_t ext;
        PageKeys keys;
        int top; // page first row after it
    };
    // The page's first row is zero or negative, minus the number of lines scrolled off. A page key
    // moves 22 rows, one less than the window, so one line stays in view. The lowest position is
    // 23 minus the line count: 23 - 60 = -37, or 23 - 30 = -7, which is why PgDn on 30 lines moves
    // only 7.
    const Case cases[] = {
        {"60 lines, PgDn brings line 23 to the top", 60, 0, Scan::PgDn, PageKeys::All, -22},
        {"30 lines, PgDn shows lines 8 to 30", 30, 0, Scan::PgDn, PageKeys::All, -7},
        {"60 lines, PgDn at the end stays", 60, -37, Scan::PgDn, PageKeys::All, -37},
        {"60 lines, PgUp steps back 22", 60, -30, Scan::PgUp, PageKeys::All, -8},
        {"60 lines, PgUp near the top stops at line 1", 60, -10, Scan::PgUp, PageKeys::All, 0},
        {"Up at the first line", 60, 0, Scan::Up, PageKeys::All, 0},
        {"Down at the last line", 60, -37, Scan::Down, PageKeys::All, -37},
        {"Down one line", 60, 0, Scan::Down, PageKeys::All, -1},
        {"Up one line", 60, -5, Scan::Up, PageKeys::All, -4},
        {"Down ignored with page keys only", 60, 0, Scan::Down, PageKeys::PageOnly, 0},
        {"Up ignored with page keys only", 60, -5, Scan::Up, PageKeys::PageOnly, -5},
        {"other keys do nothing", 60, -5, Scan::F3, PageKeys::All, -5},
    };
    TestHome home; // page keys only show catalogue blocks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rows are inclusive, hence the - 1: 60 lines from -37 end on row 22, the last of the
        // window. The rows must fit int8_t, which limits the line counts a case can use.
        Rect page{static_cast<int8_t>(c.startTop), 0, static_cast<int8_t>(c.startTop + c.lines - 1),
                  79};
        ScrollPage(page, window, c.ext, c.keys);
        EXPECT_EQ(page.r1, c.top);
        // The two ends must move by the same amount, or the page would change its length.
        EXPECT_EQ(page.r2 - page.r1 + 1, c.lines);
    }
}

std::vector<std::string> NumberedLines(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("Line " + std::to_string(i));
    return v;
}

class HelpTest : public ::testing::Test {
  protected:
    // The catalogue is in place before StartUp, while the help file is written after it. Later
    // tests replace or remove the help file once the program is up, which works because the viewer
    // looks for it when help is asked for.
    void SetUp() override {
        std::map<int, CraftedBlock> blocks;
        auto row24 = [](const char* text) {
            std::string s = text;
            // Padding to 80 makes the text fill the block's columns 0 to 79.
            s.resize(80, ' ');
            return CraftedBlock{{24, 0, 24, 79}, {24, 0, 24, 79}, TextRow(s.c_str(), 7)};
        };
        blocks[96] = row24("AT THE TOP");
        blocks[98] = row24("AFTER PGDN");
        blocks[99] = row24("AFTER PGUP");
        blocks[55] = row24("HELP LEGEND");
        blocks[79] = {{10, 10, 10, 19}, {10, 10, 10, 19}, TextRow("NO HELP   ", 16)};
        blocks[104] = {{10, 10, 10, 19}, {10, 10, 10, 19}, TextRow("DAMAGED   ", 16)};
        home.write('A', "ROSTERIX.TXT", CraftCatalogue(blocks));
        ASSERT_TRUE(StartUp());
        // The first topic number, 24, is the one the opening screen shows; the others are chosen
        // through HelpContext. Topic 6 has a window of its own, rows 2 to 6, exactly as high as
        // its five lines.
        WriteHelp({{24, CraftTopic(0, 0, 9, NumberedLines(60), 22)},
                   {5, CraftTopic(0, 0, 9, NumberedLines(30), 22)},
                   {6, CraftTopic(2, 0, 9, NumberedLines(5), 6)}});
    }
    void WriteHelp(const std::map<int, std::vector<uint8_t>>& topics) {
        home.write('A', "ROSTERIX.HLP", CraftHelp(topics));
    }
    std::string Row(int r) { return HeadlessRowText(r).substr(0, 10); }
    // Screen text comes back ten columns wide with its blanks, so the expected text is filled up
    // to match. Longer text is cut: "HELP LEGEND" has to be given as "HELP LEGEN".
    std::string Padded(const char* s) {
        std::string t = s;
        t.resize(10, ' ');
        return t;
    }
    TestHome home;
};

// Row r (first 10 columns) of the screen the user saw at key read k.
std::string SeenRow(std::size_t k, int r) {
    return test::ScreenText(HeadlessScreensAtReads().at(k), r, 0, 10);
}

TEST_F(HelpTest, OpeningScreenUsesPageKeysOnly) {
    HeadlessRecordScreens(true);
    HeadlessPushScan(Scan::Down); // ignored
    HeadlessPushScan(Scan::PgDn); // lines 23 to 45
    HeadlessPushScan(Scan::PgDn); // lines 38 to 60
    HeadlessPushText("q");        // bell
    HeadlessPushScan(Scan::PgUp); // lines 16 to 38
    HeadlessPushScan(Scan::PgUp); // the top again
    HeadlessPushScan(Scan::F1);
    ShowOpeningHelp();
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    const struct {
        const char* top;
        const char* hint;
    } seen[] = {{"Line 1", "AT THE TOP"},  {"Line 1", "AT THE TOP"},  {"Line 23", "AFTER PGDN"},
                {"Line 38", "AFTER PGDN"}, {"Line 38", "AFTER PGDN"}, {"Line 16", "AFTER PGUP"},
                {"Line 1", "AT THE TOP"}};
    // The count is asserted first because SeenRow uses at(), which throws when a screen is
    // missing.
    ASSERT_EQ(HeadlessScreensAtReads().size(), std::size(seen));
    for (std::size_t k = 0; k < std::size(seen); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(SeenRow(k, 0), Padded(seen[k].top));
        EXPECT_EQ(SeenRow(k, 24), Padded(seen[k].hint));
    }
    EXPECT_EQ(HeadlessBellCount(), 1) << "only the letter rang the bell";
    EXPECT_EQ(HeadlessCursorRow(), 25) << "cursor hidden";
}

TEST_F(HelpTest, F1HelpScrollsLineByLineAndRestoresTheScreen) {
    ClearScreen();
    // Fills row 3, which the help window covers, so that the final comparison fails if the viewer
    // does not put the old contents back.
    FillCells(ImageCell(3, 0), 'M', 9, 80);
    // The image has to reach the screen before the text to compare with is taken.
    RefreshScreen();
    const std::string before = HeadlessScreenText();
    HelpContext = 5;
    HeadlessRecordScreens(true);
    HeadlessPushScan(Scan::PgDn); // 30 lines: 8 to 30
    HeadlessPushScan(Scan::Up);   // 7 to 29
    HeadlessPushScan(Scan::Down); // 8 to 30
    HeadlessPushScan(Scan::Down); // stays
    HeadlessPushText("w");        // bell
    HeadlessPushKey(Char::Esc);
    ShowHelp();
    const char* tops[] = {"Line 1", "Line 8", "Line 7", "Line 8", "Line 8", "Line 8"};
    ASSERT_EQ(HeadlessScreensAtReads().size(), std::size(tops));
    for (std::size_t k = 0; k < std::size(tops); ++k) EXPECT_EQ(SeenRow(k, 0), Padded(tops[k]));
    EXPECT_EQ(SeenRow(0, 24), Padded("HELP LEGEN"));
    EXPECT_EQ(HeadlessBellCount(), 1);
    EXPECT_EQ(HeadlessScreenText(), before);
}

TEST_F(HelpTest, ShortTopicShowsInItsOwnWindowAndLeavesOnF1) {
    HelpContext = 6; // five lines at rows 2 to 6
    ClearScreen();
    HeadlessRecordScreens(true);
    HeadlessPushScan(Scan::PgDn);
    HeadlessPushScan(Scan::F1);
    ShowHelp();
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_EQ(SeenRow(0, 2), Padded("Line 1"));
    EXPECT_EQ(SeenRow(1, 6), Padded("Line 5")) << "PgDn cannot move a page that fits";
    // Row 7 is just below the window and must stay blank.
    EXPECT_EQ(SeenRow(0, 7), Padded(""));
}

TEST_F(HelpTest, MissingHelpFileAsksAgainUntilEsc) {
    std::filesystem::remove(home.drive('A') / "ROSTERIX.HLP");
    HelpContext = 5;
    ClearScreen();
    RefreshScreen();
    std::string before = HeadlessScreenText();
    HeadlessRecordScreens(true);
    HeadlessPushText("x");      // retry: still missing
    HeadlessPushKey(Char::Esc); // give up
    ShowHelp();
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    ASSERT_EQ(HeadlessScreensAtReads().size(), 2u);
    // The second screen was taken after the retry, so the message is still up, or up again, when
    // Esc is read.
    EXPECT_EQ(test::ScreenText(HeadlessScreensAtReads()[1], 10, 10, 7), "NO HELP");
    EXPECT_EQ(HeadlessScreenText(), before);
}

TEST_F(HelpTest, DamagedTopicsShowTheDamageMessage) {
    // Each of these two topics breaks one limit only: this one has 60 lines, under 100, and the
    // next has 101 lines but is just two columns wide.
    auto tooLong = CraftTopic(0, 0, 79, NumberedLines(60), 22); // 60 x 83 bytes > 4096
    auto tooManyLines = CraftTopic(0, 0, 1, NumberedLines(101), 22);
    auto beyond = CraftHelp({{5, CraftTopic(0, 0, 9, NumberedLines(3), 2)}});
    // Topic 5's end is held in the two bytes at offsets 18 and 19.
    beyond[8 + 2 * 5] = 0xFF; // end of topic 5 far past the file
    beyond[9 + 2 * 5] = 0x0F;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint8_t topic;
    };
    const Case cases[] = {
        {"over 4096 bytes", CraftHelp({{5, tooLong}}), 5},
        {"over 100 lines", CraftHelp({{5, tooManyLines}}), 5},
        {"end beyond the file", beyond, 5},
        {"empty topic", CraftHelp({}), 5},
        {"topic without header entry", CraftHelp({}), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home.write('A', "ROSTERIX.HLP", c.file);
        // The reset comes first; recording, the key and the exhausted limit are then set up again
        // for this case.
        HeadlessReset();
        HelpContext = c.topic;
        HeadlessRecordScreens(true);
        // Any letter would do: one key ends the damage message, whereas a missing file is tried
        // again until Esc.
        HeadlessPushText("k");
        HeadlessSetExhaustedLimit(0);
        ShowHelp();
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        ASSERT_EQ(HeadlessScreensAtReads().size(), 1u);
        EXPECT_EQ(test::ScreenText(HeadlessScreensAtReads()[0], 10, 10, 7), "DAMAGED");
    }
}

} // namespace
} // namespace rx
