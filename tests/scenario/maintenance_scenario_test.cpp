// Main-menu choice 4 on the headless console: fields added and deleted, picked
// fields changed, records found by a text and F8, and every list file on disk
// checked byte for byte, also where a browse is cancelled after the record
// cache has already written evicted records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "startup/main_program.h"
#include "storage/record_search.h"
#include "storage/record_transfer.h"
#include "support/free_sectors.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using test::ListFileBytes;
using Records = std::vector<std::vector<std::string>>;

constexpr const char* kOld = "01-02-03"; // the dates of the lists the tests start from

uint32_t FakeFree(int) {
    return 1000;
}

std::vector<std::string> FieldNames(int n) {
    std::vector<std::string> names;
    for (int f = 1; f <= n; ++f) names.push_back("F" + std::to_string(f));
    return names;
}

// count records of n fields; value f of record k is "R<k>F<f>" filled with
// letters to width characters.
Records Numbered(int count, int n, std::size_t width = 6) {
    Records records;
    for (int k = 1; k <= count; ++k) {
        std::vector<std::string> r;
        for (int f = 1; f <= n; ++f) {
            std::string v = "R" + std::to_string(k) + "F" + std::to_string(f);
            while (v.size() < width) v.push_back(static_cast<char>('a' + v.size() % 26));
            r.push_back(v);
        }
        records.push_back(r);
    }
    return records;
}

class MaintenanceScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        session.Press(Scan::F1); // leave the opening screen
        today = test::HeaderDateToday();
    }
    void TearDown() override { SetMachineMemoryKb(kDefaultMachineMemoryKb); }

    // Maintenance choice c on list name, the dialogue accepted.
    void Choose(char c, std::string_view name) {
        session.Type(std::string("4\r") + c + "\r");
        session.Type(name);
        session.Type("\r\r");
    }
    void Leave() { session.Type("6\r7\r2\r"); } // maintenance menu, main menu, exit
    void Put(const std::string& name, const Bytes& file) { home.write('B', name, file); }
    Bytes File(const std::string& name) { return home.read('B', name); }

    test::TestHome home;
    test::FreeSectorStandIn standIn{FakeFree};
    test::Session session;
    std::string today;
};

void ExpectSameFile(const Bytes& got, const Bytes& want) {
    EXPECT_EQ(test::FirstDifference(got, want), "same");
}

TEST_F(MaintenanceScenario, AddTwoFieldsToASevenFieldList) {
    const Records old = Numbered(3, 7);
    Put("L7.DOC", ListFileBytes("L7", kOld, kOld, FieldNames(7), old));
    Choose('2', "L7");
    session.Type("0\r4\r"); // refused: asked again without a message
    session.Type("2\r");
    session.Type("a\r");
    session.Esc(); // out of the names: the new entries go, the count is asked again
    session.Type("2\r");
    session.Type("new8\rnew9\r\r"); // the names, then accept them
    session.Type("v8\rv9");         // record 1: only the new fields are stops
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();

    // The room digit in the count question, and the field column of 7 names.
    const int count = session.FirstSeen("How many new fields");
    ASSERT_GE(count, 0);
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(count), 15, 47, 1), "3");
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(count), 10, 18, 7), "1 . F1 ");
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(count), 16, 18, 7), "7 . F7 ");
    // After Esc in the names, the count question again, still with 7 names.
    const int names = session.FirstSeen("Type a name for each field", count);
    ASSERT_GE(names, 0);
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(names), 16, 18, 3), "8 .");
    const int again = session.FirstSeen("How many new fields", names);
    ASSERT_GE(again, 0);
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(again), 15, 47, 1), "3");
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(again), 17, 18, 3), "   ");

    Records want = old;
    for (auto& r : want) r.insert(r.end(), {"", ""});
    want[0][7] = "v8";
    want[0][8] = "v9";
    std::vector<std::string> fields = FieldNames(7);
    fields.insert(fields.end(), {"NEW8", "NEW9"});
    ExpectSameFile(File("L7.DOC"), ListFileBytes("L7", kOld, kOld, fields, want));
}

TEST_F(MaintenanceScenario, ANewFieldNamedAsAnotherIsRefusedWhereOldTwinsStay) {
    // A list from before names two fields alike: it opens and takes a field,
    // but not a third NAME.
    const Records old = {{"Ann", "Lee"}};
    Put("TWIN.DOC", ListFileBytes("TWIN", kOld, kOld, {"NAME", "NAME"}, old));
    Choose('2', "TWIN");
    session.Type("1\r");
    session.Type("name\r\r"); // refused
    session.Type(" ");        // the message; back to name 3
    session.Press(Scan::End);
    session.Type("\b\b\b\btown\r\r");
    session.Type("Leeds");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    EXPECT_GE(session.FirstSeen("Another field already has this name."), 0);
    ExpectSameFile(File("TWIN.DOC"), ListFileBytes("TWIN", kOld, kOld, {"NAME", "NAME", "TOWN"},
                                                   {{"Ann", "Lee", "Leeds"}}));
}

TEST_F(MaintenanceScenario, ATenFieldListGetsNoMoreFields) {
    const Bytes file = ListFileBytes("L10", kOld, kOld, FieldNames(10), Numbered(2, 10));
    Put("L10.DOC", file);
    Choose('2', "L10");
    session.Type("x"); // message 39: any key
    Leave();
    session.RunProgram();
    EXPECT_GE(session.FirstSeenAt(10, 13, "This list already has 10 fields"), 0);
    ExpectSameFile(File("L10.DOC"), file);
}

// The browse ends on record 4 after a jump to the end and back: records 2 and
// 3 were never shown, and are rewritten with the new field all the same.
TEST_F(MaintenanceScenario, AddingAFieldRewritesEveryRecord) {
    const Records old = Numbered(50, 2);
    Put("FIFTY.DOC", ListFileBytes("FIFTY", kOld, kOld, FieldNames(2), old));
    Choose('2', "FIFTY");
    session.Type("1\rextra\r\r");
    session.Press(Scan::CtrlEnd);
    session.Press(Scan::PgUp, 46);
    session.Type("four");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    Records want = old;
    for (auto& r : want) r.push_back("");
    want[3][2] = "four";
    ExpectSameFile(File("FIFTY.DOC"),
                   ListFileBytes("FIFTY", kOld, kOld, {"F1", "F2", "EXTRA"}, want));
}

// Record 2 uses 416 of the 422 bytes a record holds: two new fields of 8-letter
// names (26 bytes) would cut its values, so they are refused with message 144
// and the count is asked again; one field named N (6 bytes) fits exactly.
TEST_F(MaintenanceScenario, NewFieldsThatWouldCutAFullRecordAreRefused) {
    std::vector<std::string> names;
    for (int f = 1; f <= 8; ++f) names.push_back("FIELDNM" + std::to_string(f));
    std::vector<std::string> full(7, std::string(40, 'v'));
    full.emplace_back(32, 'w');
    const Records old = {std::vector<std::string>(8, "s"), full};
    const Bytes file = ListFileBytes("NEAR", kOld, kOld, names, old);
    Put("NEAR.DOC", file);
    Choose('2', "NEAR");
    session.Type("2\rnewfld01\rnewfld02\r\r");
    session.Type("x"); // message 144: any key
    session.Type("1\rn\r\r");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    EXPECT_GE(session.FirstSeenAt(10, 13, "A record of this list is too full"), 0);
    Records want = old;
    for (auto& r : want) r.push_back("");
    names.push_back("N");
    ExpectSameFile(File("NEAR.DOC"), ListFileBytes("NEAR", kOld, kOld, names, want));
}

TEST_F(MaintenanceScenario, DeletingFieldsTwoAndFourOfFiveKeepsTheRestInOrder) {
    const Records old = Numbered(4, 5);
    Put("FIVE.DOC", ListFileBytes("FIVE", kOld, kOld, FieldNames(5), old));
    Choose('3', "FIVE");
    session.Press(Scan::F10); // nothing picked: the picker again
    for (int i = 0; i < 5; ++i) {
        session.Press(Scan::F4);
        session.Press(Scan::Down);
    }
    session.Press(Scan::F10); // every field picked: the picker again
    session.Press(Scan::Down);
    session.Press(Scan::F4);
    session.Press(Scan::Down, 2);
    session.Press(Scan::F4);
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    Records want;
    for (const auto& r : old) want.push_back({r[0], r[2], r[4]});
    ExpectSameFile(File("FIVE.DOC"), ListFileBytes("FIVE", kOld, kOld, {"F1", "F3", "F5"}, want));
    // The picker came back twice with no line marked.
    int shown = 0;
    for (const std::string& s : HeadlessScreensAtReads())
        if (s.find("Mark the fields to delete.") != std::string::npos &&
            test::Session::TextAt(s, 8, 31, 1) == " " && test::Session::TextAt(s, 12, 31, 1) == " ")
            ++shown;
    EXPECT_GE(shown, 3);
}

TEST_F(MaintenanceScenario, ChangingPickedFieldsOnly) {
    const Records old = Numbered(3, 3);
    Put("UPD.DOC", ListFileBytes("UPD", kOld, kOld, FieldNames(3), old));
    Choose('1', "UPD");
    session.Press(Scan::Down);
    session.Press(Scan::F4);    // field 2 only
    session.Press(Scan::F10);   // the browse: the cursor starts in field 2
    session.Type("two\r");      // the only stop: Enter leaves the form and stores the record
    session.Press(Scan::F10);   // record 2 shown: leave
    session.Type("1\rUPD\r\r"); // again, from the maintenance menu
    session.Press(Scan::F6);    // every field
    session.Press(Scan::F10);
    session.Type("one");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    Records want = old;
    want[0][0] = "one" + old[0][0].substr(3);
    want[0][1] = "two" + old[0][1].substr(3);
    ExpectSameFile(File("UPD.DOC"), ListFileBytes("UPD", kOld, today, FieldNames(3), want));
}

TEST_F(MaintenanceScenario, FindingATextAndTheNextOne) {
    const Records people = {
        {"John Smith", "Leeds"}, {"Ann Lee", "York"}, {"Mo Smithers", "Hull"}, {"Al Beta", "Bath"}};
    const Bytes file = ListFileBytes("PEOPLE", kOld, kOld, {"NAME", "TOWN"}, people);
    Put("PEOPLE.DOC", file);
    Choose('4', "PEOPLE");
    session.Press(Scan::F10); // no field picked: the bell and the picker again
    session.Press(Scan::F4);
    session.Press(Scan::F10);
    session.Type("smi\r");   // record 1
    session.Press(Scan::F8); // record 3
    session.Press(Scan::F8); // no further: message 87, record 3 stays
    session.Type("x");
    session.Esc();         // back to the text
    session.Type("xyz\r"); // in no name
    session.Type("x");     // message 58, then record 1
    session.Esc();
    session.Esc(); // back to the field choice
    session.Esc(); // back to the list name
    session.Esc(); // back to the menu
    Leave();
    session.RunProgram();
    auto formAt = [&](int k) {
        return test::Seen(static_cast<std::size_t>(k), 9, 27, 11) + "|" +
               test::Seen(static_cast<std::size_t>(k), 24, 76, 3);
    };
    const int first = session.FirstSeenAt(16, 3, "F8");
    ASSERT_GE(first, 0);
    EXPECT_EQ(formAt(first), "John Smith |1  ");
    EXPECT_EQ(formAt(first + 1), "Mo Smithers|3  ");
    const int none = session.FirstSeenAt(10, 13, "No further record", first);
    ASSERT_GE(none, 0);
    EXPECT_EQ(formAt(none + 1), "Mo Smithers|3  ");
    const int missing = session.FirstSeenAt(10, 13, "No record holds this text", none);
    ASSERT_GE(missing, 0);
    EXPECT_EQ(formAt(missing + 1), "John Smith |1  ");
    EXPECT_GE(HeadlessBellCount(), 1);
    EXPECT_FALSE(SearchActive);
    ExpectSameFile(File("PEOPLE.DOC"), file);
}

TEST_F(MaintenanceScenario, FindingATextInEveryFieldPutsTheCursorWhereItIs) {
    const Records people = {
        {"John Smith", "Leeds"}, {"Ann Lee", "Smithfield"}, {"Mo Beta", "Hull"}};
    const Bytes file = ListFileBytes("PEOPLE", kOld, kOld, {"NAME", "TOWN"}, people);
    Put("PEOPLE.DOC", file);
    Choose('4', "PEOPLE");
    session.Press(Scan::F6); // every field
    session.Press(Scan::F10);
    session.Type("smi\r");   // record 1, in NAME
    session.Press(Scan::F8); // record 2, in TOWN
    session.Press(Scan::F8); // no further: message 87
    session.Type("x");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    const int text = session.FirstSeenAt(9, 13, "Every field");
    ASSERT_GE(text, 0) << "the text screen names every field in place of one";
    const int first = session.FirstSeenAt(16, 3, "F8", text);
    ASSERT_GE(first, 0);
    const auto& rows = HeadlessCursorRowsAtReads();
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(first), 9, 27, 10), "John Smith");
    EXPECT_EQ(rows.at(static_cast<std::size_t>(first)), 9) << "the cursor in NAME";
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(first + 1), 10, 27, 10), "Smithfield");
    EXPECT_EQ(rows.at(static_cast<std::size_t>(first + 1)), 10) << "the cursor in TOWN";
    EXPECT_GE(session.FirstSeenAt(10, 13, "No further record", first), 0);
    ExpectSameFile(File("PEOPLE.DOC"), file);
}

// Records a, b, c with b deleted in the browse: F8 on a with no further match
// stays on a, numbered 1, and what is typed there is kept.
TEST_F(MaintenanceScenario, F8WithoutAFurtherMatchStaysOnTheRecordShown) {
    Put("ABC.DOC", ListFileBytes("ABC", kOld, kOld, {"N"}, {{"alpha"}, {"beta"}, {"gamma"}}));
    Choose('4', "ABC");
    session.Press(Scan::F4);
    session.Press(Scan::F10);
    session.Type("alp\r");
    session.Press(Scan::PgDn); // beta
    session.Press(Scan::F5);
    session.Press(Scan::F10);  // deleted; gamma is shown
    session.Press(Scan::PgUp); // alpha
    session.Press(Scan::F8);   // no further match
    session.Type("x");
    session.Type("A");
    session.Press(Scan::F10);
    Leave();
    session.RunProgram();
    const int none = session.FirstSeenAt(10, 13, "No further record");
    ASSERT_GE(none, 0);
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(none + 1), 9, 27, 6), "alpha ");
    EXPECT_EQ(test::Seen(static_cast<std::size_t>(none + 1), 24, 76, 3), "1  ");
    ExpectSameFile(File("ABC.DOC"),
                   ListFileBytes("ABC", kOld, today, {"N"}, {{"Alpha"}, {"gamma"}}));
}

// Esc in a browse after changing every record leaves the file byte for byte as
// it was, on a full machine and on one of 150 KB where the changed records no
// longer fit the cache and are written out before the Esc.
TEST_F(MaintenanceScenario, ACancelledBrowseLeavesTheFileAsItWas) {
    constexpr int kRecords = 60;
    const Records old = Numbered(kRecords, 7, 30);
    const Bytes file = ListFileBytes("BIG", kOld, kOld, FieldNames(7), old);
    const struct {
        const char* what;
        char choice;
        std::vector<test::Key> start; // after the list-name dialogue, up to the browse
        std::vector<test::Key> back;  // after the Esc out of the browse, to the menu
    } functions[] = {
        {"change records", '1', {{0, Scan::F6}, {0, Scan::F10}}, {{Char::Esc, 0}, {Char::Esc, 0}}},
        {"find a record",
         '4',
         {{0, Scan::F4}, {0, Scan::F10}, {'r', 0}, {Char::Enter, 0}},
         {{Char::Esc, 0}, {Char::Esc, 0}, {Char::Esc, 0}}},
        {"add fields",
         '2',
         {{'1', 0}, {Char::Enter, 0}, {'x', 0}, {Char::Enter, 0}, {Char::Enter, 0}},
         {{Char::Esc, 0}, {Char::Esc, 0}}},
    };
    for (unsigned kb : {kDefaultMachineMemoryKb, 150u}) {
        for (const auto& f : functions) {
            SCOPED_TRACE(std::string(f.what) + " at " + std::to_string(kb) + " KB");
            HeadlessReset();
            HeadlessRecordScreens(true);
            HeadlessPushScan(Scan::F1);
            SetMachineMemoryKb(kb);
            Put("BIG.DOC", file);
            Choose(f.choice, "BIG");
            test::Push(f.start);
            for (int k = 0; k < kRecords; ++k) {
                session.Type("Z");
                session.Press(Scan::PgDn);
            }
            session.Press(Scan::PgUp); // message 34 after the last record: go back
            session.Esc();
            session.Esc(); // give up the changes
            test::Push(f.back);
            Leave();
            const TransferCounts before = StorageTransfers;
            session.RunProgram();
            const uint32_t written = StorageTransfers.recordsWritten - before.recordsWritten;
            if (kb == 150u) {
                EXPECT_GT(written, 0u) << "evicted records were written";
            } else {
                EXPECT_EQ(written, 0u);
            }
            ExpectSameFile(File("BIG.DOC"), file);
        }
    }
}

// A search browse given up with Esc, after the cache wrote its changes out,
// and a second browse of the same search that is saved: only the second
// browse's change reaches the file.
TEST_F(MaintenanceScenario, ASavedSearchKeepsNothingOfAnEarlierCancelledBrowse) {
    SetMachineMemoryKb(150);
    constexpr int kRecords = 60;
    const Records old = Numbered(kRecords, 7, 30);
    Put("BIG.DOC", ListFileBytes("BIG", kOld, kOld, FieldNames(7), old));
    Choose('4', "BIG");
    session.Press(Scan::F4);
    session.Press(Scan::F10);
    session.Type("r1F1\r"); // record 1
    for (int k = 0; k < kRecords; ++k) {
        session.Type("Z");
        session.Press(Scan::PgDn);
    }
    session.Press(Scan::PgUp); // message 34: back
    session.Esc();
    session.Esc();          // give up: back to the text
    session.Type("r2F1\r"); // record 2
    session.Type("Y");
    session.Press(Scan::F10);
    Leave();
    const TransferCounts before = StorageTransfers;
    session.RunProgram();
    EXPECT_GT(StorageTransfers.recordsWritten - before.recordsWritten, 3u)
        << "more than the save's one record and header: the first browse's evictions";
    Records want = old;
    want[1][0] = "Y" + old[1][0].substr(1);
    ExpectSameFile(File("BIG.DOC"), ListFileBytes("BIG", kOld, today, FieldNames(7), want));
}

TEST_F(MaintenanceScenario, TheMenuRingsForAWrongKeyAndEscReturns) {
    session.Type("4\r9\r");
    session.Esc();
    session.Type("7\r2\r");
    session.RunProgram();
    EXPECT_EQ(HeadlessBellCount(), 1);
    EXPECT_GE(session.FirstSeenAt(0, 62, "List maintenance"), 0);
}

} // namespace
} // namespace rx
