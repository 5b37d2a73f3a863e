// F1 on every screen that reads keys: the help shown is the topic of that
// screen (its heading is on the help screen), the topic is not empty, and Esc
// gives back the screen as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "startup/main_program.h"
#include "support/list_fixture.h"
#include "support/test_home.h"

namespace rx {
namespace {

// The first two lines of each topic's text as the help screen shows them:
// marks ({Enter}) without their braces, leading blanks dropped.
std::map<int, std::vector<std::string>> TopicOpenings() {
    // Keyed by the number in the file's own topic line, so neither file names nor the unspecified
    // order of the directory walk matter.
    std::map<int, std::vector<std::string>> openings;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(ROSTERIX_SOURCE_DIR) / "data/help")) {
        std::ifstream in(entry.path());
        std::string line;
        // Stays -1 until a topic line is read; 0 cannot mark "none" because topic 0 is a real one,
        // expected on the printer list.
        int topic = -1;
        bool inText = false;
        std::vector<std::string> lines;
        // The size is tested after the read, so the loop ends at the second line kept or at the
        // end of the file, and a short topic gives fewer than two lines.
        while (std::getline(in, line) && lines.size() < 2) {
            // Looked for only ahead of the text, so help prose that starts with "topic " is not
            // parsed as a number. For "topic 12", substr(6) leaves "12".
            if (!inText && line.rfind("topic ", 0) == 0) topic = std::stoi(line.substr(6));
            if (!inText) {
                inText = line == "text";
                continue;
            }
            std::string shown;
            for (char c : line)
                if (c != '{' && c != '}') shown += c;
            const auto first = shown.find_first_not_of(' ');
            // Blank lines don't count towards the two: they would be found on any screen with a
            // blank and prove nothing.
            if (first == std::string::npos) continue;
            lines.push_back(shown.substr(first));
        }
        if (topic >= 0) openings[topic] = lines;
    }
    return openings;
}

// One screen: the keys that lead there from the main menu, then F1 is pressed
// there, then Esc leaves help; the keys after bring the program back to the
// main menu.
struct Screen {
    // Used only in failure messages, to tell which row of the table went wrong.
    const char* what;
    std::vector<KeyPress> reach;
    int topic;
    std::vector<KeyPress> back;
};

// The cast through uint8_t keeps a char above 127 from being sign-extended into a 16-bit code such
// as 0xFFE9.
KeyPress K(char c) {
    return {static_cast<uint16_t>(static_cast<uint8_t>(c)), 0};
}
// Extended keys carry a zero character and their scan code in the second member.
KeyPress S(uint16_t scan) {
    return {0, scan};
}
std::vector<KeyPress> Text(std::string_view s) {
    std::vector<KeyPress> keys;
    for (char c : s) keys.push_back(K(c));
    return keys;
}
// Takes a by value, so the keys are appended to a copy. A braced list can't be an operand, hence
// the spelled-out vectors in the table.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const KeyPress kEsc{Char::Esc, 0};

class HelpCoverage : public ::testing::Test {
  protected:
    // The list must exist before the program runs: the table's key sequences open it as "club",
    // and its two fields give the pickers something to mark with F4.
    void SetUp() override {
        home.write('B', "CLUB.DOC",
                   test::ListFileBytes("CLUB", "01-01-26", "01-01-26", {"NAME", "TOWN"},
                                       {{"Smith", "Leeds"}, {"Jones", "York"}}));
    }
    test::TestHome home;
};

// All keys are queued first and the program runs once over them; the recorded screens are then
// compared by key index.
TEST_F(HelpCoverage, EveryScreenShowsItsOwnTopic) {
    // Every row has to start and end at the main menu, since the rows share one run: one Esc too
    // many or too few in back shifts all rows after it. Deeper screens need more of them, as each
    // Esc goes back one step. A topic may serve several screens, as 14 does for the print menu and
    // the label print prompt.
    const std::vector<Screen> screens = {
        {"main menu", {}, 9, {}},
        {"print menu", Text("3\r"), 14, Text("3\r")},
        {"utilities menu", Text("5\r"), 2, Text("6\r")},
        {"exit menu", Text("7\r"), 23, Text("3\r")},
        {"list-name dialogue", Text("2\r"), 7, {kEsc}},
        {"number of fields", Text("1\rnew\r"), 11, {kEsc, kEsc}},
        {"field names", Text("1\rnew\r2\r\r"), 8, {kEsc, kEsc}},
        {"record form", Text("2\rclub\r\r"), 10, {kEsc, kEsc, K('\r'), kEsc}},
        {"configuration editor", Text("6\r"), 22, {kEsc}},
        {"printer list", Text("6\r\r") + std::vector<KeyPress>{S(Scan::F3)}, 0, {kEsc, kEsc}},
        {"maintenance menu", Text("4\r"), 21, Text("6\r")},
        {"update: fields to change", Text("4\r1\rclub\r\r"), 15, {kEsc, kEsc, K('6'), K('\r')}},
        {"add fields: how many", Text("4\r2\rclub\r\r"), 16, {kEsc, kEsc, K('6'), K('\r')}},
        {"delete fields: which", Text("4\r3\rclub\r\r"), 17, {kEsc, kEsc, K('6'), K('\r')}},
        {"search: the field", Text("4\r4\rclub\r\r"), 18, {kEsc, kEsc, K('6'), K('\r')}},
        {"search: the text",
         Text("4\r4\rclub\r\r") + std::vector<KeyPress>{S(Scan::F4), S(Scan::F10)},
         1,
         {kEsc, kEsc, kEsc, K('6'), K('\r')}},
        {"sort: the keys", Text("4\r5\rclub\r\r"), 19, {kEsc, kEsc, K('6'), K('\r')}},
        {"sort: the directions",
         Text("4\r5\rclub\r\r") + std::vector<KeyPress>{S(Scan::F4), S(Scan::F10)},
         20,
         {kEsc, kEsc, kEsc, K('6'), K('\r')}},
        {"master listing: the list name", Text("3\r1\r"), 7, {kEsc, K('3'), K('\r')}},
        {"labels: labels across", Text("3\r2\rclub\r"), 12, {kEsc, K('3'), K('\r')}},
        {"labels: the fields", Text("3\r2\rclub\r2\r\r\r"), 13, {kEsc, kEsc, K('3'), K('\r')}},
        {"labels: the print prompt",
         Text("3\r2\rclub\r2\r\r\r") + std::vector<KeyPress>{S(Scan::F4), S(Scan::F10)},
         14,
         {kEsc, kEsc, kEsc, K('3'), K('\r')}},
        {"sort: the words",
         Text("4\r5\rclub\r\r") + std::vector<KeyPress>{S(Scan::F4), S(Scan::F10), S(Scan::F10)},
         4,
         {kEsc, kEsc, kEsc, kEsc, K('6'), K('\r')}},
        {"select: the fields", Text("5\r1\rclub\rsel\r\r"), 5, {kEsc, kEsc, K('6'), K('\r')}},
        {"select: the words",
         Text("5\r1\rclub\rsel\r\r") + std::vector<KeyPress>{S(Scan::F4), S(Scan::F10)},
         4,
         {kEsc, kEsc, kEsc, K('6'), K('\r')}},
        {"select: the conditions",
         Text("5\r1\rclub\rsel\r\r") +
             std::vector<KeyPress>{S(Scan::F4), S(Scan::F10), S(Scan::F10)},
         6,
         {kEsc, kEsc, kEsc, kEsc, K('6'), K('\r')}},
    };
    const std::map<int, std::vector<std::string>> openings = TopicOpenings();

    // Recording has to be on before the run, or there would be no screens to look up afterwards.
    HeadlessRecordScreens(true);
    // Counts the keys queued so far, which is also the index of the next key. Keys must go through
    // push, or the indexes stored in helpAt no longer match the recorded screens.
    std::size_t pushed = 0;
    auto push = [&](const std::vector<KeyPress>& keys) {
        for (const KeyPress& k : keys) HeadlessPushKey(k.ch, k.ext);
        pushed += keys.size();
    };
    push({S(Scan::F1)}); // leave the opening screen
    std::vector<std::size_t> helpAt;
    for (const Screen& s : screens) {
        push(s.reach);
        // With the opening F1 at index 0, the main menu's help key is 1 and its Esc 2; the print
        // menu is reached by keys 3 and 4, so its help key is 5.
        helpAt.push_back(pushed); // the index of the F1 key
        push({S(Scan::F1), kEsc});
        push(s.back);
    }
    // The last row also needs a key read after its Esc, since that read records the restored
    // screen; the 7 here provides it.
    push(Text("7\r2\r"));
    HeadlessSetExhaustedLimit(0);
    MainProgram();

    // Entry k is the screen as it stood when key k was read, so the effect of a key shows in the
    // entry after it.
    const auto& seen = HeadlessScreensAtReads();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        // Fails here, rather than reading past the end, if the program stopped before using up the
        // keys of this row.
        ASSERT_LT(helpAt[i] + 2, seen.size()) << s.what;
        const std::string& before = seen[helpAt[i]];    // the screen F1 was pressed on
        const std::string& help = seen[helpAt[i] + 1];  // what F1 showed
        const std::string& after = seen[helpAt[i] + 2]; // after Esc in help
        ASSERT_TRUE(openings.count(s.topic)) << s.what << ": topic " << s.topic << " has no source";
        // With no lines, the loop below would check nothing and an empty topic would pass.
        ASSERT_EQ(openings.at(s.topic).size(), 2u)
            << s.what << ": topic " << s.topic << " is empty";
        for (const std::string& line : openings.at(s.topic))
            EXPECT_NE(help.find(line), std::string::npos)
                << s.what << ": topic " << s.topic << " not shown; the screen:\n"
                << help;
        // The whole screen is compared, so anything help leaves behind, even one cell, counts as a
        // failure.
        EXPECT_EQ(after, before) << s.what << ": the screen was not given back";
    }
}

} // namespace
} // namespace rx
