// The record form in browse mode: paging, the ends of the list, deleting and
// closing up, Esc with and without changes, find-next.
#include <gtest/gtest.h>

#include "entry/record_entry.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"
#include "storage/record_transfer.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using test::ListFileBytes;
using Records = std::vector<std::vector<std::string>>;

// Drives the record form from a script. A test queues keys and takes marks in s first, then calls
// Browse(), which runs the whole script; only after that can the screens at the marks and the file
// be examined.
class BrowseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartUp());
        // The lists are set up after StartUp() and before any list is opened, since
        // LoadFieldNames() and the record cache fill them. The two lists of names get the name
        // capacity, the four record buffers the value capacity.
        for (FieldList* l : {&NameMap, &ChosenNames}) InitialiseFieldList(*l, kNameCapacity);
        for (FieldList* l : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
            InitialiseFieldList(*l, kValueCapacity);
        DataDrive = 'B';
        SearchActive = false;
    }
    // The search state is global and would otherwise stay switched on for whichever test runs
    // next.
    void TearDown() override { SearchActive = false; }
    // Opens LIST.DOC holding records, browses it with the keys pushed, closes it.
    Status Browse(const Records& records) {
        // Kept as a member so that a test can show the file was left byte for byte as it was.
        original = ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, records);
        home.write('B', "LIST.DOC", original);
        MakeFcb(ListFcb, 'B', "LIST", "DOC");
        FileStatus fs;
        FcbOpen(ListFcb, fs);
        EXPECT_EQ(fs, FileStatus::Ok);
        // The list file is addressed in records of 512 bytes, so the size must be set before the
        // names and the first block are read.
        ListFcb.setRecordSize(512);
        Status status = Status::CarryOn;
        LoadFieldNames(status);
        EXPECT_NE(status, Status::Cancelled);
        DataDriveFree(); // as the callers of the browse do
        // StartRecordCache() loads the block at CurrentRecord, so the record number has to be set
        // first.
        CurrentRecord = 1;
        StartRecordCache();
        ClearScreen();
        s.Run([&] { EditRecords(status, EntryMode::Browse, SaveRule::WhenChanged); });
        // A cancelled browse must not reach CloseList(), which writes changed records back;
        // abandoning the file leaves it as it was on disk.
        if (status != Status::Cancelled)
            CloseList();
        else
            FcbAbandon(ListFcb);
        return status;
    }
    // The record number on the status line of the screen after mark.
    std::string ShownNumber(std::size_t mark) { return test::ScreenText(s.At(mark), 24, 76, 3); }
    // The first characters of the one field (row 9, value column 27) after mark.
    std::string ShownValue(std::size_t mark, int n = 1) {
        return test::ScreenText(s.At(mark), 9, 27, n);
    }
    bool Shows(std::size_t mark, uint8_t block) {
        return test::ScreenShowsBlock(s.At(mark), block);
    }
    test::TestHome home;
    test::Session s;
    Bytes original;
};

TEST_F(BrowseTest, DeletingRecordsTwoAndFourClosesUpTheList) {
    const Records five = {{"one"}, {"two"}, {"three"}, {"four"}, {"five"}};
    // The first round goes from 1 to 2, marks it and lands on 3; the second goes from 3 to 4,
    // marks it and lands on 5.
    for (int i = 0; i < 2; ++i) { // records 2 and 4 marked, each time on to the next
        s.Press(Scan::PgDn);
        s.Press(Scan::F5);
        s.Press(Scan::F10);
    }
    const std::size_t onFive = s.Mark();
    s.Press(Scan::F10);
    Browse(five);
    const Bytes now = home.read('B', "LIST.DOC");
    const Bytes want =
        ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, {{"one"}, {"three"}, {"five"}});
    EXPECT_EQ(test::FirstDifference(now, want), "same");
    // The checks below index up to 0x300, so a shorter file has to stop the test here.
    ASSERT_GE(now.size(), 0x301u);
    // The table at 0x200 gives the file record of each list record. Three records closed up occupy
    // file records 2, 3 and 4, so the first entry is 2 and the third 4.
    EXPECT_EQ(now[0x200], 2);
    EXPECT_EQ(now[0x202], 4);
    EXPECT_EQ(now[0x300], 4);
    EXPECT_EQ(ShownNumber(onFive), "3  ") << "the fifth record is the third one left";
}

// With a single record, F5 and F10 only ring the bell and the form stays open, which is why a
// second F10 is needed to leave.
TEST_F(BrowseTest, TheLastRecordCannotBeDeleted) {
    s.Press(Scan::F5);
    s.Press(Scan::F10);
    s.Press(Scan::F10);
    Browse({{"only"}});
    EXPECT_EQ(HeadlessBellCount(), 1);
    EXPECT_EQ(home.read('B', "LIST.DOC"), original) << "nothing changed, nothing written";
}

// The key that answers a message is used up by it: PgDn at message 35 returns to a and does not go
// on to b, and PgUp at message 34 returns to b, not a.
TEST_F(BrowseTest, PagingPastEitherEnd) {
    s.Press(Scan::PgUp);
    const std::size_t beforeFirst = s.Mark();
    s.Press(Scan::PgDn); // answers message 35
    const std::size_t backOnFirst = s.Mark();
    s.Press(Scan::PgDn); // to b
    s.Press(Scan::PgDn); // past the end
    const std::size_t pastLast = s.Mark();
    s.Press(Scan::PgUp); // answers message 34
    const std::size_t backOnLast = s.Mark();
    s.Press(Scan::F10);
    Browse({{"a"}, {"b"}});
    EXPECT_TRUE(Shows(beforeFirst, 35));
    EXPECT_EQ(ShownValue(backOnFirst), "a") << "still on the first record";
    EXPECT_TRUE(Shows(pastLast, 34));
    EXPECT_EQ(ShownValue(backOnLast), "b") << "still on the last record";
}

TEST_F(BrowseTest, CtrlHomeAndCtrlEndSkipMarkedRecords) {
    s.Press(Scan::CtrlEnd);
    // Taken before c is marked, so the screen still counts three records.
    const std::size_t atEnd = s.Mark();
    s.Press(Scan::F5); // c marked; on past the end
    s.Press(Scan::F10);
    s.Press(Scan::PgUp); // message 34: back to b
    s.Press(Scan::CtrlHome);
    s.Press(Scan::PgDn);
    s.Press(Scan::F10);
    Browse({{"a"}, {"b"}, {"c"}});
    EXPECT_EQ(ShownValue(atEnd), "c");
    EXPECT_EQ(ShownNumber(atEnd), "3  ");
    EXPECT_EQ(test::FirstDifference(
                  home.read('B', "LIST.DOC"),
                  ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, {{"a"}, {"b"}})),
              "same");
}

// The number shown counts unmarked records up to the current one: with b marked, a is 1 and c is
// 2. PgUp from c must pass over b to a, and PgDn must pass over it again to c.
TEST_F(BrowseTest, NextSkipsMarkedRecordsAndCountsOnlyUnmarkedOnes) {
    s.Press(Scan::PgDn);
    s.Press(Scan::F5); // b marked: c shown as 2
    s.Press(Scan::F10);
    const std::size_t afterDelete = s.Mark();
    s.Press(Scan::PgUp);
    const std::size_t previous = s.Mark();
    s.Press(Scan::PgDn);
    const std::size_t next = s.Mark();
    s.Press(Scan::F10);
    Browse({{"a"}, {"b"}, {"c"}});
    EXPECT_EQ(ShownValue(afterDelete), "c");
    EXPECT_EQ(ShownNumber(afterDelete), "2  ");
    EXPECT_EQ(ShownValue(previous), "a") << "previous skips the marked record";
    EXPECT_EQ(ShownValue(next), "c");
}

// A screen is recorded at each key read, so exactly one screen means the single Esc was enough; a
// question would have needed a second read.
TEST_F(BrowseTest, EscWithoutChangesLeavesAtOnce) {
    s.Esc();
    EXPECT_EQ(Browse({{"a"}}), Status::Cancelled);
    EXPECT_EQ(HeadlessScreensAtReads().size(), 1u) << "no message 54";
}

// The first Esc brings up message 54 and the second answers it. The typed X is dropped, and the
// file must equal the original bytes.
TEST_F(BrowseTest, EscAfterAChangeAsksAndEscAgainAbandons) {
    s.Type("X\r");
    s.Esc();
    const std::size_t asked = s.Mark();
    s.Esc();
    EXPECT_EQ(Browse({{"a"}, {"b"}}), Status::Cancelled);
    EXPECT_TRUE(Shows(asked, 54));
    EXPECT_EQ(home.read('B', "LIST.DOC"), original);
}

// Typing X into the field that holds "a" replaces the value, so the file must hold "X" and not
// "Xa", with record b as before.
TEST_F(BrowseTest, AChangedRecordIsWrittenAnUnchangedOneIsNot) {
    s.Type("X\r");
    s.Press(Scan::F10);
    Browse({{"a"}, {"b"}});
    EXPECT_EQ(home.read('B', "LIST.DOC"),
              ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, {{"X"}, {"b"}}));
}

// The search starts after the current record: anne also matches but is where the browse begins, so
// the first F8 passes bob and stops at dan. The second finds nothing in eve and does not wrap
// round to anne.
TEST_F(BrowseTest, FindNextGoesToTheNextMatchOrSaysThereIsNone) {
    SearchActive = true;
    // Upper case, while the records are in lower case, so the match must ignore case.
    SearchText.assign("AN");
    SearchField = 1;
    s.Press(Scan::F8);
    const std::size_t found = s.Mark();
    s.Press(Scan::F8);
    const std::size_t noneLeft = s.Mark();
    // The letter only dismisses the message; the last check shows it was not typed into the field.
    s.Type("k");
    const std::size_t afterMessage = s.Mark();
    s.Press(Scan::F10);
    Browse({{"anne"}, {"bob"}, {"dan"}, {"eve"}});
    EXPECT_EQ(ShownValue(found, 3), "dan");
    EXPECT_EQ(ShownNumber(found), "3  ");
    EXPECT_TRUE(Shows(noneLeft, 87)) << "no further match";
    EXPECT_EQ(ShownValue(afterMessage, 3), "dan");
}

} // namespace
} // namespace rx
