// Line-printer layout of print jobs, and the PDF pages made from it: page
// breaks, carriage returns, escape sequences, and the text of every page as a
// PDF reader extracts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/line_printer.h"
#include "platform/pdf_pages.h"

namespace rx {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<std::vector<std::string>> Lines(std::string_view job) {
    const std::vector<uint8_t> b = Bytes(job);
    std::vector<std::vector<std::string>> out;
    for (const PrintedPage& p : LayOutPages(b)) out.push_back(p.lines);
    return out;
}

using Pages = std::vector<std::vector<std::string>>;

TEST(LinePrinter, LaysOutTextAsAPrinterWould) {
    struct Case {
        const char* what;
        std::string job;
        Pages pages;
    } cases[] = {
        {"lines end with CR LF", "AB\r\nCD\r\n", {{"AB", "CD"}}},
        {"a page eject starts a page", "A\r\n\fB\r\n", {{"A"}, {"B"}}},
        {"an eject first makes no empty page", "\fA\r\n\f", {{"A"}}},
        {"CR alone overprints", "ABC\rX\r\n", {{"XBC"}}},
        {"LF alone keeps the column", "AB\nCD\r\n", {{"AB", "  CD"}}},
        {"NULs and other controls print nothing", std::string("A\0\0B\x12\x0F\r\n", 9), {{"AB"}}},
        {"escape sequences print nothing",
         "\x1B@\x1BP\x12\x1B"
         "2\x1BO"
         "A\x1B\x0F\x1B"
         "C"
         "\x42"
         "B\r\n",
         {{"AB"}}},
        {"the last line without its end", "A\r\nB", {{"A", "B"}}},
        {"trailing blanks are dropped", "A   \r\n", {{"A"}}},
        {"an empty job has no page", "", {}},
        {"blank lines count", "\r\n\r\nA\r\n", {{"", "", "A"}}},
        {"a sheet fed out blank is no page", "\n\n\fA\r\n\f\n\f", {{"A"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.job), c.pages) << c.what;

    // The 66th line fills the page; an eject right after it adds none.
    std::string full;
    for (int i = 0; i < 66; ++i) full += "x\r\n";
    EXPECT_EQ(Lines(full + "\f").size(), 1u);
    EXPECT_EQ(Lines(full + "y\r\n").size(), 2u);
    EXPECT_EQ(Lines(full + "y\r\n")[1], std::vector<std::string>{"y"});
}

// The text pdftotext extracts from page n (1-based), without the form feed,
// reading the page as fixed-pitch text at the pitch of the paper.
std::string PageText(const std::string& pdf, int n, PaperSize paper = PaperSize::Letter) {
    const std::string out = pdf + ".txt";
    const std::string command = "pdftotext -fixed " + std::to_string(PdfCellWidth(paper)) + " -f " +
                                std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf +
                                "' '" + out + "'";
    if (std::system(command.c_str()) != 0) return "(pdftotext failed)";
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    // The margin of three character cells is not part of the lines. The pages
    // here have no blank lines: the ones pdftotext finds are its reading of the
    // room between lines of small letters 1/6 inch apart.
    std::string text, line;
    while (std::getline(s, line)) {
        if (line == "\f") break;
        if (line.empty()) continue;
        text += (line.compare(0, 3, "   ") == 0 ? line.substr(3) : line) + "\n";
    }
    while (!text.empty() && (text.back() == '\f' || text.back() == '\n')) text.pop_back();
    return text;
}

int PageCount(const std::string& pdf) {
    const std::string command = "pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p' > '" + pdf + ".n'";
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream in(pdf + ".n");
    int n = -1;
    in >> n;
    return n;
}

class PdfPagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
        dir = std::filesystem::temp_directory_path() / ("rx-pdf-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(PdfPagesTest, EveryPageHoldsItsLinesAndEveryCharacterItsGlyph) {
    // Two pages: accents and line drawing on the first, a wide line on the second.
    std::string job = "  M\x81ller  K\x94ln  caf\x82\r\n\xDA\xC4\xC4\xBF \xB3 \xC0\xC4\xD9\r\n\f";
    job += "Page two\r\n" + std::string(70, 'w') + "\r\n";
    const std::vector<uint8_t> bytes = Bytes(job);
    const std::vector<PrintedPage> pages = LayOutPages(bytes);
    const std::string pdf = (dir / "job.pdf").string();
    std::string error;
    ASSERT_TRUE(WritePdf(pdf, pages, PaperSize::Letter, error)) << error;
    EXPECT_EQ(PageCount(pdf), 2);
    EXPECT_EQ(PageText(pdf, 1), "  Müller  Köln  café\n┌──┐ │ └─┘");
    EXPECT_EQ(PageText(pdf, 2), "Page two\n" + std::string(70, 'w'));
}

TEST_F(PdfPagesTest, APageOfSixtySixLinesAndAFileThatCannotBeWritten) {
    std::string job;
    for (int i = 1; i <= 67; ++i) job += "line " + std::to_string(i) + "\r\n";
    const std::vector<uint8_t> bytes = Bytes(job);
    const std::string pdf = (dir / "long.pdf").string();
    std::string error;
    ASSERT_TRUE(WritePdf(pdf, LayOutPages(bytes), PaperSize::A4, error)) << error;
    EXPECT_EQ(PageCount(pdf), 2);
    EXPECT_EQ(PageText(pdf, 2, PaperSize::A4), "line 67");
    EXPECT_FALSE(WritePdf((dir / "missing" / "x.pdf").string(), LayOutPages(bytes),
                          PaperSize::Letter, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(PdfPagesTest, EachJobIsAFileOfItsOwnAndNeverReplacesAnother) {
    const std::vector<uint8_t> job = Bytes("Hello\r\n");
    std::string first, second, error;
    ASSERT_TRUE(WritePdfJob(dir.string(), "CLUB", job, PaperSize::Letter, first, error)) << error;
    ASSERT_TRUE(WritePdfJob(dir.string(), "CLUB", job, PaperSize::Letter, second, error)) << error;
    const std::string name = std::filesystem::path(first).filename().string();
    // CLUB-YYYYMMDD-HHMM.pdf, then the same name with -2 within the same minute.
    ASSERT_EQ(name.size(), std::string("CLUB-20261224-1930.pdf").size()) << name;
    EXPECT_EQ(name.substr(0, 5), "CLUB-");
    const std::string stem = first.substr(0, first.size() - 4);
    if (second.substr(0, stem.size()) == stem) {
        EXPECT_EQ(second, stem + "-2.pdf");
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(PageText(first, 1), "Hello");
    // Only the two documents: no temporary file is left.
    int documents = 0, others = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() == ".pdf")
            ++documents;
        else if (e.path().extension() != ".txt")
            ++others; // what PageText leaves
    }
    EXPECT_EQ(documents, 2);
    EXPECT_EQ(others, 0);

    // A folder that is not there: no file, and the reason.
    std::string written;
    EXPECT_FALSE(
        WritePdfJob((dir / "gone").string(), "CLUB", job, PaperSize::Letter, written, error));
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

} // namespace
} // namespace rx
