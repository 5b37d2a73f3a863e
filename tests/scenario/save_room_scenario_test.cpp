// Room before work: on a drive with less free room than the copy a save
// writes, every function that rewrites a list says so when the list is opened
// and leaves it as it was; an append counts the copy of the first list; and
// message 86, which says the records are kept, shows only after a save that
// succeeded; a rename on one drive needs no room. Real small drives (tmpfs) where the machine lets
// a test mount one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/free_sectors.h"
#include "support/list_fixture.h"
#include "support/session.h"
#include "support/small_drive.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using test::ListFileBytes;
using Records = std::vector<std::vector<std::string>>;

constexpr const char* kOld = "01-02-03";

Records Numbered(int n, const std::string& tag) {
    Records records;
    for (int k = 1; k <= n; ++k) records.push_back({tag + std::to_string(k), "x"});
    return records;
}

Bytes List(const std::string& name, int n, const std::string& tag) {
    return ListFileBytes(name, kOld, kOld, {"NAME", "TOWN"}, Numbered(n, tag));
}

// Whether any recorded screen shows text at (row, column).
bool AnyScreenShows(int row, int column, const std::string& text) {
    for (const std::string& screen : HeadlessScreensAtReads())
        if (test::ScreenText(screen, row, column, static_cast<int>(text.size())) == text)
            return true;
    return false;
}

bool AnyScreenShowsBlock(uint8_t block) {
    for (const std::string& screen : HeadlessScreensAtReads())
        if (test::ScreenShowsBlock(screen, block)) return true;
    return false;
}

class SaveRoomScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(home.drive('C'));
        s.Press(Scan::F1); // leave the opening screen
    }
    // Whatever counter a test puts in place, the real count comes back after it.
    test::FreeSectorStandIn standIn{CountFreeSectors};

    test::TestHome home;
    test::Session s;
};

// AA of 100 records (51 KB) on a 64 KB drive: the old list and a new copy do
// not fit. Each function that rewrites the list refuses it at once.
TEST_F(SaveRoomScenario, EveryRewritingFunctionRefusesAListItsDriveCannotSaveAgain) {
    const struct Case {
        const char* function;
        const char* choice; // main menu 4, then this
    } cases[] = {
        {"change records", "1"}, {"add fields", "2"}, {"delete fields", "3"},
        {"find", "4"},           {"sort", "5"},
    };
    const Bytes list = List("AA", 100, "r");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        int result = 0;
        const bool ran = test::RunOnSmallDrive(
            home.drive('B').string(), 64,
            [&]() -> int {
                const test::FreeSectorStandIn realCount{CountFreeSectors};
                home.write('B', "AA.DOC", list);
                s.Type(std::string("4\r") + c.choice + "\raa\r\r");
                s.Type("x");         // the message: any key
                s.Type("6\r7\r2\r"); // back through the menus, leave
                s.RunProgram();
                if (!AnyScreenShows(10, 13, "There is not enough room on drive B: to save"))
                    return 10;
                if (!AnyScreenShows(11, 13, "Saving it needs  51 KB free there.")) return 11;
                if (home.read('B', "AA.DOC") != list) return 12;
                if (AnyScreenShowsBlock(52)) return 13; // no disk error on the way
                return ::testing::Test::HasFailure() ? 14 : 0;
            },
            result);
        if (!ran) GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(result, 0) << "10, 11: the message, 12: the file, 13: a disk error, 14: the run";
    }
}

// AA of 50 on a 64 KB drive C, BB of 60 on B: the 60 records would fit on C,
// but not with the copy of AA that the save writes. Block 36, nothing written.
TEST_F(SaveRoomScenario, AnAppendCountsTheCopyOfTheFirstList) {
    const Bytes first = List("AA", 50, "a");
    const Bytes second = List("BB", 60, "b");
    int result = 0;
    const bool ran = test::RunOnSmallDrive(
        home.drive('C').string(), 64,
        [&]() -> int {
            const test::FreeSectorStandIn realCount{CountFreeSectors};
            home.write('C', "AA.DOC", first);
            home.write('B', "BB.DOC", second);
            if (!test::FileFits(home.drive('C').string(), 60 * 512)) return 9;
            s.Type("5\r2\r");  // file utilities, append
            s.Press(Scan::Up); // from the first name to its drive
            s.Type("c\raa\rbb\r\r");
            s.Type("x"); // the message: any key
            s.Type("6\r7\r2\r");
            s.RunProgram();
            if (!AnyScreenShowsBlock(36)) return 10;
            if (home.read('C', "AA.DOC") != first || home.read('B', "BB.DOC") != second) return 11;
            return ::testing::Test::HasFailure() ? 12 : 0;
        },
        result);
    if (!ran) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(result, 0) << "9: probe, 10: no block 36, 11: the files, 12: the run";
}

// A rename on one drive is one rename of the file and the name written into
// its header in place: it needs no room, even where no copy of the list fits.
TEST_F(SaveRoomScenario, ARenameOnOneDriveNeedsNoRoom) {
    const Bytes list = List("AA", 100, "r");
    int result = 0;
    const bool ran = test::RunOnSmallDrive(
        home.drive('B').string(), 64,
        [&]() -> int {
            const test::FreeSectorStandIn realCount{CountFreeSectors};
            home.write('B', "AA.DOC", list);
            if (test::FileFits(home.drive('B').string(), list.size())) return 9;
            s.Type("5\r3\raa\rzz\r\r"); // file utilities, rename AA to ZZ
            s.Type("6\r7\r2\r");
            s.RunProgram();
            if (std::filesystem::exists(home.drive('B') / "AA.DOC")) return 10;
            if (home.read('B', "ZZ.DOC") != List("ZZ", 100, "r")) return 11;
            if (AnyScreenShowsBlock(52) || AnyScreenShowsBlock(140)) return 12;
            return ::testing::Test::HasFailure() ? 13 : 0;
        },
        result);
    if (!ran) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(result, 0) << "9: probe, 10, 11: the files, 12: a message, 13: the run";
}

uint32_t freeSectors = 0;
uint32_t FakeFree(int) {
    return freeSectors;
}

// The disk is full while the script is at its last keys from this count down
// to two fewer: the dialogue and the abandon of a save.
std::size_t fullAtKeysLeft = 0;
FaultKind FullWhileGivingUp() {
    const std::size_t left = HeadlessKeysLeft();
    return left <= fullAtKeysLeft && left + 2 > fullAtKeysLeft ? FaultKind::DiskFull
                                                               : FaultKind::None;
}

// Adding records to a list whose drive has room for one more: message 86
// follows the save. When the save fails, 86 never says the records are kept.
TEST_F(SaveRoomScenario, MessageEightySixFollowsOnlyASaveThatSucceeded) {
    const Bytes list = List("AA", 3, "r");
    for (const bool saveFails : {false, true}) {
        SCOPED_TRACE(saveFails ? "the save fails" : "the save succeeds");
        home.write('B', "AA.DOC", list);
        HeadlessReset();
        HeadlessRecordScreens(true);
        test::Session run;
        freeSectors = 6; // the copy of the list (5) and one record
        const test::FreeSectorStandIn fake{FakeFree};
        run.Press(Scan::F1);
        run.Type("2\raa\r\r"); // add records to AA
        run.Type("r4\rx\r\r"); // one record; the room is used up
        if (saveFails) {
            run.Esc(); // the disk error: give up
            run.Esc(); // and abandon the save
        }
        const std::size_t after = run.Mark();
        run.Type("x"); // message 86, when it shows
        run.LeaveProgram();
        fullAtKeysLeft = run.Mark() - after + 2;
        if (saveFails) SetFileFaultHook(FullWhileGivingUp);
        run.RunProgram();
        HeadlessClearFaults();
        const bool shown86 = test::ScreenShowsBlock(run.At(after), 86);
        EXPECT_EQ(shown86, !saveFails);
        Records want = Numbered(3, "r");
        want.push_back({"r4", "x"});
        if (saveFails) {
            EXPECT_EQ(home.read('B', "AA.DOC"), list);
        } else {
            EXPECT_EQ(home.read('B', "AA.DOC"),
                      ListFileBytes("AA", kOld, test::HeaderDateToday(), {"NAME", "TOWN"}, want));
        }
    }
}

} // namespace
} // namespace rx
