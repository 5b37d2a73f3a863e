// The sort's dialogue on the headless console: keys, directions and words as
// the user picks them, every Esc one step back, a key choice without keys
// asked again, the help of each step, and the list file after the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/help.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "retrieval/sort_dialogue.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;
using Records = std::vector<std::vector<std::string>>;

const std::vector<std::string> kNames = {"NAME", "CITY"};
const Records kPeople = {
    {"JOHN SMITH", "PARIS"}, {"ann baker", "ROME"},  {"ZED SMITH", "OSLO"},
    {"AMY SMITH", "ROME"},   {"Bob Baker", "PARIS"}, {"AL", "OSLO"},
};

Bytes List(const Records& records) {
    return ListFileBytes("PEOPLE", "01-02-26", "03-04-26", kNames, records);
}

Records Pick(const std::vector<int>& order) {
    Records r;
    for (int k : order) r.push_back(kPeople[static_cast<std::size_t>(k - 1)]);
    return r;
}

class SortDialogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartUp());
        InitialiseFieldList(NameMap, kNameCapacity);
        InitialiseFieldList(ChosenNames, kNameCapacity);
        for (FieldList* list : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
            InitialiseFieldList(*list, kValueCapacity);
    }
    // Runs the dialogue on PEOPLE.DOC with the keys after the list name.
    Status Run(const std::vector<Key>& keys) {
        HeadlessReset();
        HeadlessRecordScreens(true);
        HeadlessSetExhaustedLimit(50);
        home.write('B', "PEOPLE.DOC", List(kPeople));
        // No list used before: the name field starts empty.
        ListHeader.b.fill(0);
        std::fill_n(ListHeader.b.begin(), 8, uint8_t{' '});
        ClearFieldList(NameMap);
        ListFcb = Fcb{};
        DataDrive = 'B';
        HeadlessPushText("people\r\r"); // the name, then accept the form
        for (const Key& k : keys) HeadlessPushKey(k.ch, k.ext);
        Status status = Status::CarryOn;
        SortDialogue(status);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        return status;
    }
    Bytes File() const { return home.read('B', "PEOPLE.DOC"); }
    // The steps the user saw at successive key reads, once per change: the
    // list-name form, the directions (block 47) and the words (block 66).
    std::vector<std::string> Steps() const {
        std::vector<std::string> seen;
        for (const std::string& screen : HeadlessScreensAtReads()) {
            const char* step = screen.find("List name") != std::string::npos ? "name"
                               : ScreenShowsBlock(screen, 47)                ? "directions"
                               : ScreenShowsBlock(screen, 66)                ? "words"
                                                                             : "other";
            if (seen.empty() || seen.back() != step) seen.push_back(step);
        }
        return seen;
    }
    bool SawBlock(uint8_t block) const {
        for (const std::string& screen : HeadlessScreensAtReads())
            if (ScreenShowsBlock(screen, block)) return true;
        return false;
    }
    TestHome home;
};

// The file after the sort: the records in the new order, under the header the
// save writes (the same dates).
void ExpectOrder(const Bytes& file, const std::vector<int>& order) {
    const Bytes expected = List(Pick(order));
    EXPECT_EQ(file, expected) << FirstDifference(file, expected);
}

TEST_F(SortDialogueTest, SortsByTheKeysDirectionsAndWordsPicked) {
    const struct {
        const char* what;
        std::vector<Key> keys; // after the list name
        std::vector<int> order;
    } cases[] = {
        // One key, the first word, ascending: AL AMY ANN BOB JOHN ZED.
        {"first word", {kF4, kF10, kF10, kF10}, {6, 4, 2, 5, 1, 3}},
        // Last name (word 1 from the right), then first name.
        {"last name, first name", {kF4, kF4, kF10, kF10, kF4, kF10}, {6, 2, 5, 4, 1, 3}},
        // The same, the first name descending.
        {"first name descending",
         {kF4, kF4, kF10, kDown, kF4, kF10, kF4, kF10},
         {6, 5, 2, 3, 1, 4}},
        // City descending, then the second word from the left of NAME.
        {"city descending, then word 2",
         {kDown, kF4, Ext(Scan::Up), kF4, kF10, kF4, kF10, kDown, Ch('2'), kF10},
         {2, 4, 5, 1, 6, 3}},
        // A key taken back with F7 before F10.
        {"a key taken back", {kF4, kDown, kF4, kF7, kF10, kF10, kF10}, {6, 4, 2, 5, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.keys), Status::Finished);
        ExpectOrder(File(), c.order);
        EXPECT_FALSE(SawBlock(56)); // no key is read while sorting
        EXPECT_EQ(NameMap.count, kNames.size());
        EXPECT_EQ(WorkRec.count, 0);
    }
}

// Sorts the one-field list NAME.DOC holding values with the keys after the
// list name; the file afterwards.
Bytes SortOneField(TestHome& home, const std::string& name, const std::string& field,
                   const std::vector<std::string>& values, const std::vector<Key>& keys) {
    HeadlessReset();
    HeadlessSetExhaustedLimit(50);
    Records records;
    for (const std::string& v : values) records.push_back({v});
    home.write('B', name + ".DOC", ListFileBytes(name, "01-02-26", "03-04-26", {field}, records));
    ListHeader.b.fill(0);
    std::fill_n(ListHeader.b.begin(), 8, uint8_t{' '});
    ClearFieldList(NameMap);
    ListFcb = Fcb{};
    DataDrive = 'B';
    HeadlessPushText(name + "\r\r");
    for (const Key& k : keys) HeadlessPushKey(k.ch, k.ext);
    Status status = Status::CarryOn;
    SortDialogue(status);
    EXPECT_EQ(status, Status::Finished);
    return home.read('B', name + ".DOC");
}

Bytes OneFieldList(const std::string& name, const std::string& field,
                   const std::vector<std::string>& values) {
    Records records;
    for (const std::string& v : values) records.push_back({v});
    return ListFileBytes(name, "01-02-26", "03-04-26", {field}, records);
}

TEST_F(SortDialogueTest, ShortNumbersAndALongKeyBeginningWithADigitSortToTheEnd) {
    // Once the exchanges undid each other here and the sort never ended.
    const Bytes file = SortOneField(home, "CODES", "REF",
                                    {"3", "10", "2019-membership-renewal-reminder-sent-ok", "1"},
                                    {kF4, kF10, kF10, kF10});
    const Bytes expected =
        OneFieldList("CODES", "REF", {"1", "3", "10", "2019-membership-renewal-reminder-sent-ok"});
    EXPECT_EQ(file, expected) << FirstDifference(file, expected);
}

TEST_F(SortDialogueTest, TheDigit0SortsByTheWholeField) {
    const std::vector<std::string> towns = {"New York", "New Haven", "Newport", "New Albany"};
    const Bytes file = SortOneField(home, "TOWNS", "TOWN", towns, {kF4, kF10, kF10, Ch('0'), kF10});
    const Bytes expected =
        OneFieldList("TOWNS", "TOWN", {"New Albany", "New Haven", "New York", "Newport"});
    EXPECT_EQ(file, expected) << FirstDifference(file, expected);
}

TEST_F(SortDialogueTest, EscGoesBackOneStepAndNoKeyAsksAgain) {
    // Words -> directions -> keys -> list name -> out; F10 without a key shows
    // the keys again. Help topics tell the steps apart on screen.
    const std::vector<Key> keys = {kF10, kF4, kF10, kF10, kEsc, kEsc, kEsc, kEsc};
    EXPECT_EQ(Run(keys), Status::Cancelled);
    EXPECT_EQ(File(), List(kPeople));
    // The key choice has no block of its own here: it is the "other" screen.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"name", "other", "directions", "words",
                                                 "directions", "other", "name"}));
}

TEST_F(SortDialogueTest, EachStepShowsItsHelp) {
    const struct {
        std::vector<Key> keys;
        const char* heading;
    } cases[] = {
        {{kF1, kEsc, kEsc, kEsc}, "Sort: choosing the keys"},
        {{kF4, kF10, kF1, kEsc, kEsc, kEsc, kEsc}, "Sort: rising or falling"},
        {{kF4, kF10, kF10, kF1, kEsc, kEsc, kEsc, kEsc, kEsc}, "Which word of the field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(Run(c.keys), Status::Cancelled);
        bool seen = false;
        for (const std::string& s : HeadlessScreensAtReads())
            seen = seen || s.find(c.heading) != std::string::npos;
        EXPECT_TRUE(seen);
    }
}

} // namespace
} // namespace rx
