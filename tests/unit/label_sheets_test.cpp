// Labels on sheets of labels: positions, the fitting of text, and the PDF read
// back with pdftotext -bbox, every word inside its label's rectangle.
#include "printing/label_sheets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/home.h"
#include "platform/pdf_sheets.h"
#include "printing/sheet_dialogue.h"

namespace rx {
namespace {

// Points per millimetre: multiplying turns millimetres into points and dividing turns them back. A
// width of 210 mm is about 595.3 points.
constexpr double kPt = 72.0 / 25.4;

// Pages count from 1, and y grows downwards from the top of the page as it does in LabelRectangle,
// so the two can be compared directly.
struct Word {
    int page;
    double x1, y1, x2, y2; // millimetres
    std::string text;
};

// The words of every page, as pdftotext -bbox places them.
std::vector<Word> ReadWords(const std::string& pdf) {
    // The listing is written beside the PDF, so it disappears with the test's directory.
    const std::string out = pdf + ".html";
    const std::string command = "pdftotext -bbox '" + pdf + "' '" + out + "'";
    // A failed run gives an empty list, which callers must notice: a loop over no words would
    // check nothing.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    const std::string html = s.str();
    std::vector<Word> words;
    int page = 0;
    // The pattern finds either the start of a page or a word with its box. Matches come in
    // document order, so counting the page starts gives the page of each word that follows.
    const std::regex token(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), token), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            ++page;
            continue;
        }
        words.push_back({page, std::stod(m.str(1)) / kPt, std::stod(m.str(2)) / kPt,
                         std::stod(m.str(3)) / kPt, std::stod(m.str(4)) / kPt, m.str(5)});
    }
    return words;
}

// The offsets move the label, not the word, because the whole print is shifted by them. The slack
// of 0.01 mm allows for the rounding of coordinates in the PDF and in the listing.
bool Inside(const Word& w, const LabelRectangle& r, double dx, double dy) {
    constexpr double kSlack = 0.01;
    return w.x1 >= r.x + dx - kSlack && w.x2 <= r.x + dx + r.width + kSlack &&
           w.y1 >= r.y + dy - kSlack && w.y2 <= r.y + dy + r.height + kSlack;
}

// Records 1..n: "NAME07 Surname" and further lines, the tag naming the record.
std::vector<SheetLabel> Club(int n) {
    std::vector<SheetLabel> labels;
    for (int r = 1; r <= n; ++r) {
        char tag[16];
        // The tag contains no blank, so it comes back from the PDF as a single word. Record 7
        // gives "NAME07".
        std::snprintf(tag, sizeof tag, "NAME%02d", r);
        labels.push_back({r,
                          {std::string(tag) + " Surname", std::to_string(r) + " Long Street Avenue",
                           "Springfield", "AB1 2CD", "United Kingdom"}});
    }
    return labels;
}

// These tests write real PDFs and read them back, so they are skipped where pdftotext is missing.
// TearDown runs after a skip too, when dir is still an empty path.
class LabelSheetsPdf : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v pdftotext >/dev/null") != 0)
            GTEST_SKIP() << "poppler-utils (pdftotext) not installed";
        // The process number keeps test programs that run at the same time out of each other's
        // files.
        dir = std::filesystem::temp_directory_path() / ("rx-sheets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST(LabelSheets, PositionsRunAcrossOrDownAndRunsTakeTheSheetsTheyNeed) {
    // The sheet is found whatever the case of its letters, but the name must match in full:
    // "5160x" gives null.
    const SheetTemplate* s5160 = FindSheet("5160");
    const SheetTemplate* l7163 = FindSheet("l7163");
    ASSERT_NE(s5160, nullptr);
    ASSERT_NE(l7163, nullptr);
    EXPECT_EQ(FindSheet("5160x"), nullptr);
    EXPECT_EQ(LabelsPerSheet(*s5160), 30);
    // Positions count from 1, columns and rows from 0. Across the 3 columns of 5160, position 5 is
    // 4 = 1 * 3 + 1, so row 1, column 1. Down its 10 rows, position 11 is 10 = 1 * 10 + 0, so
    // column 1, row 0.
    struct Case {
        const SheetTemplate* sheet;
        bool down;
        int position, column, row;
    } cases[] = {
        {s5160, false, 1, 0, 0}, {s5160, false, 5, 1, 1}, {s5160, false, 30, 2, 9},
        {s5160, true, 5, 0, 4},  {s5160, true, 11, 1, 0}, {l7163, false, 14, 1, 6},
        {l7163, true, 8, 1, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 exposes a result that was never set.
        int column = -1, row = -1;
        PositionCell(*c.sheet, c.down, c.position, column, row);
        EXPECT_EQ(column, c.column) << c.sheet->name << " position " << c.position;
        EXPECT_EQ(row, c.row) << c.sheet->name << " position " << c.position;
    }
    // The makers' figures: 5160's fifth label, L7163's last.
    const LabelRectangle r = PositionRectangle(*s5160, false, 5);
    EXPECT_NEAR(r.x, 4.76 + 69.85, 1e-9);
    EXPECT_NEAR(r.y, 12.70 + 25.40, 1e-9);
    const LabelRectangle last = PositionRectangle(*l7163, false, 14);
    EXPECT_NEAR(last.x, 4.65 + 101.60, 1e-9);
    // The last label is in the seventh row, and its lower edge lies exactly seven row pitches
    // below the top margin, so these labels touch without a gap.
    EXPECT_NEAR(last.y + last.height, 15.15 + 7 * 38.10, 1e-9);

    // The positions passed over before the start count too: 4 + 37 = 41 places take two sheets of
    // 30 or three of 14. Thirty labels from position 1 fill one sheet without opening a second.
    EXPECT_EQ(SheetsNeeded({s5160, 5, false, 0, 0}, 37), 2);
    EXPECT_EQ(SheetsNeeded({s5160, 1, false, 0, 0}, 30), 1);
    EXPECT_EQ(SheetsNeeded({l7163, 5, false, 0, 0}, 37), 3);
}

TEST(LabelSheets, TextKeepsClearOfTheEdgesOfSheetsWithoutMargins) {
    const SheetTemplate* s = FindSheet("3474");
    ASSERT_NE(s, nullptr);
    // The first and last positions are opposite corners of the sheet, so together they test all
    // four edges. The limits of 205 and 292 are 5 mm inside an A4 page of 210 by 297.
    const LabelRectangle corner = TextArea(*s, PositionRectangle(*s, false, 1));
    EXPECT_GE(corner.x, 5.0);
    EXPECT_GE(corner.y, 5.0);
    const LabelRectangle far = TextArea(*s, PositionRectangle(*s, false, 24));
    EXPECT_LE(far.x + far.width, 205.0);
    EXPECT_LE(far.y + far.height, 292.0);
}

TEST(LabelSheets, LongValuesShrinkAndAValueThatStillDoesNotFitIsNamed) {
    const SheetTemplate* s = FindSheet("5167"); // 44.45 x 12.7 mm
    ASSERT_NE(s, nullptr);
    const SheetChoice choice{s, 1, false, 0, 0};
    std::vector<SheetMisfit> misfits;
    const std::vector<SheetLabel> labels = {{1, {"Ann Lee", "1 High St"}},
                                            {2, {"Bartholomew Fotheringay-Phipps", "x"}},
                                            {3, {"A", std::string(40, 'W')}}};
    const PdfDrawing d = LayOutSheetLabels(choice, labels, misfits);
    ASSERT_EQ(d.pages.size(), 1u);
    // Three labels of two lines give six texts in order: index 2 is the first line of record 2,
    // and index 5 is the second line of record 3.
    ASSERT_EQ(d.pages[0].texts.size(), 6u);
    const double shortSize = d.pages[0].texts[0].size;
    const double longSize = d.pages[0].texts[2].size;
    EXPECT_LT(longSize, shortSize);
    // Text shrinks no further than 6 points; the small allowance is for rounding.
    EXPECT_GE(longSize, 6.0 - 1e-9);
    // Record 2 was made smaller but fits, so it is not reported.
    ASSERT_EQ(misfits.size(), 1u);
    EXPECT_EQ(misfits[0].record, 3);
    EXPECT_EQ(misfits[0].line, 2);
    EXPECT_EQ(DescribeMisfit(misfits[0]), "record 3, line 2: \"" + std::string(40, 'W') + "\"");
    // The cut line fills its label's text area and no more.
    const LabelRectangle area = TextArea(*s, PositionRectangle(*s, false, 3));
    // The drawing holds a shortened text, while the misfit keeps the whole value for the message.
    // Width is the number of characters times the advance times the size, in points, so the area's
    // millimetres are converted.
    const PdfText& cut = d.pages[0].texts[5];
    EXPECT_LE(cut.text.size() * kPdfCharacterAdvance * cut.size, area.width * kPt + 1e-6);
}

TEST_F(LabelSheetsPdf, ThirtySevenLabelsFromPositionFiveLieInsideTheirLabels) {
    for (const char* name : {"5160", "L7163"}) {
        SCOPED_TRACE(name);
        const SheetTemplate* sheet = FindSheet(name);
        ASSERT_NE(sheet, nullptr);
        // The print is moved 1.5 mm right and 2 mm up, and the search below moves the label
        // rectangles by the same amounts.
        const SheetChoice choice{sheet, 5, false, 1.5, -2.0};
        std::vector<SheetMisfit> misfits;
        const PdfDrawing drawing = LayOutSheetLabels(choice, Club(37), misfits);
        EXPECT_TRUE(misfits.empty());
        const std::string pdf = (dir / (std::string(name) + ".pdf")).string();
        std::string error;
        ASSERT_TRUE(WriteDrawingPdfFile(pdf, drawing, error)) << error;

        const std::vector<Word> words = ReadWords(pdf);
        ASSERT_FALSE(words.empty());
        const int perSheet = LabelsPerSheet(*sheet);
        // The last word lies on the last page, so its page number is the number of sheets used.
        EXPECT_EQ(words.back().page, SheetsNeeded(choice, 37));
        int tags = 0;
        for (const Word& w : words) {
            // The label each word lies in, found among the sheet's positions.
            int in = 0;
            // A word that crosses an edge is inside no rectangle, which leaves zero and fails the
            // test.
            for (int p = 1; p <= perSheet && in == 0; ++p)
                if (Inside(w, PositionRectangle(*sheet, false, p), 1.5, -2.0)) in = p;
            ASSERT_NE(in, 0) << "'" << w.text << "' on page " << w.page << " at " << w.x1 << ","
                             << w.y1 << " lies in no label";
            int record = 0;
            if (std::sscanf(w.text.c_str(), "NAME%d", &record) == 1) {
                ++tags;
                // Record r is on position 4 + r of the run, counted over the sheets.
                const int slot = 4 + record;
                // On 5160, record 27 has slot 31: page 30 / 30 + 1 = 2, and position 30 % 30 + 1 =
                // 1.
                EXPECT_EQ(w.page, (slot - 1) / perSheet + 1) << w.text;
                EXPECT_EQ(in, (slot - 1) % perSheet + 1) << w.text;
            }
        }
        // The loop judges the words it finds, so a label missing from the file shows up only in
        // this count.
        EXPECT_EQ(tags, 37);
        std::ifstream in(pdf, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // This entry asks the viewer to print at full size. Scaling to fit the page would move the
        // text off the labels.
        EXPECT_NE(bytes.str().find("/ViewerPreferences << /PrintScaling /None >>"),
                  std::string::npos);
    }
}

TEST_F(LabelSheetsPdf, TheAlignmentPageOutlinesEveryLabelWhereTheSheetHasIt) {
    for (const char* name : {"5160", "L7163"}) {
        SCOPED_TRACE(name);
        const SheetTemplate* sheet = FindSheet(name);
        ASSERT_NE(sheet, nullptr);
        const SheetChoice choice{sheet, 1, false, -1.0, 0.5};
        const PdfDrawing page = AlignmentPage(choice);
        ASSERT_EQ(page.pages.size(), 1u);
        const auto& outlines = page.pages[0].outlines;
        ASSERT_EQ(outlines.size(), static_cast<std::size_t>(LabelsPerSheet(*sheet)));
        for (int c = 0; c < sheet->columns; ++c) {
            for (int r = 0; r < sheet->rows; ++r) {
                // Outlines run across each row, in the order of the positions: on 5160, row 1 and
                // column 1 give index 4, which is position 5.
                const PdfOutline& o = outlines[static_cast<std::size_t>(r * sheet->columns + c)];
                EXPECT_NEAR(o.x / kPt, sheet->left + c * sheet->pitchX - 1.0, 1e-9);
                EXPECT_NEAR(o.y / kPt, sheet->top + r * sheet->pitchY + 0.5, 1e-9);
                EXPECT_NEAR(o.width / kPt, sheet->width, 1e-9);
                EXPECT_NEAR(o.height / kPt, sheet->height, 1e-9);
            }
        }
        // In the file: each label's number inside that label, and the offsets printed.
        const std::string pdf = (dir / (std::string(name) + "-align.pdf")).string();
        std::string error;
        ASSERT_TRUE(WriteDrawingPdfFile(pdf, page, error)) << error;
        // A set counts each label once, even if its number is found there twice.
        std::set<long> numbered;
        std::string all;
        for (const Word& w : ReadWords(pdf)) {
            all += w.text + " ";
            char* end = nullptr;
            const long p = std::strtol(w.text.c_str(), &end, 10);
            // A word counts only if it is a number throughout and within the sheet's range.
            // Numbers in the page's other text are dropped by the next test, since label 5 has to
            // contain the word "5" itself.
            if (*end != '\0' || p < 1 || p > LabelsPerSheet(*sheet)) continue;
            if (!Inside(w, PositionRectangle(*sheet, false, static_cast<int>(p)), -1.0, 0.5))
                continue;
            numbered.insert(p);
        }
        EXPECT_EQ(numbered.size(), static_cast<std::size_t>(LabelsPerSheet(*sheet)));
        // The words were joined with blanks so that the sentence can be searched for as a whole.
        // The downward offset carries its plus sign.
        EXPECT_NE(all.find("across -1.0 mm, down +0.5 mm."), std::string::npos) << all;
    }
}

// The sheet screen's choice survives in its settings file; a damaged file
// gives the defaults, ROSTERIX_LABEL_SHEET preselects a sheet.
TEST_F(LabelSheetsPdf, TheChoiceIsKeptInTheHomeAndADamagedFileGivesTheDefaults) {
    const std::string saved = HomeDirectory();
    SetHomeDirectory(dir.string());
    ::unsetenv("ROSTERIX_LABEL_SHEET");
    // With no settings file yet, the choice is the first template from position 1.
    const SheetChoice fresh = RememberedSheetChoice();
    EXPECT_EQ(fresh.sheet, &kSheetTemplates[0]);
    EXPECT_EQ(fresh.start, 1);
    // Each value here differs from its default, so one that was not saved would be noticed.
    ASSERT_TRUE(KeepSheetChoice({FindSheet("L7163"), 9, true, -1.5, 0.3}));
    SheetChoice kept = RememberedSheetChoice();
    EXPECT_STREQ(kept.sheet->name, "L7163");
    EXPECT_EQ(kept.start, 9);
    EXPECT_TRUE(kept.down);
    EXPECT_DOUBLE_EQ(kept.offsetX, -1.5);
    EXPECT_DOUBLE_EQ(kept.offsetY, 0.3);
    ::setenv("ROSTERIX_LABEL_SHEET", "3474", 1);
    // The variable wins over the L7163 just kept in the file.
    EXPECT_STREQ(RememberedSheetChoice().sheet->name, "3474");
    ::unsetenv("ROSTERIX_LABEL_SHEET");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // it is read.
    std::ofstream(dir / kSheetSettingsName) << "sheet NOSUCH\nstart 99\noffset 40 nan\n\x01\x02";
    kept = RememberedSheetChoice();
    EXPECT_EQ(kept.sheet, &kSheetTemplates[0]);
    // The start is limited instead of reset: 99 becomes the last position of the sheet that
    // replaced the unknown one, not 1.
    EXPECT_EQ(kept.start, LabelsPerSheet(kSheetTemplates[0]));
    // An offset of 40 is given up altogether and read as zero, not cut to a limit.
    EXPECT_DOUBLE_EQ(kept.offsetX, 0.0);
    SetHomeDirectory(saved);
}

} // namespace
} // namespace rx
