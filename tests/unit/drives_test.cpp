// Drives and free space: the directories of the home or of their variables,
// free sectors counted under the guarded flag.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/files_internal.h"
#include "platform/headless.h"
#include "platform/home.h"
#include "platform/sha256.h"
#include "support/files_fixture.h"
#include "support/other_copy.h"

namespace fs = std::filesystem;

namespace rx {
namespace {

using namespace test;

// ---- Drives and free space ----

TEST_F(FilesTest, DrivesAreTheDirectoriesOfTheHomeOrOfTheirVariables) {
    fs::create_directory(home_ / "mapped");
    // A plain file in the place of a drive directory: its path is still given, but the drive does
    // not exist.
    WriteFile(home_ / "D", Pattern(1, 0));
    const ScopedEnv mappedE("ROSTERIX_DRIVE_E", (home_ / "mapped").c_str());
    // An empty variable counts as none, so drive F falls back to the directory in the home.
    const ScopedEnv emptyF("ROSTERIX_DRIVE_F", "");
    // Drives are numbered from 1 for A to 11 for K. A number outside that range gives an empty
    // path, while a missing drive within it still gives the path it would have.
    const struct {
        int drive;
        std::string directory;
        bool exists;
    } cases[] = {
        {1, (home_ / "A").string(), true},
        {2, (home_ / "B").string(), true},
        {3, (home_ / "C").string(), false},
        {4, (home_ / "D").string(), false}, // a file
        {5, (home_ / "mapped").string(), true},
        {6, (home_ / "F").string(), false},
        {11, (home_ / "K").string(), false},
        {0, "", false},
        {12, "", false},
        {-1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        EXPECT_EQ(DriveDirectory(c.drive), c.directory);
        EXPECT_EQ(DriveExists(c.drive), c.exists);
        // Asking about a missing drive must not raise a critical error; the dialogue count after
        // the loop checks the same.
        EXPECT_EQ(CriticalPendingCode, kNoCriticalError);
    }
    EXPECT_EQ(dialogue.calls, 0);
    EXPECT_EQ(CurrentDrive(), 0);
    EXPECT_EQ(DisketteDrives(), 1);
}

TEST_F(FilesTest, FreeSpaceIsCountedUnderTheGuardedFlag) {
    EXPECT_GT(CountFreeSectors(2), 0u);
    EXPECT_GT(CountFreeSectors(0), 0u); // the default drive
    // A number out of range gives nothing without a dialogue, which the count of two below
    // confirms: both calls belong to drive 3.
    EXPECT_EQ(CountFreeSectors(12), 0u);
    // A missing drive: a give-up is retried, an abandon ends the query with nothing.
    dialogue.answers = {CriticalAnswer::GiveUp, CriticalAnswer::Abandon};
    EXPECT_EQ(CountFreeSectors(3), 0u);
    EXPECT_EQ(dialogue.calls, 2);
    // The flag is 1 each time the dialogue is called, so it stays up through the retry, and it is
    // 0 again once the query is abandoned.
    EXPECT_EQ(dialogue.guardedSeen, (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(CriticalGuardedFlag, 0);
}

// The result is available * fragment / 512, rounded down and capped at 32 bits: 10 * 4096 / 512 =
// 80, and 3 * 256 = 768 bytes make one whole sector. With 2^40 units the quotient is 2^43, over
// the cap; with the largest count even the product by 2 exceeds 64 bits, and the result must not
// wrap to a small number.
TEST(FreeSectors, AreTheAvailableBytesIn512ByteUnitsSaturating) {
    const struct {
        uint64_t available, fragment;
        uint32_t sectors;
    } cases[] = {
        {10, 4096, 80},
        {3, 256, 1},
        {1, 256, 0},
        {uint64_t{1} << 40, 4096, 0xFFFFFFFFu},
        {~uint64_t{0}, 2, 0xFFFFFFFFu},
        {0, 4096, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FreeSectorsFrom(c.available, c.fragment), c.sectors);
}

} // namespace
} // namespace rx
