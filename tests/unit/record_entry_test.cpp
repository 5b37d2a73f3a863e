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
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using test::ListFileBytes;
using Records = std::vector<std::vector<std::string>>;

class BrowseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartUp());
        for (FieldList* l : {&NameMap, &ChosenNames}) InitialiseFieldList(*l, kNameCapacity);
        for (FieldList* l : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
            InitialiseFieldList(*l, kValueCapacity);
        DataDrive = 'B';
        SearchActive = false;
    }
    void TearDown() override { SearchActive = false; }
    // Opens LIST.DOC holding records, browses it with the keys, closes it.
    Status Browse(const Records& records, std::initializer_list<KeyPress> keys) {
        original = ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, records);
        home.write('B', "LIST.DOC", original);
        MakeFcb(ListFcb, 'B', "LIST", "DOC");
        FileStatus fs;
        FcbOpen(ListFcb, fs);
        EXPECT_EQ(fs, FileStatus::Ok);
        ListFcb.setRecordSize(512);
        Status status = Status::CarryOn;
        LoadFieldNames(status);
        EXPECT_NE(status, Status::Cancelled);
        DataDriveFree(); // as the callers of the browse do
        CurrentRecord = 1;
        StartRecordCache();
        ClearScreen();
        for (KeyPress k : keys) HeadlessPushKey(k.ch, k.ext);
        HeadlessRecordScreens(true);
        HeadlessSetExhaustedLimit(0);
        EditRecords(status, EntryMode::Browse, SaveRule::WhenChanged);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        if (status != Status::Cancelled)
            CloseList();
        else
            FcbAbandon(ListFcb);
        return status;
    }
    // The record number on the status line at key read k.
    std::string ShownNumber(std::size_t k) {
        return test::ScreenText(HeadlessScreensAtReads().at(k), 24, 76, 3);
    }
    std::string ShownValue(std::size_t k) {
        // One field: row 9, value column 27.
        return test::ScreenText(HeadlessScreensAtReads().at(k), 9, 27, 10);
    }
    bool Shows(std::size_t k, uint8_t block) {
        return test::ScreenShowsBlock(HeadlessScreensAtReads().at(k), block);
    }
    test::TestHome home;
    Bytes original;
};

constexpr KeyPress S(uint16_t scan) {
    return {0, scan};
}
constexpr KeyPress C(char c) {
    return {static_cast<uint8_t>(c), 0};
}
const KeyPress kEsc{Char::Esc, 0};

TEST_F(BrowseTest, DeletingRecordsTwoAndFourClosesUpTheList) {
    const Records five = {{"one"}, {"two"}, {"three"}, {"four"}, {"five"}};
    Browse(five, {S(Scan::PgDn), S(Scan::F5), S(Scan::F10), // record 2 marked, on to 3
                  S(Scan::PgDn), S(Scan::F5), S(Scan::F10), // record 4 marked, on to 5
                  S(Scan::F10)});
    const Bytes now = home.read('B', "LIST.DOC");
    const Bytes want =
        ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, {{"one"}, {"three"}, {"five"}});
    EXPECT_EQ(test::FirstDifference(now, want), "same");
    ASSERT_GE(now.size(), 0x301u);
    EXPECT_EQ(now[0x200], 2);
    EXPECT_EQ(now[0x202], 4);
    EXPECT_EQ(now[0x300], 4);
    EXPECT_EQ(ShownNumber(6), "3  ") << "the fifth record is the third one left";
}

TEST_F(BrowseTest, TheLastRecordCannotBeDeleted) {
    Browse({{"only"}}, {S(Scan::F5), S(Scan::F10), S(Scan::F10)});
    EXPECT_EQ(HeadlessBellCount(), 1);
    EXPECT_EQ(home.read('B', "LIST.DOC"), original) << "nothing changed, nothing written";
}

TEST_F(BrowseTest, PagingPastEitherEnd) {
    Browse({{"a"}, {"b"}}, {S(Scan::PgUp), S(Scan::PgDn), // message 35, then on
                            S(Scan::PgDn), S(Scan::PgDn), // to b, past the end: message 34
                            S(Scan::PgUp), S(Scan::F10)});
    EXPECT_TRUE(Shows(1, 35));
    EXPECT_EQ(ShownValue(2).substr(0, 1), "a") << "still on the first record";
    EXPECT_TRUE(Shows(4, 34));
    EXPECT_EQ(ShownValue(5).substr(0, 1), "b") << "still on the last record";
}

TEST_F(BrowseTest, CtrlHomeAndCtrlEndSkipMarkedRecords) {
    Browse({{"a"}, {"b"}, {"c"}},
           {S(Scan::CtrlEnd), S(Scan::F5), S(Scan::F10), // c marked; on past the end
            S(Scan::PgUp),                               // message 34: back to b
            S(Scan::CtrlHome), S(Scan::PgDn), S(Scan::F10)});
    EXPECT_EQ(ShownValue(1).substr(0, 1), "c");
    EXPECT_EQ(ShownNumber(1), "3  ");
    EXPECT_EQ(test::FirstDifference(
                  home.read('B', "LIST.DOC"),
                  ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, {{"a"}, {"b"}})),
              "same");
}

TEST_F(BrowseTest, NextSkipsMarkedRecordsAndCountsOnlyUnmarkedOnes) {
    Browse({{"a"}, {"b"}, {"c"}},
           {S(Scan::PgDn), S(Scan::F5), S(Scan::F10), // b marked: c shown as 2
            S(Scan::PgUp), S(Scan::PgDn), S(Scan::F10)});
    EXPECT_EQ(ShownValue(3).substr(0, 1), "c");
    EXPECT_EQ(ShownNumber(3), "2  ");
    EXPECT_EQ(ShownValue(4).substr(0, 1), "a") << "previous skips the marked record";
    EXPECT_EQ(ShownValue(5).substr(0, 1), "c");
}

TEST_F(BrowseTest, EscWithoutChangesLeavesAtOnce) {
    EXPECT_EQ(Browse({{"a"}}, {kEsc}), Status::Cancelled);
    EXPECT_EQ(HeadlessScreensAtReads().size(), 1u) << "no message 54";
}

TEST_F(BrowseTest, EscAfterAChangeAsksAndEscAgainAbandons) {
    EXPECT_EQ(Browse({{"a"}, {"b"}}, {C('X'), C('\r'), kEsc, kEsc}), Status::Cancelled);
    EXPECT_TRUE(Shows(3, 54));
    EXPECT_EQ(home.read('B', "LIST.DOC"), original);
}

TEST_F(BrowseTest, AChangedRecordIsWrittenAnUnchangedOneIsNot) {
    Browse({{"a"}, {"b"}}, {C('X'), C('\r'), S(Scan::F10)});
    EXPECT_EQ(home.read('B', "LIST.DOC"),
              ListFileBytes("LIST", "01-01-01", "01-01-01", {"NAME"}, {{"X"}, {"b"}}));
}

TEST_F(BrowseTest, FindNextGoesToTheNextMatchOrSaysThereIsNone) {
    SearchActive = true;
    SearchText.assign("AN");
    SearchField = 1;
    Browse({{"anne"}, {"bob"}, {"dan"}, {"eve"}}, {S(Scan::F8), S(Scan::F8), C('k'), S(Scan::F10)});
    EXPECT_EQ(ShownValue(1).substr(0, 3), "dan");
    EXPECT_EQ(ShownNumber(1), "3  ");
    EXPECT_TRUE(Shows(2, 87)) << "no further match";
    EXPECT_EQ(ShownValue(3).substr(0, 3), "dan");
}

} // namespace
} // namespace rx
