// The test of one record against the criteria, and the extraction of the
// matching records into a new list: the new file byte for byte, the source
// file untouched at every memory size, the refusals and every file fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lists/field_picker.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "retrieval/extract_list.h"
#include "screen/critical_dialogue.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"
#include "support/free_sectors.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using Strings = std::vector<std::string>;
using Records = std::vector<Strings>;
namespace fs = std::filesystem;

// One criterion line: the field it tests, the word of it, the operator, the
// value, and the connective to the next line.
struct Line {
    uint16_t field;
    int8_t word;
    CompareOp op;
    std::string value;
    Connective join = Connective::And;
};

struct Criteria {
    CriteriaOperators op{};
    CriteriaConnectives conn{};
    std::vector<uint16_t> fields;
};

// Puts lines into KeyRec, WordSelector and the arrays of the criteria table.
Criteria Set(const std::vector<Line>& lines) {
    Criteria c;
    ResetFieldList(KeyRec, static_cast<int>(lines.size()), kValueCapacity);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        KeyRec.entry(static_cast<int>(i + 1)).set(lines[i].value);
        WordSelector[i + 1] = lines[i].word;
        c.op[i] = lines[i].op;
        c.conn[i] = lines[i].join;
        c.fields.push_back(lines[i].field);
    }
    return c;
}

bool Matches(const std::vector<Line>& lines, const Strings& values) {
    const Criteria c = Set(lines);
    PrepareValues(KeyRec);
    FieldList record;
    InitialiseFieldList(record, kValueCapacity);
    ResetFieldList(record, static_cast<int>(values.size()), kValueCapacity);
    for (std::size_t i = 0; i < values.size(); ++i)
        record.entry(static_cast<int>(i + 1)).set(values[i]);
    return RecordMatches(c.conn, c.op, KeyRec, record, c.fields);
}

constexpr auto Eq = CompareOp::Equal;
constexpr auto Gt = CompareOp::Greater;
constexpr auto Lt = CompareOp::Less;
constexpr auto Ne = CompareOp::NotEqual;

TEST(RecordMatches, OneLineComparesNumbersByValueAndOtherTextsOverTheShorterLength) {
    InitialiseFieldList(KeyRec, kValueCapacity);
    const struct {
        CompareOp op;
        std::string value, field;
        int8_t word;
        bool selected;
    } cases[] = {
        {Gt, "500", "601", 1, true},
        {Gt, "500", "50", 1, false},
        {Gt, "500", "1000", 1, true},  // by value; as text it would sort before 500
        {Gt, "500", "60-1", 1, true},  // not a number: '6' after '5'
        {Lt, "500", "60-1", 1, false}, // the same, as text
        {Eq, "1E3", " 1000.0 ", 0, true},
        {Eq, "1", "0000001", 1, true},
        {Eq, "1", std::string(37, '0') + "1", 1, false}, // 38 characters: text
        {Eq, "SM", "SMITH", 1, true},
        {Eq, "SM", "S", 1, true}, // the shorter text decides
        {Eq, "SM", "SAM", 1, false},
        {Eq, "smith", "SMITH", 1, true},
        {Eq, "smith", "Smith", 1, true},
        {Eq, "SMITH", "smith", 1, true},
        {Eq, "\x82mond", "\x90MOND", 1, true}, // émond and ÉMOND
        {Eq, "EMOND", "\x90MOND", 1, false},   // accents count
        {Lt, "F", "\x90MOND", 1, true},        // É with E, before F
        {Eq, "", "", 1, true},                 // both sides two blanks
        {Eq, "", "X", 1, false},
        {Ne, "", "X", 1, true},
        {Eq, "NEW YORK", "NEW YORK", 1, true},
        {Eq, "NEW YORK", "NEW JERSEY", 1, true}, // word 1, NEW, over 3 characters
        {Eq, "YORK", "NEW YORK", 2, true},
        {Eq, "YORK", "NEW JERSEY", 2, false},
        {Eq, "SMITH", "JOHN SMITH", -1, true},
        {Eq, "SMITH", "JOHN SMITH", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.field + "' against '" + c.value + "', word " + std::to_string(c.word));
        EXPECT_EQ(Matches({{1, c.word, c.op, c.value}}, {c.field}), c.selected);
    }
}

TEST(RecordMatches, LinesAreJoinedLeftToRightWithoutPrecedence) {
    InitialiseFieldList(KeyRec, kValueCapacity);
    // A: field 1 = A, B: field 2 = B, C: field 3 = C.
    const auto lines = [](Connective c1, Connective c2) {
        return std::vector<Line>{
            {1, 1, Eq, "A", c1}, {2, 1, Eq, "B", c2}, {3, 1, Eq, "C", Connective::And}};
    };
    const struct {
        Connective c1, c2;
        Strings record;
        bool selected;
    } cases[] = {
        // A OR B AND C is (A OR B) AND C, not A OR (B AND C).
        {Connective::Or, Connective::And, {"A", "-", "-"}, false},
        {Connective::Or, Connective::And, {"A", "-", "C"}, true},
        {Connective::Or, Connective::And, {"-", "B", "C"}, true},
        {Connective::Or, Connective::And, {"-", "-", "C"}, false},
        // A AND B OR C is (A AND B) OR C.
        {Connective::And, Connective::Or, {"-", "-", "C"}, true},
        {Connective::And, Connective::Or, {"A", "-", "-"}, false},
        // XOR: exactly one of the first two, then AND C.
        {Connective::Xor, Connective::And, {"A", "B", "C"}, false},
        {Connective::Xor, Connective::And, {"A", "-", "C"}, true},
        {Connective::Xor, Connective::And, {"-", "B", "C"}, true},
        {Connective::Xor, Connective::And, {"-", "-", "C"}, false},
        // (A XOR B) XOR C holds for an odd number of them.
        {Connective::Xor, Connective::Xor, {"A", "B", "C"}, true},
        {Connective::Xor, Connective::Xor, {"A", "B", "-"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.c1) << int(c.c2) << ' ' << c.record[0] << c.record[1] << c.record[2]);
        EXPECT_EQ(Matches(lines(c.c1, c.c2), c.record), c.selected);
    }
}

TEST(RecordMatches, TheSameFieldTwiceTestsItsFirstAndItsLastWord) {
    InitialiseFieldList(KeyRec, kValueCapacity);
    const std::vector<Line> firstAndLast{{1, 1, Eq, "JOHN"}, {1, -1, Eq, "SMITH"}};
    EXPECT_TRUE(Matches(firstAndLast, {"JOHN PETER SMITH"}));
    EXPECT_TRUE(Matches(firstAndLast, {"john smith"}));
    EXPECT_FALSE(Matches(firstAndLast, {"JOHN JONES"}));
    EXPECT_FALSE(Matches(firstAndLast, {"PETER SMITH"}));
    // Two lines on one field tell NEW YORK from NEW JERSEY.
    const std::vector<Line> newYork{{1, 1, Eq, "NEW"}, {1, 2, Eq, "YORK"}};
    EXPECT_TRUE(Matches(newYork, {"NEW YORK"}));
    EXPECT_FALSE(Matches(newYork, {"NEW JERSEY"}));
}

// ---- The extraction ----

const Strings kNames{"NAME", "CITY", "AMOUNT"};
constexpr const char* kCreated = "01-02-26";
constexpr const char* kUpdated = "03-04-26";

uint32_t freeSectors = 1000;
uint32_t FakeFree(int) {
    return freeSectors;
}

// Ten records; 3, 7 and 8 are in Paris.
Records TenRecords() {
    Records r;
    for (int k = 1; k <= 10; ++k) {
        const bool paris = k == 3 || k == 7 || k == 8;
        r.push_back({"PERSON " + std::to_string(k), paris ? "Paris" : "Lyon " + std::to_string(k),
                     std::to_string(100 * k)});
    }
    return r;
}

// n records of six 30-character values: at 150 KB about 25 of them fit in the
// cache, so most selected records are copied file to file.
const Strings kWideNames{"F1", "F2", "F3", "F4", "F5", "F6"};
Records WideRecords(int n) {
    Records r;
    for (int k = 1; k <= n; ++k) {
        Strings values;
        for (int i = 1; i <= 6; ++i) {
            std::string v = std::to_string(k) + (i == 2 ? (k % 3 == 0 ? " THIRD" : " OTHER") : "");
            v.resize(30, '.');
            values.push_back(v);
        }
        r.push_back(values);
    }
    return r;
}

Records Pick(const Records& all, const std::vector<int>& which) {
    Records out;
    for (int k : which) out.push_back(all[static_cast<std::size_t>(k - 1)]);
    return out;
}

class ExtractListTest : public ::testing::Test {
  protected:
    void Boot(unsigned kb) {
        home = std::make_unique<test::TestHome>();
        SetMachineMemoryKb(kb);
        ASSERT_TRUE(test::StartUp());
        UseCriticalErrorDialogue();
        for (FieldList* list : {&NameMap, &ChosenNames}) InitialiseFieldList(*list, kNameCapacity);
        for (FieldList* list : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
            InitialiseFieldList(*list, kValueCapacity);
        freeSectors = 1000;
        DataDrive = 'B';
        HeadlessRecordScreens(true);
    }
    void TearDown() override { SetMachineMemoryKb(kDefaultMachineMemoryKb); }
    test::FreeSectorStandIn standIn{FakeFree};
    // Writes SOURCE.DOC, opens it as the dialogue leaves it and names the new list.
    void Source(const Strings& names, const Records& records) {
        source = test::ListFileBytes("SOURCE", kCreated, kUpdated, names, records);
        home->write('B', "SOURCE.DOC", source);
        // A time well in the past, so that any rewrite would show.
        fs::last_write_time(SourcePath(),
                            fs::file_time_type::clock::now() - std::chrono::hours(48));
        sourceTime = fs::last_write_time(SourcePath());
        Open("SOURCE");
        MakeFcb(SecondListFcb, 'B', "NEW", "DOC");
        SecondListName = {'N', 'E', 'W', ' ', ' ', ' ', ' ', ' '};
    }
    void Open(const std::string& name) {
        MakeFcb(ListFcb, 'B', name, "DOC");
        FileStatus status = FileStatus::Failed;
        FcbOpen(ListFcb, status);
        ASSERT_EQ(status, FileStatus::Ok);
        PrepareListFcb(ListFcb);
        Status opened = Status::CarryOn;
        LoadFieldNames(opened);
        ASSERT_EQ(opened, Status::CarryOn);
    }
    ExtractResult Extract(const std::vector<Line>& lines) {
        const Criteria c = Set(lines);
        return ExtractList(c.conn, c.op, KeyRec, c.fields);
    }
    fs::path SourcePath() const { return home->drive('B') / "SOURCE.DOC"; }
    bool NewExists() const { return fs::exists(home->drive('B') / "NEW.DOC"); }
    // What drive B holds, hidden files included: no shadow may be left behind.
    std::vector<std::string> DriveFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home->drive('B')))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool MessageShown(uint8_t block) const {
        for (const std::string& s : HeadlessScreensAtReads())
            if (test::ScreenShowsBlock(s, block)) return true;
        return false;
    }
    // The source is as it was, and opens with its old count.
    void ExpectSourceUntouched(int count) {
        EXPECT_EQ(home->read('B', "SOURCE.DOC"), source)
            << test::FirstDifference(home->read('B', "SOURCE.DOC"), source);
        EXPECT_EQ(fs::last_write_time(SourcePath()), sourceTime);
        Open("SOURCE");
        EXPECT_EQ(ListHeader.RecordCount(), count);
        FcbAbandon(ListFcb);
    }
    Bytes Expected(const Strings& names, const Records& records) const {
        return test::ListFileBytes("NEW", kCreated, kUpdated, names, records);
    }

    std::unique_ptr<test::TestHome> home;
    Bytes source;
    fs::file_time_type sourceTime;
};

TEST_F(ExtractListTest, TheMatchingRecordsBecomeANewListInTheirOrderAtEveryMemorySize) {
    for (unsigned kb : {kDefaultMachineMemoryKb, 150u}) {
        SCOPED_TRACE(testing::Message() << kb << " KB");
        Boot(kb);
        Source(kNames, TenRecords());
        EXPECT_EQ(Extract({{2, 1, Eq, "paris"}}), ExtractResult::Written);
        EXPECT_EQ(home->read('B', "NEW.DOC"), Expected(kNames, Pick(TenRecords(), {3, 7, 8})))
            << test::FirstDifference(home->read('B', "NEW.DOC"),
                                     Expected(kNames, Pick(TenRecords(), {3, 7, 8})));
        EXPECT_TRUE(RecordCacheConsistent());
        ExpectSourceUntouched(10);
        EXPECT_EQ(DriveFiles(), (std::vector<std::string>{"NEW.DOC", "SOURCE.DOC"}));
    }
}

TEST_F(ExtractListTest, LargeSelectionsCopyTheRecordsTheCacheDoesNotHold) {
    const Records all = WideRecords(254);
    std::vector<int> thirds, every;
    for (int k = 1; k <= 254; ++k) {
        every.push_back(k);
        if (k % 3 == 0) thirds.push_back(k);
    }
    const struct {
        std::string value; // of field 2, word 2
        std::vector<int> selected;
    } cases[] = {{"THIRD", thirds}, {"", every}};
    for (unsigned kb : {kDefaultMachineMemoryKb, 150u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << kb << " KB, " << c.selected.size() << " selected");
            Boot(kb);
            Source(kWideNames, all);
            // Every record matches F1 >= 0; the second line picks the thirds,
            // or with an empty value and "<>" every record again.
            const CompareOp second = c.value.empty() ? Ne : Eq;
            EXPECT_EQ(Extract({{1, 1, CompareOp::GreaterEqual, "0"}, {2, 2, second, c.value}}),
                      ExtractResult::Written);
            const Bytes expected = Expected(kWideNames, Pick(all, c.selected));
            EXPECT_EQ(home->read('B', "NEW.DOC"), expected)
                << test::FirstDifference(home->read('B', "NEW.DOC"), expected);
            ExpectSourceUntouched(254);
        }
    }
}

TEST_F(ExtractListTest, NoMatchShowsMessage77AndMakesNoFile) {
    for (unsigned kb : {kDefaultMachineMemoryKb, 150u}) {
        SCOPED_TRACE(testing::Message() << kb << " KB");
        Boot(kb);
        Source(kNames, TenRecords());
        EXPECT_EQ(Extract({{3, 1, Gt, "5000"}}), ExtractResult::NoMatch);
        EXPECT_TRUE(MessageShown(77));
        EXPECT_FALSE(MessageShown(36));
        EXPECT_EQ(DriveFiles(), std::vector<std::string>{"SOURCE.DOC"});
        ExpectSourceUntouched(10);
    }
}

TEST_F(ExtractListTest, TheNewListMustFitWithItsHeaderBeforeAnythingIsWritten) {
    const Records all = WideRecords(254);
    const struct {
        uint32_t free;
        ExtractResult result;
    } cases[] = {{254, ExtractResult::NoRoom}, {255, ExtractResult::Written}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.free << " free sectors");
        Boot(150);
        Source(kWideNames, all);
        freeSectors = c.free;
        // 253 records: all but record 1, whose first field is 1 and dots.
        EXPECT_EQ(Extract({{1, 1, Ne, "1."}}), c.result);
        EXPECT_EQ(MessageShown(36), c.result == ExtractResult::NoRoom);
        EXPECT_EQ(NewExists(), c.result == ExtractResult::Written);
        ExpectSourceUntouched(254);
    }
    // No match and no room: the room is checked first.
    Boot(kDefaultMachineMemoryKb);
    Source(kNames, TenRecords());
    freeSectors = 1;
    EXPECT_EQ(Extract({{3, 1, Gt, "5000"}}), ExtractResult::NoRoom);
    EXPECT_TRUE(MessageShown(36));
    EXPECT_FALSE(MessageShown(77));
}

TEST_F(ExtractListTest, ANewFileTheSystemRefusesIsReported) {
    Boot(kDefaultMachineMemoryKb);
    Source(kNames, TenRecords());
    // A name the file layer refuses (a blank inside it).
    MakeFcb(SecondListFcb, 'B', "N W", "DOC");
    EXPECT_EQ(Extract({{2, 1, Eq, "PARIS"}}), ExtractResult::CreateFailed);
    EXPECT_TRUE(MessageShown(36));
    EXPECT_EQ(DriveFiles(), std::vector<std::string>{"SOURCE.DOC"});
    ExpectSourceUntouched(10);
}

// Every file call of an extraction failed in turn, by a full disk or a drive
// that is not ready, given up in the critical-error dialogue: the new list is
// then either absent (and the user told) or complete, and the source as it was.
TEST_F(ExtractListTest, AFaultAtAnyFileCallLeavesNoNewListOrAWholeOne) {
    // 27 of 40 records: more than a 150 KB machine holds in its cache.
    const Records all = WideRecords(40);
    std::vector<int> others;
    for (int k = 1; k <= 40; ++k)
        if (k % 3 != 0) others.push_back(k);
    for (unsigned kb : {kDefaultMachineMemoryKb, 150u}) {
        for (FaultKind kind : {FaultKind::DiskFull, FaultKind::NotReady}) {
            for (bool persistent : {false, true}) {
                bool completed = false;
                for (int n = 1; !completed && n < 400; ++n) {
                    SCOPED_TRACE(testing::Message()
                                 << kb << " KB, fault " << int(kind) << " at call " << n
                                 << (persistent ? " and on" : " once"));
                    Boot(kb);
                    Source(kWideNames, all);
                    // Esc answers every question that follows.
                    HeadlessFailFileCall(n, kind, persistent);
                    const ExtractResult result = Extract({{2, 2, Ne, "THIRD"}});
                    HeadlessClearFaults();
                    completed = result == ExtractResult::Written && NewExists();
                    if (NewExists()) {
                        EXPECT_EQ(result, ExtractResult::Written);
                        EXPECT_EQ(home->read('B', "NEW.DOC"),
                                  Expected(kWideNames, Pick(all, others)));
                    } else {
                        EXPECT_NE(result, ExtractResult::Written);
                        // Block 140 for work given up on the way, 36 for no room or no file.
                        const bool midway = result == ExtractResult::ReadFailed ||
                                            result == ExtractResult::WriteFailed;
                        EXPECT_TRUE(MessageShown(midway ? 140 : 36));
                    }
                    ExpectSourceUntouched(40);
                    // No shadow of either file is left behind.
                    const std::vector<std::string> lists{"NEW.DOC", "SOURCE.DOC"};
                    EXPECT_EQ(DriveFiles(),
                              NewExists() ? lists : std::vector<std::string>{lists[1]});
                }
                EXPECT_TRUE(completed);
            }
        }
    }
}

} // namespace
} // namespace rx
