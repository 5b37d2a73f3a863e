// Finding a text in one field of the records, or in every field: containment with the capitals
// of a to z only, and where the scan leaves CurrentRecord.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"
#include "support/list_fixture.h"
#include "support/test_home.h"

namespace rx {
namespace {

PString<40> Text(const std::string& s) {
    PString<40> t;
    t.assign(s);
    return t;
}

class FindNextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartUp());
        InitialiseFieldList(NameMap, kNameCapacity);
        for (FieldList* l : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
            InitialiseFieldList(*l, kValueCapacity);
        // Field 2 of records 1 to 6.
        const std::vector<std::string> towns = {"",           "John Smith", "Caf\x82 Nord",
                                                "BLACKSMITH", "Smithfield", "Sm"};
        std::vector<std::vector<std::string>> records;
        for (std::size_t k = 0; k < towns.size(); ++k)
            records.push_back({"r" + std::to_string(k + 1), towns[k]});
        home.write('B', "S.DOC",
                   test::ListFileBytes("S", "01-01-01", "01-01-01", {"N", "T"}, records));
        MakeFcb(ListFcb, 'B', "S", "DOC");
        FileStatus status = FileStatus::Failed;
        FcbOpen(ListFcb, status);
        ASSERT_EQ(status, FileStatus::Ok);
        ListFcb.setRecordSize(512);
        Status opened = Status::CarryOn;
        LoadFieldNames(opened);
        ASSERT_EQ(NameMap.count, 2);
        CurrentRecord = 1;
        StartRecordCache();
    }
    void TearDown() override { FcbAbandon(ListFcb); }
    test::TestHome home;
};

TEST_F(FindNextTest, FirstRecordFromWhereTheScanStarts) {
    const struct {
        const char* text; // in capitals, as SearchList passes it
        int start;
        bool found;
        int record; // CurrentRecord afterwards
    } cases[] = {
        {"SMI", 1, true, 2},          // John Smith: the first in record order
        {"SMI", 3, true, 4},          // BLACKSMITH
        {"SMITHFIELDS", 5, false, 4}, // longer than the value: never
        {"", 1, true, 2},             // an empty text: the first value that is not empty
        {"CAF\x90", 1, true, 3},      // Café: é folded to its capital É
        {"CAF\x8A", 1, false, 0},     // è has no capital: other accents differ
        {"SM", 6, true, 6},           // the whole value
        {"SMI", 7, false, 6},         // one past the end: nothing examined
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        CurrentRecord = static_cast<uint16_t>(c.start);
        bool found = !c.found;
        FindNext(kValueCapacity, Text(c.text), 2, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(CurrentRecord, c.record);
        EXPECT_EQ(KeyRec.count, 0) << "the scan buffer is emptied";
    }
}

TEST_F(FindNextTest, EveryFieldFindsTheFirstRecordWithTheTextInAnyFieldAndSaysWhichField) {
    const struct {
        const char* text;
        int start;
        bool found;
        int record; // CurrentRecord afterwards
        int field;  // SearchMatchField
    } cases[] = {
        {"R3", 1, true, 3, 1},    // field 1
        {"SMI", 1, true, 2, 2},   // field 2
        {"R", 4, true, 4, 1},     // field 1 (r4) before field 2 of the same record
        {"FIELD", 1, true, 5, 2}, // Smithfield
        {"ZZ", 2, false, 1, 0},   // in no field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        CurrentRecord = static_cast<uint16_t>(c.start);
        bool found = !c.found;
        FindNext(kValueCapacity, Text(c.text), kEveryField, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(CurrentRecord, c.record);
        EXPECT_EQ(SearchMatchField, c.field);
    }
}

TEST_F(FindNextTest, TheValuesReadAreNotChanged) {
    bool found = false;
    FindNext(kValueCapacity, Text("SMI"), 2, found);
    ASSERT_TRUE(found);
    ResetFieldList(WorkRec, 2, kValueCapacity);
    ReadRecord(WorkRec);
    EXPECT_EQ(std::string(WorkRec.entry(2).value.view()), "John Smith");
    EXPECT_EQ(ListChanged, 0);
}

} // namespace
} // namespace rx
