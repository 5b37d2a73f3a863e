// Record transfer: the bytes of data records, parsing them (damaged ones too),
// the list header, loading the field names and closing a list, with fault loops
// over a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lists/open_list.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "screen/critical_dialogue.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

// ---- Fixtures, written independently of the code under test ----

Bytes Prefix() {
    // The prefix is 9 + 80 + 1 = 90 bytes long. That is where the offset 90 in the tests below
    // comes from, and the 422 bytes a 512-byte record has left for its fields. It holds no C3,
    // which matters because parsing looks for the first C3 in the block.
    Bytes p = {0x01, 0x00, 0xFF, 0x03, 0xB3, 0x31, 0x2E, 0x2E, 0xAF};
    p.insert(p.end(), 80, 0x2E);
    p.push_back(0xAE);
    return p;
}

// Builds the expected block through the test support code and not through FormatRecord, so a
// mistake in the formatter cannot hide in both sides of a comparison.
Bytes EncodeRecord(const Strings& names, const Strings& values) {
    return test::RecordBlock(names, values);
}

const std::string kBannerText = "This list was created by the ROSTERIX! list processor.";

// The two dates are fixed, so files built from the same records are equal byte for byte and can be
// compared whole.
Bytes Header(const std::string& name, int count) {
    return test::HeaderBytes(name, "03-14-25", "04-01-26", count);
}

// The header takes two blocks of 512 bytes and the records follow in order, so record k lies in
// block k + 1, counting blocks from 0.
Bytes ListFile(const Strings& names, const std::vector<Strings>& records) {
    Bytes f = Header("LIST", static_cast<int>(records.size()));
    for (const Strings& values : records) {
        const Bytes r = EncodeRecord(names, values);
        f.insert(f.end(), r.begin(), r.end());
    }
    return f;
}

// Hands entry 1's own capacity back to ResetFieldList, so the list keeps the capacity it was
// initialised with. The list must therefore have been through InitialiseFieldList first.
void Fill(FieldList& list, const Strings& values) {
    ResetFieldList(list, static_cast<int>(values.size()), list.entry(1).capacity);
    for (std::size_t i = 0; i < values.size(); ++i)
        list.entry(static_cast<int>(i + 1)).set(values[i]);
}

// Copies the values out as strings, so the result stays valid when the list is filled again.
Strings Values(const FieldList& list) {
    Strings out;
    for (int i = 1; i <= list.count; ++i) out.emplace_back(list.entry(i).value.view());
    return out;
}

// Formats the list into a block of its own. The names come from NameMap, so a test has to fill
// that before it calls this.
Bytes Format(const FieldList& list) {
    // The record's own 512 bytes start as 0xEE as well, so zeros found after the fields must have
    // been written by FormatRecord.
    Bytes r(512 + 16, 0xEE); // guard bytes past the record
    FormatRecord(list, RecordBytes(r.data(), 512));
    EXPECT_TRUE(std::all_of(r.begin() + 512, r.end(), [](uint8_t b) { return b == 0xEE; }));
    r.resize(512);
    return r;
}

// Leaves the list open in ListFcb for the storage routines, which work on that shared block. The
// ASSERT inside ends only this helper, not the test that called it.
void OpenListFile(char drive = 'B') {
    MakeFcb(ListFcb, drive, "LIST", "DOC");
    // Starts as Failed, so an opening that reported nothing would not pass for a success.
    FileStatus status = FileStatus::Failed;
    FcbOpen(ListFcb, status);
    ASSERT_EQ(status, FileStatus::Ok);
    // From here on record numbers in the file count blocks of 512 bytes.
    ListFcb.setRecordSize(512);
}

// The field lists, the header and the file control block are globals shared by the tests, so the
// fixture gives the lists their capacities again each time: 8 characters for names, 40 for values.
class RecordTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartUp());
        InitialiseFieldList(NameMap, 8);
        InitialiseFieldList(LoadBuf, 40);
        InitialiseFieldList(SaveBuf, 40);
        InitialiseFieldList(WorkRec, 40);
    }
    // Puts the default critical error handler back and disarms faults, so that neither reaches the
    // next test.
    void TearDown() override {
        InstallCriticalErrorHandler();
        HeadlessClearFaults();
    }
    test::TestHome home;
};

// ---- Formatting ----

TEST_F(RecordTransferTest, OneFieldNameSmithIsStoredAsPrefixPairAndZeros) {
    Fill(NameMap, {"NAME"});
    Fill(WorkRec, {"SMITH"});
    Bytes expected = Prefix();
    // One pair is C3, name, C3 AE, value, C3 AE. NAME and SMITH take 1 + 4 + 2 + 5 + 2 = 14 bytes
    // after the prefix.
    expected.insert(expected.end(),
                    {0xC3, 'N', 'A', 'M', 'E', 0xC3, 0xAE, 'S', 'M', 'I', 'T', 'H', 0xC3, 0xAE});
    expected.resize(512, 0);
    EXPECT_EQ(Format(WorkRec), expected);
}

TEST_F(RecordTransferTest, EmptyValuesAndNamesKeepTheirMarksAndReadBackEmpty) {
    Fill(NameMap, {"A", "", "C"});
    Fill(WorkRec, {"", "X", "Z"});
    const Bytes r = Format(WorkRec);
    EXPECT_EQ(r, EncodeRecord({"A", "", "C"}, {"", "X", "Z"}));
    // The empty first value still has its closing C3 AE directly behind the name's, so field
    // boundaries are not lost: six bytes for the name A and nothing.
    EXPECT_EQ(Bytes(r.begin() + 90, r.begin() + 96), (Bytes{0xC3, 'A', 0xC3, 0xAE, 0xC3, 0xAE}));

    FieldList names;
    InitialiseFieldList(names, 8);
    // With NameLayout the number of fields comes from the record: the new list ends with three
    // entries.
    ParseRecord(ConstRecordBytes(r.data(), 512), names, NameLayout, 8);
    EXPECT_EQ(Values(names), (Strings{"A", "", "C"}));
    // With ValueLayout the list must have its count beforehand; parsing fills the entries that are
    // there and does not add any.
    ResetFieldList(LoadBuf, 3, 40);
    ParseRecord(ConstRecordBytes(r.data(), 512), LoadBuf, ValueLayout, 40);
    EXPECT_EQ(Values(LoadBuf), (Strings{"", "X", "Z"}));
}

TEST_F(RecordTransferTest, ExcludedFieldsAreLeftOutAndTheRestReadBackInOrder) {
    Fill(NameMap, {"ONE", "TWO", "THREE"});
    // The flag belongs to the name in NameMap, yet it takes the value of the same field out of the
    // record too.
    NameMap.entry(2).include = 0;
    Fill(WorkRec, {"1", "2", "3"});
    const Bytes r = Format(WorkRec);
    EXPECT_EQ(r, EncodeRecord({"ONE", "THREE"}, {"1", "3"}));
    // Two fields, not three: the stored record keeps no trace of the gap, so the old third value
    // comes back as field 2.
    ResetFieldList(LoadBuf, 2, 40);
    ParseRecord(ConstRecordBytes(r.data(), 512), LoadBuf, ValueLayout, 40);
    EXPECT_EQ(Values(LoadBuf), (Strings{"1", "3"}));
}

TEST_F(RecordTransferTest, AnOverlongRecordIsCutToFitAndKeepsEveryName) {
    Strings names, values;
    for (int i = 0; i < 10; ++i) {
        // Each name fills the capacity of 8 and ends in X, so a name that had been cut would be
        // noticed.
        names.push_back(std::string(7, 'A' + i) + "X");
        values.push_back(std::string(40, 'a' + i));
    }
    Fill(NameMap, names);
    Fill(WorkRec, values);
    const Bytes r = Format(WorkRec); // 530 bytes of fields would be needed, 422 fit
    // Names and marks take 130 bytes; 292 are left for the values, in order.
    Strings cut = values;
    // Seven whole values use 280 of the 292 bytes, which leaves 12 characters for the eighth and
    // none for the last two.
    cut[7].resize(12);
    cut[8].clear();
    cut[9].clear();
    EXPECT_EQ(r, EncodeRecord(names, cut));
    FieldList parsed;
    InitialiseFieldList(parsed, 8);
    ParseRecord(ConstRecordBytes(r.data(), 512), parsed, NameLayout, 8);
    EXPECT_EQ(Values(parsed), names);
}

TEST_F(RecordTransferTest, RandomRecordsReadBackAsWrittenOrAsPrefixesWhenCut) {
    // A fixed seed gives the same 400 records in each run, so a failing round can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int n = 1 + static_cast<int>(random() % 10);
        Strings names, values;
        std::size_t size = 0;
        for (int i = 0; i < n; ++i) {
            // Lengths run from 0 up to the capacities, 8 and 40, so empty and full fields both
            // occur.
            std::string name(random() % 9, ' '), value(random() % 41, ' ');
            for (char& c : name) c = static_cast<char>('A' + random() % 26);
            // The characters stay between 32 and 122, well below C3 and AE, so a value cannot
            // contain a mark by chance.
            for (char& c : value) c = static_cast<char>(32 + random() % 91);
            // Each field costs five bytes of marks besides its name and value.
            size += 5 + name.size() + value.size();
            names.push_back(name);
            values.push_back(value);
        }
        Fill(NameMap, names);
        Fill(WorkRec, values);
        const Bytes r = Format(WorkRec);
        FieldList parsedNames;
        InitialiseFieldList(parsedNames, 8);
        ParseRecord(ConstRecordBytes(r.data(), 512), parsedNames, NameLayout, 8);
        ResetFieldList(LoadBuf, n, 40);
        ParseRecord(ConstRecordBytes(r.data(), 512), LoadBuf, ValueLayout, 40);
        ASSERT_EQ(Values(parsedNames), names);
        // Up to 422 bytes, which is 512 less the prefix of 90, nothing may be cut.
        if (size <= 422) {
            ASSERT_EQ(Values(LoadBuf), values);
        } else {
            // A match at position 0 means the value read back is a beginning of the original; a
            // value cut to nothing passes as well.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(values[i].rfind(Values(LoadBuf)[i], 0), 0u) << "field " << i + 1;
        }
    }
}

// ---- Parsing damaged or foreign records ----

Bytes Block(const Bytes& fields) {
    // Puts raw field bytes behind the prefix and brings the block to 512 bytes, filling up with
    // zeros or cutting. Unlike EncodeRecord it accepts bytes that form no proper pairs.
    Bytes b = Prefix();
    b.insert(b.end(), fields.begin(), fields.end());
    b.resize(512, 0);
    return b;
}

Bytes Pairs(const Strings& names, const Strings& values) {
    const Bytes r = EncodeRecord(names, values);
    // Drops the prefix and then the zeros at the end. The last pair ends in AE, so the stripping
    // stops there and takes nothing from the fields.
    Bytes fields(r.begin() + 90, r.end());
    while (!fields.empty() && fields.back() == 0) fields.pop_back();
    return fields;
}

// Runs each block through both layouts. The name layout rebuilds its list and stops at ten fields;
// the value layout keeps the three entries it was given, whatever the block holds.
TEST_F(RecordTransferTest, DamagedRecordsAreCutAndNeverChangeTheFillCount) {
    Strings twelveNames, twelveValues;
    for (int i = 1; i <= 12; ++i) {
        twelveNames.push_back("F" + std::to_string(i));
        twelveValues.push_back("v" + std::to_string(i));
    }
    const std::string longName = "ABCDEFGHIJKL", longValue(60, 'q');
    // Without AE in between, a row of C3 reads as empty fields, and the limit of ten ends the
    // list.
    Bytes allMarks(512, 0xC3);
    // This block has no prefix: the fields are found by the first C3 and not by a fixed offset.
    Bytes markFirst = {0xC3, 'N', 'A', 'M', 'E', 0xC3, 0xAE, 'V', 0xC3, 0xAE};
    markFirst.resize(512, 0);
    // The value runs into the zeros up to the end of the block without a closing C3. The name is
    // kept and the value counts as empty.
    Bytes unended = Block({0xC3, 'N', 0xC3, 0xAE, 'V', 'A', 'L'});
    const struct {
        const char* what;
        Bytes block;
        Strings names;  // name layout, rebuilt
        Strings values; // value layout into a list of three fields
    } cases[] = {
        {"twelve fields",
         Block(Pairs(twelveNames, twelveValues)),
         Strings(twelveNames.begin(), twelveNames.begin() + 10),
         {"v1", "v2", "v3"}},
        {"runs longer than the capacities",
         Block(Pairs({longName}, {longValue})),
         {"ABCDEFGH"},
         {std::string(40, 'q'), "", ""}},
        {"no C3 at all", Block({'N', 'A', 'M', 'E'}), {}, {"", "", ""}},
        {"C3 in the first byte", markFirst, {"NAME"}, {"V", "", ""}},
        {"nothing but C3", allMarks, Strings(10, ""), {"", "", ""}},
        {"a value no C3 ends", unended, {"N"}, {"", "", ""}},
        {"fewer fields than the list",
         Block(Pairs({"A", "B"}, {"1", "2"})),
         {"A", "B"},
         {"1", "2", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FieldList names;
        InitialiseFieldList(names, 8);
        // Old entries are put in first, so that names left over from an earlier record would show
        // in the comparison.
        Fill(names, {"OLD", "OLD"});
        ParseRecord(ConstRecordBytes(c.block.data(), 512), names, NameLayout, 8);
        EXPECT_EQ(Values(names), c.names);
        for (int i = 1; i <= names.count; ++i) {
            // Entries made by parsing start as ordinary fields: Stop as the input mode and
            // included in the record.
            EXPECT_EQ(names.entry(i).inputMode, InputMode::Stop);
            EXPECT_EQ(names.entry(i).include, 1);
        }
        // Fields the block has no value for must come back empty and not keep the text of the
        // record read before.
        Fill(LoadBuf, {"STALE", "STALE", "STALE"});
        ParseRecord(ConstRecordBytes(c.block.data(), 512), LoadBuf, ValueLayout, 40);
        EXPECT_EQ(Values(LoadBuf), c.values);
    }
}

// ---- Header ----

TEST_F(RecordTransferTest, TheHeaderIsWrittenWithBannerAndReadBackRepaired) {
    Bytes old = Header("LIST", 3);
    // The range from 0x152 to 0x188 is 54 bytes, exactly the length of kBannerText, so the banner
    // covers the foreign text completely.
    std::fill(old.begin() + 0x152, old.begin() + 0x188, 'x'); // someone else's banner
    old[0x1FE] = 0;
    old.resize(1024 + 3 * 512, 0);
    home.write('B', "LIST.DOC", old);
    OpenListFile();
    ReadListHeader();
    // Reading takes this header over unchanged, the foreign banner and the 0 at 0x1FE included;
    // both are replaced only when the header is written.
    EXPECT_EQ(Bytes(ListHeader.b.begin(), ListHeader.b.end()),
              Bytes(old.begin(), old.begin() + 1024));
    WriteListHeader();
    FileStatus status{};
    // The list is closed before the file is compared, and the second half of the test opens the
    // name again.
    FcbClose(ListFcb, status);
    ASSERT_EQ(status, FileStatus::Ok);
    Bytes expected = old;
    std::copy(kBannerText.begin(), kBannerText.end(), expected.begin() + 0x152);
    expected[0x1FE] = 1;
    EXPECT_EQ(home.read('B', "LIST.DOC"), expected);

    // A foreign header: 255 records, table entries pointing into the header.
    Bytes foreign = Header("LIST", 0);
    // The record count is the byte at 0x1FC, and 254 is the highest that reading lets through.
    foreign[0x1FC] = 255;
    // The table starts at 0x200. Blocks 0 and 1 are the header itself, so these two entries are
    // replaced by the entry's number plus one, 2 and 3, while 9 is a possible place and stays.
    foreign[0x200] = 0;
    foreign[0x201] = 1;
    foreign[0x202] = 9;
    home.write('B', "LIST.DOC", foreign);
    OpenListFile();
    ReadListHeader();
    EXPECT_EQ(ListHeader.RecordCount(), 254);
    EXPECT_EQ(ListHeader.RecordTable(1), 2);
    EXPECT_EQ(ListHeader.RecordTable(2), 3);
    EXPECT_EQ(ListHeader.RecordTable(3), 9);
}

// ---- Loading the field names ----

TEST_F(RecordTransferTest, LoadFieldNamesTakesTheNamesOfTheFirstRecord) {
    home.write(
        'B', "LIST.DOC",
        ListFile({"NAME", "TOWN", "ZIP"}, {{"SMITH", "LEEDS", "1"}, {"JONES", "YORK", "2"}}));
    OpenListFile();
    // Four old names against three in the file: the list has to shrink, not just be overwritten.
    Fill(NameMap, {"STALE", "STALE", "STALE", "STALE"});
    Status status = Status::CarryOn;
    LoadFieldNames(status);
    EXPECT_EQ(status, Status::CarryOn);
    EXPECT_EQ(Values(NameMap), (Strings{"NAME", "TOWN", "ZIP"}));
    EXPECT_EQ(ListHeader.RecordCount(), 2);
    // The name in the header is padded with blanks to eight characters.
    EXPECT_EQ(std::string(ListHeader.b.begin(), ListHeader.b.begin() + 8), "LIST    ");
}

// Four ways in which no field name can be had. Each must end in message 59, an empty NameMap, a
// blank list name in the header and Cancelled, so that the caller does not go on with half a list.
TEST_F(RecordTransferTest, AListWithoutNamesShowsMessage59AndIsNotOpened) {
    Bytes noMark = Header("LIST", 1);
    const Bytes plain = Block({'N', 'A', 'M', 'E'});
    noMark.insert(noMark.end(), plain.begin(), plain.end());
    Bytes pastTheEnd = Header("LIST", 1);
    // The file has only the two header blocks, 0 and 1, so block 40 cannot be read.
    pastTheEnd[0x200] = 40; // the first record lies past the end of the file
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"no record", Header("LIST", 0)},
        {"a first record without C3", noMark},
        {"a first record past the end of the file", pastTheEnd},
        {"a file shorter than its header", Bytes(100, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        home.write('B', "LIST.DOC", c.file);
        OpenListFile();
        ListHeader.b.fill(0); // a short file keeps what the header held
        std::fill_n(ListHeader.b.begin(), 8, 'L');
        Fill(NameMap, {"STALE"});
        HeadlessRecordScreens(true);
        // Screens are kept at each key read, and earlier cases have left some. Counting from here
        // shows that exactly one key was waited for.
        const std::size_t shown = HeadlessScreensAtReads().size();
        // The key that dismisses the message has to be queued before the call, which waits for it.
        HeadlessPushKey('x');
        Status status = Status::CarryOn;
        LoadFieldNames(status);
        HeadlessRecordScreens(false);
        EXPECT_EQ(status, Status::Cancelled);
        EXPECT_EQ(NameMap.count, 0);
        EXPECT_EQ(std::string(ListHeader.b.begin(), ListHeader.b.begin() + 8), std::string(8, ' '));
        ASSERT_EQ(HeadlessScreensAtReads().size(), shown + 1);
        EXPECT_TRUE(test::ScreenShowsBlock(HeadlessScreensAtReads().back(), 59));
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        // Gives the file control block up without a close, so the next case can write and open the
        // file anew.
        FcbAbandon(ListFcb);
    }
}

// ---- Closing ----

TEST_F(RecordTransferTest, CloseListWritesNothingWhenNothingChanged) {
    // Records that were only read must not cost a write, a file call or a screen update at
    // closing.
    const Bytes file = ListFile({"NAME"}, {{"A"}, {"B"}, {"C"}});
    home.write('B', "LIST.DOC", file);
    OpenListFile();
    Status status = Status::CarryOn;
    LoadFieldNames(status);
    CurrentRecord = 1;
    StartRecordCache();
    ResetFieldList(WorkRec, 1, 40);
    // Reads the records before the counters are noted, so loading them is not mistaken for work
    // done by CloseList.
    for (int k = 1; k <= 3; ++k) {
        CurrentRecord = static_cast<uint16_t>(k);
        ReadRecord(WorkRec);
    }
    const int calls = HeadlessFileCalls();
    const int flushes = HeadlessFlushCount();
    const TransferCounts before = StorageTransfers;
    CloseList();
    EXPECT_EQ(CloseListStatus, FileStatus::Ok);
    EXPECT_EQ(HeadlessFileCalls(), calls);
    EXPECT_EQ(HeadlessFlushCount(), flushes); // no screen either
    EXPECT_EQ(StorageTransfers.writes, before.writes);
    EXPECT_EQ(home.read('B', "LIST.DOC"), file);
}

// Opens LIST.DOC, changes every third record, appends one and closes the list.
// False when the list could not be opened.
bool EditAndClose(int count) {
    // The editing session behind the save tests: open, load the names, start the cache, change,
    // append, close. NewRecords describes the same changes, so the two have to be altered
    // together. The count may be 253 at most, since count + 2 is stored in one byte.
    MakeFcb(ListFcb, 'B', "LIST", "DOC");
    FileStatus opened = FileStatus::Failed;
    FcbOpen(ListFcb, opened);
    if (opened != FileStatus::Ok) return false;
    ListFcb.setRecordSize(512);
    Status status = Status::CarryOn;
    LoadFieldNames(status);
    if (status == Status::Cancelled) {
        // After a cancelled load the list counts as not opened, so it is dropped here and
        // CloseList is not called.
        FcbAbandon(ListFcb);
        return false;
    }
    CurrentRecord = 1;
    StartRecordCache();
    ResetFieldList(WorkRec, NameMap.count, 40);
    for (int k = 1; k <= count; ++k) {
        // CurrentRecord tells ReadRecord and WriteRecord which record they work on, so it is set
        // before either call.
        CurrentRecord = static_cast<uint16_t>(k);
        ReadRecord(WorkRec);
        if (k % 3 != 0) continue;
        WorkRec.entry(2).set("CHANGED " + std::to_string(k));
        WriteRecord(WorkRec);
    }
    Fill(WorkRec, {"NEW", "RECORD", "APPENDED"});
    CurrentRecord = static_cast<uint16_t>(count + 1);
    WriteRecord(WorkRec);
    // WriteRecord stores only the record; the header has to be told separately. With 30 old
    // records the count becomes 31, table entry 31 points to block 32, the entry is marked present
    // and block 32 is noted as the last in use.
    ListHeader.RecordCount() = static_cast<uint8_t>(count + 1);
    ListHeader.RecordTable(count + 1) = static_cast<uint8_t>(count + 2);
    ListHeader.PresentFlags(count + 1) = 1;
    ListHeader.b[HeaderOffset::LastInUse] = static_cast<uint8_t>(count + 2);
    CloseList();
    return true;
}

const Strings kNames = {"SURNAME", "STREET", "TOWN"};

std::vector<Strings> OldRecords(int count) {
    std::vector<Strings> records;
    for (int k = 1; k <= count; ++k) {
        const std::string n = std::to_string(k);
        records.push_back({"THE SURNAME OF RECORD NUMBER " + n,
                           "THE STREET NAME OF RECORD NUMBER " + n,
                           "THE TOWN WHERE RECORD " + n + " LIVES"});
    }
    return records;
}

// The list EditAndClose should leave: the second field of records 3, 6, 9 and so on replaced, and
// one record added. Index 1 is the second field because vectors count from 0, while entry(2)
// counts from 1.
std::vector<Strings> NewRecords(int count) {
    std::vector<Strings> records = OldRecords(count);
    for (int k = 3; k <= count; k += 3) records[k - 1][1] = "CHANGED " + std::to_string(k);
    records.push_back({"NEW", "RECORD", "APPENDED"});
    return records;
}

// Checks the result on disk and also how it got there: unchanged records are not written, and
// neighbours go out in one transfer.
TEST_F(RecordTransferTest, CloseListWritesTheChangedRecordsAndTheHeaderBehindTheWritingScreen) {
    constexpr int kCount = 30;
    home.write('B', "LIST.DOC", ListFile(kNames, OldRecords(kCount)));
    const TransferCounts before = StorageTransfers;
    ASSERT_TRUE(EditAndClose(kCount));
    EXPECT_EQ(CloseListStatus, FileStatus::Ok);
    EXPECT_EQ(home.read('B', "LIST.DOC"), ListFile(kNames, NewRecords(kCount)));
    EXPECT_TRUE(test::ScreenShowsBlock(HeadlessScreenText(), 9));
    // The screen's rows are 0 to 24, so row 25 puts the cursor out of sight.
    EXPECT_EQ(HeadlessCursorRow(), 25);
    // Ten changed records, none of them adjacent, and the appended one next to
    // record 30: eleven record writes in ten transfers, and the header.
    EXPECT_EQ(StorageTransfers.writes - before.writes, 10u + 1u);
    // The header counts as two records of 512 bytes, although it goes out in a single transfer.
    EXPECT_EQ(StorageTransfers.recordsWritten - before.recordsWritten, 11u + 2u);
}

// ---- Fault loops ----

// The answer the test's dialogue gives, and what it saw.
struct DialogueRun {
    bool retry = false;            // the key pressed: any key (retry) or Esc (give up)
    bool abandonTransfers = false; // a give-up during a block transfer abandons it
    int shown = 0;
    int imageChanged = 0; // dialogues after which the screen image differed
};
// A global, because the handler is installed as a plain function without arguments. It is reset
// before each run.
DialogueRun dialogueRun;

// Stands in for the critical error dialogue's caller: it queues the answer, runs the real dialogue
// and compares the screen image around it.
CriticalAnswer ScriptedDialogue() {
    ++dialogueRun.shown;
    const uint8_t* image = ImageCell(0, 0);
    // 25 rows of 80 cells with two bytes each make 4000 bytes.
    const Bytes before(image, image + 4000);
    HeadlessPushKey(dialogueRun.retry ? 'r' : 27);
    const bool retry = CriticalErrorDialogue();
    if (Bytes(image, image + 4000) != before) ++dialogueRun.imageChanged;
    if (retry) return CriticalAnswer::Retry;
    // Abandon is answered only while CriticalGuardedFlag is set, that is during a guarded block
    // transfer; elsewhere giving up is the plain GiveUp.
    return dialogueRun.abandonTransfers && CriticalGuardedFlag != 0 ? CriticalAnswer::Abandon
                                                                    : CriticalAnswer::GiveUp;
}

std::vector<std::string> DirectoryNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Repeats the same session with the fault at the first file call, then the second, and so on,
// until a run ends before the fault is due. After each run the file must be the complete old list
// or the complete new one, never a mixture.
TEST(RecordTransferFaults, ASaveLeavesTheOldOrTheNewListWhereverItFails) {
    constexpr int kCount = 60;
    // Retry is combined only with faults that happen once: with a lasting fault a retry would meet
    // the same error again and again.
    const struct {
        FaultKind kind;
        bool persistent;
        bool retry;
        unsigned memoryKb; // 150: the records do not all fit, evictions write early
    } cases[] = {
        {FaultKind::NotReady, true, false, 592},  {FaultKind::WriteProtected, true, false, 592},
        {FaultKind::DiskFull, true, false, 150},  {FaultKind::NotReady, true, false, 150},
        {FaultKind::DiskFull, false, false, 150}, {FaultKind::NotReady, false, false, 592},
        {FaultKind::NotReady, false, true, 150},  {FaultKind::DiskFull, false, true, 592},
    };
    const Bytes old = ListFile(kNames, OldRecords(kCount));
    const Bytes fresh = ListFile(kNames, NewRecords(kCount));
    for (const auto& c : cases) {
        test::TestHome home;
        // The memory size is set before StartUp, so each case needs a home and a start of its own
        // and the test does without the fixture.
        SetMachineMemoryKb(c.memoryKb);
        ASSERT_TRUE(test::StartUp());
        InitialiseFieldList(NameMap, 8);
        InitialiseFieldList(LoadBuf, 40);
        InitialiseFieldList(SaveBuf, 40);
        InitialiseFieldList(WorkRec, 40);
        InstallCriticalErrorHandler(ScriptedDialogue);
        HeadlessSetExhaustedLimit(1 << 20); // message 59 after a failed header read takes Esc
        bool evicted = false;
        int oldKept = 0; // runs that left the old list
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(c.kind)
                                            << (c.persistent ? " persistent" : " once")
                                            << (c.retry ? " retried" : " given up") << ", "
                                            << c.memoryKb << " KB, at call " << n);
            // Ends the loop if the runs never get past the fault.
            ASSERT_LT(n, 200);
            home.write('B', "LIST.DOC", old);
            dialogueRun = DialogueRun{};
            dialogueRun.retry = c.retry;
            dialogueRun.abandonTransfers = c.persistent;
            const int calls = HeadlessFileCalls();
            // The fault is armed from the opening on: block loads, evictions and the save.
            HeadlessFailFileCall(n, c.kind, c.persistent);
            const bool closed = EditAndClose(kCount);
            // The fault was met if this run made at least n file calls. Once it was not, the loop
            // has covered each call of the session.
            const bool hit = HeadlessFileCalls() - calls >= n;
            HeadlessClearFaults();

            const Bytes now = home.read('B', "LIST.DOC");
            EXPECT_TRUE(now == old || now == fresh);
            if (closed) {
                // The status must not promise more than the disk holds: Ok exactly when the new
                // list is there.
                EXPECT_EQ(CloseListStatus == FileStatus::Ok, now == fresh);
                EXPECT_TRUE(test::ScreenShowsBlock(HeadlessScreenText(), 9));
            } else {
                EXPECT_EQ(now, old);
            }
            if (c.retry) {
                // The fault happens once, so the retried call succeeds and the save must be
                // complete.
                EXPECT_EQ(now, fresh);
            }
            // Every call meets a drive that is not ready; reads and opens pass
            // over the other faults.
            if (hit && c.kind == FaultKind::NotReady) {
                EXPECT_GE(dialogueRun.shown, 1);
            }
            EXPECT_EQ(dialogueRun.imageChanged, 0);
            // No other file may stay behind on the drive, whether the save failed or not.
            EXPECT_EQ(DirectoryNames(home.drive('B')), std::vector<std::string>{"LIST.DOC"});
            EXPECT_EQ(CriticalGuardedFlag, 0);
            if (now == old) ++oldKept;
            if (!hit) {
                EXPECT_EQ(now, fresh); // no fault: the save went through
                // The small machine held only part of the list: records were
                // written before the save.
                evicted = !RecordResident(1);
                break;
            }
        }
        // Makes sure the small machine really wrote records before the save; otherwise those cases
        // would test the same path as the large one.
        EXPECT_EQ(evicted, c.memoryKb == 150);
        // A give-up keeps the old list somewhere along the loop; retries never do.
        EXPECT_EQ(oldKept > 0, !c.retry);
        // Takes ScriptedDialogue out again before the next case starts up.
        InstallCriticalErrorHandler();
    }
}

// The third case has an empty name and a value with bytes above 0x7F: the marks stay and the bytes
// are copied as they are.
TEST(AppendFieldPair, WritesTheFieldEncodingAndAdvances) {
    const struct {
        std::string name, value;
        Bytes expected;
    } cases[] = {
        {"NAME", "", {0xC3, 'N', 'A', 'M', 'E', 0xC3, 0xAE, 0xC3, 0xAE}},
        {"NAME",
         "SMITH",
         {0xC3, 'N', 'A', 'M', 'E', 0xC3, 0xAE, 'S', 'M', 'I', 'T', 'H', 0xC3, 0xAE}},
        {"", "\x81\xE1", {0xC3, 0xC3, 0xAE, 0x81, 0xE1, 0xC3, 0xAE}},
    };
    for (const auto& c : cases) {
        // The buffer is filled with 0x55, so a byte written behind the pair would be seen.
        Bytes buffer(64, 0x55);
        uint8_t* dest = buffer.data();
        AppendFieldPair(dest, c.name, c.value);
        // AppendFieldPair moves the caller's pointer to the first free byte, so pairs can be
        // written one after another. NAME with an empty value advances it by 9.
        ASSERT_EQ(dest - buffer.data(), static_cast<long>(c.expected.size()));
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(c.expected.size())),
                  c.expected);
        EXPECT_EQ(buffer[c.expected.size()], 0x55);
    }
}

} // namespace
} // namespace rx
