// Labels on the headless console: a whole label run byte for byte through the
// print menu's dialogue, the rows of 1 to 4 across, where values land on a
// label, the test pattern, the readiness checks and the field choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/help.h"
#include "config/settings.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "printing/labels.h"
#include "screen/critical_dialogue.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "support/list_fixture.h"
#include "support/printer_fixture.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// The list-name form of labels: name, labels across, the printer, the last question.
std::vector<Key> Form(const std::string& name, int across) {
    return Text(name + "\r" + std::to_string(across) + "\r\r\r");
}

// The stream a label row of six lines ends with when no line has text.
Stream& EmptyLines(Stream& s, int lines) {
    for (int i = 0; i < lines; ++i) s.Seq(2).Seq(3).Seq(8);
    return s;
}

class LabelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartUp());
        PrepareForPrintJob();
    }

    // A list LABELS with one record per entry of values (one field each, or
    // as many as names).
    void WriteList(const std::vector<std::string>& names,
                   const std::vector<std::vector<std::string>>& records) {
        home.write('B', "LABELS.DOC",
                   ListFileBytes("LABELS", "01-02-03", "04-05-06", names, records));
    }

    Status Run(const std::vector<Key>& keys) {
        Push(keys);
        Status status = Status::CarryOn;
        PrintLabels(status);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        return status;
    }

    // Opens LABELS as the dialogue would and prints its labels alone.
    Bytes Body(const PickedFields& fields, int across, int lines) {
        Push(Text("labels\r\r"));
        Status status = Status::CarryOn;
        OpenList(kAddRecordsOptions, status, 48, 19);
        EXPECT_EQ(status, Status::Done);
        HeadlessReset();
        CurrentRecord = 1;
        StartRecordCache();
        PrintLabelBody(fields, across, lines);
        return HeadlessPrinterBytes();
    }

    static Stream LabelSetupBytes() {
        Stream s;
        s.Seq(1).Seq(2).Seq(5).Seq(8).Seq(6);
        return s;
    }
    static void Banner(Stream& s) {
        s.Stars(8).LineEnd(true).Text("LABELS  ").LineEnd(true).Stars(8);
        for (int i = 0; i < 4; ++i) s.LineEnd(true);
        s.Zeros(512);
    }
    static void Trailer(Stream& s) {
        s.LineEnd(true).LineEnd(true).Text("END ***").Seq(2);
        for (int i = 0; i < 4; ++i) s.LineEnd(true);
        s.Seq(7).Seq(9).Zeros(512);
    }

    TestHome home;
};

TEST_F(LabelsTest, SevenRecordsThreeAcrossAreRowsOfThreeThreeAndOne) {
    std::vector<std::vector<std::string>> records;
    for (int r = 1; r <= 7; ++r) records.push_back({"Town", "A" + std::to_string(r)});
    WriteList({"TOWN", "NAME"}, records);
    // The second field only: Down, F4, F10; then F10 at the prompt and at the question.
    EXPECT_EQ(Run(Form("labels", 3) + std::vector<Key>{kDown, kF4, kF10, kF10, kF10}),
              Status::Done);

    Stream s = LabelSetupBytes();
    Banner(s);
    // One field: on line 3, each value (2 characters) 20 blanks into its label.
    for (const char* row : {"A1A2A3", "A4A5A6"}) {
        EmptyLines(s, 2);
        const std::string v(row);
        s.Blanks(20).Text(v.substr(0, 2)).Blanks(41).Text(v.substr(2, 2)).Blanks(41);
        s.Text(v.substr(4, 2)).Blanks(2).Seq(2).Seq(3).Seq(8);
        EmptyLines(s, 3);
    }
    EmptyLines(s, 2);
    s.Blanks(20).Text("A7").Blanks(2).Seq(2).Seq(3).Seq(8);
    EmptyLines(s, 3);
    Trailer(s);
    EXPECT_EQ(StreamDifference(HeadlessPrinterBytes(), s.bytes), "same");
    EXPECT_EQ(HeadlessPrinterJobsEnded(), 1);
    EXPECT_EQ(NameMap.count, 0) << "the names are let go";

    const auto& screens = HeadlessScreensAtReads();
    EXPECT_TRUE(ScreenShowsBlock(HeadlessScreenText(), 95));
    EXPECT_EQ(test::ScreenText(screens.at(screens.size() - 3), 23, 36, 1), "5")
        << "the picker shows its maximum";
}

TEST_F(LabelsTest, RowsOfLabelsAcross) {
    struct Case {
        int records, across;
        std::vector<int> labelsPerRow; // the last row may be empty
    };
    const std::vector<Case> cases = {
        {6, 3, {3, 3, 0}}, {7, 3, {3, 3, 1}}, {1, 1, {1, 0}}, {5, 4, {4, 1}}, {2, 2, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, " + std::to_string(c.across) +
                     " across");
        std::vector<std::vector<std::string>> records;
        for (int r = 1; r <= c.records; ++r) records.push_back({"r" + std::to_string(r)});
        WriteList({"NAME"}, records);
        const Bytes out = Body({1, 0}, c.across, 1);
        // Every row is six lines; the labels of a row stand on its line 3.
        Stream expected;
        int r = 1;
        for (int count : c.labelsPerRow) {
            EmptyLines(expected, 2);
            int at = 0; // characters of the line sent so far
            for (int i = 0; i < count; ++i, ++r) {
                const std::string v = "r" + std::to_string(r);
                const int start = 43 * i + (42 - static_cast<int>(v.size())) / 2;
                expected.Blanks(start - at).Text(v);
                at = start + static_cast<int>(v.size());
            }
            if (count > 0) expected.Blanks(2);
            expected.Seq(2).Seq(3).Seq(8);
            EmptyLines(expected, 3);
        }
        EXPECT_EQ(StreamDifference(out, expected.bytes), "same");
    }
}

TEST_F(LabelsTest, WhereValuesLandOnALabel) {
    // Two across; the second label has the values that matter.
    WriteList({"A", "B", "C", "D", "E"},
              {{"1", "2", "3", "4", "5"}, {"0123456789", "", "x", "y", "z"}});
    // Five fields: lines 1 to 5, line 6 empty. In column 1 a 10-character
    // value starts at 43 + 16 = 59; an empty value there makes its line
    // 43 + 22 = 65 characters, sent as 66.
    const Bytes out = Body({1, 2, 3, 4, 5, 0}, 2, 5);
    Stream s;
    s.Blanks(20).Text("1").Blanks(59 - 21).Text("0123456789").Blanks(2).Seq(2).Seq(3).Seq(8);
    s.Blanks(20).Text("2").Blanks(66 - 21).Seq(2).Seq(3).Seq(8);
    s.Blanks(20).Text("3").Blanks(63 - 21).Text("x").Blanks(2).Seq(2).Seq(3).Seq(8);
    s.Blanks(20).Text("4").Blanks(63 - 21).Text("y").Blanks(2).Seq(2).Seq(3).Seq(8);
    s.Blanks(20).Text("5").Blanks(63 - 21).Text("z").Blanks(2).Seq(2).Seq(3).Seq(8);
    EmptyLines(s, 1);
    EmptyLines(s, 6); // 2 records, 2 across: an empty row follows
    EXPECT_EQ(StreamDifference(out, s.bytes), "same");

    // The first line of n fields: 3 for 1, 2 for 2 and 3, 1 for 4 and 5.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const Bytes b = Body({1, 2, 3, 4, 5, 0}, 2, n);
        const int top = n == 1 ? 3 : n <= 3 ? 2 : 1;
        Stream lead;
        EmptyLines(lead, top - 1);
        lead.Blanks(20).Text("1");
        ASSERT_GE(b.size(), lead.bytes.size());
        EXPECT_TRUE(std::equal(lead.bytes.begin(), lead.bytes.end(), b.begin()));
    }
}

TEST_F(LabelsTest, TheTestPatternComesBeforeTheLastQuestion) {
    WriteList({"NAME"}, {{"Ann"}});
    HeadlessSetPrinterReady(true);
    // F5 prints the pattern and asks the last question; Esc there comes back
    // to the prompt, where Esc goes back to the field choice and Esc again to
    // the list-name form.
    EXPECT_EQ(Run(Form("labels", 1) + std::vector<Key>{kF4, kF10, kF5, kEsc, kEsc, kEsc, kEsc}),
              Status::Cancelled);
    Stream s = LabelSetupBytes();
    for (int i = 0; i < 5; ++i) s.Stars(41).LineEnd(true);
    s.LineEnd(true).Seq(9).Seq(7).Seq(2).Zeros(512);
    EXPECT_EQ(StreamDifference(HeadlessPrinterBytes(), s.bytes), "same");
    EXPECT_EQ(HeadlessPrinterJobsEnded(), 1);
    const auto& screens = HeadlessScreensAtReads();
    const std::size_t n = screens.size();
    EXPECT_TRUE(ScreenShowsBlock(screens[n - 5], 15));
    EXPECT_TRUE(ScreenShowsBlock(screens[n - 4], 16));
    EXPECT_FALSE(ScreenShowsBlock(screens[n - 4], 15));
    EXPECT_TRUE(ScreenShowsBlock(screens[n - 3], 15)) << "Esc at the last question: the prompt";
    EXPECT_TRUE(ScreenShowsBlock(screens[n - 2], 14)) << "Esc at the prompt: the field choice";
}

TEST_F(LabelsTest, F1HelpsAtThePromptOnlyAndNoChoiceRingsTheBell) {
    WriteList({"NAME"}, {{"Ann"}});
    // F10 with nothing chosen: the bell and the picker again. At the prompt F1
    // shows help (Esc leaves it); at the last question F1 is ignored.
    EXPECT_EQ(
        Run(Form("labels", 1) +
            std::vector<Key>{kF10, kF4, kF10, {0, Scan::F1}, kEsc, kF10, {0, Scan::F1}, kF10}),
        Status::Done);
    EXPECT_EQ(HeadlessBellCount(), 1);
    const auto& screens = HeadlessScreensAtReads();
    const std::size_t n = screens.size();
    EXPECT_TRUE(ScreenShowsBlock(screens[n - 2], 16)) << "F1 at the last question changes nothing";
    EXPECT_TRUE(ScreenShowsBlock(screens[n - 1], 16));
    EXPECT_TRUE(ScreenShowsBlock(screens[n - 4], 55)) << "help at the prompt";
    EXPECT_EQ(HelpContext, 14);
}

TEST_F(LabelsTest, ThePrinterNotReady) {
    WriteList({"NAME"}, {{"Ann"}});
    // At the start of the prompt: Esc at message 49 is the field choice again.
    HeadlessSetPrinterReady(false);
    EXPECT_EQ(Run(Form("labels", 1) + std::vector<Key>{kF4, kF10, kEsc, kEsc, kEsc}),
              Status::Cancelled);
    EXPECT_TRUE(HeadlessPrinterBytes().empty());

    // Just before the labels: Esc at message 49 skips them, the trailer is
    // still sent and the field choice comes back.
    HeadlessReset();
    HeadlessSetExhaustedLimit(0);
    HeadlessScriptPrinterReady({true, false});
    EXPECT_EQ(Run(Form("labels", 1) + std::vector<Key>{kF4, kF10, kF10, kF10, kEsc, kEsc, kEsc}),
              Status::Cancelled);
    Stream s = LabelSetupBytes();
    Banner(s);
    Trailer(s);
    EXPECT_EQ(StreamDifference(HeadlessPrinterBytes(), s.bytes), "same");
    EXPECT_EQ(HeadlessPrinterJobsEnded(), 1);
}

} // namespace
} // namespace rx
