// Start-up: the settings file, the version check, the drives, the colour
// scheme adjustments and the memory check.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "config/settings.h"
#include "lists/list_name_dialogue.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"
#include "storage/record_cache.h"
#include "support/test_home.h"

namespace rx {
namespace {

// A settings file: the configuration block, then `printers` records whose
// every byte is the record's number.
std::vector<uint8_t> Settings(int printers, uint16_t printerNumber = 1, uint8_t scheme = 0) {
    // Bytes 0 and 1 hold the printer number, low byte first, 2 and 3 the memory limit, 4 and 5 the
    // version, here 0.2, and 6 the colour scheme.
    std::vector<uint8_t> f(208, 0);
    f[0] = static_cast<uint8_t>(printerNumber);
    f[1] = static_cast<uint8_t>(printerNumber >> 8);
    f[2] = 0x00;
    f[3] = 0xA0; // 40960 paragraphs, 640 KB
    f[4] = 0;
    f[5] = 2;
    f[6] = scheme;
    // Ten groups of 20 bytes fill offsets 7 to 206, and no two groups start with the same byte.
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 20; ++i) f[7 + 20 * k + i] = static_cast<uint8_t>(0x10 * k + i);
    // Byte 207 is dropped because the first printer record supplies it: the block and the records
    // overlap by one byte. Record n starts at 207 + 74 * (n - 1), so record 2 is at 281.
    f.resize(207);
    for (int n = 1; n <= printers; ++n) f.insert(f.end(), 74, static_cast<uint8_t>(n));
    return f;
}

class InitialiseTest : public ::testing::Test {
  protected:
    void Install(const std::vector<uint8_t>& f) { home.write('A', "ROSTERIX.SYS", f); }
    // DetectScreen runs first because the colour scheme depends on the display. A test must
    // therefore install its file and set the video mode or memory size before calling this.
    bool Start() {
        DetectScreen();
        return InitialiseSystem();
    }
    test::TestHome home;
};

TEST_F(InitialiseTest, PrinterRecordsStartAtByte207) {
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        Install(Settings(3, static_cast<uint16_t>(n)));
        ASSERT_TRUE(Start());
        // Printer 1's byte 0 is also the last byte of the configuration block.
        const auto* p = reinterpret_cast<const uint8_t*>(&PrinterDefinition);
        // With a whole record of one value, a start that is off by a single byte shows up as a
        // neighbour's number or a colour byte.
        for (int i = 0; i < 74; ++i) ASSERT_EQ(p[i], n) << i;
        EXPECT_EQ(SystemConfig.printerByte0, 1);
        // The block built here holds no count, so it has to come from the file's length: (429 -
        // 207) / 74 = 3.
        EXPECT_EQ(PrinterCount, 3);
    }
}

TEST_F(InitialiseTest, PrinterBeyondTheTableFallsBackToPrinterOne) {
    for (uint16_t n : {uint16_t{0}, uint16_t{4}, uint16_t{0xFFFF}}) {
        Install(Settings(3, n));
        // Overwrites the record left by the previous pass, which would otherwise pass for a fresh
        // load of printer 1.
        std::memset(&PrinterDefinition, 0xEE, sizeof PrinterDefinition);
        ASSERT_TRUE(Start());
        EXPECT_EQ(SystemConfig.printerNumber, 1);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&PrinterDefinition)[5], 1);
    }
}

TEST_F(InitialiseTest, StartUpMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        // Tells a missing file from an empty one, since both cases have no bytes.
        bool present;
        const char* output;
    };
    auto v01 = Settings(1);
    v01[5] = 1;
    auto v12 = Settings(1);
    v12[4] = 1;
    auto oddRest = Settings(1);
    const auto full = Settings(1);
    // The first 100 bytes include a valid version, so this file is refused for its length alone.
    const std::vector<uint8_t> shortFile(full.begin(), full.begin() + 100);
    for (int i = 7; i < 207; ++i) oddRest[i] = 0xAB;
    const Case cases[] = {
        {"missing", {}, false, "ROSTERIX.SYS must be in default drive.\n"},
        {"version 0.1", v01, true, "Incompatible version of ROSTERIX.SYS\n"},
        {"version 1.2", v12, true, "Incompatible version of ROSTERIX.SYS\n"},
        {"short file", shortFile, true, "Incompatible version of ROSTERIX.SYS\n"},
        {"empty file", {}, true, "Incompatible version of ROSTERIX.SYS\n"},
        {"version 0.2 whatever the rest", oddRest, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(home.drive('A') / "ROSTERIX.SYS");
        if (c.present) Install(c.file);
        HeadlessReset();
        // Start-up must succeed exactly when nothing is expected on standard output.
        EXPECT_EQ(Start(), std::string(c.output).empty());
        EXPECT_EQ(HeadlessStandardOutput(), c.output);
    }
}

TEST_F(InitialiseTest, ColourSchemeFollowsTheDisplay) {
    struct Case {
        int videoMode;
        uint8_t stored;
        uint8_t used;
    };
    // In mode 3, numbers 2 to 10 are kept, while 0, 1 and anything above 10 become 3. In mode 7
    // the result is 1 whatever is stored.
    const Case cases[] = {
        {3, 0, 3},   {3, 1, 3}, {3, 2, 2}, {3, 5, 5}, {3, 10, 10}, {3, 11, 3},
        {3, 255, 3}, {7, 0, 1}, {7, 1, 1}, {7, 2, 1}, {7, 5, 1},   {7, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.videoMode << " byte " << int(c.stored));
        Install(Settings(1, 1, c.stored));
        HeadlessReset();
        HeadlessSetVideoMode(c.videoMode);
        ASSERT_TRUE(Start());
        EXPECT_EQ(SystemConfig.colourSchemeNumber, c.used) << "kept in the block for saving";
        EXPECT_EQ(TranslateAttribute(1), ColourScheme(c.used)[0]);
        EXPECT_EQ(MonochromeAdapter(), c.videoMode == 7);
    }
}

TEST_F(InitialiseTest, DrivesAAndBWithoutATestOthersWhenTheirDirectoryExists) {
    Install(Settings(1));
    // B must still be found without its directory, while D, which gets none here, must not.
    std::filesystem::remove_all(home.drive('B'));
    std::filesystem::create_directories(home.drive('C'));
    std::filesystem::create_directories(home.root() / "elsewhere");
    // Drive E is mapped through the environment to a directory whose name has nothing to do with
    // the letter.
    setenv("ROSTERIX_DRIVE_E", (home.root() / "elsewhere").c_str(), 1);
    ASSERT_TRUE(Start());
    // The environment belongs to the whole process, so the mapping is taken back before other
    // tests run.
    unsetenv("ROSTERIX_DRIVE_E");
    std::string found;
    for (char c = 'A'; c <= 'K'; ++c)
        if (DriveLetters.test(static_cast<std::size_t>(c))) {
            found.push_back(c);
            EXPECT_TRUE(DriveLetters.test(static_cast<std::size_t>(c - 'A' + 'a')));
        }
    EXPECT_EQ(found, "ABCE");
}

TEST_F(InitialiseTest, MemoryThresholdsAndTheConfiguredLimit) {
    struct Case {
        unsigned machineKb;
        uint16_t configured;
        bool starts;
        uint16_t top;
    };
    // Sizes are in paragraphs of 16 bytes, 64 to the KB, and the program starts at 0x0C00. With
    // 592 KB the top is 0x0C00 + 37888 = 0xA000. A setting lowers the top only if it is above
    // 0x2800 and within the machine's memory: 0x3000 is 192 KB and fits in 200, 0x4000 is 256 KB
    // and does not. 0xF500 + 0x0C00 wraps to 0x0100 in 16 bits, which would look like a very low
    // top.
    const Case cases[] = {
        {149, 40960, false, 0},
        {150, 40960, true, 0x0C00 + 9600},
        {592, 0x2800, true, 0xA000}, // 160 KB or less is ignored
        {592, 0x2801, true, 0x0C00 + 0x2801},
        {592, 40960, true, 0xA000}, // beyond what the machine has: ignored
        {200, 0x3000, true, 0x0C00 + 0x3000},
        {200, 0x4000, true, 0x0C00 + 200 * 64}, // more than the machine has
        {592, 0xF500, true, 0xA000},            // the addition overflows: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machineKb << " KB, setting " << c.configured);
        auto f = Settings(1);
        f[2] = static_cast<uint8_t>(c.configured);
        f[3] = static_cast<uint8_t>(c.configured >> 8);
        Install(f);
        HeadlessReset();
        SetMachineMemoryKb(c.machineKb);
        EXPECT_EQ(Start(), c.starts);
        if (c.starts) {
            EXPECT_EQ(MemoryTop, c.top);
            EXPECT_EQ(PrefixMemoryTop(), c.top) << "the memory block was shrunk";
            // The pool begins 0xFA paragraphs, or 4000 bytes, after the start of the screen image.
            EXPECT_EQ(FarPoolStart, ScreenImage.seg + 0xFA);
        } else {
            EXPECT_EQ(HeadlessStandardOutput(), "System memory configuration too small. \a\n"
                                                "ROSTERIX requires at least 150K. \n");
        }
    }
    // The machine size is shared by the whole process, so the default is put back for the tests
    // that follow.
    SetMachineMemoryKb(kDefaultMachineMemoryKb);
}

} // namespace
} // namespace rx
