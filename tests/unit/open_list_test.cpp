// OpenList on the headless console: an existing list's field names loaded, files
// that hold no names refused with message 59, a new list created with its empty
// names, a create the system refuses, and a cancelled dialogue that opens or
// creates nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/help.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/critical_dialogue.h"
#include "startup/main_program.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_transfer.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;
using Fields = std::vector<std::pair<std::string, std::string>>;

// A list file whose header stores storedName and whose record 1 holds the
// fields; no record at all when fields is empty.
std::vector<uint8_t> ListFile(const char* storedName, const Fields& fields) {
    // Starts as a header and one record, all zero, so whatever is not filled in below reads as
    // zero. With no fields the buffer is cut back to the bare header, whose record count then
    // stays 0.
    std::vector<uint8_t> file(kHeaderSize + kFileRecordSize, 0);
    std::string name = storedName;
    name.resize(8, ' ');
    std::copy(name.begin(), name.end(), file.begin());
    if (fields.empty()) {
        file.resize(kHeaderSize);
        return file;
    }
    // Table entry k holds k + 1 when the records follow the header in order, so record 1 gets 2.
    // AHeaderCountingRecordsTheFileLacksIsTold extends the table by the same rule.
    file[HeaderOffset::RecordCount] = 1;
    file[HeaderOffset::RecordTable] = 2;
    uint8_t* p = file.data() + kHeaderSize;
    std::copy(RecordPrefix.begin(), RecordPrefix.end(), p);
    p += RecordPrefix.size();
    for (const auto& [n, v] : fields) AppendFieldPair(p, n, v);
    return file;
}

// Returns the name with its padding, so expected values must be eight characters long, as in "NEW
// ".
std::string HeaderName() {
    return std::string(ListHeader.b.begin(), ListHeader.b.begin() + 8);
}

// Probes by closing: Ok comes back only if the block was open. The block is closed afterwards, and
// a newly created list is committed by it, so this has to be the last use of the block in a test
// and must precede a check that the new file is on disk.
bool IsOpen(Fcb& fcb) {
    FileStatus status = FileStatus::Failed;
    FcbClose(fcb, status);
    return status == FileStatus::Ok;
}

class OpenListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartUp());
        UseCriticalErrorDialogue();
        InitialiseFieldList(NameMap, kNameCapacity); // as the program does at start-up
        HeadlessSetExhaustedLimit(0);
        HeadlessRecordScreens(true);
    }

    // Brings the program's global state back to a known start; tests that loop over cases call it
    // for each one. The control blocks are overwritten, not closed, so a case must have closed or
    // abandoned its own before the next begins.
    void Begin() {
        ListHeader.b.fill(0);
        std::fill_n(ListHeader.b.begin(), 8, uint8_t{' '});
        ClearFieldList(NameMap);
        ListFcb = Fcb{};
        SecondListFcb = Fcb{};
        DataDrive = 'B';
        HelpContext = 0;
        // Both counters run on through the whole test, so their present values are kept as marks:
        // the screen at index reads is the first one of the coming dialogue, and the file calls
        // are judged by the difference.
        reads = HeadlessScreensAtReads().size();
        fileCalls = HeadlessFileCalls();
    }

    // All keys are queued before the call, because the dialogue runs to its end inside OpenList.
    // An empty queue afterwards shows that the dialogue asked for as many keys as the script
    // holds. Faults are cleared here so that the later close in IsOpen does not meet them.
    Status Open(const ListOpenOptions& options, const char* keys, uint8_t textA = 24,
                uint8_t textB = 19) {
        HeadlessPushText(keys);
        Status status = Status::CarryOn;
        OpenList(options, status, textA, textB);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        HeadlessClearFaults();
        return status;
    }

    // The screen as it stood at the latest keyboard read; at least one read must have been
    // recorded.
    const std::string& LastScreen() const { return HeadlessScreensAtReads().back(); }
    bool OnDisk(char drive, const char* name) const {
        return std::filesystem::exists(home.drive(drive) / name);
    }

    TestHome home;
    std::size_t reads = 0;
    int fileCalls = 0;
};

TEST_F(OpenListTest, AnExistingListHasItsFieldNamesLoaded) {
    // The stored name differs from the file's on purpose: only then does the check of the header
    // further down show which of the two wins.
    home.write('B', "PEOPLE.DOC", ListFile("OLDNAME", {{"NAME", "Ann"}, {"CITY", "Leeds"}}));
    Begin();
    EXPECT_EQ(Open(kAddRecordsOptions, "people\r\r"), Status::Done);
    EXPECT_EQ(HelpContext, 7);
    EXPECT_EQ(test::ScreenChar(HeadlessScreensAtReads().at(reads), 13, 39), 'B');

    ASSERT_EQ(NameMap.count, 2);
    EXPECT_EQ(std::string(NameMap.entry(1).value.view()), "NAME");
    EXPECT_EQ(std::string(NameMap.entry(2).value.view()), "CITY");
    EXPECT_EQ(ListHeader.RecordCount(), 1);
    EXPECT_EQ(HeaderName(), "PEOPLE  ") << "the list keeps the name of its file";
    EXPECT_TRUE(IsOpen(ListFcb));
}

TEST_F(OpenListTest, AFileWithoutFieldNamesIsRefusedWithMessage59) {
    // The header still counts one record, but the whole record is zero, its prefix included.
    std::vector<uint8_t> noMark = ListFile("EMPTY", {{"A", "B"}});
    std::fill(noMark.begin() + kHeaderSize, noMark.end(), uint8_t{0});
    // Here the first 90 bytes of the record survive and the field pair behind them is wiped.
    std::vector<uint8_t> prefixOnly = ListFile("EMPTY", {{"A", "B"}});
    std::fill(prefixOnly.begin() + kHeaderSize + 90, prefixOnly.end(), uint8_t{0});
    const struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"a header without records", ListFile("EMPTY", {})},
        {"a record without any field mark", noMark},
        {"a record of the prefix alone", prefixOnly},
        {"a file of ten bytes", std::vector<uint8_t>(10, 0x41)},
        {"an empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home.write('B', "EMPTY.DOC", c.file);
        Begin();
        // The two returns answer the name and the final question; the blank at the end is the key
        // that message 59 waits for. Without it a key would be missing, and with no message it
        // would be left over and fail the check in Open.
        EXPECT_EQ(Open(kAddRecordsOptions, "empty\r\r "), Status::Cancelled);
        EXPECT_TRUE(ScreenShowsBlock(LastScreen(), 59));
        EXPECT_EQ(NameMap.count, 0);
        EXPECT_EQ(HeaderName(), "        ");
        EXPECT_FALSE(IsOpen(ListFcb)) << "the file is let go";
    }
    // Appending to such a list lets the second list go too.
    home.write('B', "SECOND.DOC", ListFile("SECOND", {{"A", "B"}}));
    Begin();
    EXPECT_EQ(Open(kAppendListOptions, "empty\rsecond\r\r ", 82, 81), Status::Cancelled);
    EXPECT_TRUE(ScreenShowsBlock(LastScreen(), 59));
    EXPECT_FALSE(IsOpen(ListFcb));
    EXPECT_FALSE(IsOpen(SecondListFcb));
}

TEST_F(OpenListTest, AHeaderCountingRecordsTheFileLacksIsTold) {
    const struct Case {
        const char* what;
        int count;           // what the header says
        std::size_t records; // what the file holds
    } cases[] = {
        {"cut after record 2 of 3", 3, 2},
        {"a count of 200 over 8 records", 200, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> fields = {{"NAME", "Ann"}};
        std::vector<uint8_t> file = ListFile("CUT", fields);
        // A copy, because the loop grows file and a vector cannot be given a range of itself to
        // insert. The loop starts at 2 since ListFile has already supplied record 1.
        const std::vector<uint8_t> record(file.begin() + kHeaderSize, file.end());
        for (std::size_t k = 2; k <= c.records; ++k)
            file.insert(file.end(), record.begin(), record.end());
        file[HeaderOffset::RecordCount] = static_cast<uint8_t>(c.count);
        for (int k = 1; k <= c.count; ++k)
            file[HeaderOffset::RecordTable + k - 1] = static_cast<uint8_t>(k + 1);
        home.write('B', "CUT.DOC", file);
        const std::vector<uint8_t> before = home.read('B', "CUT.DOC");
        Begin();
        EXPECT_EQ(Open(kAddRecordsOptions, "cut\r\r "), Status::Done); // the blank: the message
        // The message may stand on any screen since Begin, so all of them are searched and not
        // just the last.
        bool told = false;
        for (std::size_t i = reads; i < HeadlessScreensAtReads().size(); ++i)
            told |= ScreenShowsBlock(HeadlessScreensAtReads()[i], 210);
        EXPECT_TRUE(told);
        EXPECT_EQ(ListHeader.RecordCount(), c.count); // the records it lacks read as empty
        ASSERT_EQ(NameMap.count, 1);
        // Abandoned, not closed, so that the comparison with the bytes from before sees the effect
        // of opening alone.
        FcbAbandon(ListFcb);
        EXPECT_EQ(home.read('B', "CUT.DOC"), before) << "opening changes nothing on disk";
    }
}

TEST_F(OpenListTest, ANewListIsCreatedWithItsEmptyNames) {
    Begin();
    NumberFieldMax = 10;
    EXPECT_EQ(Open(kCreateListOptions, "new\r4\r\r", 1, 1), Status::Done);
    ASSERT_EQ(NameMap.count, 4);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(NameMap.entry(i).value.len, 0);
        EXPECT_EQ(NameMap.entry(i).capacity, kNameCapacity);
        EXPECT_EQ(NameMap.entry(i).include, 1);
    }
    EXPECT_EQ(ListFcb.recordSize(), 512);
    EXPECT_EQ(ListFcb.randomRecord(), 2u);
    EXPECT_EQ(HeaderName(), "NEW     ");
    // The order of these two checks matters: IsOpen closes the block, and that close puts NEW.DOC
    // on the disk.
    EXPECT_TRUE(IsOpen(ListFcb));
    EXPECT_TRUE(OnDisk('B', "NEW.DOC")) << "once its control block is closed";
}

TEST_F(OpenListTest, ACreateTheSystemRefusesGivesStatus3) {
    Begin();
    NumberFieldMax = 10;
    // File call 1 is the check that the name is free, 2 the create.
    HeadlessFailFileCall(2, FaultKind::DiskFull, false);
    EXPECT_EQ(Open(kCreateListOptions, "new\r4\r\r", 1, 1), Status::Cancelled);
    // Exactly two calls means that nothing more was tried on the file after the refused create.
    EXPECT_EQ(HeadlessFileCalls() - fileCalls, 2);
    EXPECT_EQ(NameMap.count, 0);
    EXPECT_FALSE(IsOpen(ListFcb));
    EXPECT_FALSE(OnDisk('B', "NEW.DOC"));
}

TEST_F(OpenListTest, EscInTheDialogueOpensAndCreatesNothing) {
    home.write('B', "PEOPLE.DOC", ListFile("PEOPLE", {{"NAME", "Ann"}}));
    const struct Case {
        const char* what;
        // A reference is enough because the option sets are objects that outlive this table.
        const ListOpenOptions& options;
        const char* keys;
    } cases[] = {
        {"create, Esc in the number", kCreateListOptions, "new\r\x1B"},
        {"create, Esc at the final question", kCreateListOptions, "new\r4\r\x1B"},
        {"existing list, Esc at the final question", kAddRecordsOptions, "people\r\x1B"},
        {"existing list, Esc in the name", kAddRecordsOptions, "people\x1B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin();
        NumberFieldMax = 10;
        EXPECT_EQ(Open(c.options, c.keys), Status::Cancelled);
        EXPECT_EQ(NameMap.count, 0);
        EXPECT_FALSE(IsOpen(ListFcb));
        EXPECT_FALSE(OnDisk('B', "NEW.DOC"));
        EXPECT_LE(HeadlessFileCalls() - fileCalls, 1) << "at most the check of the name";
    }
    EXPECT_EQ(home.read('B', "PEOPLE.DOC"), ListFile("PEOPLE", {{"NAME", "Ann"}}));
}

} // namespace
} // namespace rx
