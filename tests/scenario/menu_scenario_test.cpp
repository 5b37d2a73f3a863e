// The main menu and its sub-menus, driven by keys on the headless console.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::ScreenShowsBlock;

// Scripts whole runs of the program and then judges the screens it drew. Each test queues its keys
// first, taking marks where a screen matters, and looks the marks up after the run, with At for
// the screen at that point or FirstShowing for one with a given block. The queued keys must bring
// the program to its end, since none are added once it runs. Block numbers identify the screens:
// 32 is the main menu, 51 the print menu, 92 the exit menu.
class MenuScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        s.Press(Scan::F1); // leave the opening screen
    }
    void Run() {
        s.RunProgram();
        EXPECT_EQ(HeadlessStandardOutput(), "");
    }
    // Declared before the session, so it is built first and outlives it.
    test::TestHome home;
    test::Session s;
};

TEST_F(MenuScenario, FirstMenuShowsTheHintAndEscOnlyRedrawsIt) {
    const std::size_t first = s.Mark();
    s.Esc();
    const std::size_t again = s.Mark();
    s.LeaveProgram();
    Run();
    const std::string& menu = s.FirstShowing(32, first);
    EXPECT_TRUE(ScreenShowsBlock(menu, 64)) << "the hint on the first menu";
    EXPECT_TRUE(ScreenShowsBlock(menu, 18));
    EXPECT_FALSE(ScreenShowsBlock(s.FirstShowing(32, again), 64))
        << "Esc brings the main menu back without the hint";
    EXPECT_EQ(HeadlessBellCount(), 0);
    EXPECT_TRUE(HeadlessQueuedKeystrokes().empty());
}

TEST_F(MenuScenario, WrongKeysRingAndBringTheHintBack) {
    s.Enter();   // empty box
    s.Type("8"); // no such choice
    s.Enter();
    const std::size_t afterWrong = s.Mark();
    s.Type("a"); // not a digit: not even taken
    s.Type("0");
    s.Enter();
    s.LeaveProgram();
    Run();
    // One bell for each of the three Enters: on the empty box, on 8 and on 0. The refused letter
    // must add none.
    EXPECT_EQ(HeadlessBellCount(), 3);
    EXPECT_TRUE(ScreenShowsBlock(s.FirstShowing(32, afterWrong), 64));
}

TEST_F(MenuScenario, UpEndsTheChoiceLikeEnter) {
    s.Type("3");
    s.Press(Scan::Up); // opens the print menu
    const std::size_t printMenu = s.Mark();
    s.Type("1");
    s.Enter(); // the master listing's list-name form
    const std::size_t form = s.Mark();
    s.Esc(); // returns to the print menu
    const std::size_t back = s.Mark();
    s.Type("3");
    s.Enter(); // back
    const std::size_t mainMenu = s.Mark();
    s.LeaveProgram();
    Run();
    EXPECT_TRUE(ScreenShowsBlock(s.At(printMenu), 51)) << "Up opened the print menu";
    // The form is recognised by the first rendered row of block 68 alone, found anywhere on the
    // screen.
    EXPECT_NE(s.At(form).find(test::RenderBlock(68).rows.front()), std::string::npos)
        << "1 opens the master listing";
    EXPECT_TRUE(ScreenShowsBlock(s.At(back), 51)) << "Esc in the form comes back to the print menu";
    EXPECT_TRUE(ScreenShowsBlock(s.At(mainMenu), 32)) << "3 goes back to the main menu";
}

TEST_F(MenuScenario, SubMenusReturnWithTheirBackDigitOrEsc) {
    struct Case {
        char choice;
        uint8_t body;
        const char* back;
    };
    for (const Case& c : {Case{'3', 51, "3"}, Case{'5', 80, "6"}, Case{'7', 92, "3"}}) {
        SCOPED_TRACE(c.choice);
        // Drops what SetUp queued and starts the counts again, so the one bell expected below
        // belongs to this case alone. The fixture's own session is not run here.
        HeadlessReset();
        test::Session run;
        run.Press(Scan::F1);
        run.Type(std::string(1, c.choice));
        run.Enter();
        const std::size_t opened = run.Mark();
        run.Type("9");
        run.Enter(); // wrong key: bell, same menu
        const std::size_t wrong = run.Mark();
        run.Type(c.back);
        run.Enter();
        const std::size_t backDigit = run.Mark();
        run.Type(std::string(1, c.choice));
        run.Enter();
        const std::size_t reopened = run.Mark();
        run.Esc();
        const std::size_t escaped = run.Mark();
        run.LeaveProgram();
        run.RunProgram();
        EXPECT_TRUE(ScreenShowsBlock(run.At(opened), c.body));
        EXPECT_TRUE(ScreenShowsBlock(run.At(wrong), c.body)) << "a wrong key keeps the menu";
        EXPECT_TRUE(ScreenShowsBlock(run.At(backDigit), 32));
        EXPECT_TRUE(ScreenShowsBlock(run.At(reopened), c.body));
        EXPECT_TRUE(ScreenShowsBlock(run.At(escaped), 32)) << "Esc goes back";
        EXPECT_EQ(HeadlessBellCount(), 1);
    }
}

TEST_F(MenuScenario, ExitChoiceOneAsksAndQueuesTheCommand) {
    s.Type("7");
    s.Enter();
    s.Type("1");
    s.Enter();
    const std::size_t asked = s.Mark();
    s.Esc(); // not yet: the exit menu again
    const std::size_t exitMenu = s.Mark();
    s.Type("1");
    s.Enter();
    s.Type("x"); // leave
    // No LeaveProgram is needed, as the x above already ends the run.
    Run();
    EXPECT_TRUE(ScreenShowsBlock(s.At(asked), 37));
    EXPECT_TRUE(ScreenShowsBlock(s.At(exitMenu), 92));
    const std::vector<uint8_t> wp = {0x57, 0x1E, 0x50, 0x27, 0x0D, 0x1C};
    // Compares the whole queue, so the attempt given up with Esc must have added nothing.
    EXPECT_EQ(HeadlessQueuedKeystrokes(), wp);
    EXPECT_TRUE(ScreenShowsBlock(HeadlessScreenText(), 100)) << "the closing screen";
}

TEST_F(MenuScenario, HelpFromTheMenuAndBack) {
    const std::size_t menu = s.Mark();
    s.Press(Scan::F1);
    const std::size_t help = s.Mark();
    s.Esc(); // leave help
    const std::size_t back = s.Mark();
    s.LeaveProgram();
    Run();
    EXPECT_TRUE(ScreenShowsBlock(s.At(help), 55)) << "the help screen";
    // The first menu carries the hint, so equal text means that leaving help keeps it, unlike Esc
    // on the menu itself, which redraws without it.
    EXPECT_EQ(s.At(back), s.At(menu)) << "the menu exactly as it was";
}

} // namespace
} // namespace rx
