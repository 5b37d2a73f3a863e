// Field lists and the empty list header.
#include <gtest/gtest.h>

#include "entry/create_list.h"
#include "storage/field_list.h"
#include "storage/list_file.h"

namespace rx {
namespace {

// Checks field lists and the empty list header by calling the storage functions on local lists and
// the shared header, then comparing entries or bytes one at a time. Fill gives entries 1 to n a
// value, the Skipped mode and a zero include flag, the opposite of what a reset writes, so a later
// reset, drop or clear shows in the entries it touched. Entries count from 1, and a list is
// initialised before it is filled.
void Fill(FieldList& list, int n) {
    list.count = static_cast<uint16_t>(n);
    for (int i = 1; i <= n; ++i) {
        list.entry(i).set("V" + std::to_string(i));
        list.entry(i).inputMode = InputMode::Skipped;
        list.entry(i).include = 0;
    }
}

TEST(FieldList, CapacitiesAndTheCommandBox) {
    FieldList names;
    InitialiseFieldList(names, kNameCapacity);
    EXPECT_EQ(names.count, 0);
    EXPECT_EQ(names.entry(10).capacity, 8);
    EXPECT_EQ(names.entry(11).capacity, 2);
    EXPECT_EQ(names.entry(11).row, 21);
    EXPECT_EQ(names.entry(11).column, 55);
    names.entry(1).set("ABCDEFGHIJK");
    EXPECT_EQ(names.entry(1).value.view(), "ABCDEFGH") << "values never outgrow the capacity";
}

TEST(FieldList, ResetAppendDropClear) {
    FieldList list;
    InitialiseFieldList(list, kNameCapacity);
    Fill(list, 6);
    // Six entries are filled but three are asked for, so entries 4 to 6 show where the reset
    // stops.
    ResetFieldList(list, 3, 8);
    EXPECT_EQ(list.count, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.entry(i).value.len, 0);
        EXPECT_EQ(list.entry(i).inputMode, InputMode::Stop);
        EXPECT_EQ(list.entry(i).include, 1);
    }
    EXPECT_EQ(list.entry(4).value.view(), "V4") << "entries beyond are left as they were";
    EXPECT_EQ(list.entry(4).inputMode, InputMode::Skipped);

    AppendEmptyFields(list, 2, 40);
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(list.entry(5).capacity, 8) << "the capacity argument is not used";
    // 5 + 9 would be 14, so the count stops at 10.
    AppendEmptyFields(list, 9, 8);
    EXPECT_EQ(list.count, 10) << "never more than ten fields";

    list.entry(10).set("LAST");
    // Entry 10 was given a value first, so its emptying can be seen; 10 - 2 leaves 8.
    DropLastFields(list, 2);
    EXPECT_EQ(list.count, 8);
    EXPECT_EQ(list.entry(10).value.len, 0);

    Fill(list, 5);
    ClearFieldList(list);
    EXPECT_EQ(list.count, 0);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(list.entry(i).value.len, 0);
    ClearFieldList(list);
    EXPECT_EQ(list.count, 0);
}

TEST(FieldList, SelectFieldsCopiesValuesAndIncludeFlags) {
    FieldList source, target;
    InitialiseFieldList(source, kValueCapacity);
    InitialiseFieldList(target, kValueCapacity);
    Fill(source, 4);
    source.entry(1).include = 1;
    target.entry(1).row = 7;
    // The zero ends the numbers, and their order sets the target order: source entry 3 goes to 1,
    // entry 1 to 2.
    const uint16_t numbers[] = {3, 1, 0};
    SelectFields(source, numbers, target);
    EXPECT_EQ(target.count, 2);
    EXPECT_EQ(target.entry(1).value.view(), "V3");
    EXPECT_EQ(target.entry(2).value.view(), "V1");
    EXPECT_EQ(target.entry(1).include, 0);
    EXPECT_EQ(target.entry(2).include, 1);
    EXPECT_EQ(target.entry(1).inputMode, InputMode::Skipped);
    EXPECT_EQ(target.entry(2).inputMode, InputMode::Skipped);
    EXPECT_EQ(target.entry(1).row, 7) << "positions are not touched";
}

TEST(ListHeader, InitialisedHeaderBytes) {
    // Filled with 0xAA first, so a byte the initialisation fails to write is caught.
    ListHeader.b.fill(0xAA);
    InitListHeader();
    for (int i = 0; i < kHeaderSize; ++i) {
        uint8_t want = 0;
        if (i < 0x28 || (i >= 0x1BA && i < 0x1C2)) want = ' ';
        if (i == 0x300 || i == 0x1FE) want = 1;
        ASSERT_EQ(ListHeader.b[i], want) << "offset " << i;
    }
    EXPECT_EQ(RecordPrefix[0], 0x01);
    EXPECT_EQ(RecordPrefix[8], 0xAF);
    EXPECT_EQ(RecordPrefix[9], 0x2E);
    EXPECT_EQ(RecordPrefix[88], 0x2E);
    EXPECT_EQ(RecordPrefix[89], 0xAE);
}

} // namespace
} // namespace rx
