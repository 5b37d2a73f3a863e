// The master listing on the headless console: the whole stream of a small
// list byte for byte, the page breaks for 10 and 5 fields, a last record that
// fills its page, the way back from the readiness check, and a list file left
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "config/settings.h"
#include "lists/open_list.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "printing/master_listing.h"
#include "printing/printer_control.h"
#include "screen/critical_dialogue.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_transfer.h"
#include "support/list_fixture.h"
#include "support/printer_fixture.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// The keys of the list-name form: the name, Enter on the printer, Enter at the
// last question.
std::string FormKeys(const std::string& name) {
    return name + "\r\r\r";
}

class MasterListingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartUp());
        PrepareForPrintJob();
    }

    // A list of records with fields F1 .. Fn whose values say where they are.
    void WriteNumberedList(const std::string& name, int fields, int records) {
        std::vector<std::string> names;
        for (int k = 1; k <= fields; ++k) names.push_back("F" + std::to_string(k));
        std::vector<std::vector<std::string>> values;
        for (int r = 1; r <= records; ++r) {
            std::vector<std::string> v;
            for (int k = 1; k <= fields; ++k)
                v.push_back("r" + std::to_string(r) + "f" + std::to_string(k));
            values.push_back(v);
        }
        home.write('B', name + ".DOC", ListFileBytes(name, "01-02-03", "04-05-06", names, values));
    }

    Status Print(const std::string& keys) {
        HeadlessPushText(keys);
        Status status = Status::CarryOn;
        PrintMasterListing(status);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        return status;
    }

    TestHome home;
};

TEST_F(MasterListingTest, ASmallListIsPrintedByteForByte) {
    // A 5-character name, an 8-character one and an empty value.
    home.write('B', "CLUB.DOC",
               ListFileBytes("CLUB", "01-02-03", "04-05-06", {"NAME", "STREET"},
                             {{"Ann", "High St"}, {"Bob", ""}}));
    EXPECT_EQ(Print(FormKeys("club")), Status::Done);

    Stream s;
    s.Seq(1).Seq(2).Seq(5).Seq(7).Seq(9);
    // Page heading.
    s.Eject().LineEnd().Blanks(5).Text("Master Listing Of CLUB    ").Blanks(39).Text("Page # 1");
    for (int i = 0; i < 5; ++i) s.LineEnd();
    // Record 1.
    s.Blanks(5).Text("Record # 1").LineEnd().LineEnd();
    s.Blanks(10).Text("NAME     Ann").LineEnd();
    s.Blanks(10).Text("STREET   High St").LineEnd();
    s.LineEnd().LineEnd();
    // Record 2: its empty value leaves the name and one blank.
    s.Blanks(5).Text("Record # 2").LineEnd().LineEnd();
    s.Blanks(10).Text("NAME     Bob").LineEnd();
    s.Blanks(10).Text("STREET   ").LineEnd();
    s.LineEnd().LineEnd();
    // End.
    s.LineEnd().LineEnd().Text("End Listing of CLUB      ****").Eject();
    s.Zeros(512);
    EXPECT_EQ(StreamDifference(HeadlessPrinterBytes(), s.bytes), "same");
    EXPECT_EQ(HeadlessPrinterJobsEnded(), 1);
    EXPECT_TRUE(ScreenShowsBlock(HeadlessScreenText(), 97));
    EXPECT_EQ(NameMap.count, 0) << "the names are let go";

    // The listing set lineEndFlag to 1 for good: no sequence 8 afterwards.
    EXPECT_EQ(PrinterDefinition.lineEndFlag, 1);
    HeadlessReset();
    LineEnd();
    EXPECT_EQ(HeadlessPrinterBytes(), Stream().LineEnd().bytes);
}

// The record numbers on each page, read back from the stream.
std::vector<std::vector<int>> RecordsByPage(const Bytes& b) {
    const std::string s(b.begin(), b.end());
    std::vector<std::vector<int>> pages;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 7, "Page # ") == 0) pages.emplace_back();
        if (s.compare(i, 9, "Record # ") == 0 && !pages.empty())
            pages.back().push_back(std::stoi(s.substr(i + 9, 3)));
    }
    return pages;
}

TEST_F(MasterListingTest, PagesBreakWhereTheNextBlockWouldReachLine58) {
    struct Case {
        int fields, records;
        std::vector<std::vector<int>> pages;
    };
    const std::vector<Case> cases = {
        // 14 lines a record: 7, 21, 35, 49, and 49 + 10 reaches 58.
        {10, 7, {{1, 2, 3}, {4, 5, 6}, {7}}},
        // 9 lines a record: 7, 16, ..., 61, and 61 + 5 reaches 58.
        {5, 13, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13}}},
        // The last record fills its page: a new heading before the end line.
        {10, 3, {{1, 2, 3}, {}}},
        {1, 1, {{1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fields) + " fields, " + std::to_string(c.records) +
                     " records");
        HeadlessReset();
        HeadlessSetExhaustedLimit(0);
        WriteNumberedList("PAGES", c.fields, c.records);
        ASSERT_EQ(Print(FormKeys("pages")), Status::Done);
        const Bytes& out = HeadlessPrinterBytes();
        EXPECT_EQ(RecordsByPage(out), c.pages);
        // One page eject before each heading and one after the end line.
        const std::string text(out.begin(), out.end());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\f'),
                  static_cast<long>(c.pages.size()) + 1);
        const std::size_t end = text.find("End Listing of PAGES     ****\f");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(end + 30 + 512, text.size());
    }
}

TEST_F(MasterListingTest, EscAtTheReadinessCheckGoesBackToTheListName) {
    WriteNumberedList("PAGES", 2, 2);
    HeadlessSetPrinterReady(false);
    // The form, Esc at message 49, then Esc in the form shown again.
    EXPECT_EQ(Print(FormKeys("pages") + "\x1b\x1b"), Status::Cancelled);
    EXPECT_TRUE(HeadlessPrinterBytes().empty());
    const auto& screens = HeadlessScreensAtReads();
    ASSERT_GE(screens.size(), 2u);
    EXPECT_TRUE(ScreenShowsBlock(screens[screens.size() - 2], 49));
    EXPECT_NE(screens.back().find(RenderBlock(68).rows.front()), std::string::npos)
        << "the list-name form again";

    // A key once the printer is mended prints.
    HeadlessSetPrinterReady(true);
    HeadlessScriptPrinterReady({false});
    EXPECT_EQ(Print(FormKeys("pages") + "x"), Status::Done);
    EXPECT_EQ(RecordsByPage(HeadlessPrinterBytes()), (std::vector<std::vector<int>>{{1, 2}}));
}

TEST_F(MasterListingTest, ADamagedOrUnchangedListIsNeverWritten) {
    WriteNumberedList("PAGES", 3, 4);
    const Bytes sound = home.read('B', "PAGES.DOC");
    const auto damaged = [&](auto change) {
        Bytes b = sound;
        change(b);
        return b;
    };
    const struct {
        const char* what;
        Bytes file;
        const char* more; // keys after the form: a key for block 210
        Bytes after;      // the file after the print
        int printed = 4;  // records printed
    } cases[] = {
        {"sound", sound, "", sound},
        {"cut short after record 3 of 4", Bytes(sound.begin(), sound.end() - 512), " ", {}},
        {"counting 6 records over 4",
         damaged([](Bytes& b) { b[HeaderOffset::RecordCount] = 6; }),
         " ",
         {},
         6},
        {"a record table entry in the header",
         damaged([](Bytes& b) { b[HeaderOffset::RecordTable + 1] = 0; }),
         "",
         {}},
        // What a print does put right: the name of the file, the banner.
        {"named after another list",
         damaged([](Bytes& b) { std::copy_n("OTHER   ", 8, b.begin() + HeaderOffset::ListName); }),
         "", sound},
        {"a foreign banner", damaged([](Bytes& b) { b[HeaderOffset::Banner] = 'X'; }), "", sound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        home.write('B', "PAGES.DOC", c.file);
        HeadlessReset();
        const uint32_t writes = StorageTransfers.writes;
        ASSERT_EQ(Print(FormKeys("pages") + c.more), Status::Done);
        std::vector<int> records(static_cast<std::size_t>(c.printed));
        std::iota(records.begin(), records.end(), 1);
        EXPECT_EQ(RecordsByPage(HeadlessPrinterBytes()), std::vector<std::vector<int>>{records});
        const Bytes& expected = c.after.empty() ? c.file : c.after;
        EXPECT_EQ(FirstDifference(home.read('B', "PAGES.DOC"), expected), "same");
        EXPECT_EQ(StorageTransfers.writes - writes, expected == c.file ? 0u : 1u);
    }
}

TEST_F(MasterListingTest, AListWithoutRecordsCannotBeOpenedAndPrintsNothing) {
    home.write('B', "EMPTY.DOC", ListFileBytes("EMPTY", "01-02-03", "04-05-06", {}, {}));
    // Message 59, then back to the print menu.
    EXPECT_EQ(Print(FormKeys("empty") + "x"), Status::Cancelled);
    EXPECT_TRUE(HeadlessPrinterBytes().empty());
    EXPECT_EQ(HeadlessPrinterChecks(), 0);
}

} // namespace
} // namespace rx
