// The main menu and its sub-menus, driven by keys on the headless console.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/keys.h"
#include "startup/main_program.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::ScreenShowsBlock;

class MenuScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessRecordScreens(true);
        HeadlessPushScan(Scan::F1); // leave the opening screen
    }
    void Type(std::string_view s) { HeadlessPushText(s); }
    void Enter() { HeadlessPushKey(Char::Enter); }
    void Esc() { HeadlessPushKey(Char::Esc); }
    void Leave() {
        Type("7");
        Enter();
        Type("2");
        Enter();
    }
    void Run() {
        HeadlessSetExhaustedLimit(0);
        MainProgram();
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_EQ(HeadlessStandardOutput(), "");
    }
    const std::string& Seen(std::size_t k) { return HeadlessScreensAtReads().at(k); }
    test::TestHome home;
};

TEST_F(MenuScenario, FirstMenuShowsTheHintAndEscOnlyRedrawsIt) {
    Esc();
    Leave();
    Run();
    EXPECT_TRUE(ScreenShowsBlock(Seen(1), 32));
    EXPECT_TRUE(ScreenShowsBlock(Seen(1), 64)) << "the hint on the first menu";
    EXPECT_TRUE(ScreenShowsBlock(Seen(1), 18));
    EXPECT_TRUE(ScreenShowsBlock(Seen(2), 32)) << "Esc brings the main menu back";
    EXPECT_FALSE(ScreenShowsBlock(Seen(2), 64));
    EXPECT_EQ(HeadlessBellCount(), 0);
    EXPECT_TRUE(HeadlessQueuedKeystrokes().empty());
}

TEST_F(MenuScenario, WrongKeysRingAndBringTheHintBack) {
    Enter();   // empty box
    Type("8"); // no such choice
    Enter();
    Type("a"); // not a digit: not even taken
    Type("0");
    Enter();
    Leave();
    Run();
    EXPECT_EQ(HeadlessBellCount(), 3);
    EXPECT_TRUE(ScreenShowsBlock(Seen(2), 64));
}

TEST_F(MenuScenario, UpEndsTheChoiceLikeEnter) {
    Type("3");
    HeadlessPushScan(Scan::Up); // opens the print menu
    Type("1");
    Enter(); // master listing returns to the print menu
    Type("3");
    Enter(); // back
    Leave();
    Run();
    EXPECT_TRUE(ScreenShowsBlock(Seen(3), 51));
    EXPECT_TRUE(ScreenShowsBlock(Seen(5), 51)) << "1 comes back to the print menu";
    EXPECT_TRUE(ScreenShowsBlock(Seen(7), 32)) << "3 goes back to the main menu";
}

TEST_F(MenuScenario, SubMenusReturnWithTheirBackDigitOrEsc) {
    struct Case {
        char choice;
        uint8_t body;
        const char* back;
    };
    for (const Case& c : {Case{'3', 51, "3"}, Case{'5', 80, "6"}, Case{'7', 92, "3"}}) {
        SCOPED_TRACE(c.choice);
        HeadlessReset();
        HeadlessRecordScreens(true);
        HeadlessPushScan(Scan::F1);
        Type(std::string(1, c.choice));
        Enter();
        Type("9");
        Enter(); // wrong key: bell, same menu
        Type(c.back);
        Enter();
        Type(std::string(1, c.choice));
        Enter();
        Esc();
        Leave();
        Run();
        EXPECT_TRUE(ScreenShowsBlock(Seen(3), c.body));
        EXPECT_TRUE(ScreenShowsBlock(Seen(5), c.body)) << "a wrong key keeps the menu";
        EXPECT_TRUE(ScreenShowsBlock(Seen(7), 32));
        EXPECT_TRUE(ScreenShowsBlock(Seen(9), c.body));
        EXPECT_TRUE(ScreenShowsBlock(Seen(10), 32)) << "Esc goes back";
        EXPECT_EQ(HeadlessBellCount(), 1);
    }
}

TEST_F(MenuScenario, ExitChoiceOneAsksAndQueuesTheCommand) {
    Type("7");
    Enter();
    Type("1");
    Enter();
    Esc(); // not yet: the exit menu again
    Type("1");
    Enter();
    Type("x"); // leave
    Run();
    EXPECT_TRUE(ScreenShowsBlock(Seen(5), 37));
    EXPECT_TRUE(ScreenShowsBlock(Seen(6), 92));
    const std::vector<uint8_t> wp = {0x57, 0x1E, 0x50, 0x27, 0x0D, 0x1C};
    EXPECT_EQ(HeadlessQueuedKeystrokes(), wp);
    EXPECT_TRUE(ScreenShowsBlock(HeadlessScreenText(), 100)) << "the closing screen";
}

TEST_F(MenuScenario, HelpFromTheMenuAndBack) {
    HeadlessPushScan(Scan::F1);
    HeadlessPushKey(Char::Esc); // leave help
    Leave();
    Run();
    EXPECT_TRUE(ScreenShowsBlock(Seen(2), 55)) << "the help screen";
    EXPECT_EQ(Seen(3), Seen(1)) << "the menu exactly as it was";
}

} // namespace
} // namespace rx
