// The whole program on the headless console: start-up with the shipped files,
// the opening screen, the closing screen; and the start-up failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/screen_image.h"
#include "startup/main_program.h"
#include "support/test_home.h"

namespace rx {
namespace {

// Runs the program from start-up to its end in a test home and checks what is left on the headless
// console. Successful runs queue their keys beforehand, to pass the opening screen and leave by
// the exit menu; failing ones lose a needed file and must give a message instead of a screen.
TEST(StartupScenario, OpeningScreenThenClosingScreen) {
    test::TestHome home;
    HeadlessRecordScreens(true);
    HeadlessPushScan(Scan::PgDn);
    HeadlessPushScan(Scan::PgUp);
    HeadlessPushScan(Scan::F1);
    HeadlessPushText("7\r2\r"); // exit menu, leave
    HeadlessSetExhaustedLimit(0);
    EXPECT_TRUE(MainProgram());
    ConsoleShutdown();
    EXPECT_EQ(HeadlessStandardOutput(), "");
    // One screen per key read: three scan keys plus the four characters 7, Enter, 2, Enter.
    ASSERT_EQ(HeadlessScreensAtReads().size(), 7u);
    const std::string& opening = HeadlessScreensAtReads()[0];
    EXPECT_NE(opening.find_first_not_of(" \n"), std::string::npos) << "the opening text shows";
    EXPECT_EQ(SystemConfig.colourSchemeNumber, 3) << "colour display, no scheme chosen";
    // The closing screen: rows 22 to 24 stay free for the shell, the cursor waits at (22,0).
    EXPECT_EQ(HeadlessCursorRow(), 22);
    EXPECT_EQ(HeadlessCursorColumn(), 0);
    for (int r = 22; r < 25; ++r) EXPECT_EQ(HeadlessRowText(r), std::string(80, ' ')) << r;
    // Without this, a wholly blank screen would pass the row checks above.
    EXPECT_NE(HeadlessScreenText().find_first_not_of(" \n"), std::string::npos);
}

TEST(StartupScenario, ClosingScreenKeepsOnlyTheGreyScheme) {
    for (int scheme : {2, 5}) {
        SCOPED_TRACE(scheme);
        test::TestHome home;
        auto sys = home.read('A', "ROSTERIX.SYS");
        ASSERT_GT(sys.size(), 6u);
        sys[6] = static_cast<uint8_t>(scheme);
        home.write('A', "ROSTERIX.SYS", sys);
        HeadlessPushScan(Scan::F1);
        HeadlessPushText("7\r2\r");
        MainProgram();
        // Scheme 2 stays 2, while 5 falls back to 3.
        const int shown = scheme == 2 ? 2 : 3;
        EXPECT_EQ(HeadlessAttr(23, 0), ColourScheme(shown)[0]);
    }
}

TEST(StartupScenario, FailuresEndBeforeAnyScreen) {
    struct Case {
        const char* file;
        const char* output;
    };
    const Case cases[] = {{"ROSTERIX.SYS", "ROSTERIX.SYS must be in default drive.\n"},
                          {"ROSTERIX.TXT", "ROSTERIX.TXT must be in default drive.\n"}};
    for (const Case& c : cases) {
        test::TestHome home;
        // Each case has its own home, so the other file is still in place and the message must
        // name the one removed. No keys are queued, as the run must end before it needs any.
        std::filesystem::remove(home.drive('A') / c.file);
        EXPECT_FALSE(MainProgram()) << "a failure is not reported as success";
        EXPECT_EQ(HeadlessStandardOutput(), c.output);
        EXPECT_EQ(HeadlessFlushCount(), 0) << "nothing was drawn";
    }
}

} // namespace
} // namespace rx
