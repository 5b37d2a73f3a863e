// The record form layout helpers and the status line.
#include <gtest/gtest.h>

#include "entry/record_form.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "screen/field_column.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "support/test_home.h"

namespace rx {
namespace {

// Each test starts from a fresh home and a cleared screen image, so the cells it checks hold what
// the test or the helper under test put there.
class RecordFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartUp());
        ClearScreen();
    }
    // Reads only the character byte, [0], of n neighbouring cells; the attribute byte, [1], has to
    // be checked separately.
    std::string Text(int row, int column, int n) {
        std::string s;
        for (int c = column; c < column + n; ++c)
            s.push_back(static_cast<char>(ImageCell(row, c)[0]));
        return s;
    }
    test::TestHome home;
};

TEST_F(RecordFormTest, PutNumber3) {
    const struct {
        int n;
        const char* text;
    } cases[] = {{7, "7  "}, {254, "254"}, {0, "0  "}, {30, "30 "}, {100, "100"}};
    for (auto c : cases) {
        // Three cells of 'x' in attribute 9 lie under the number, so a position PutNumber3 skipped
        // would show in the text or in the attribute.
        FillCells(ImageCell(3, 10), 'x', 9, 3);
        PutNumber3(3, 10, c.n, 15);
        EXPECT_EQ(Text(3, 10, 3), c.text);
        EXPECT_EQ(ImageCell(3, 10)[1], 15);
        if (c.text[2] == ' ') {
            EXPECT_EQ(ImageCell(3, 12)[1], 1) << "blanks in attribute 1";
        }
    }
}

TEST_F(RecordFormTest, CentredFirstRow) {
    // The rectangle gives first row, first column, last row, last column, so rows 5 to 14 make
    // ten. Five lines leave five rows over and the odd one goes below: 5 + 2 = 7.
    const Rect box{5, 13, 14, 66};
    EXPECT_EQ(CentredFirstRow(box, 10), 5);
    EXPECT_EQ(CentredFirstRow(box, 5), 7);
    EXPECT_EQ(CentredFirstRow(box, 1), 9);
    EXPECT_EQ(CentredFirstRow(kFieldNameFormBox, 3), 12);
}

TEST_F(RecordFormTest, NumberFieldLinesForTenLines) {
    FillCells(ImageCell(5, 14), '*', 9, 1);
    NumberFieldLines(5, 13, 10);
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(ImageCell(4 + k, 13)[0], '0' + k);
        EXPECT_EQ(ImageCell(4 + k, 15)[0], '.');
    }
    EXPECT_EQ(ImageCell(5, 14)[0], '*') << "the column between is left alone";
    // From 10 on the number needs the column that stayed free in the lines above: row 14 has 1, 0
    // and the point in columns 13 to 15.
    EXPECT_EQ(Text(14, 13, 3), "10.");
}

TEST_F(RecordFormTest, FourFieldRecordFormPositions) {
    InitialiseFieldList(NameMap, kNameCapacity);
    InitialiseFieldList(WorkRec, kValueCapacity);
    ResetFieldList(NameMap, 4, 8);
    ResetFieldList(WorkRec, 4, 40);
    const char* names[] = {"NAME", "STREET", "TOWN", "CODE"};
    for (int i = 1; i <= 4; ++i) NameMap.entry(i).set(names[i - 1]);
    // Set before the form is shown, because ShowRecordForm chooses the colour of a value area by
    // the field's mode: attribute 1 here, 4 for the others.
    WorkRec.entry(3).inputMode = InputMode::Skipped;
    ShowRecordForm(kRecordFormBox, WorkRec);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(NameMap.entry(i).row, 7 + i);
        EXPECT_EQ(NameMap.entry(i).column, 17);
        EXPECT_EQ(WorkRec.entry(i).row, 7 + i);
        EXPECT_EQ(WorkRec.entry(i).column, 27);
        const uint8_t want = i == 3 ? 1 : 4;
        EXPECT_EQ(ImageCell(7 + i, 27)[1], want) << i;
        // Column 66 is the last of the 40 columns that start at 27.
        EXPECT_EQ(ImageCell(7 + i, 66)[1], want) << i;
    }
    EXPECT_EQ(ImageCell(8, 67)[1], 1) << "the area ends at the box";
    EXPECT_EQ(Text(8, 13, 8), "1 . NAME") << "the point two columns right of the digit";
}

TEST_F(RecordFormTest, StatusLineWritesOnlyItsGaps) {
    ListHeader.b.fill(' ');
    ListHeader.b[0] = 'A';
    ListHeader.b[1] = 'B';
    ListHeader.b[2] = 'C';
    FillCells(ImageCell(24, 0), '-', 20, 80);
    DataDriveFreeCount = 17;
    CurrentRecord = 254;
    ShowStatusLine(kStatusListName | kStatusRoomLeft | kStatusRecordNumber);
    // The name starts in column 11 and only its three letters are written; the blanks that pad it
    // in the header leave the dashes as they were.
    EXPECT_EQ(HeadlessRowText(24).substr(10, 10), "-ABC------");
    EXPECT_EQ(HeadlessRowText(24).substr(51, 3), "17 ");
    EXPECT_EQ(HeadlessRowText(24).substr(76, 3), "254");
    EXPECT_EQ(ImageCell(24, 11)[1], 20) << "the name keeps the block's colour";
}

} // namespace
} // namespace rx
