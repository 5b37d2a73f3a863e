// The critical-error dialogue over the screen: its three layouts, retry and
// give-up, the status 7Fh, abandoning a transfer, and the silent drive probe.
#include <gtest/gtest.h>

#include <filesystem>

#include "lists/list_name_dialogue.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/critical_dialogue.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"
#include "storage/record_cache.h"
#include "support/screen_probe.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

// Each test starts with the program running, the critical-error dialogue on the screen and a known
// picture kept in before. A test injects a fault, pushes the answering keys, makes a file call,
// then looks at the screens recorded at each key read and at the picture left behind. The keys
// must be pushed before the file call, because the dialogue reads them inside that call.
class CriticalDialogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartUp());
        UseCriticalErrorDialogue();
        ClearScreen();
        // Row r is filled with the letter 'a' + r, so row 0 shows a and row 24 shows y. A row not
        // put back, or put back in the wrong place, then differs from before.
        for (int r = 0; r < 25; ++r)
            FillCells(ImageCell(r, 0), static_cast<uint8_t>('a' + r), 7, 80);
        RefreshScreen();
        before = HeadlessScreenText();
        HeadlessRecordScreens(true);
        HeadlessSetExhaustedLimit(0);
    }
    // The layout and the handler outlive a test, so both are reset here; ThreeLayouts would
    // otherwise leave its last layout to the next test.
    void TearDown() override {
        CritErrorStyle = CritErrorLayout::ShiftedRight;
        InstallCriticalErrorHandler();
    }
    // Opens LIST.DOC on drive B with the nth call failing.
    FileStatus OpenWithFault(FaultKind kind, bool persistent) {
        home.write('B', "LIST.DOC", {1, 2, 3});
        // A persistent fault also meets the retries; otherwise only the first attempt fails and a
        // retry goes through.
        HeadlessFailFileCall(1, kind, persistent);
        MakeFcb(fcb, 'B', "LIST", "DOC");
        FileStatus status;
        FcbOpen(fcb, status);
        HeadlessClearFaults();
        return status;
    }
    // The rectangle is worked out anew on each call, so a test can compare the block's place
    // before and after a dialogue that moves it.
    Rect Block52() { return BlockClearRect(CatalogueBlock(52)); }
    test::TestHome home;
    std::string before;
    Fcb fcb;
};

// The open is not guarded, so one Esc ends it although the fault persists. The pending code must
// be cleared afterwards, as the handler ignores a new error without a dialogue while one is
// pending.
TEST_F(CriticalDialogueTest, GiveUpReportsCriticalErrorAndRestoresTheScreen) {
    HeadlessPushKey(Char::Esc);
    EXPECT_EQ(OpenWithFault(FaultKind::NotReady, true), FileStatus::CriticalError);
    EXPECT_EQ(HeadlessScreensAtReads().size(), 1u) << "the dialogue was shown once";
    EXPECT_EQ(HeadlessScreenText(), before);
    EXPECT_EQ(CriticalPendingCode, kNoCriticalError);
}

TEST_F(CriticalDialogueTest, RetryAfterTheCauseIsCuredOpensTheFile) {
    // A key other than Esc means retry, and the fault strikes only once, so the second attempt
    // opens the file.
    HeadlessPushText("x");
    EXPECT_EQ(OpenWithFault(FaultKind::NotReady, false), FileStatus::Ok);
    EXPECT_EQ(HeadlessScreensAtReads().size(), 1u);
    EXPECT_EQ(HeadlessScreenText(), before);
    FileStatus status;
    FcbClose(fcb, status);
}

// Under the pop-up a box names the cause, where the file layer knows it, and
// the drive's folder; the screen beneath comes back whole.
TEST_F(CriticalDialogueTest, ABoxUnderThePopUpNamesTheCauseAndTheFolder) {
    const std::string folder = home.drive('B').string();
    const struct {
        const char* what;
        FaultKind fault; // injected at the write, or None
        bool folderGone;
        uint8_t block; // 0: no box
    } cases[] = {
        {"the drive's folder is gone", FaultKind::None, true, 202},
        {"the disk is full", FaultKind::DiskFull, false, 203},
        {"a read-only folder", FaultKind::WriteProtected, false, 204},
        {"a drive not ready, cause unknown", FaultKind::NotReady, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case deletes the folder of drive B, so every round makes it again before
        // writing the file.
        std::filesystem::create_directories(home.drive('B'));
        home.write('B', "LIST.DOC", {1, 2, 3});
        // The recorded screens pile up over the cases; reads is the index of the first one this
        // case adds.
        const std::size_t reads = HeadlessScreensAtReads().size();
        FileStatus status = FileStatus::Ok;
        MakeFcb(fcb, 'B', "LIST", "DOC");
        if (c.folderGone) {
            std::filesystem::remove_all(home.drive('B'));
            HeadlessPushKey(Char::Esc);
            FcbOpen(fcb, status);
            EXPECT_EQ(status, FileStatus::CriticalError);
        } else {
            FcbOpen(fcb, status);
            ASSERT_EQ(status, FileStatus::Ok);
            // A write that keeps failing: Esc gives up, Esc again abandons it.
            HeadlessPushKey(Char::Esc);
            HeadlessPushKey(Char::Esc);
            // The fault is set only after the open has succeeded, so that it strikes the write.
            HeadlessFailFileCall(1, c.fault, true);
            const uint8_t record[128] = {};
            BlockWrite(fcb, record, 1);
            HeadlessClearFaults();
        }
        FcbAbandon(fcb);
        // A failed open asks once. A failed write is a guarded transfer and asks twice: the
        // pop-up, then whether to abandon.
        ASSERT_EQ(HeadlessScreensAtReads().size(), reads + (c.folderGone ? 1 : 2));
        const std::string& seen = HeadlessScreensAtReads()[reads];
        const std::string row21 = test::ScreenText(seen, 21, 0, 80);
        if (c.block == 0) {
            // Without a box, row 21 still shows its fill, the letter v ('a' + 21).
            EXPECT_EQ(row21, test::ScreenText(before, 21, 0, 80));
        } else {
            // Shifted right with the pop-up: the box from column 8, the folder
            // from column 11.
            for (uint8_t other = 202; other <= 205; ++other) {
                // A piece from inside the block's second row identifies the box, and all four
                // candidates are tried so that a wrong box is noticed too.
                const std::string boxText = test::RenderBlock(other).rows.at(1).substr(3, 40);
                EXPECT_EQ(seen.find(boxText) != std::string::npos, other == c.block) << +other;
            }
            EXPECT_EQ(row21.substr(11, folder.size()), folder.substr(0, 46));
        }
        EXPECT_EQ(HeadlessScreenText(), before);
    }
}

TEST_F(CriticalDialogueTest, ThreeLayouts) {
    const Rect stored = Block52();
    for (CritErrorLayout style :
         {CritErrorLayout::Stored, CritErrorLayout::ShiftedRight, CritErrorLayout::PickMode}) {
        SCOPED_TRACE(static_cast<int>(style));
        CritErrorStyle = style;
        // The reset drops the screens of the round before, so this round's dialogue is at index 0;
        // recording is then switched on again.
        HeadlessReset();
        HeadlessRecordScreens(true);
        HeadlessPushKey(Char::Esc);
        OpenWithFault(FaultKind::NotReady, true);
        ASSERT_EQ(HeadlessScreensAtReads().size(), 1u);
        const std::string& seen = HeadlessScreensAtReads()[0];
        // Rendered after the dialogue has closed, so firstColumn is the stored column and the
        // shift of 6 is counted from there.
        test::BlockRows b52 = test::RenderBlock(52);
        // The first row of block 52's text, at its stored place or 6 columns right.
        auto shownAt = [&](int shift) {
            const int width = static_cast<int>(b52.rows[0].size());
            return test::ScreenText(seen, b52.firstRow, b52.firstColumn + shift, width) ==
                   b52.rows[0];
        };
        // 53 serves the pick-mode directory, at a place of its own.
        EXPECT_EQ(shownAt(0), style == CritErrorLayout::Stored);
        EXPECT_EQ(shownAt(6), style == CritErrorLayout::ShiftedRight);
        EXPECT_EQ(test::ScreenShowsBlock(seen, 53), style == CritErrorLayout::PickMode);
        // A shift left behind in the catalogue would displace the block the next time it is shown.
        const Rect now = Block52();
        EXPECT_EQ(now.c1, stored.c1) << "block 52 is back at its stored place";
        EXPECT_EQ(now.c2, stored.c2);
    }
}

// Four screens are expected: pop-up, question, then both again, because r at the first question
// retries a write that still fails. The second Esc at the question ends the transfer.
TEST_F(CriticalDialogueTest, AnIncurableTransferCanBeAbandonedLeavingTheFileAsItWas) {
    home.write('B', "LIST.DOC", std::vector<uint8_t>(1024, 'o'));
    MakeFcb(fcb, 'B', "LIST", "DOC");
    FileStatus status;
    FcbOpen(fcb, status);
    ASSERT_EQ(status, FileStatus::Ok);
    fcb.setRecordSize(512);
    // The write covers bytes 0-511 of a 1024-byte file, so a partly replaced file would show n in
    // its first half.
    fcb.setRandomRecord(0);
    HeadlessFailFileCall(1, FaultKind::DiskFull, true);
    test::Session s;
    s.Esc(); // give up: a transfer asks again
    const std::size_t firstAsk = s.Mark();
    s.Type("r"); // no: try again
    s.Esc();     // give up
    const std::size_t secondAsk = s.Mark();
    s.Esc(); // yes, stop
    std::vector<uint8_t> data(512, 'n');
    BlockWrite(fcb, data.data(), 1);
    HeadlessClearFaults();
    FcbClose(fcb, status);
    EXPECT_EQ(status, FileStatus::CriticalError);
    EXPECT_EQ(home.read('B', "LIST.DOC"), std::vector<uint8_t>(1024, 'o'));
    ASSERT_EQ(HeadlessScreensAtReads().size(), 4u);
    EXPECT_TRUE(test::ScreenShowsBlock(s.At(firstAsk), 105));
    EXPECT_TRUE(test::ScreenShowsBlock(s.At(secondAsk), 105));
    EXPECT_EQ(HeadlessScreenText(), before);
    // A guard left at 1 would turn a give-up in a later, ordinary file call into a retry.
    EXPECT_EQ(CriticalGuardedFlag, 0);
}

// A dialogue would have to read a key, and each key read records a screen; an empty list therefore
// proves that the probe stayed silent.
TEST_F(CriticalDialogueTest, TheDriveProbeNeverShowsTheDialogue) {
    std::filesystem::remove_all(home.drive('B'));
    DetectScreen();
    // Start-up again with every drive but A missing: no key is read.
    EXPECT_TRUE(InitialiseSystem());
    EXPECT_TRUE(HeadlessScreensAtReads().empty());
    EXPECT_TRUE(DriveLetters.test('A'));
    EXPECT_TRUE(DriveLetters.test('B')) << "a diskette drive counts without a test";
    EXPECT_FALSE(DriveLetters.test('C'));
}

} // namespace
} // namespace rx
