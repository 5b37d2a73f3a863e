// A master listing and 3-across labels printed through the whole program, then
// made into PDF pages: as many pages as the printed stream ejects, each page
// holding exactly the lines the stream puts on it; and the message that names
// the file a job became.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/line_printer.h"
#include "platform/pdf_pages.h"
#include "startup/main_program.h"
#include "support/list_fixture.h"
#include "support/test_home.h"

namespace rx {
namespace {

// The number after name=" in tag, or -1.
double Attribute(const std::string& tag, const std::string& name) {
    const auto at = tag.find(name + "=\"");
    return at == std::string::npos ? -1 : std::atof(tag.c_str() + at + name.size() + 2);
}

std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::strlen(from), to);
    return text;
}

// A page as a reader finds it: every word the reader extracts (pdftotext
// -bbox) put back at the line and the column of the page's grid it stands on,
// 66 lines down the page and columns of the cell width after the margin of
// 3.25 cells. Blank lines at the end are dropped.
std::string Extracted(const std::string& pdf, int page, double cell) {
    const std::string out = pdf + ".html";
    const std::string command = "pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf + "' '" + out + "'";
    if (std::system(command.c_str()) != 0) return "(pdftotext failed)";
    std::ifstream in(out);
    std::stringstream all;
    all << in.rdbuf();
    const std::string html = all.str();
    if (html.find("<page") == std::string::npos) return "(no page)";
    const double lineHeight = 792.0 / kLinesPerPage;
    std::vector<std::vector<std::string>> grid; // UTF-8 character per cell
    for (auto at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        const auto close = html.find('>', at);
        const auto end = html.find("</word>", close);
        const std::string tag = html.substr(at, close - at);
        const std::string word = Unescaped(html.substr(close + 1, end - close - 1));
        const int row =
            static_cast<int>((Attribute(tag, "yMin") + Attribute(tag, "yMax")) / 2 / lineHeight);
        const int column = static_cast<int>(Attribute(tag, "xMin") / cell - 3.25 + 0.5);
        if (row < 0 || column < 0) return "(a word off the grid)";
        if (grid.size() <= static_cast<std::size_t>(row)) grid.resize(row + 1);
        std::vector<std::string>& line = grid[static_cast<std::size_t>(row)];
        int c = column;
        for (std::size_t i = 0; i < word.size(); ++c) {
            std::size_t n = 1;
            while (i + n < word.size() && (static_cast<uint8_t>(word[i + n]) & 0xC0) == 0x80) ++n;
            if (line.size() <= static_cast<std::size_t>(c)) line.resize(c + 1, " ");
            line[static_cast<std::size_t>(c)] = word.substr(i, n);
            i += n;
        }
    }
    std::string text;
    for (const auto& line : grid) {
        std::string l;
        for (const std::string& cellText : line) l += cellText;
        while (!l.empty() && l.back() == ' ') l.pop_back();
        text += l + "\n";
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Where a reader finds the first word of page 1 that is text: its left and
// right edge in points. false when the page has no such word.
bool WordBox(const std::string& pdf, const std::string& text, double& left, double& right) {
    const std::string out = pdf + ".words.html";
    const std::string command = "pdftotext -bbox -f 1 -l 1 '" + pdf + "' '" + out + "'";
    if (std::system(command.c_str()) != 0) return false;
    std::ifstream in(out);
    std::stringstream all;
    all << in.rdbuf();
    const std::string html = all.str();
    for (auto at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        const auto close = html.find('>', at);
        const auto end = html.find("</word>", close);
        if (Unescaped(html.substr(close + 1, end - close - 1)) != text) continue;
        const std::string tag = html.substr(at, close - at);
        left = Attribute(tag, "xMin");
        right = Attribute(tag, "xMax");
        return true;
    }
    return false;
}

// The lines of a page in UTF-8, as a reader extracts them.
std::string Joined(const PrintedPage& page) {
    std::string text;
    for (const std::string& l : page.lines) text += Cp437ToUtf8(l) + "\n";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class PdfPrintScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v pdftotext >/dev/null") != 0)
            GTEST_SKIP() << "poppler-utils not installed";
        std::vector<std::vector<std::string>> records;
        for (int i = 1; i <= 13; ++i)
            records.push_back({"Name " + std::to_string(i), "Street " + std::to_string(i),
                               i % 2 ? "K\x94ln" : "Leeds"});
        home.write('B', "CLUB.DOC",
                   test::ListFileBytes("CLUB", "01-01-26", "01-01-26", {"NAME", "STREET", "TOWN"},
                                       records));
        records.resize(7);
        home.write('B', "SEVEN.DOC",
                   test::ListFileBytes("SEVEN", "01-01-26", "01-01-26", {"NAME", "STREET", "TOWN"},
                                       records));
    }
    // The bytes of one job run through the program from the main menu.
    std::vector<uint8_t> Print(std::string_view keys, const std::vector<uint16_t>& scans) {
        HeadlessReset();
        HeadlessPushScan(Scan::F1);
        HeadlessPushText(keys);
        for (uint16_t s : scans) HeadlessPushScan(s);
        HeadlessPushText("3\r7\r2\r");
        HeadlessSetExhaustedLimit(0);
        MainProgram();
        return HeadlessPrinterBytes();
    }
    void ExpectPdfHoldsTheStream(const std::vector<uint8_t>& job, const char* name) {
        const std::vector<PrintedPage> pages = LayOutPages(job);
        ASSERT_FALSE(pages.empty()) << name;
        const std::string pdf = (home.root() / (std::string(name) + ".pdf")).string();
        std::string error;
        ASSERT_TRUE(WritePdf(pdf, pages, PaperSize::Letter, error)) << error;
        const double cell = PdfCellWidth(PaperSize::Letter);
        for (std::size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(Extracted(pdf, static_cast<int>(p) + 1, cell), Joined(pages[p]))
                << name << ", page " << p + 1;
        // And no page more.
        const std::string count = pdf + ".pages";
        ASSERT_EQ(
            std::system(
                ("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p' > '" + count + "'").c_str()),
            0);
        std::ifstream in(count);
        std::size_t n = 0;
        in >> n;
        EXPECT_EQ(n, pages.size()) << name;
    }
    test::TestHome home;
};

TEST_F(PdfPrintScenario, AMasterListingOfThirteenRecords) {
    const std::vector<uint8_t> job = Print("3\r1\rclub\r\r\r", {});
    // A page for every page heading of the stream, and no other.
    const std::vector<PrintedPage> pages = LayOutPages(job);
    const std::string stream(job.begin(), job.end());
    std::size_t headings = 0;
    for (auto at = stream.find("Master Listing Of"); at != std::string::npos;
         at = stream.find("Master Listing Of", at + 1))
        ++headings;
    ASSERT_GE(headings, 2u); // 13 records of 3 fields do not fit one page
    ASSERT_EQ(pages.size(), headings);
    EXPECT_NE(Joined(pages[0]).find("Master Listing Of CLUB"), std::string::npos);
    EXPECT_NE(Joined(pages.back()).find("End Listing of CLUB"), std::string::npos);
    ExpectPdfHoldsTheStream(job, "listing");
}

TEST_F(PdfPrintScenario, ThreeAcrossLabelsOfSevenRecords) {
    const std::vector<uint8_t> job =
        Print("3\r2\rseven\r3\r\r\r", {Scan::F4, Scan::Down, Scan::F4, Scan::Down, Scan::F4,
                                       Scan::F10, Scan::F10, Scan::F10});
    const std::vector<PrintedPage> pages = LayOutPages(job);
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(Joined(pages[0]).find("K\xC3\xB6ln"), std::string::npos); // ö as itself
    ExpectPdfHoldsTheStream(job, "labels");
}

TEST_F(PdfPrintScenario, TheTestPatternAndLabelsOneToFourAcrossShareOnePitch) {
    // Each job a PDF of its own: the test pattern (then Esc back out of the
    // prompts, the field choice and the form), and labels 1 to 4 across.
    struct Job {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string word; // a word of the job, and the column it starts at
        int column;
    };
    std::vector<Job> jobs;
    HeadlessReset();
    HeadlessPushScan(Scan::F1);
    HeadlessPushText("3\r2\rseven\r1\r\r\r");
    for (uint16_t scan : {Scan::F4, Scan::F10, Scan::F5}) HeadlessPushScan(scan);
    for (int i = 0; i < 4; ++i) HeadlessPushKey(Char::Esc);
    HeadlessPushText("3\r7\r2\r");
    HeadlessSetExhaustedLimit(0);
    MainProgram();
    jobs.push_back({"pattern", HeadlessPrinterBytes(), std::string(41, '*'), 0});
    for (int across = 1; across <= 4; ++across) {
        const std::string keys = "3\r2\rseven\r" + std::to_string(across) + "\r\r\r";
        // The name on each label: "Name 1" is centred in its 42 characters.
        jobs.push_back({"across" + std::to_string(across),
                        Print(keys, {Scan::F4, Scan::F10, Scan::F10, Scan::F10}), "Name", 18});
    }
    const double cell = PdfCellWidth(PaperSize::Letter);
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        const std::string pdf = (home.root() / (job.name + ".pdf")).string();
        std::string error;
        ASSERT_TRUE(WritePdf(pdf, LayOutPages(job.bytes), PaperSize::Letter, error)) << error;
        double left = 0, right = 0;
        ASSERT_TRUE(WordBox(pdf, job.word, left, right));
        // The pitch of the paper, whatever the job holds, and the word on its
        // cell of the page's grid after the margin of 3.25 cells.
        EXPECT_NEAR((right - left) / static_cast<double>(job.word.size()), cell, 0.01);
        EXPECT_NEAR(left / cell - 3.25, job.column, 0.05);
    }
}

TEST_F(PdfPrintScenario, TheFileAJobBecameIsNamedOnScreen) {
    HeadlessReset();
    HeadlessSetPrinterDocument("/home/user/print/CLUB-20261224-1930.pdf");
    HeadlessRecordScreens(true);
    HeadlessPushScan(Scan::F1);
    HeadlessPushText("3\r1\rclub\r\r\r");
    HeadlessPushKey(' '); // the message
    HeadlessPushText("3\r7\r2\r");
    HeadlessSetExhaustedLimit(0);
    MainProgram();
    bool named = false;
    for (const std::string& s : HeadlessScreensAtReads())
        named |= s.find("CLUB-20261224-1930.pdf") != std::string::npos &&
                 s.find("/home/user/print") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(HeadlessPrinterJobName(), "CLUB");
}

} // namespace
} // namespace rx
