// Utilities choice 1 on the headless console: the two list names, the fields
// and words to test, the criteria form with its operator and connective
// choices, every step back with Esc, and the new list on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "startup/main_program.h"
#include "support/free_sectors.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using Strings = std::vector<std::string>;
using Records = std::vector<Strings>;

const Strings kNames{"NAME", "CITY", "AMOUNT"};

// Ten records; 3, 7 and 8 are in Paris; record k has the amount 100 * k.
Records TenRecords() {
    Records r;
    for (int k = 1; k <= 10; ++k) {
        const bool paris = k == 3 || k == 7 || k == 8;
        r.push_back(
            {"PERSON " + std::to_string(k), paris ? "Paris" : "Lyon", std::to_string(100 * k)});
    }
    return r;
}

Records Pick(const std::vector<int>& which) {
    const Records all = TenRecords();
    Records out;
    for (int k : which) out.push_back(all[static_cast<std::size_t>(k - 1)]);
    return out;
}

uint32_t FakeFree(int) {
    return 1000;
}

// n characters of a recorded screen from (row, column).
std::string At(const std::string& screen, int row, int column, int n) {
    return test::Session::TextAt(screen, row, column, n);
}

class SelectScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        session.Press(Scan::F1); // leave the opening screen
        source = test::ListFileBytes("SOURCE", "01-02-26", "03-04-26", kNames, TenRecords());
        home.write('B', "SOURCE.DOC", source);
    }
    // Utilities choice 1 and the two list names, accepted.
    void Begin() { session.Type("5\r1\rSOURCE\rNEW\r\r"); }
    // Picks the fields on these lines of the picker (1-based), in order.
    void Fields(const std::vector<int>& lines) {
        int at = 1;
        for (int line : lines) {
            for (; at < line; ++at) session.Press(Scan::Down);
            for (; at > line; --at) session.Press(Scan::Up);
            session.Press(Scan::F4);
        }
        session.Press(Scan::F10);
    }
    void Leave() { session.Type("6\r7\r2\r"); }
    Bytes NewList(const std::vector<int>& records) const {
        return test::ListFileBytes("NEW", "01-02-26", "03-04-26", kNames, Pick(records));
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(home.drive('B') / name);
    }
    // The screens seen at key reads that pass the test.
    std::vector<std::string> Screens(const std::function<bool(const std::string&)>& test) const {
        std::vector<std::string> out;
        for (const std::string& s : HeadlessScreensAtReads())
            if (test(s)) out.push_back(s);
        return out;
    }
    static bool CriteriaForm(const std::string& s) { return test::ScreenShowsBlock(s, 73); }

    test::TestHome home;
    test::FreeSectorStandIn standIn{FakeFree};
    test::Session session;
    Bytes source;
};

TEST_F(SelectScenario, OneConditionCopiesTheMatchingRecordsIntoTheNewList) {
    Begin();
    Fields({2});              // CITY
    session.Press(Scan::F10); // word 1
    session.Type("paris");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    EXPECT_EQ(home.read('B', "NEW.DOC"), NewList({3, 7, 8}));
    EXPECT_EQ(home.read('B', "SOURCE.DOC"), source);
    // A one-line table stands on row 10: the name, its operator, no connective.
    const auto forms = Screens(CriteriaForm);
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(At(forms.front(), 10, 6, 17), "1 . CITY       = ");
    EXPECT_EQ(At(forms.front(), 10, 70, 3), "   ");
    EXPECT_EQ(At(forms.front(), 9, 21, 2), "  ");
}

TEST_F(SelectScenario, AValueTypedWithAccentsMatchesItsLetterInEitherCase) {
    // ÉMOND, émond, Emond, Evans: "émond" typed selects the first two.
    const Records people = {{"\x90MOND", "Paris", "1"},
                            {"\x82mond", "Lyon", "2"},
                            {"Emond", "Lyon", "3"},
                            {"Evans", "Lyon", "4"}};
    source = test::ListFileBytes("SOURCE", "01-02-26", "03-04-26", kNames, people);
    home.write('B', "SOURCE.DOC", source);
    Begin();
    Fields({1});
    session.Press(Scan::F10);
    session.Type("\x82mond");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    EXPECT_EQ(home.read('B', "NEW.DOC"),
              test::ListFileBytes("NEW", "01-02-26", "03-04-26", kNames, {people[0], people[1]}));
    const auto forms = Screens(CriteriaForm);
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(At(forms.back(), 10, 27, 5), "\x82mond") << "the value as typed";
}

TEST_F(SelectScenario, F3ChoosesTheOperatorAndEscInItsListKeepsTheOldOne) {
    Begin();
    Fields({3}); // AMOUNT
    session.Press(Scan::F10);
    session.Press(Scan::F3);
    session.Press(Scan::Down);
    session.Press(Scan::Down);
    session.Press(Scan::F10); // ">"
    session.Press(Scan::F3);
    session.Press(Scan::Down);
    session.Esc(); // keeps ">"
    session.Type("500");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    EXPECT_EQ(home.read('B', "NEW.DOC"), NewList({6, 7, 8, 9, 10}));
    // While the list is open, the highlighted operator is echoed onto the
    // line; afterwards the line shows the operator taken.
    const auto popups = Screens([](const std::string& s) { return test::ScreenShowsBlock(s, 75); });
    ASSERT_GE(popups.size(), 5u);
    EXPECT_EQ(At(popups[0], 10, 21, 2), "= ");
    EXPECT_EQ(At(popups[2], 10, 21, 2), "> ");
    EXPECT_EQ(At(popups[4], 10, 21, 2), "< "); // the bar on "<" in the second list
    const auto forms = Screens(
        [](const std::string& s) { return CriteriaForm(s) && !test::ScreenShowsBlock(s, 75); });
    EXPECT_EQ(At(forms.back(), 10, 21, 2), "> ");
}

TEST_F(SelectScenario, ThreeLinesJoinedByOrThenAnd) {
    // (CITY = PARIS OR AMOUNT > 850) AND NAME word 2 <> 7: records 3, 8, 9, 10.
    Begin();
    Fields({2, 3, 1});
    for (int i = 0; i < 2; ++i) session.Press(Scan::Down);
    session.Type("2"); // word 2 of NAME
    session.Press(Scan::F10);
    session.Type("paris");
    session.Press(Scan::F4);
    session.Press(Scan::Down);
    session.Press(Scan::F10); // OR
    session.Type("\r");       // to line 2
    session.Press(Scan::F3);
    session.Press(Scan::Down);
    session.Press(Scan::Down);
    session.Press(Scan::F10); // ">"
    session.Type("850\r");    // to line 3
    session.Press(Scan::F3);
    for (int i = 0; i < 3; ++i) session.Press(Scan::Down);
    session.Press(Scan::F10); // "<>"
    session.Press(Scan::F4);  // the last line has no connective: nothing happens
    session.Type("7");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    EXPECT_EQ(home.read('B', "NEW.DOC"), NewList({3, 8, 9, 10}));
    const auto forms = Screens(CriteriaForm);
    ASSERT_FALSE(forms.empty());
    const std::string& last = forms.back();
    EXPECT_EQ(At(last, 9, 70, 3), "OR ");
    EXPECT_EQ(At(last, 10, 70, 3), "AND");
    EXPECT_EQ(At(last, 11, 70, 3), "   ");
    EXPECT_EQ(At(last, 11, 21, 2), "<>");
    EXPECT_TRUE(Screens([](const std::string& s) {
                    return test::ScreenShowsBlock(s, 76);
                }).size() == 2u); // one key read in the one connective list: F10 after Down
}

TEST_F(SelectScenario, UpAndDownMoveBetweenTheLinesAndStopAtTheEnds) {
    // CITY = LYONS AND AMOUNT > 850: LYONS, typed over PARIS, equals Lyon over
    // the shorter length; records 9 and 10.
    Begin();
    Fields({2, 3});
    session.Press(Scan::F10);
    session.Press(Scan::Up); // already on the first line
    session.Type("paris");
    session.Press(Scan::Down);
    session.Press(Scan::F3);
    session.Press(Scan::Down);
    session.Press(Scan::Down);
    session.Press(Scan::F10); // ">"
    session.Type("850");
    session.Press(Scan::Down); // already on the last line
    session.Press(Scan::Up);
    session.Type("lyon"); // over "paris"
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    EXPECT_EQ(home.read('B', "NEW.DOC"), NewList({9, 10}));
    // The name area of the line being edited is highlighted: line 1 when Down
    // is pressed after "paris", line 2 at the next key.
    const auto& screens = HeadlessScreensAtReads();
    const auto& attrs = HeadlessAttributesAtReads();
    std::size_t i = 0;
    while (i + 1 < screens.size() && At(screens[i], 9, 27, 5) != "paris") ++i;
    ASSERT_LT(i + 1, screens.size());
    const auto attr = [&](std::size_t read, int row, int column) {
        return attrs[read][static_cast<std::size_t>(row * 80 + column)];
    };
    EXPECT_NE(attr(i, 9, 10), attr(i, 10, 10));
    EXPECT_EQ(attr(i + 1, 9, 10), attr(i, 10, 10));
    EXPECT_EQ(attr(i + 1, 10, 10), attr(i, 9, 10));
    EXPECT_EQ(attr(i, 9, 6), attr(i, 9, 18)); // columns 6 to 18
}

TEST_F(SelectScenario, EscStepsBackOneScreenAtATimeAndTheFormStartsAfresh) {
    Begin();
    Fields({2});
    session.Press(Scan::F10);
    session.Type("lyon");
    session.Press(Scan::F3);
    session.Press(Scan::Down);
    session.Press(Scan::F10); // "<"
    session.Esc();            // criteria form -> words
    session.Press(Scan::F10); // words -> the form again, empty and "="
    session.Esc();            // -> words
    session.Esc();            // -> fields
    session.Press(Scan::F10); // nothing picked: the fields again
    session.Esc();            // -> the list names
    session.Esc();            // -> the utilities menu
    Leave();
    session.RunProgram();
    EXPECT_FALSE(Exists("NEW.DOC"));
    EXPECT_EQ(home.read('B', "SOURCE.DOC"), source);
    // The first form as it was left, then the second one: empty and "=".
    const auto forms = Screens(CriteriaForm);
    ASSERT_GE(forms.size(), 2u);
    const std::string& left = forms[forms.size() - 2];
    const std::string& again = forms.back();
    EXPECT_EQ(At(left, 10, 21, 10), "<     lyon");
    EXPECT_EQ(At(again, 10, 21, 10), "=         ");
}

} // namespace
} // namespace rx
