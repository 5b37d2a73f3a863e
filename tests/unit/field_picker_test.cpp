// The field picker: picks, repeats, limits, pick-all, word numbers, the edges
// of the bar, and what the screen shows of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/field_picker.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

Key Digit(char d) {
    return {static_cast<uint16_t>(d), 0};
}

// Five names centred in rows 6 to 15: lines 1 to 5 stand on rows 8 to 12, the
// bar from column 18 to 29, marks at column 31, word numbers at column 33.
constexpr int kFirstRow = 8, kMarkColumn = 31, kWordColumn = 33;

// Each test queues its keys, runs the picker through Pick and then compares what it left behind:
// the picks in order, the input modes in NameMap and the cells of the screen image. NameMap
// outlives a test, so SetUp builds its five entries again each time.
class FieldPickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartUp());
        HeadlessSetExhaustedLimit(0);
        InitialiseFieldList(NameMap, kNameCapacity);
        ResetFieldList(NameMap, 5, kNameCapacity);
        const char* names[] = {"NAME", "STREET", "TOWN", "CODE", "PHONE"};
        // Entries count from 1, so names[0] goes to entry 1, the same number that a pick of that
        // line holds.
        for (int i = 1; i <= 5; ++i) NameMap.entry(i).set(names[i - 1]);
    }
    // The keys have to be queued before the call, because PickFields reads them until one of them
    // ends it. An empty queue afterwards shows that it ended on the last key and not on an earlier
    // one.
    void Pick(const PickOptions& options, const std::vector<Key>& keys) {
        Push(keys);
        PickFields(NameMap, options, picked, status);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
    }
    // Keeps the order of picking and skips zero slots, so 3, 1, 0, 0 gives {3, 1}. A zero between
    // two picks would not show here.
    std::vector<int> Picks() const {
        std::vector<int> v;
        for (uint16_t line : picked)
            if (line != 0) v.push_back(line);
        return v;
    }
    std::string Modes() const {
        std::string s;
        for (int i = 1; i <= NameMap.count; ++i)
            s.push_back(NameMap.entry(i).inputMode == InputMode::Stop ? 'P' : '.');
        return s;
    }
    std::string Marks() const {
        std::string s;
        for (int line = 1; line <= NameMap.count; ++line)
            s.push_back(static_cast<char>(ImageCell(kFirstRow + line - 1, kMarkColumn)[0]));
        return s;
    }
    TestHome home;
    PickedFields picked{};
    // No test expects Done, so a picker that left the status alone would fail the first check.
    Status status = Status::Done;
};

constexpr PickOptions kPlain{.maxPicks = 10, .markOff = '-', .markOn = '*'};
constexpr PickOptions kRepeat{.maxPicks = 10, .allowRepeat = true, .markOff = '-', .markOn = '*'};
constexpr PickOptions kOne{.maxPicks = 1, .markOff = '-', .markOn = '*'};
constexpr PickOptions kAll{.allowAll = true, .maxPicks = 10, .markOff = '-', .markOn = '*'};
constexpr PickOptions kOneOrAll{.allowAll = true, .maxPicks = 1, .markOff = '-', .markOn = '*'};
// In word mode the mark shows the side words are counted from: 0x11 from the right after F4, 0x10
// from the left.
constexpr PickOptions kWords{.maxPicks = 5, .wordMode = true, .markOff = 0x10, .markOn = 0x11};

TEST_F(FieldPickerTest, PicksFlagsAndMarks) {
    const struct {
        const char* what;
        PickOptions options;
        std::vector<Key> keys;
        std::vector<int> picks;
        const char* modes; // P: input mode Stop
        const char* marks;
    } cases[] = {
        {"3, 1, 3 with repeats",
         kRepeat,
         {kDown, kDown, kF4, kUp, kUp, kF4, kDown, kDown, kF4, kF10},
         {3, 1, 3},
         "P.P..",
         "*-*--"},
        {"3, 1, 3 without repeats",
         kPlain,
         {kDown, kDown, kF4, kUp, kUp, kF4, kDown, kDown, kF4, kF10},
         {3, 1},
         "P.P..",
         "*-*--"},
        {"F7 on a line picked twice drops the first pick only",
         kRepeat,
         {kF4, kDown, kF4, kUp, kF4, kF7, kF10},
         {2, 1},
         ".P...",
         "**---"},
        {"one pick at most until it is unpicked",
         kOne,
         {kF4, kDown, kF4, kF10},
         {1},
         "P....",
         "*----"},
        {"after F7 the one pick can go elsewhere",
         kOne,
         {kF4, kDown, kF4, kUp, kF7, kDown, kF4, kF10},
         {2},
         ".P...",
         "-*---"},
        {"F6 marks all without picks; F7 unmarks one",
         kAll,
         {kF6, kDown, kF7, kF10},
         {},
         "P.PPP",
         "*-***"},
        {"one line or all: F7 after F6 takes every line back",
         kOneOrAll,
         {kF4, kF6, kDown, kF7, kDown, kF4, kF10},
         {3},
         "..P..",
         "--*--"},
        {"F6 without pick-all does nothing", kPlain, {kF6, kF10}, {}, ".....", "-----"},
        {"Up on the first line stays there", kPlain, {kUp, kF4, kF10}, {1}, "P....", "*----"},
        {"Down on the last line stays there",
         kPlain,
         {kDown, kDown, kDown, kDown, kDown, kDown, kF4, kF10},
         {5},
         "....P",
         "----*"},
        {"F10 with no pick", kPlain, {kF10}, {}, ".....", "-----"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pick(c.options, c.keys);
        EXPECT_EQ(status, Status::CarryOn);
        EXPECT_EQ(Picks(), c.picks);
        EXPECT_EQ(picked[10], 0);
        EXPECT_EQ(Modes(), c.modes);
        EXPECT_EQ(Marks(), c.marks);
    }
}

TEST_F(FieldPickerTest, PickedLinesAreEmphasisedAndUnpickedOnesNormal) {
    Pick(kRepeat, {kF4, kF4, kDown, kF4, kF7, kUp, kF7, kF10});
    // Line 1 picked twice, unpicked once: still picked. Line 2 picked, unpicked.
    EXPECT_EQ(Picks(), std::vector<int>{1});
    // The emphasis runs from the bar through the gap to the mark, columns 18 to 31.
    for (int c = 18; c <= kMarkColumn; ++c) EXPECT_EQ(ImageCell(kFirstRow, c)[1], 15) << c;
    for (int c = 18; c <= 29; ++c) EXPECT_EQ(ImageCell(kFirstRow + 1, c)[1], 1) << c;
    EXPECT_EQ(ImageCell(kFirstRow + 1, kMarkColumn)[0], '-');
}

TEST_F(FieldPickerTest, TenPicksLeaveTheTerminator) {
    ResetFieldList(NameMap, 10, kNameCapacity);
    std::vector<Key> keys;
    for (int i = 0; i < 10; ++i) keys.insert(keys.end(), {kF4, kF4, kDown});
    keys.push_back(kF10);
    Pick(kRepeat, keys);
    EXPECT_EQ(Picks().size(), 10u);
    EXPECT_EQ(picked[10], 0);
}

TEST_F(FieldPickerTest, WordNumbers) {
    // Seven is neither the reset value nor a result expected below, so an entry the picker failed
    // to set would show.
    WordSelector.fill(7);
    Pick(kWords, {kF4, Digit('3'), kDown, Digit('2'), kDown, Digit('4'), kF4, kF7, Digit('0'),
                  kDown, kF4, kF10});
    EXPECT_EQ(status, Status::CarryOn);
    const int8_t want[] = {-3, 2, 0, -1, 1};
    for (int line = 1; line <= 5; ++line) EXPECT_EQ(WordSelector[line], want[line - 1]) << line;
    for (int line = 6; line <= 11; ++line) EXPECT_EQ(WordSelector[line], 1) << "reset " << line;
    EXPECT_EQ(Picks(), (std::vector<int>{1, 4}));
    EXPECT_EQ(Modes(), ".....") << "word mode leaves the input modes alone";
    // The selector is -3, but the screen shows the digit without its sign; the mark carries the
    // side.
    EXPECT_EQ(ImageText(kFirstRow, kWordColumn, 1), "3");
    EXPECT_EQ(ImageText(kFirstRow + 2, kWordColumn, 1), "0") << "the digit 0: the whole field";
    EXPECT_EQ(ImageText(kFirstRow + 4, kWordColumn, 1), "1");
    EXPECT_EQ(Marks(), "\x11\x10\x10\x11\x10");
}

TEST_F(FieldPickerTest, TheWholeFieldKeepsTheCountingOfItsLine) {
    // F4 then 0 then 5 counts word 5 from the right; 0 then F7 then 2 from the left.
    Pick(kWords, {kF4, Digit('0'), Digit('5'), kDown, Digit('0'), kF4, kF7, Digit('2'), kDown, kF4,
                  Digit('0'), kF10});
    const int8_t want[] = {-5, 2, 0};
    for (int line = 1; line <= 3; ++line) EXPECT_EQ(WordSelector[line], want[line - 1]) << line;
    EXPECT_EQ(ImageText(kFirstRow + 2, kWordColumn, 1), "0");
    EXPECT_EQ(Marks().substr(0, 3), "\x11\x10\x11");
}

TEST_F(FieldPickerTest, EscCancels) {
    Pick(kPlain, {kF4, kEsc});
    EXPECT_EQ(status, Status::Cancelled);
}

TEST_F(FieldPickerTest, OrderColumnAndMaximum) {
    PickOptions o = kRepeat;
    o.showOrder = true;
    o.showMax = true;
    o.maxPicks = 3;
    // Recording must be on before the picker runs, since the order column is checked on a screen
    // captured during the call.
    HeadlessRecordScreens(true);
    Pick(o, {kDown, kDown, kF4, kUp, kUp, kF4, kDown, kDown, kF4, kF4, kF10});
    EXPECT_EQ(Picks(), (std::vector<int>{3, 1, 3})) << "a fourth pick is refused";
    EXPECT_EQ(ImageText(23, 36, 1), "3");
    // The last recorded screen is the one standing when F10 was read, after the refused fourth
    // pick.
    const std::string& seen = HeadlessScreensAtReads().back();
    auto at = [&](int r, int c, int n) { return ScreenText(seen, r, c, n); };
    EXPECT_EQ(at(kFirstRow, 47, 11), "1 .TOWN    ");
    EXPECT_EQ(at(kFirstRow + 1, 47, 11), "2 .NAME    ");
    EXPECT_EQ(at(kFirstRow + 2, 47, 11), "3 .TOWN    ");
    // A fourth accepted pick would fill this row.
    EXPECT_EQ(at(kFirstRow + 3, 47, 11), "           ");
}

} // namespace
} // namespace rx
