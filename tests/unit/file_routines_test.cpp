// The file routines over the control-block calls: building control blocks,
// opening named files, reading bytes at a position and the data drive's free
// space.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/critical_error.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/home.h"
#include "support/free_sectors.h"

namespace fs = std::filesystem;

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

int dialogueCalls = 0;
// Giving up lets a test on a missing drive run on without a person to answer, and the count shows
// how often the handler was asked.
CriticalAnswer GiveUp() {
    ++dialogueCalls;
    return CriticalAnswer::GiveUp;
}

// A temporary home with drive B holding EXISTS.DOC; drive C is not there.
class FileRoutinesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessReset();
        dialogueCalls = 0;
        InstallCriticalErrorHandler(GiveUp);
        std::random_device random;
        // create_directory returns false when the directory already exists, so the loop draws
        // another number. The test therefore never works in, or later removes, a directory it did
        // not create.
        do {
            home_ = fs::temp_directory_path() / ("rosterix-routines-" + std::to_string(random()));
        } while (!fs::create_directory(home_));
        SetHomeDirectory(home_.string());
        ::unsetenv("ROSTERIX_DRIVE_B");
        ::unsetenv("ROSTERIX_DRIVE_C");
        fs::create_directory(home_ / "B");
        std::ofstream(home_ / "B" / "EXISTS.DOC", std::ios::binary) << "0123456789abcdef";
        DataDrive = 'B';
    }
    // The handler and DataDrive are globals that outlast the fixture, so they are put back for
    // whatever test runs next.
    void TearDown() override {
        InstallCriticalErrorHandler(nullptr);
        DataDrive = 'B';
        fs::remove_all(home_);
    }
    fs::path home_;
};

TEST(MakeFcb, SetsTheDriveByteAndPadsTheNameAndExtension) {
    const struct {
        char letter;
        // A to K give 1 to 11. The other letters give 0, among them @, which comes just before A,
        // and L, just after K.
        uint8_t drive;
    } cases[] = {{'A', 1}, {'B', 2}, {'K', 11}, {'L', 0}, {' ', 0}, {'a', 0}, {'k', 0}, {'@', 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        Fcb fcb;
        // The whole block is compared below, so any byte MakeFcb left at 0x77 would show,
        // including those after the name.
        fcb.b.fill(0x77);
        MakeFcb(fcb, c.letter, "LIST", "DO");
        Fcb expected;
        expected.b[0] = c.drive;
        // Eight characters of name and three of extension fill bytes 1 to 11, padded with blanks.
        const std::string fields = "LIST    DO ";
        std::copy(fields.begin(), fields.end(), expected.b.begin() + 1);
        EXPECT_EQ(fcb.b, expected.b);
    }
    Fcb longer;
    MakeFcb(longer, 'B', "NINECHARS", "DOCX");
    // The ninth character of the name is dropped and does not spill into the extension, which is
    // cut to three itself.
    EXPECT_EQ(std::string(longer.b.begin() + 1, longer.b.begin() + 12), "NINECHARDOC");
}

TEST_F(FileRoutinesTest, OpenNamedFileTellsWhetherTheNameIsTakenOrFree) {
    const struct {
        const char* name;
        char drive;
        bool mustNotExist;
        bool ok;
        bool criticalError;
    } cases[] = {
        {"EXISTS", 'B', false, true, false},   {"EXISTS", 'B', true, false, false},
        {"MISSING", 'B', false, false, false}, {"MISSING", 'B', true, true, false},
        {"EXISTS", 'C', false, false, true},   {"EXISTS", 'C', true, false, true}, // not ready
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " on " << c.drive << " mustNotExist " << c.mustNotExist);
        Fcb fcb;
        // Starts as the opposite of the expected answer, so the check passes only if OpenNamedFile
        // writes the flag.
        bool ok = !c.ok;
        OpenNamedFile(fcb, c.mustNotExist, ok, "DOC", c.drive, c.name);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(CriticalErrorFlag, c.criticalError);
        EXPECT_FALSE(DiskFullFlag);
        FileStatus status{};
        FcbClose(fcb, status);
    }
    // The two cases on drive C account for both calls; an existing or missing name on a ready
    // drive must not raise the dialogue.
    EXPECT_EQ(dialogueCalls, 2);
}

TEST_F(FileRoutinesTest, ReadBytesAtReadsThroughACopyOfTheControlBlock) {
    Fcb fcb;
    bool ok = false;
    OpenNamedFile(fcb, false, ok, "DOC", 'B', "EXISTS");
    ASSERT_TRUE(ok);
    // The record size and random record get distinctive values, so a read that moved them in the
    // caller's block would be caught by the comparison.
    fcb.setRecordSize(512);
    fcb.setRandomRecord(7);
    const Fcb before = fcb;
    const struct {
        uint16_t position, count;
        // The file has 16 bytes. Four bytes from position 14 yield only "ef", and a read from 16
        // yields nothing; the rest of the buffer must keep its 0xEE filler.
        std::string expected;
    } cases[] = {{3, 4, "3456"}, {0, 1, "0"}, {14, 4, "ef\xEE\xEE"}, {16, 2, "\xEE\xEE"}};
    for (const auto& c : cases) {
        std::string buffer(c.count, '\xEE');
        ReadBytesAt(fcb, reinterpret_cast<uint8_t*>(buffer.data()), c.position, c.count);
        EXPECT_EQ(buffer, c.expected);
        EXPECT_EQ(fcb.b, before.b);
    }
    FileStatus status{};
    FcbClose(fcb, status);
    EXPECT_EQ(status, FileStatus::Ok);
}

int countedDrive = -1;
uint32_t countedSectors = 0;
// Notes the drive it was asked about and returns the count set by the current case, which makes
// the result independent of the real disk.
uint32_t StandInCounter(int driveNumber) {
    countedDrive = driveNumber;
    return countedSectors;
}

TEST_F(FileRoutinesTest, DataDriveFreeCountsTheDataDriveUpTo256) {
    std::optional<test::FreeSectorStandIn> standIn(std::in_place, StandInCounter);
    const struct {
        char dataDrive;
        // A count of 300 is cut to 256, while 100 passes unchanged. 0xFFFFFFFF must also give 256;
        // read as a signed number it would be -1 and slip under the limit.
        uint32_t sectors;
        int drive;
        uint16_t count;
    } cases[] = {
        {'B', 300, 2, 256},         {'B', 256, 2, 256}, {'C', 100, 3, 100},
        {'K', 0xFFFFFFFF, 11, 256}, {'Z', 7, 0, 7}, // not a drive letter: the default drive
    };
    for (const auto& c : cases) {
        DataDrive = c.dataDrive;
        countedSectors = c.sectors;
        DataDriveFree();
        EXPECT_EQ(countedDrive, c.drive);
        EXPECT_EQ(DataDriveFreeCount, c.count);
    }
    // The real count of an existing drive.
    standIn.reset();
    DataDrive = 'B';
    DataDriveFree();
    // The real figure varies by machine, so only its range is checked; the test needs some free
    // space on the temporary directory's disk.
    EXPECT_GT(DataDriveFreeCount, 0);
    EXPECT_LE(DataDriveFreeCount, 256);
}

} // namespace
} // namespace rx
