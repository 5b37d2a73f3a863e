// Main-menu choices 1 and 2 on the headless console: a list is created with
// its field names, records are keyed in and added, and the file on disk is
// checked byte for byte against the file format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/free_sectors.h"
#include "support/list_fixture.h"
#include "support/session.h"
#include "support/small_drive.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using test::ListFileBytes;

uint32_t freeSectors = 1000;
uint32_t FakeFree(int) {
    return freeSectors;
}

class CreateListScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        freeSectors = 1000;
        s.Press(Scan::F1); // leave the opening screen
        today = test::HeaderDateToday();
    }
    test::FreeSectorStandIn standIn{FakeFree};

    // Main-menu choice 1 up to the field-name form: name, number, accept.
    void Create(std::string_view name, int fields) {
        s.Type("1\r");
        s.Type(name);
        s.Type("\r");
        s.Type(std::to_string(fields) + "\r");
        s.Type("\r"); // accept the dialogue
    }
    void Names(std::initializer_list<std::string_view> names) {
        for (auto n : names) {
            s.Type(n);
            s.Type("\r");
        }
        s.Type("\r"); // no field to go back to
    }
    Bytes File(const std::string& name) { return home.read('B', name); }
    bool Exists(const std::string& name) { return std::filesystem::exists(home.drive('B') / name); }
    test::TestHome home;
    test::Session s;
    std::string today;
};

TEST_F(CreateListScenario, ANewListWithThreeFieldsAndTwoRecords) {
    const std::size_t namesFrom = s.Mark();
    Create("abc", 3);
    Names({"name", "Street", "town"});
    s.Type("Smith\rHigh St\rLeeds\r\r"); // a whole record, then accept it
    s.Type("Jones");
    s.Press(Scan::F10); // the shown form is the last record
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_EQ(File("ABC.DOC"), ListFileBytes("ABC", today, today, {"NAME", "STREET", "TOWN"},
                                             {{"Smith", "High St", "Leeds"}, {"Jones", "", ""}}));
    // The field-name rows of a 3-field list: 12 to 14, numbered at column 6.
    const std::string& form = s.FirstShowing(4, namesFrom);
    EXPECT_EQ(test::ScreenText(form, 12, 6, 3), "1 .");
    EXPECT_EQ(test::ScreenChar(form, 14, 6), '3');
    EXPECT_NE(test::ScreenChar(form, 11, 6), '0');
    EXPECT_NE(test::ScreenChar(form, 15, 6), '4');
}

TEST_F(CreateListScenario, ANameGivenTwiceIsRefusedAndTheFormGoesBackToIt) {
    Create("abc", 3);
    s.Type("name\rtown\rName\r\r"); // NAME twice, in other letters
    const std::size_t message = s.Mark();
    s.Type(" "); // any key: back to name 3
    const std::size_t back = s.Mark();
    s.Press(Scan::End);
    s.Type("\b\b\b\bpost\r\r"); // another name, then accept
    s.Type("Smith");
    s.Press(Scan::F10);
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_TRUE(test::ScreenShowsBlock(s.At(message), 145));
    // The form again at name 3 (row 14 of a 3-field list), in capitals.
    EXPECT_EQ(HeadlessCursorRowsAtReads().at(back), 14);
    EXPECT_EQ(test::ScreenText(s.At(back), 14, 9, 4), "NAME");
    EXPECT_EQ(File("ABC.DOC"),
              ListFileBytes("ABC", today, today, {"NAME", "TOWN", "POST"}, {{"Smith", "", ""}}));
}

TEST_F(CreateListScenario, F10OnAnEmptyFormSavesAnEmptyRecord) {
    Create("EMPTY", 2);
    Names({"A", "B"});
    s.Press(Scan::F10);
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_EQ(File("EMPTY.DOC"), ListFileBytes("EMPTY", today, today, {"A", "B"}, {{"", ""}}));
}

TEST_F(CreateListScenario, ThreeFreeRecordsAllowExactlyOneRecord) {
    freeSectors = 3;
    Create("ONE", 1);
    Names({"N"});
    s.Type("first\r\r"); // the record is saved; no room for another: message 86
    s.Type("x");         // any key
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_EQ(File("ONE.DOC"), ListFileBytes("ONE", today, today, {"N"}, {{"first"}}));
}

TEST_F(CreateListScenario, TooLittleRoomRefusesTheNewListAndLeavesNoFile) {
    freeSectors = 2;
    Create("NOROOM", 1);
    s.Type("x"); // block 36: any key
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_FALSE(Exists("NOROOM.DOC"));
}

TEST_F(CreateListScenario, EscInTheNameFormDropsTheNewFileAndAsksForANameAgain) {
    Create("GONE", 2);
    s.Type("a\r");
    s.Esc(); // out of the field-name form: back to the list-name dialogue
    s.Esc(); // out of the dialogue: the main menu
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_FALSE(Exists("GONE.DOC"));
}

TEST_F(CreateListScenario, AbandonedRecordsOfANewListLeaveASoundHeader) {
    Create("AGAIN", 1);
    Names({"n"});
    s.Type("lost\r\r"); // record 1
    s.Type("also lost\r\r");
    s.Esc();        // abandon?
    s.Esc();        // yes: back to the field-name form, the names as they were
    s.Type("\r\r"); // keep the names
    s.Type("kept");
    s.Press(Scan::F10);
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_EQ(File("AGAIN.DOC"), ListFileBytes("AGAIN", today, today, {"N"}, {{"kept"}}));
}

TEST_F(CreateListScenario, EscWithoutChangesLeavesAtOnceWithChangesAsks) {
    Create("ASK", 1);
    Names({"n"});
    s.Type("one\r\r");
    s.Esc();       // message 54
    s.Type("k");   // any other key: back to the form
    s.Type("two"); // still the blank form for record 2
    s.Press(Scan::F10);
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_EQ(File("ASK.DOC"), ListFileBytes("ASK", today, today, {"N"}, {{"one"}, {"two"}}));
}

TEST_F(CreateListScenario, AddingRecordsKeepsTheCreationDate) {
    home.write('B', "OLD.DOC", ListFileBytes("OLD", "01-02-03", "04-05-06", {"NAME"}, {{"first"}}));
    s.Type("2\r");
    s.Type("old\r"); // the list name; lower case is fine
    s.Type("\r");    // accept
    s.Type("second");
    s.Press(Scan::F10);
    s.LeaveProgram();
    s.RunProgram();
    EXPECT_EQ(File("OLD.DOC"),
              ListFileBytes("OLD", "01-02-03", today, {"NAME"}, {{"first"}, {"second"}}));
}

TEST_F(CreateListScenario, ALongListTakesOnlyWhatTheLimitAllows) {
    std::vector<std::vector<std::string>> records(250, {"r"});
    home.write('B', "BIG.DOC", ListFileBytes("BIG", "01-02-03", "01-02-03", {"N"}, records));
    freeSectors = 300; // room for the copy the save makes, and more
    s.Type("2\rbig\r\r");
    for (int i = 0; i < 4; ++i) s.Type("new\r\r"); // the fourth fills the list: message 86
    s.Type("x");
    s.Type("2\rbig\r\r"); // a full list: message 86 at once
    s.Type("x");
    s.LeaveProgram();
    s.RunProgram();
    records.insert(records.end(), 4, {"new"});
    EXPECT_EQ(File("BIG.DOC"), ListFileBytes("BIG", "01-02-03", today, {"N"}, records));
    // Over the record form, the status line says that no record can be added.
    const auto& screens = HeadlessScreensAtReads();
    const auto full = std::find_if(screens.begin(), screens.end(), [](const std::string& screen) {
        return screen.find("No more records can be added") != std::string::npos;
    });
    ASSERT_NE(full, screens.end());
    EXPECT_EQ(test::Session::TextAt(*full, 24, 51, 3), "0  ");
}

TEST_F(CreateListScenario, ARecordTooLongForItsBlockIsRefusedUntilShortened) {
    const std::vector<std::string> names = {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD",
                                            "EEEEEEEE", "FFFFFFFF", "GGGGGGGG", "HHHHHHHH",
                                            "IIIIIIII", "JJJJJJJJ"};
    Create("LONG", 10);
    for (const std::string& n : names) s.Type(n + "\r");
    s.Type("\r");
    const std::string forty(40, 'x');
    for (int i = 0; i < 10; ++i) s.Type(forty + "\r");
    s.Type("\r"); // accept: 10 x 13 + 400 = 530 bytes do not fit in the block
    const std::size_t refused = s.Mark();
    s.Type("k"); // the message; the form comes back at its question, with the values
    // A field number after Right (" 8" in the answer box) goes to field 8.
    const std::size_t question = s.Mark();
    s.Press(Scan::Right);
    s.Type("8\r");
    for (int f = 8; f <= 10; ++f) { // fields 8 to 10 are emptied: 410 bytes
        for (int i = 0; i < 40; ++i) s.Press(Scan::Del);
        s.Type("\r");
    }
    s.Type("\r");
    s.Press(Scan::F10); // and an empty record
    s.LeaveProgram();
    s.RunProgram();
    std::vector<std::string> first(7, forty);
    first.resize(10);
    EXPECT_EQ(File("LONG.DOC"),
              ListFileBytes("LONG", today, today, names, {first, std::vector<std::string>(10)}));
    // Block 106, with the number over its blank cells at (12,37).
    EXPECT_EQ(test::Session::TextAt(s.At(refused), 10, 10, 60), test::RenderBlock(106).rows.at(2))
        << "the user was told why";
    EXPECT_EQ(test::Session::TextAt(s.At(refused), 12, 37, 3), "108")
        << "530 - 422 characters to take out";
    EXPECT_TRUE(test::ScreenShowsBlock(s.At(question), 6)) << "back at the question";
}

// On a drive of 64 KB the figure of records that can be added is exactly the
// number whose save fits: the save writes the whole list anew beside the old
// file. The user types that many, the entry stops, and every one is saved.
TEST_F(CreateListScenario, OnANearlyFullDriveTheRecordsOfferedAreTheRecordsSaved) {
    std::vector<std::vector<std::string>> records;
    for (int k = 1; k <= 10; ++k) records.push_back({"r" + std::to_string(k)});
    const std::string folder = home.drive('B').string();
    int result = 0;
    const bool ran = test::RunOnSmallDrive(
        folder, 64,
        [&]() -> int {
            const test::FreeSectorStandIn realCount{CountFreeSectors}; // the tmpfs's free space
            home.write('B', "OLD.DOC",
                       ListFileBytes("OLD", "01-02-03", "01-02-03", {"N"}, records));
            // The largest save that fits: the header, the ten records and n more.
            int n = 0;
            while (test::FileFits(folder, (12u + n + 1) * 512u)) ++n;
            if (n < 2 || n > 200) return 10;
            s.Type("2\rold\r\r");
            const std::size_t form = s.Mark();
            for (int k = 1; k <= n; ++k) s.Type("n" + std::to_string(k) + "\r\r");
            s.Type("x"); // the list or the disk is full: message 86
            s.LeaveProgram();
            s.RunProgram();
            const std::string figure = std::to_string(n);
            const std::string shown = test::Session::TextAt(s.At(form), 24, 51, 3);
            if (shown.substr(0, figure.size()) != figure ||
                (figure.size() < 3 &&
                 std::isdigit(static_cast<unsigned char>(shown[figure.size()]))))
                return 11;
            auto all = records;
            for (int k = 1; k <= n; ++k) all.push_back({"n" + std::to_string(k)});
            if (File("OLD.DOC") != ListFileBytes("OLD", "01-02-03", today, {"N"}, all)) return 12;
            return ::testing::Test::HasFailure() ? 13 : 0;
        },
        result);
    if (!ran) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(result, 0) << "10: probe, 11: the figure shown, 12: the file, 13: the run";
}

} // namespace
} // namespace rx
