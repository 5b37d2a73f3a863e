// The file utilities on the headless console: record blocks copied in eights,
// appending under the first list's names and its limits, renaming in place and
// moving to another drive, copying, deleting; and every failure, injected at
// each file call, leaving the lists byte for byte as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "exchange/list_exchange.h"
#include "lists/list_name_dialogue.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/trash.h"
#include "retrieval/file_utilities.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_transfer.h"
#include "support/free_sectors.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;
namespace fs = std::filesystem;
using Records = std::vector<std::vector<std::string>>;
using Operation = std::function<void(Status&)>;
// Paths ("B:NAME.DOC") and their bytes.
using FileSet = std::vector<std::pair<std::string, Bytes>>;

const std::vector<std::string> kFive = {"NAME", "STREET", "CITY", "ZIP", "PHONE"};
// No name is shared with kFive, so an append between lists of the two sets can pair their fields
// by position alone.
const std::vector<std::string> kThree = {"FIRST", "LAST", "TOWN"};

// n records of fields fields, each value naming its record and field.
Records Numbered(int n, std::size_t fields, const std::string& tag) {
    Records r;
    // Records and fields are counted from 1, so Numbered(2, 3, "a") ends with the values "a2.1",
    // "a2.2" and "a2.3". With n of 0 the result has no records.
    for (int k = 1; k <= n; ++k) {
        std::vector<std::string> values;
        for (std::size_t f = 1; f <= fields; ++f)
            values.push_back(tag + std::to_string(k) + "." + std::to_string(f));
        r.push_back(values);
    }
    return r;
}

// Both dates are fixed, so images built from equal arguments agree byte for byte and a whole file
// can be compared with one. The list's name is part of the image, which is how the tests see
// whether a rename or a copy also changed the header.
Bytes List(const std::string& name, const std::vector<std::string>& names, const Records& records) {
    return ListFileBytes(name, "01-02-26", "03-04-26", names, records);
}

// A global that outlives the single test, so SetUp puts it back to 1000. Begin does not touch it:
// a value set inside a test holds across the Begins that follow.
uint32_t freeSectors = 1000;
// The drive number is ignored, so all drives report the same room.
uint32_t FakeFree(int) {
    return freeSectors;
}

// Every disk error is given up (a transfer abandoned), as a user pressing Esc
// until the operation lets go.
CriticalAnswer GiveUp() {
    return CriticalAnswer::Abandon;
}

class FileUtilitiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Begin walks the folders of both B and C, and directory_iterator throws when its folder
        // does not exist.
        fs::create_directories(home.drive('C'));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a program
        // that did not start.
        ASSERT_TRUE(StartUp());
        InstallCriticalErrorHandler(GiveUp);
        InitialiseFieldList(NameMap, kNameCapacity); // as the program does at start-up
        // The two value buffers get kValueCapacity, unlike NameMap, which holds field names and
        // gets kNameCapacity.
        for (FieldList* list : {&LoadBuf, &SaveBuf}) InitialiseFieldList(*list, kValueCapacity);
        freeSectors = 1000;
    }
    // GiveUp must not go on answering disk errors for tests outside this fixture.
    void TearDown() override { InstallCriticalErrorHandler(); }
    // As a member it lasts exactly as long as the fixture object, and gtest makes a new object for
    // each test.
    test::FreeSectorStandIn standIn{FakeFree};

    // A fresh console and drives B and C holding exactly files.
    void Begin(const FileSet& files) {
        HeadlessReset();
        // Shown looks through these recorded screens, so without recording no message would ever
        // be found.
        HeadlessRecordScreens(true);
        HeadlessSetExhaustedLimit(1000); // a message waits for a key: the script's end gives Esc
        // Everything in the two folders goes, the trash folder included, so lists deleted before a
        // Begin are not seen after it.
        for (char d : {'B', 'C'})
            for (const auto& e : fs::directory_iterator(home.drive(d))) fs::remove_all(e.path());
        // A path is split by position: "B:SRC.DOC" gives the drive 'B' and, from the third
        // character on, the name "SRC.DOC". A path without its drive would lose two letters of its
        // name.
        for (const auto& [path, bytes] : files) home.write(path[0], path.substr(2), bytes);
        // The header and both control blocks are globals which an earlier run has filled in. They
        // are cleared here so that one run cannot pass on its list name or an open file to the
        // next.
        ListHeader.b.fill(0);
        std::fill_n(ListHeader.b.begin(), 8, uint8_t{' '});
        ClearFieldList(NameMap);
        ListFcb = Fcb{};
        SecondListFcb = Fcb{};
        // The key scripts that name no drive rely on this: their lists are looked for on B.
        DataDrive = 'B';
    }

    // The keys are queued behind any pushed earlier, so a test can push a scan code first and let
    // Run add the rest. Nothing is reset here: several Runs after one Begin work on the same
    // files, trash and header. The status starts as CarryOn, a value no test expects, so an
    // operation that never sets it is noticed.
    Status Run(const Operation& op, std::string_view keys) {
        HeadlessPushText(keys);
        Status status = Status::CarryOn;
        op(status);
        return status;
    }

    // Every file of drives B and C, hidden ones too, as "B:NAME.DOC"; the
    // trash folders are looked at by Trash.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (char d : {'B', 'C'})
            for (const auto& e : fs::directory_iterator(home.drive(d)))
                if (e.path().filename() != kTrashFolder)
                    names.push_back(std::string(1, d) + ":" + e.path().filename().string());
        // A directory is walked in no fixed order. The expected lists in the tests must therefore
        // be written in sorted order.
        std::sort(names.begin(), names.end());
        return names;
    }
    Bytes Read(const std::string& path) const { return home.read(path[0], path.substr(2)); }
    // The lists in the trash of drive B, oldest first, and their bytes.
    std::vector<std::pair<std::string, Bytes>> Trash() const {
        std::vector<TrashEntry> entries;
        std::string error;
        // The drive goes in as a number here, 2 for B, and not as a letter as in the other calls.
        EXPECT_TRUE(ListTrash(2, entries, error)) << error;
        std::vector<std::pair<std::string, Bytes>> lists;
        for (const TrashEntry& e : entries)
            lists.emplace_back(e.listName,
                               Read("B:" + std::string(kTrashFolder) + "/" + e.fileName));
        return lists;
    }

    // Looks at the screens recorded at keyboard reads, so a message counts only if the program
    // waited for a key while it was up. The screens of several Runs add up, so a message from an
    // earlier Run after the same Begin is found too.
    bool Shown(uint8_t block) const {
        for (const std::string& s : HeadlessScreensAtReads())
            if (ScreenShowsBlock(s, block)) return true;
        return false;
    }

    TestHome home;
};

TEST_F(FileUtilitiesTest, RecordsMoveInBlocksOfEightAndALastBlockOfZeroToSeven) {
    // Each n is split into eights and a rest that is written even when it is zero: 16 is 8 + 8 +
    // 0, so two reads but three writes; 17 is 8 + 8 + 1, three of each; 0 is a single empty write.
    // The number of writes is thus n / 8 + 1.
    const struct Case {
        int n;
        int readCalls; // a last block of no records reads nothing
        int writeCalls;
    } cases[] = {{16, 2, 3}, {17, 3, 3}, {7, 1, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const Bytes source = List("SRC", kThree, Numbered(c.n, 3, "r"));
        Begin({{"B:SRC.DOC", source}});
        Fcb from;
        bool ok = false;
        OpenNamedFile(from, false, ok, "DOC", 'B', "SRC");
        ASSERT_TRUE(ok);
        Fcb to;
        MakeFcb(to, 'B', "DEST", "DOC");
        FileStatus status = FileStatus::Failed;
        // The status was set to Failed beforehand, so Ok can only come from the call itself.
        FcbCreate(to, status);
        ASSERT_EQ(status, FileStatus::Ok);
        PrepareListFcb(from);
        PrepareListFcb(to);

        // Both counts are running totals, so they are noted after the create and the preparation,
        // and only the differences belong to CopyRecordBlocks.
        const int calls = HeadlessFileCalls();
        const TransferCounts before = StorageTransfers;
        EXPECT_TRUE(CopyRecordBlocks(from, to, static_cast<uint16_t>(c.n), Relabel::No));
        EXPECT_EQ(HeadlessFileCalls() - calls, c.readCalls + c.writeCalls);
        EXPECT_EQ(StorageTransfers.writes - before.writes, static_cast<uint32_t>(c.n / 8 + 1));
        EXPECT_EQ(StorageTransfers.recordsWritten - before.recordsWritten,
                  static_cast<uint32_t>(c.n));
        // Both blocks move on by one for each record copied and end at n + 2, since the records
        // start at record 2, behind the header. For 17 records that is 19.
        EXPECT_EQ(from.randomRecord(), static_cast<uint32_t>(c.n + 2));
        EXPECT_EQ(to.randomRecord(), static_cast<uint32_t>(c.n + 2));
        // The copy can be read under its name only after the close, which is what commits a
        // created file.
        FcbClose(to, status);
        ASSERT_EQ(status, FileStatus::Ok);

        Bytes expected(source);
        std::fill_n(expected.begin(), kHeaderSize, uint8_t{0}); // no header was written
        const Bytes copied = Read("B:DEST.DOC");
        EXPECT_EQ(copied, expected) << FirstDifference(copied, expected);
    }
}

TEST_F(FileUtilitiesTest, AppendAddsTheSecondListUpTo254Records) {
    // 234 and 20 records make 254, the most a list can hold, so this append just fits.
    const Bytes first = List("FIRST", kThree, Numbered(234, 3, "a"));
    Records all = Numbered(234, 3, "a");
    const Records twenty = Numbered(20, 3, "b");
    all.insert(all.end(), twenty.begin(), twenty.end());
    const Bytes second = List("SECOND", kThree, twenty);

    Begin({{"B:FIRST.DOC", first}, {"B:SECOND.DOC", second}});
    // Each name is ended by \r, and one more \r lets the operation go ahead. The scripts for
    // copying and renaming have the same shape; deleting asks for one name only.
    EXPECT_EQ(Run(AppendList, "first\rsecond\r\r"), Status::Done);
    const Bytes expected = List("FIRST", kThree, all);
    EXPECT_EQ(Read("B:FIRST.DOC"), expected) << FirstDifference(Read("B:FIRST.DOC"), expected);
    EXPECT_EQ(Read("B:SECOND.DOC"), second);
    // The header in memory must agree with the file after the append, not just the bytes on disk.
    EXPECT_EQ(ListHeader.RecordCount(), 254);

    // One more record would make 255.
    const Bytes twentyOne = List("SECOND", kThree, Numbered(21, 3, "b"));
    Begin({{"B:FIRST.DOC", first}, {"B:SECOND.DOC", twentyOne}});
    EXPECT_EQ(Run(AppendList, "first\rsecond\r\r"), Status::Cancelled);
    EXPECT_TRUE(Shown(40));
    EXPECT_EQ(Read("B:FIRST.DOC"), first);
    EXPECT_EQ(Read("B:SECOND.DOC"), twentyOne);
    // The exact list of names also shows that the refused append left no working file behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"B:FIRST.DOC", "B:SECOND.DOC"}));
}

TEST_F(FileUtilitiesTest, AppendedRecordsTakeTheFirstListsNamesInFieldOrder) {
    // Values go over by position. Three fields into five leave the last two empty; five into three
    // drop "b1.4" and "b1.5", and the append still ends with Done.
    const struct Case {
        const char* what;
        std::vector<std::string> firstNames, secondNames;
        std::vector<std::string> appended; // the values record 3 ends with
    } cases[] = {
        {"three fields into five", kFive, kThree, {"b1.1", "b1.2", "b1.3", "", ""}},
        {"five fields into three", kThree, kFive, {"b1.1", "b1.2", "b1.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Records firstRecords = Numbered(2, c.firstNames.size(), "a");
        const Bytes second = List("SECOND", c.secondNames, Numbered(1, c.secondNames.size(), "b"));
        Begin(
            {{"B:FIRST.DOC", List("FIRST", c.firstNames, firstRecords)}, {"B:SECOND.DOC", second}});
        EXPECT_EQ(Run(AppendList, "first\rsecond\r\r"), Status::Done);
        Records all = firstRecords;
        all.push_back(c.appended);
        const Bytes expected = List("FIRST", c.firstNames, all);
        EXPECT_EQ(Read("B:FIRST.DOC"), expected) << FirstDifference(Read("B:FIRST.DOC"), expected);
        // The second list is only read: its own names and all its fields stay in its file.
        EXPECT_EQ(Read("B:SECOND.DOC"), second);
    }
}

TEST_F(FileUtilitiesTest, AnAppendThatWouldCutValuesUnderTheFirstListsNamesIsRefused) {
    // Ten one-letter names and values of 9 x 40 + 2 characters fill the 422 bytes of a
    // record exactly; under ten names of 8 letters the record would need 70 bytes more.
    std::vector<std::string> shortNames, longNames;
    // Gives "A" to "J" and "AAAAAAAA" to "JJJJJJJJ", ten names each, where the long ones are seven
    // letters longer.
    for (char c = 'A'; c < 'A' + 10; ++c) {
        shortNames.emplace_back(1, c);
        longNames.emplace_back(8, c);
    }
    // The values take 362 characters and the short names 10, which leaves 50 of the 422 bytes,
    // five for each field. Ten long names add 10 x 7 = 70 bytes. Changing any of these lengths
    // moves the record off the exact limit.
    std::vector<std::string> full(9, std::string(40, 'v'));
    full.emplace_back("ww");
    // The record of single letters fits under both sets of names, and only the full one behind it
    // does not. The refusal must therefore not leave the first of the two appended.
    const Bytes second = List("SECOND", shortNames, {std::vector<std::string>(10, "y"), full});
    const Bytes first = List("FIRST", longNames, {std::vector<std::string>(10, "x")});
    Begin({{"B:FIRST.DOC", first}, {"B:SECOND.DOC", second}});
    EXPECT_EQ(Run(AppendList, "first\rsecond\r\r"), Status::Cancelled);
    EXPECT_TRUE(Shown(143));
    EXPECT_EQ(Read("B:FIRST.DOC"), first);
    EXPECT_EQ(Read("B:SECOND.DOC"), second);
    EXPECT_EQ(Files(), (std::vector<std::string>{"B:FIRST.DOC", "B:SECOND.DOC"}));

    // Under names as short as its own, the full record goes in whole.
    const Bytes same = List("FIRST", shortNames, {std::vector<std::string>(10, "x")});
    Begin({{"B:FIRST.DOC", same}, {"B:SECOND.DOC", second}});
    EXPECT_EQ(Run(AppendList, "first\rsecond\r\r"), Status::Done);
    EXPECT_EQ(Read("B:FIRST.DOC"),
              List("FIRST", shortNames,
                   {std::vector<std::string>(10, "x"), std::vector<std::string>(10, "y"), full}));
}

TEST_F(FileUtilitiesTest, AnAppendTrustsTheSecondCountOnlyAsFarAsItsFileGoes) {
    const Bytes first = List("FIRST", kThree, Numbered(234, 3, "a"));
    // Taken at its word, a count of 200 would make 234 + 200 = 434 records and the append would be
    // refused. The file holds three, so the result must have 237.
    const struct Case {
        const char* what;
        uint8_t storedCount;
    } cases[] = {{"a count beyond the file's records", 200}, {"a count above 254", 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes second = List("SECOND", kThree, Numbered(3, 3, "b"));
        // Only this byte of the image is changed; the records behind it stay those of a list of
        // three.
        second[HeaderOffset::RecordCount] = c.storedCount;
        Begin({{"B:FIRST.DOC", first}, {"B:SECOND.DOC", second}});
        EXPECT_EQ(Run(AppendList, "first\rsecond\r\r"), Status::Done);
        Records all = Numbered(234, 3, "a");
        const Records three = Numbered(3, 3, "b");
        all.insert(all.end(), three.begin(), three.end());
        EXPECT_EQ(Read("B:FIRST.DOC"), List("FIRST", kThree, all));
        // The wrong count is not put right in the second list's file, which the append leaves
        // alone.
        EXPECT_EQ(Read("B:SECOND.DOC"), second);
    }
}

TEST_F(FileUtilitiesTest, TooLittleRoomRefusesAnAppendOrACopyWithMessage36) {
    const Bytes first = List("FIRST", kThree, Numbered(10, 3, "a"));
    const Bytes second = List("SECOND", kThree, Numbered(5, 3, "b"));
    freeSectors = 4; // room for 4 records: the append needs 5, the copy 12
    Begin({{"B:FIRST.DOC", first}, {"B:SECOND.DOC", second}});
    EXPECT_EQ(Run(AppendList, "first\rsecond\r\r"), Status::Cancelled);
    EXPECT_TRUE(Shown(36));
    // The files are laid out afresh, but freeSectors stays at 4 for the copy. Its 12 are the 10
    // records and the two sectors of the header.
    Begin({{"B:FIRST.DOC", first}, {"B:SECOND.DOC", second}});
    EXPECT_EQ(Run(CopyList, "first\rcopy\r\r"), Status::Cancelled);
    EXPECT_TRUE(Shown(36));
    EXPECT_EQ(Read("B:FIRST.DOC"), first);
    // No COPY.DOC may appear, not even an empty one: the room is checked before anything is left
    // on the drive.
    EXPECT_EQ(Files(), (std::vector<std::string>{"B:FIRST.DOC", "B:SECOND.DOC"}));
}

TEST_F(FileUtilitiesTest, RenameOnTheSameDriveChangesTheNameAndTheHeaderOnly) {
    const Records records = Numbered(9, 3, "a");
    Begin({{"B:OLD.DOC", List("OLD", kThree, records)}});
    EXPECT_EQ(Run(RenameList, "old\rnew\r\r"), Status::Done);
    EXPECT_EQ(Files(), std::vector<std::string>{"B:NEW.DOC"});
    // The expected image differs from the old one in the name alone, so records, dates and count
    // must all be unchanged.
    EXPECT_EQ(Read("B:NEW.DOC"), List("NEW", kThree, records));
}

TEST_F(FileUtilitiesTest, RenameToAnotherDriveMovesTheList) {
    const Records records = Numbered(17, 3, "a");
    Begin({{"B:OLD.DOC", List("OLD", kThree, records)}});
    // These keys have to be pushed before Run, which adds its own at the end of the queue. The
    // program reads "old", Up, the drive letter "c" and then the new name.
    HeadlessPushText("old\r");
    HeadlessPushScan(Scan::Up); // from the new name to its drive
    EXPECT_EQ(Run(RenameList, "c\rnew\r\r"), Status::Done);
    // One name over both drives proves that the old file is gone as well as that the new one
    // exists.
    EXPECT_EQ(Files(), std::vector<std::string>{"C:NEW.DOC"});
    EXPECT_EQ(Read("C:NEW.DOC"), List("NEW", kThree, records));
}

TEST_F(FileUtilitiesTest, CopyMakesTheSameFileUnderTheNewName) {
    // With 16 records the last block is one of no records, the edge case of copying in eights.
    const Records records = Numbered(16, 5, "a");
    const Bytes original = List("PEOPLE", kFive, records);
    Begin({{"B:PEOPLE.DOC", original}});
    EXPECT_EQ(Run(CopyList, "people\rcopy\r\r"), Status::Done);
    EXPECT_EQ(Files(), (std::vector<std::string>{"B:COPY.DOC", "B:PEOPLE.DOC"}));
    EXPECT_EQ(Read("B:COPY.DOC"), List("COPY", kFive, records));
    EXPECT_EQ(Read("B:PEOPLE.DOC"), original);
    // After a copy the header in memory names the new list, padded with blanks to eight
    // characters.
    EXPECT_EQ(std::string(ListHeader.b.begin(), ListHeader.b.begin() + 8), "COPY    ");
}

TEST_F(FileUtilitiesTest, DeleteMovesTheFileIntoTheTrashAndItsNameFieldStartsEmpty) {
    const Bytes one = List("ONE", kThree, Numbered(2, 3, "a"));
    const Bytes two = List("TWO", kThree, Numbered(2, 3, "b"));
    Begin({{"B:ONE.DOC", one}, {"B:TWO.DOC", two}});
    // Without a name left in the header, an empty field in the delete dialogue would prove
    // nothing.
    std::copy_n("ONE     ", 8, ListHeader.b.begin()); // the name used last
    EXPECT_EQ(Run(DeleteList, "one\r\r"), Status::Done);
    EXPECT_EQ(Files(), std::vector<std::string>{"B:TWO.DOC"});
    EXPECT_EQ(Trash(), (std::vector<std::pair<std::string, Bytes>>{{"ONE", one}}));
    // InitListHeader writes over ListHeader, so the state after the delete is saved first and then
    // compared with a header just reset.
    ListHeaderBytes fresh = ListHeader;
    InitListHeader();
    EXPECT_EQ(fresh.b, ListHeader.b) << "the header is reset";

    // The number of screens so far is the index of the first one the next Run records, which shows
    // the dialogue before any key of "two" has been read.
    const std::size_t reads = HeadlessScreensAtReads().size();
    EXPECT_EQ(Run(DeleteList, "two\r\r"), Status::Done);
    EXPECT_EQ(test::ScreenText(HeadlessScreensAtReads().at(reads), 15, 44, 8), "        ");
    EXPECT_EQ(Files(), std::vector<std::string>{});
    EXPECT_EQ(Trash(), (std::vector<std::pair<std::string, Bytes>>{{"ONE", one}, {"TWO", two}}));
}

TEST_F(FileUtilitiesTest, TheTrashKeepsTheLastTwentyListsAndTheDirectoryNeverShowsIt) {
    Begin({});
    // One list more than the trash keeps. The files are written between the Runs without a Begin,
    // which would empty the trash each time.
    for (int k = 1; k <= kTrashKept + 1; ++k) {
        const std::string name = "L" + std::to_string(k);
        home.write('B', name + ".DOC", List(name, kThree, Numbered(1, 3, name)));
        EXPECT_EQ(Run(DeleteList, name + "\r\r"), Status::Done);
    }
    auto trash = Trash();
    ASSERT_EQ(trash.size(), static_cast<std::size_t>(kTrashKept));
    EXPECT_EQ(trash.front().first, "L2") << "the oldest, L1, left first";
    EXPECT_EQ(trash.back().first, "L21");

    // A directory search of the drive lists no list at all.
    Fcb search{};
    // Eight question marks match any name, so a list file in the folder itself would be found.
    MakeFcb(search, 'B', "????????", "DOC");
    SearchEntry found{};
    // Starts as Ok so that the Failed expected below must come from the search.
    FileStatus status = FileStatus::Ok;
    FcbSearchFirst(search, found, status);
    EXPECT_EQ(status, FileStatus::Failed);

    // A list that imports replace again and again (one kept in step with a
    // server) leaves its last three there, and pushes no deleted list out.
    std::vector<Bytes> versions;
    for (int k = 1; k <= 6; ++k) {
        ImportRequest request;
        request.listName = "shared";
        request.replace = true;
        ImportResult result;
        std::string error;
        // The text differs only in its value k, so each version of the list has bytes of its own
        // and can be told apart in the trash.
        ASSERT_TRUE(ImportList(request, "A\n" + std::to_string(k) + "\n", result, error)) << error;
        versions.push_back(Read("B:SHARED.DOC"));
    }
    trash = Trash();
    // Replaced and deleted lists have separate limits, so the two are added: L2 is still the
    // oldest entry after the imports.
    ASSERT_EQ(trash.size(), static_cast<std::size_t>(kTrashKept + kTrashReplacedKept));
    EXPECT_EQ(trash.front().first, "L2");
    // The first import creates the list and the other five each replace one, so versions 0 to 4
    // were put in the trash and version 5 is still in use. Of those the last three remain, which
    // are 2, 3 and 4, hence the 2 + i.
    for (int i = 0; i < kTrashReplacedKept; ++i)
        EXPECT_EQ(trash[static_cast<std::size_t>(kTrashKept + i)],
                  std::make_pair(std::string("SHARED"), versions[static_cast<std::size_t>(2 + i)]));
    std::string text, error;
    ASSERT_TRUE(TrashListing('B', text, error)) << error;
    EXPECT_NE(text.find("\nL21       deleted 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSHARED    replaced 2"), std::string::npos) << text;
}

TEST_F(FileUtilitiesTest, ARestoredListIsByteForByteTheDeletedOneAndANameInUseIsRefused) {
    const Bytes one = List("ONE", kThree, Numbered(3, 3, "a"));
    Begin({{"B:ONE.DOC", one}});
    ASSERT_EQ(Run(DeleteList, "one\r\r"), Status::Done);
    // A different list now has the name: five fields and one record, so a restore that wrote over
    // it would show.
    home.write('B', "ONE.DOC", List("ONE", kFive, Numbered(1, 5, "new")));

    std::string restored, warning, error;
    EXPECT_FALSE(RestoreList({"one", "", 'B'}, restored, warning, error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(Trash().size(), 1u) << "a refused restore leaves the list in the trash";

    // Names may be given in small letters; the list is found and comes back in capitals, as OTHER.
    ASSERT_TRUE(RestoreList({"one", "other", 'B'}, restored, warning, error)) << error;
    EXPECT_EQ(restored, "OTHER");
    EXPECT_EQ(warning, "");
    EXPECT_EQ(Read("B:OTHER.DOC"), List("OTHER", kThree, Numbered(3, 3, "a")))
        << "the records as they were, the header naming the list it came back as";
    EXPECT_TRUE(Trash().empty());

    // Goes through the trash a second time, now under the name the list was given on its return.
    ASSERT_EQ(Run(DeleteList, "other\r\r"), Status::Done);
    ASSERT_TRUE(RestoreList({"OTHER", "", 'B'}, restored, warning, error)) << error;
    EXPECT_EQ(Read("B:OTHER.DOC"), List("OTHER", kThree, Numbered(3, 3, "a")));
    EXPECT_FALSE(RestoreList({"gone", "", 'B'}, restored, warning, error));
    EXPECT_NE(error.find("no list GONE in the trash"), std::string::npos) << error;

    // What was put in the trash by hand under a list's name, and is no file,
    // stays there: a folder, or a link to a file elsewhere.
    const fs::path trash = home.drive('B') / kTrashFolder;
    fs::create_directory(trash / "20260101-101010-00-DIR.DOC");
    // The link leads to a proper list, so the refusal is due to its being a link and not to what
    // it points at.
    fs::create_symlink(home.drive('B') / "OTHER.DOC", trash / "20260101-101011-00-LINK.DOC");
    for (const char* name : {"dir", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RestoreList({name, "", 'B'}, restored, warning, error));
        EXPECT_NE(error.find("in the trash is not a list file"), std::string::npos) << error;
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"B:ONE.DOC", "B:OTHER.DOC"}));
    // A refused entry is neither moved nor removed, and the link is still a link, not a copy of
    // its target.
    EXPECT_TRUE(fs::is_directory(trash / "20260101-101010-00-DIR.DOC"));
    EXPECT_TRUE(fs::is_symlink(trash / "20260101-101011-00-LINK.DOC"));
}

class FileUtilitiesFaultTest : public FileUtilitiesTest {
  protected:
    // Runs op once without faults to count its file calls, then once for every
    // one of those calls failing (a full disk, a drive not ready), each error
    // given up. Afterwards the files must be exactly before (with message 140
    // after a full disk, which never stops the dialogue) or exactly after; or
    // kept, with message 141, when given; or, when given, done as well as
    // after, with nothing said.
    void Loop(const FileSet& before, const FileSet& after, const Operation& op,
              std::string_view keys, const std::function<void()>& prepare = {},
              const FileSet& kept = {}, const FileSet& done = {}) {
        // The run without faults must itself end in Done and in the expected files; otherwise the
        // call count would say nothing about the whole operation.
        Begin(before);
        if (prepare) prepare();
        // Noted after Begin and prepare, so the count covers the file calls of op alone.
        const int start = HeadlessFileCalls();
        ASSERT_EQ(Run(op, keys), Status::Done);
        const int calls = HeadlessFileCalls() - start;
        ASSERT_TRUE(Matches(after));
        for (FaultKind kind : {FaultKind::DiskFull, FaultKind::NotReady}) {
            for (int n = 1; n <= calls; ++n) {
                SCOPED_TRACE(
                    (kind == FaultKind::DiskFull ? "disk full at call " : "not ready at call ") +
                    std::to_string(n));
                Begin(before);
                if (prepare) prepare();
                // Set once the files are laid out, so call n is the nth call of op. The false
                // makes this a single failure: the calls after it work again, and the operation
                // can still tidy up.
                HeadlessFailFileCall(n, kind, false);
                const Status status = Run(op, keys);
                // A fault may hit a call that the result does not depend on, so the full result is
                // accepted at any n. An empty done or kept means that none was given; without that
                // test it would match two empty drives.
                if (Matches(after) || (!done.empty() && Matches(done))) {
                    EXPECT_EQ(status, Status::Done);
                    EXPECT_FALSE(Shown(140));
                } else if (!kept.empty() && Matches(kept)) {
                    EXPECT_TRUE(Shown(141));
                } else {
                    // A fatal failure leaves Loop at the first fault that spoils the files, but
                    // not the test that called it.
                    ASSERT_TRUE(Matches(before)) << "neither the old nor the new files";
                    EXPECT_EQ(status, Status::Cancelled);
                    if (kind == FaultKind::DiskFull) {
                        EXPECT_TRUE(Shown(140));
                    }
                }
            }
        }
    }

    // True when B and C hold exactly these files with exactly these bytes, so a working file left
    // over is enough for false. The trash is not compared, since Files leaves it out.
    bool Matches(const FileSet& files) const {
        std::vector<std::string> names;
        for (const auto& f : files) names.push_back(f.first);
        std::sort(names.begin(), names.end());
        // The names are compared first, so that Read is asked only for files that exist.
        if (Files() != names) return false;
        for (const auto& [path, bytes] : files)
            if (Read(path) != bytes) return false;
        return true;
    }
};

TEST_F(FileUtilitiesFaultTest, AFailedAppendLeavesBothListsAsTheyWere) {
    const Bytes first = List("FIRST", kThree, Numbered(12, 3, "a"));
    const Bytes second = List("SECOND", kFive, Numbered(9, 5, "b"));
    Records all = Numbered(12, 3, "a");
    // The second list has five fields and the first three, so each appended record keeps its first
    // three values.
    for (const auto& r : Numbered(9, 5, "b")) all.push_back({r[0], r[1], r[2]});
    Loop({{"B:FIRST.DOC", first}, {"B:SECOND.DOC", second}},
         {{"B:FIRST.DOC", List("FIRST", kThree, all)}, {"B:SECOND.DOC", second}}, AppendList,
         "first\rsecond\r\r");
}

// The rename of the file is the rename: a header that could not take the new
// name after it keeps the old one, and the list is read by its file's name.
TEST_F(FileUtilitiesFaultTest, ARenameInPlaceIsDoneOnceTheFileHasItsNewName) {
    const Records records = Numbered(10, 3, "a");
    // The two empty arguments stand for no preparation and no kept state. The last set is the done
    // one: the new file name over a header that still says OLD.
    Loop({{"B:OLD.DOC", List("OLD", kThree, records)}},
         {{"B:NEW.DOC", List("NEW", kThree, records)}}, RenameList, "old\rnew\r\r", {}, {},
         {{"B:NEW.DOC", List("OLD", kThree, records)}});
}

TEST_F(FileUtilitiesFaultTest, AFailedMoveKeepsTheOldListAndLeavesNoNewOne) {
    const Records records = Numbered(17, 3, "a");
    const Bytes old = List("OLD", kThree, records);
    const Bytes moved = List("NEW", kThree, records);
    Loop({{"B:OLD.DOC", old}}, {{"C:NEW.DOC", moved}}, RenameList, "c\rnew\r\r",
         [] {
             // Begin resets the console for every fault, so these keys must be queued again each
             // time, ahead of those Run adds.
             HeadlessPushText("old\r");
             HeadlessPushScan(Scan::Up);
         },
         {{"B:OLD.DOC", old}, {"C:NEW.DOC", moved}}); // the old file could not be deleted
}

TEST_F(FileUtilitiesFaultTest, AFailedCopyLeavesNoPartialFile) {
    // With 17 records the copy takes two full blocks and a third of one record, so faults strike
    // in the middle of the copying too. No kept or done state is given: a partial COPY.DOC matches
    // nothing and fails the test.
    const Bytes original = List("PEOPLE", kFive, Numbered(17, 5, "a"));
    Loop({{"B:PEOPLE.DOC", original}},
         {{"B:PEOPLE.DOC", original}, {"C:COPY.DOC", List("COPY", kFive, Numbered(17, 5, "a"))}},
         CopyList, "c\rcopy\r\r", [] {
             HeadlessPushText("people\r");
             HeadlessPushScan(Scan::Up);
         });
}

TEST_F(FileUtilitiesFaultTest, ADeleteThatFailsSaysSoAndKeepsTheList) {
    const Bytes one = List("ONE", kThree, Numbered(2, 3, "a"));
    // The empty set after the delete means no list on either drive; the trash does not count.
    Loop({{"B:ONE.DOC", one}}, {}, DeleteList, "one\r\r");
    // The delete is the last file call: a drive not ready there, given up.
    Begin({{"B:ONE.DOC", one}});
    // The calls of an undisturbed delete are counted first, so the number of the last one need not
    // be written down here and may change.
    const int start = HeadlessFileCalls();
    Run(DeleteList, "one\r\r");
    const int calls = HeadlessFileCalls() - start;
    Begin({{"B:ONE.DOC", one}});
    HeadlessFailFileCall(calls, FaultKind::NotReady, false);
    EXPECT_EQ(Run(DeleteList, "one\r\r"), Status::Cancelled);
    EXPECT_TRUE(Shown(142));
    EXPECT_EQ(Read("B:ONE.DOC"), one);
}

TEST_F(FileUtilitiesFaultTest, ADriveLostAfterTheRenameKeepsTheNewName) {
    const Records records = Numbered(4, 3, "a");
    const Bytes old = List("OLD", kThree, records);
    Begin({{"B:OLD.DOC", old}});
    // If an undisturbed rename makes N calls, the rename itself is N - 2, the open N - 1 and the
    // header write N. A new file call at the end of RenameList would shift the fault set below.
    const int start = HeadlessFileCalls();
    Run(RenameList, "old\rnew\r\r");
    const int calls = HeadlessFileCalls() - start; // ... rename, open, header write
    // The drive fails for good from the open of the renamed file on.
    Begin({{"B:OLD.DOC", old}});
    // With true the fault lasts, so the header write cannot succeed either, unlike the single
    // failures of Loop.
    HeadlessFailFileCall(calls - 1, FaultKind::NotReady, true);
    EXPECT_EQ(Run(RenameList, "old\rnew\r\r"), Status::Done);
    HeadlessClearFaults();
    EXPECT_EQ(Files(), std::vector<std::string>{"B:NEW.DOC"});
    EXPECT_EQ(Read("B:NEW.DOC"), old) << "the records and the header as they were";
    EXPECT_FALSE(Shown(140));
}

} // namespace
} // namespace rx
