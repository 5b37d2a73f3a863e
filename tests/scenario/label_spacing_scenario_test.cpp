// Printer 4, "2-inch labels", as shipped: a master listing and then labels in
// one run. The listing is single-spaced; each row of labels still takes two
// inches (twelve lines at 6 per inch), although the listing leaves
// lineEndFlag at 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "startup/main_program.h"
#include "support/list_fixture.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

constexpr uint8_t kEsc = 0x1B, kLf = 0x0A, kFf = 0x0C;
constexpr int kSixthInch = 36; // in the printer's 1/216 inch steps

struct PrintedLine {
    int page = 0;
    int y = 0; // down the page, in 1/216 inch
    std::string text;
};

// Where a dot-matrix printer puts each line of text of the stream: line feeds
// move the paper by the line spacing that ESC 2 (1/6 inch), ESC 3 n (n/216)
// and ESC @ (the default, 1/6 inch) set; FF starts a page.
std::vector<PrintedLine> VerticalLayout(const std::vector<uint8_t>& bytes) {
    std::vector<PrintedLine> lines;
    int spacing = kSixthInch, y = 0, page = 0;
    std::string text;
    const auto endText = [&] {
        if (!text.empty()) lines.push_back({page, y, text});
        text.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t c = bytes[i];
        if (c == kEsc && i + 1 < bytes.size()) {
            const uint8_t command = bytes[++i];
            if (command == '2' || command == '@') spacing = kSixthInch;
            if (command == '3' && i + 1 < bytes.size()) spacing = bytes[++i];
        } else if (c == kLf) {
            endText();
            y += spacing;
        } else if (c == kFf) {
            endText();
            ++page;
            y = 0;
        } else if (c > ' ') {
            text += static_cast<char>(c);
        }
    }
    endText();
    return lines;
}

const PrintedLine* Find(const std::vector<PrintedLine>& lines, const std::string& text,
                        std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].text.find(text) != std::string::npos) return &lines[i];
    return nullptr;
}

TEST(LabelSpacingScenario, TwoInchLabelsKeepTheirRowsAfterAMasterListing) {
    test::TestHome home;
    std::vector<uint8_t> settings = home.read('A', "ROSTERIX.SYS");
    settings[0] = 4; // printerNumber: "2-inch labels"
    settings[1] = 0;
    home.write('A', "ROSTERIX.SYS", settings);
    std::vector<std::vector<std::string>> records;
    for (int i = 1; i <= 6; ++i) records.push_back({"Name" + std::to_string(i), "Town"});
    home.write('B', "CLUB.DOC",
               test::ListFileBytes("CLUB", "01-01-26", "01-01-26", {"NAME", "TOWN"}, records));

    test::Session s;
    s.Press(Scan::F1);          // past the opening screen
    s.Type("3\r1\rclub\r\r\r"); // the master listing
    s.Type("2\rclub\r3\r\r\r"); // labels, 3 across
    s.Press(Scan::F4);          // the name on each label
    s.Press(Scan::F10);
    s.Press(Scan::F10); // no test pattern
    s.Press(Scan::F10); // print
    s.Type("3\r7\r2\r");
    s.RunProgram();

    const std::vector<PrintedLine> lines = VerticalLayout(HeadlessPrinterBytes());
    // The listing: its field lines a sixth of an inch apart.
    const PrintedLine* listed = Find(lines, "NAMEName1");
    ASSERT_NE(listed, nullptr);
    const PrintedLine* town = Find(lines, "TOWNTown", static_cast<std::size_t>(listed - &lines[0]));
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->y - listed->y, kSixthInch);
    // The labels: the second row two inches below the first.
    const PrintedLine* first = Find(lines, "Name1Name2Name3");
    const PrintedLine* second = Find(lines, "Name4Name5Name6");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->page, first->page);
    EXPECT_EQ(second->y - first->y, 12 * kSixthInch);
}

} // namespace
} // namespace rx
