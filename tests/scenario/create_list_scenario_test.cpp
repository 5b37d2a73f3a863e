// Main-menu choices 1 and 2 on the headless console: a list is created with
// its field names, records are keyed in and added, and the file on disk is
// checked byte for byte against the file format.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "startup/main_program.h"
#include "support/list_fixture.h"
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
        FreeSectorCounter = FakeFree;
        HeadlessRecordScreens(true);
        HeadlessPushScan(Scan::F1); // leave the opening screen
        today = test::HeaderDateToday();
    }
    void TearDown() override { FreeSectorCounter = CountFreeSectors; }

    void Type(std::string_view s) { HeadlessPushText(s); } // "\r" is Enter
    void Key(uint16_t scan) { HeadlessPushScan(scan); }
    void Esc() { HeadlessPushKey(Char::Esc); }
    // Main-menu choice 1 up to the field-name form: name, number, accept.
    void Create(std::string_view name, int fields) {
        Type("1\r");
        Type(name);
        Type("\r");
        Type(std::to_string(fields) + "\r");
        Type("\r"); // accept the dialogue
    }
    void Names(std::initializer_list<std::string_view> names) {
        for (auto n : names) {
            Type(n);
            Type("\r");
        }
        Type("\r"); // no field to go back to
    }
    void Leave() { Type("7\r2\r"); }
    void Run() {
        HeadlessSetExhaustedLimit(0);
        MainProgram();
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
    }
    Bytes File(const std::string& name) { return home.read('B', name); }
    bool Exists(const std::string& name) { return std::filesystem::exists(home.drive('B') / name); }
    test::TestHome home;
    std::string today;
};

TEST_F(CreateListScenario, ANewListWithThreeFieldsAndTwoRecords) {
    Create("abc", 3);
    Names({"name", "Street", "town"});
    Type("Smith\rHigh St\rLeeds\r\r"); // a whole record, then accept it
    Type("Jones");
    Key(Scan::F10); // the shown form is the last record
    Leave();
    Run();
    EXPECT_EQ(File("ABC.DOC"), ListFileBytes("ABC", today, today, {"NAME", "STREET", "TOWN"},
                                             {{"Smith", "High St", "Leeds"}, {"Jones", "", ""}}));
    // The field-name rows of a 3-field list: 12 to 14, numbered at column 6.
    bool seenNames = false;
    for (const std::string& s : HeadlessScreensAtReads())
        if (s[12 * 81 + 6] == '1' && s[12 * 81 + 8] == '.' && s[14 * 81 + 6] == '3' &&
            s[11 * 81 + 6] != '0' && s[15 * 81 + 6] != '4')
            seenNames = true;
    EXPECT_TRUE(seenNames);
}

TEST_F(CreateListScenario, F10OnAnEmptyFormSavesAnEmptyRecord) {
    Create("EMPTY", 2);
    Names({"A", "B"});
    Key(Scan::F10);
    Leave();
    Run();
    EXPECT_EQ(File("EMPTY.DOC"), ListFileBytes("EMPTY", today, today, {"A", "B"}, {{"", ""}}));
}

TEST_F(CreateListScenario, ThreeFreeRecordsAllowExactlyOneRecord) {
    freeSectors = 3;
    Create("ONE", 1);
    Names({"N"});
    Type("first\r\r"); // the record is saved; no room for another: message 86
    Type("x");         // any key
    Leave();
    Run();
    EXPECT_EQ(File("ONE.DOC"), ListFileBytes("ONE", today, today, {"N"}, {{"first"}}));
}

TEST_F(CreateListScenario, TooLittleRoomRefusesTheNewListAndLeavesNoFile) {
    freeSectors = 2;
    Create("NOROOM", 1);
    Type("x"); // block 36: any key
    Leave();
    Run();
    EXPECT_FALSE(Exists("NOROOM.DOC"));
}

TEST_F(CreateListScenario, EscInTheNameFormDropsTheNewFileAndAsksForANameAgain) {
    Create("GONE", 2);
    Type("a\r");
    Esc(); // out of the field-name form: back to the list-name dialogue
    Esc(); // out of the dialogue: the main menu
    Leave();
    Run();
    EXPECT_FALSE(Exists("GONE.DOC"));
}

TEST_F(CreateListScenario, AbandonedRecordsOfANewListLeaveASoundHeader) {
    Create("AGAIN", 1);
    Names({"n"});
    Type("lost\r\r"); // record 1
    Type("also lost\r\r");
    Esc();        // abandon?
    Esc();        // yes: back to the field-name form, the names as they were
    Type("\r\r"); // keep the names
    Type("kept");
    Key(Scan::F10);
    Leave();
    Run();
    EXPECT_EQ(File("AGAIN.DOC"), ListFileBytes("AGAIN", today, today, {"N"}, {{"kept"}}));
}

TEST_F(CreateListScenario, EscWithoutChangesLeavesAtOnceWithChangesAsks) {
    Create("ASK", 1);
    Names({"n"});
    Type("one\r\r");
    Esc();       // message 54
    Type("k");   // any other key: back to the form
    Type("two"); // still the blank form for record 2
    Key(Scan::F10);
    Leave();
    Run();
    EXPECT_EQ(File("ASK.DOC"), ListFileBytes("ASK", today, today, {"N"}, {{"one"}, {"two"}}));
}

TEST_F(CreateListScenario, AddingRecordsKeepsTheCreationDate) {
    home.write('B', "OLD.DOC", ListFileBytes("OLD", "01-02-03", "04-05-06", {"NAME"}, {{"first"}}));
    Type("2\r");
    Type("old\r"); // the list name; lower case is fine
    Type("\r");    // accept
    Type("second");
    Key(Scan::F10);
    Leave();
    Run();
    EXPECT_EQ(File("OLD.DOC"),
              ListFileBytes("OLD", "01-02-03", today, {"NAME"}, {{"first"}, {"second"}}));
}

TEST_F(CreateListScenario, ALongListTakesOnlyWhatTheLimitAllows) {
    std::vector<std::vector<std::string>> records(250, {"r"});
    home.write('B', "BIG.DOC", ListFileBytes("BIG", "01-02-03", "01-02-03", {"N"}, records));
    freeSectors = 100;
    Type("2\rbig\r\r");
    for (int i = 0; i < 4; ++i) Type("new\r\r"); // the fourth fills the list: message 86
    Type("x");
    Type("2\rbig\r\r"); // a full list: message 86 at once
    Type("x");
    Leave();
    Run();
    records.insert(records.end(), 4, {"new"});
    EXPECT_EQ(File("BIG.DOC"), ListFileBytes("BIG", "01-02-03", today, {"N"}, records));
}

TEST_F(CreateListScenario, ARecordTooLongForItsBlockIsRefusedUntilShortened) {
    const std::vector<std::string> names = {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD",
                                            "EEEEEEEE", "FFFFFFFF", "GGGGGGGG", "HHHHHHHH",
                                            "IIIIIIII", "JJJJJJJJ"};
    Create("LONG", 10);
    for (const std::string& n : names) Type(n + "\r");
    Type("\r");
    const std::string forty(40, 'x');
    for (int i = 0; i < 10; ++i) Type(forty + "\r");
    Type("\r");                     // accept: 10 x 13 + 400 = 530 bytes do not fit in the block
    Type("k");                      // the message; the form comes back with the values
    Type("\r\r\r\r\r\r\r");         // fields 1 to 7 stay
    for (int f = 8; f <= 10; ++f) { // fields 8 to 10 are emptied: 410 bytes
        for (int i = 0; i < 40; ++i) HeadlessPushScan(Scan::Del);
        Type("\r");
    }
    Type("\r");
    Key(Scan::F10); // and an empty record
    Leave();
    Run();
    std::vector<std::string> first(7, forty);
    first.resize(10);
    EXPECT_EQ(File("LONG.DOC"),
              ListFileBytes("LONG", today, today, names, {first, std::vector<std::string>(10)}));
    bool told = false;
    for (const std::string& screen : HeadlessScreensAtReads())
        told = told || test::ScreenShowsBlock(screen, 106);
    EXPECT_TRUE(told) << "the user was told why";
}

} // namespace
} // namespace rx
