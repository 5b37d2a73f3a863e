// The directory of lists: sorted names, picking with the bar, viewing, empty
// drives, a drive that is not ready, and the blocks the directory draws over.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lists/directory.h"
#include "platform/critical_error.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/critical_dialogue.h"
#include "screen/screen_image.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// The boxes and the name field the list-name dialogue uses.
const Rect kPickBox{5, 66, 17, 73};
// Corners run top row, left column, bottom row, right column, both ends included: this window
// holds nine names (rows 7 to 15) and the pick window thirteen (rows 5 to 17), each eight columns
// wide.
const Rect kViewBox{7, 59, 15, 66};
constexpr int kEchoRow = 15, kEchoColumn = 44;

// An ordinary character key, with no extended code, for the cases where a key has no function of
// its own.
constexpr Key kLetter{'a', 0};

// A name fills its eight cells with trailing blanks, so comparing the padded text also shows that
// nothing is left over from a longer name.
std::string Padded(std::string s) {
    s.resize(8, ' ');
    return s;
}

// Three digits with leading zeros make the order by name the same as the order by number: L009
// sorts before L010, where L9 would not.
std::string Numbered(const char* prefix, int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", prefix, i);
    return name;
}

// Fixture for running the directory over a known screen. A test writes its lists, pushes the keys,
// then calls Choose; afterwards it compares the screens recorded at each key read with the image
// left behind.
class DirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartUp());
        UseCriticalErrorDialogue();
        // Neither mode of the directory is expected to show its dialogue in this layout, so
        // finding it again after the call proves that the directory put the caller's layout back.
        CritErrorStyle = CritErrorLayout::ShiftedRight;
        // A screen of distinct cells stands for the list-name form underneath.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                // Lower-case letters shifted by three from row to row: (0,0) is 'a' and (1,0) is
                // 'd'. Neighbouring cells differ, and none is a blank or a capital, so a cell that
                // is not restored shows up in the comparison.
                ImageCell(r, c)[0] = static_cast<uint8_t>('a' + (r * 3 + c) % 26);
                ImageCell(r, c)[1] = 1;
            }
        HeadlessSetExhaustedLimit(0);
        HeadlessRecordScreens(true);
    }
    // The files are empty because the directory tests look at names alone.
    void Lists(const std::vector<std::string>& names) {
        for (const std::string& n : names) home.write('B', n + ".DOC", {});
    }
    // Runs the directory once in pick mode (block 60) or view mode (block 10) with the keys
    // already pushed. The status goes in as CarryOn, so Done or Cancelled can only come from the
    // call.
    Status Choose(bool pick, char drive = 'B') {
        Status status = Status::CarryOn;
        ChooseFromDirectory({.block = static_cast<uint8_t>(pick ? 60 : 10),
                             .box = pick ? kPickBox : kViewBox,
                             .extension = "DOC",
                             .drive = drive,
                             .use = pick ? DirectoryUse::Pick : DirectoryUse::View,
                             .echoRow = kEchoRow,
                             .echoColumn = kEchoColumn},
                            status);
        // A key left over would mean that the directory ended before the key the test meant to end
        // it.
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_EQ(CritErrorStyle, CritErrorLayout::ShiftedRight);
        return status;
    }
    TestHome home;
};

TEST_F(DirectoryTest, ShippedBlocksHoldTheWindowAndSpareTheNameFields) {
    const struct {
        uint8_t block;
        Rect window;
        int driveRow, driveColumn;
    } boxes[] = {{60, kPickBox, 2, 71}, {10, kViewBox, 4, 66}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(static_cast<int>(b.block));
        const Rect clear = BlockClearRect(CatalogueBlock(b.block));
        const Rect text = BlockTextRect(CatalogueBlock(b.block));
        // The area a block clears is the area of its text, so the checks against the text
        // rectangle below hold for the cleared cells too.
        EXPECT_TRUE(clear.r1 == text.r1 && clear.c1 == text.c1 && clear.r2 == text.r2 &&
                    clear.c2 == text.c2);
        auto inside = [&](int r, int c) {
            return r >= text.r1 && r <= text.r2 && c >= text.c1 && c <= text.c2;
        };
        EXPECT_TRUE(inside(b.window.r1, b.window.c1) && inside(b.window.r2, b.window.c2));
        EXPECT_TRUE(inside(b.driveRow, b.driveColumn));
        const BlockRows shown = RenderBlock(b.block);
        // Turns screen coordinates into indexes of the rendered block, whose first row and column
        // need not be 0. A cell outside the block makes at() throw instead of reading stray
        // memory.
        auto cell = [&](int r, int c) {
            return shown.rows.at(static_cast<std::size_t>(r - shown.firstRow))
                .at(static_cast<std::size_t>(c - shown.firstColumn));
        };
        EXPECT_EQ(cell(b.driveRow, b.driveColumn), ' ') << "the drive letter's cell";
        for (int r = b.window.r1; r <= b.window.r2; ++r)
            for (int c = b.window.c1; c <= b.window.c2; ++c) EXPECT_EQ(cell(r, c), ' ');
    }
    // The picked name is echoed into the dialogue's name fields, which the
    // restore of the screen under block 60 must not reach.
    const Rect pick = BlockClearRect(CatalogueBlock(60));
    // A name field covers columns 44 to 51, so each row is spared if the block starts to the right
    // of 51 or lies wholly above or below that row.
    for (int row : {10, 15, 17}) EXPECT_TRUE(pick.c1 > 51 || row < pick.r1 || row > pick.r2);
}

TEST_F(DirectoryTest, ListsAreSortedAndTheBarPicksOne) {
    Lists({"CC", "AA", "BB"});
    home.write('B', "NOTES.TXT", {});
    const auto before = Image();
    // Three Downs on three names: the last one must leave the bar on CC, which also shows that
    // NOTES.TXT, sorting after CC, is not in the list.
    Push({kDown, kDown, kDown, kF10});
    EXPECT_EQ(Choose(true), Status::Done);

    EXPECT_EQ(Seen(0, 2, 71, 1), "B") << "the drive letter";
    EXPECT_EQ(Seen(0, 5, 66, 8), Padded("AA"));
    EXPECT_EQ(Seen(0, 6, 66, 8), Padded("BB"));
    EXPECT_EQ(Seen(0, 7, 66, 8), Padded("CC"));
    const char* echoed[] = {"AA", "BB", "CC", "CC"}; // the window ends with the last name
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(Seen(k, kEchoRow, kEchoColumn, 8), Padded(echoed[k])) << "key read " << k;

    // Only the name field changed: the screen under the block is back.
    EXPECT_EQ(ImageText(kEchoRow, kEchoColumn, 8), Padded("CC"));
    // A cell is two bytes, character then attribute, so the field starts at byte 2 * (15 * 80 +
    // 44) = 2488. Just the character bytes are put back before comparing, so a changed attribute
    // in the field would still fail.
    auto after = Image();
    for (int c = kEchoColumn; c < kEchoColumn + 8; ++c) {
        after[static_cast<std::size_t>(2 * (kEchoRow * 80 + c))] =
            before[static_cast<std::size_t>(2 * (kEchoRow * 80 + c))];
    }
    EXPECT_EQ(after, before);
}

TEST_F(DirectoryTest, TwentyListsScrollInAThirteenRowWindow) {
    std::vector<std::string> names;
    // Written from 20 down to 1, so that the order on the screen comes from sorting and not from
    // the order of creation.
    for (int i = 20; i >= 1; --i) names.push_back(Numbered("L", i));
    Lists(names);
    Push({kPgDn, kF10});
    EXPECT_EQ(Choose(true), Status::Done);
    // The last full window of 20 names in 13 rows starts at L008, so PgDn moves the list by seven
    // and not by thirteen: row 5 goes from L001 to L008 and row 17 from L013 to L020.
    for (int r = 5; r <= 17; ++r) {
        EXPECT_EQ(Seen(0, r, 66, 8), Padded(Numbered("L", r - 4)));
        EXPECT_EQ(Seen(1, r, 66, 8), Padded(Numbered("L", r + 3))) << "after PgDn";
    }
    EXPECT_EQ(ImageText(kEchoRow, kEchoColumn, 8), Padded("L009"));
}

TEST_F(DirectoryTest, HundredsOfListsAreAllReached) {
    std::vector<std::string> names;
    for (int i = 1; i <= 300; ++i) names.push_back(Numbered("N", i));
    Lists(names);
    // 300 names fill 24 windows of thirteen rows, so thirty PgDn run past the end and the surplus
    // must do no harm. Read 30, counted from 0, is the one that fetches Down.
    std::vector<Key> keys(30, kPgDn);
    keys.push_back(kDown);
    keys.push_back(kF10);
    Push(keys);
    EXPECT_EQ(Choose(true), Status::Done);
    EXPECT_EQ(Seen(30, 17, 66, 8), Padded("N300"));
    EXPECT_EQ(ImageText(kEchoRow, kEchoColumn, 8), Padded("N300"));

    // With nine rows 34 windows are needed, so forty PgDn again overshoot.
    std::vector<Key> view(40, kPgDn);
    view.push_back(kF2);
    Push(view);
    EXPECT_EQ(Choose(false), Status::Done);
    // Recorded screens pile up over both calls, so the last one is the screen on which F2 was
    // read.
    EXPECT_EQ(Seen(HeadlessScreensAtReads().size() - 1, 15, 59, 8), Padded("N300"));
}

TEST_F(DirectoryTest, ViewModeScrollsUntilF2OrAnOrdinaryKey) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back(Numbered("V", i));
    Lists(names);
    const struct Case {
        const char* what;
        std::vector<Key> keys;
        Status status;
        int bells;
    } cases[] = {
        {"F2", {kF2}, Status::Done, 0},
        {"Esc", {kDown, kEsc}, Status::Cancelled, 0},
        {"a letter rings the bell", {kLetter}, Status::Done, 1},
        {"Enter rings the bell", {kDown, kEnter}, Status::Done, 1},
        {"F1, F10 and Up do nothing", {kF1, kF10, kUp, kF2}, Status::Done, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Image();
        const int bells = HeadlessBellCount();
        // Screens and bells are counted from the start of the test, so each case notes where it
        // begins: reads is the index of its first screen.
        const std::size_t reads = HeadlessScreensAtReads().size();
        Push(c.keys);
        EXPECT_EQ(Choose(false), c.status);
        EXPECT_EQ(HeadlessBellCount() - bells, c.bells);
        EXPECT_EQ(Image(), before) << "nothing of the directory is left";
        EXPECT_EQ(Seen(reads, 4, 66, 1), "B");
        EXPECT_EQ(Seen(reads, 7, 59, 8), Padded("V001"));
        EXPECT_EQ(Seen(reads, 15, 59, 8), Padded("V009")) << "nine rows of the twelve";
        // Needs a second key, as the effect of Down is first seen on the screen recorded at the
        // next read.
        if (c.keys.size() > 1 && c.keys[0].ext == Scan::Down) {
            EXPECT_EQ(Seen(reads + 1, 7, 59, 8), Padded("V002")) << "Down scrolls a line";
        }
    }
}

TEST_F(DirectoryTest, AnEmptyDriveShowsItsMessageAndLeavesTheName) {
    // The message depends on the mode, 102 for picking and 101 for viewing. A letter does not end
    // the directory here, although in view mode it does when there are lists to show.
    const struct Case {
        const char* what;
        bool pick;
        std::vector<Key> keys;
        uint8_t message;
        Status status;
    } cases[] = {
        {"pick, F10 after keys that do not end it",
         true,
         {kLetter, kEnter, kF1, kF10},
         102,
         Status::Done},
        {"pick, Esc", true, {kEsc}, 102, Status::Cancelled},
        {"pick, Down", true, {kDown}, 102, Status::Done},
        {"view, F2", false, {kLetter, kF2}, 101, Status::Done},
        {"view, Up", false, {kUp}, 101, Status::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills all eight cells of the field with a known old name, so that an echoed blank or
        // name would be noticed.
        for (int i = 0; i < 8; ++i) ImageCell(kEchoRow, kEchoColumn + i)[0] = "OLDNAME "[i];
        const auto before = Image();
        const std::size_t reads = HeadlessScreensAtReads().size();
        Push(c.keys);
        EXPECT_EQ(Choose(c.pick), c.status);
        EXPECT_TRUE(ScreenShowsBlock(HeadlessScreensAtReads().at(reads), c.message));
        EXPECT_EQ(Image(), before) << "the name field is unchanged";
    }
}

// The critical-error dialogue as the program shows it, noting the layout it was
// shown in.
std::optional<CritErrorLayout> styleAtDialogue;
// The layout has to be noted while the dialogue is up, since the directory has restored the
// caller's by the time Choose returns.
CriticalAnswer NotingDialogue() {
    styleAtDialogue = CritErrorStyle;
    return CriticalErrorDialogue() ? CriticalAnswer::Retry : CriticalAnswer::GiveUp;
}

TEST_F(DirectoryTest, ADriveNotReadyWhileReadingEndsAsEscWithTheScreenIntact) {
    Lists({"AA", "BB"});
    InstallCriticalErrorHandler(NotingDialogue);
    const struct Case {
        const char* what;
        bool pick;
        int failingCall; // 1: the first search, 2: the search for the next name
        // A fault that is not persistent strikes once, so the retry after it succeeds; a
        // persistent one goes on failing.
        bool persistent;
        std::vector<Key> keys; // in the dialogue, then in the directory
        Status status;
    } cases[] = {
        {"pick mode, first search, given up", true, 1, true, {kEsc}, Status::Cancelled},
        {"pick mode, next search, given up", true, 2, true, {kEsc}, Status::Cancelled},
        {"view mode, first search, given up", false, 1, true, {kEsc}, Status::Cancelled},
        {"view mode, retried once cured", false, 1, false, {kLetter, kF2}, Status::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Image();
        const std::size_t reads = HeadlessScreensAtReads().size();
        styleAtDialogue.reset();
        // Set after the lists are written and just before the call, so that call 1 is the
        // directory's own first search.
        HeadlessFailFileCall(c.failingCall, FaultKind::NotReady, c.persistent);
        Push(c.keys);
        EXPECT_EQ(Choose(c.pick), c.status);
        HeadlessClearFaults();
        // The value was reset above, so this also proves that the dialogue was shown at all.
        EXPECT_EQ(styleAtDialogue, c.pick ? CritErrorLayout::PickMode : CritErrorLayout::Stored);
        // One screen for each key: after a give-up nothing more is asked. The screens indexed
        // below must exist, hence the assertion that stops the test.
        ASSERT_EQ(HeadlessScreensAtReads().size(), reads + c.keys.size());
        const std::string& atDialogue = HeadlessScreensAtReads().at(reads);
        EXPECT_TRUE(ScreenShowsBlock(atDialogue, c.pick ? 53 : 52)) << "the dialogue as stored";
        EXPECT_EQ(c.pick ? ScreenChar(atDialogue, 2, 71) : ScreenChar(atDialogue, 4, 66), 'B');
        // The letter answered the dialogue with a retry, so the next read is the directory's own,
        // with the names now in place.
        if (c.status == Status::Done) {
            EXPECT_EQ(Seen(reads + 1, 7, 59, 8), Padded("AA")) << "read once the drive is ready";
        }
        EXPECT_EQ(Image(), before);
    }
}

} // namespace
} // namespace rx
