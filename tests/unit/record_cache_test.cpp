// The record cache: which records a read loads, changed records surviving
// loads, write-back on eviction, eviction on small machines, damaged records
// and the invariant check.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "startup/initialise.h"
#include "storage/far_pool.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"
#include "support/list_fixture.h"
#include "support/test_home.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

// ---- Fixtures, written independently of the code under test ----

Bytes EncodeRecord(const Strings& names, const Strings& values) {
    return test::RecordBlock(names, values);
}

Bytes Header(int count) {
    return test::HeaderBytes("LIST", "", "", count);
}

// A list of n fields; record k, field i holds a value naming both, padded to width.
Strings Names(int n) {
    Strings names;
    for (int i = 1; i <= n; ++i) names.push_back("FIELD" + std::to_string(i));
    return names;
}

Strings RecordValues(int k, int n, std::size_t width, const std::string& tag = "R") {
    Strings values;
    for (int i = 1; i <= n; ++i) {
        std::string v = tag + std::to_string(k) + "F" + std::to_string(i);
        v.resize(std::max(v.size(), width), '.');
        values.push_back(v);
    }
    return values;
}

Bytes ListFile(int count, int fields, std::size_t width) {
    Bytes f = Header(count);
    for (int k = 1; k <= count; ++k) {
        const Bytes r = EncodeRecord(Names(fields), RecordValues(k, fields, width));
        f.insert(f.end(), r.begin(), r.end());
    }
    return f;
}

void Fill(FieldList& list, const Strings& values) {
    ResetFieldList(list, static_cast<int>(values.size()), 40);
    for (std::size_t i = 0; i < values.size(); ++i)
        list.entry(static_cast<int>(i + 1)).set(values[i]);
}

Strings Values(const FieldList& list) {
    Strings out;
    for (int i = 1; i <= list.count; ++i) out.emplace_back(list.entry(i).value.view());
    return out;
}

std::set<int> Resident() {
    std::set<int> r;
    for (int k = 1; k <= kMaxRecords; ++k)
        if (RecordResident(k)) r.insert(k);
    return r;
}

std::set<int> Range(int first, int last) {
    std::set<int> r;
    for (int k = first; k <= last; ++k) r.insert(k);
    return r;
}

// True when the free list and the chains cover the pool exactly.
bool PoolWhole() {
    std::vector<uint8_t> used(MemoryTop - FarPoolStart, 0);
    if (!MarkChain(FreeHead, FarPoolStart, MemoryTop, used)) return false;
    for (int k = 1; k <= kMaxRecords; ++k)
        if (!MarkChain(RecordCache.segment[k], FarPoolStart, MemoryTop, used)) return false;
    return std::all_of(used.begin(), used.end(), [](uint8_t u) { return u == 1; });
}

Strings Read(int k) {
    CurrentRecord = static_cast<uint16_t>(k);
    ReadRecord(WorkRec);
    return Values(WorkRec);
}

void Write(int k, const Strings& values) {
    Fill(WorkRec, values);
    CurrentRecord = static_cast<uint16_t>(k);
    WriteRecord(WorkRec);
}

class RecordCacheTest : public ::testing::Test {
  protected:
    // Starts the system on a machine of kb kilobytes (settings as built, or the
    // given settings file).
    void Boot(unsigned kb = kDefaultMachineMemoryKb, const Bytes& settings = {}) {
        if (!settings.empty()) home->write('A', "ROSTERIX.SYS", settings);
        SetMachineMemoryKb(kb);
        ASSERT_TRUE(test::StartUp());
        InitialiseFieldList(NameMap, 8);
        InitialiseFieldList(LoadBuf, 40);
        InitialiseFieldList(SaveBuf, 40);
        InitialiseFieldList(WorkRec, 40);
    }
    // Writes LIST.DOC, opens it, loads its names and starts the cache at start.
    void Open(const Bytes& file, int start) {
        home->write('B', "LIST.DOC", file);
        MakeFcb(ListFcb, 'B', "LIST", "DOC");
        FileStatus status = FileStatus::Failed;
        FcbOpen(ListFcb, status);
        ASSERT_EQ(status, FileStatus::Ok);
        ListFcb.setRecordSize(512);
        Status opened = Status::CarryOn;
        LoadFieldNames(opened);
        ASSERT_EQ(opened, Status::CarryOn);
        CurrentRecord = static_cast<uint16_t>(start);
        StartRecordCache();
        ResetFieldList(WorkRec, NameMap.count, 40);
    }
    // A new home, as at the start of a test.
    void Fresh() {
        home.reset();
        home = std::make_unique<test::TestHome>();
    }
    std::unique_ptr<test::TestHome> home = std::make_unique<test::TestHome>();
};

TEST_F(RecordCacheTest, AReadLoadsTheBlockThatStartsOrEndsAtTheRecord) {
    const struct {
        int count, start;        // records in the list; CurrentRecord at StartRecordCache
        std::vector<int> before; // records read first
        int read;                // the record read
        std::set<int> loaded;    // records that read made resident
        unsigned reads, records; // block reads and file records it took
    } cases[] = {
        {3, 4, {}, 1, Range(1, 3), 1, 3},        // one read of 3 file records
        {30, 31, {}, 19, Range(12, 19), 1, 8},   // 18 is not resident: the block ends at 19
        {30, 31, {19}, 20, Range(20, 27), 1, 8}, // 19 is: the block starts at 20
        {30, 31, {}, 5, Range(1, 8), 1, 8},      // not below record 1
        {254, 255, {}, 254, Range(247, 254), 1, 8},
        {254, 255, {249}, 250, Range(250, 254), 1, 5}, // record 254 included
        {30, 31, {10}, 10, {}, 0, 0},                  // resident: nothing to load
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " records, reading " << c.read);
        Fresh();
        Boot();
        Open(ListFile(c.count, 2, 10), c.start);
        EXPECT_TRUE(Resident().empty());
        for (int k : c.before) Read(k);
        const std::set<int> residentBefore = Resident();
        const TransferCounts before = StorageTransfers;
        const int calls = HeadlessFileCalls();
        EXPECT_EQ(Read(c.read), RecordValues(c.read, 2, 10));
        EXPECT_EQ(StorageTransfers.reads - before.reads, c.reads);
        EXPECT_EQ(StorageTransfers.recordsRead - before.recordsRead, c.records);
        EXPECT_EQ(HeadlessFileCalls() - calls, static_cast<int>(c.reads));
        std::set<int> loaded;
        for (int k : Resident())
            if (!residentBefore.count(k)) loaded.insert(k);
        EXPECT_EQ(loaded, c.loaded);
        // Every loaded record came from its own file record.
        for (int k : c.loaded) EXPECT_EQ(Read(k), RecordValues(k, 2, 10)) << k;
        EXPECT_EQ(StorageTransfers.reads - before.reads, c.reads);
        EXPECT_EQ(LoadBuf.count, 2);
        EXPECT_TRUE(RecordCacheConsistent());
        FcbAbandon(ListFcb);
    }
}

TEST_F(RecordCacheTest, StartingTheCacheLoadsTheBlockAtTheCurrentRecordOrNothing) {
    Boot();
    const int calls = HeadlessFileCalls();
    Open(ListFile(254, 2, 10), 250);
    EXPECT_EQ(Resident(), Range(250, 254));
    EXPECT_EQ(HeadlessFileCalls() - calls, 1 + 3); // open, header, names; the block of five
    EXPECT_EQ(ListChanged, 0);

    Fresh();
    Boot();
    Open(ListFile(10, 2, 10), 11); // before appending: nothing to read
    const int after = HeadlessFileCalls();
    StartRecordCache();
    EXPECT_EQ(HeadlessFileCalls(), after);
    EXPECT_TRUE(Resident().empty());
    EXPECT_EQ(FreeHead, FarPoolStart);
    EXPECT_TRUE(PoolWhole());
}

TEST_F(RecordCacheTest, AChangedRecordIsNotOverwrittenByALaterLoadOfItsBlock) {
    Boot();
    Open(ListFile(20, 3, 12), 21);
    Write(5, {"NEW", "FIVE", ""});
    EXPECT_EQ(ListChanged, 1);
    EXPECT_EQ(RecordCache.changed[5], 1);
    EXPECT_EQ(Read(8), RecordValues(8, 3, 12)); // loads 1-8 around record 5
    EXPECT_EQ(Resident(), Range(1, 8));
    EXPECT_EQ(Read(5), (Strings{"NEW", "FIVE", ""}));
    CloseList();
    ASSERT_EQ(CloseListStatus, FileStatus::Ok);
    Bytes expected = ListFile(20, 3, 12);
    const Bytes five = EncodeRecord(Names(3), {"NEW", "FIVE", ""});
    std::copy(five.begin(), five.end(), expected.begin() + 6 * 512);
    EXPECT_EQ(home->read('B', "LIST.DOC"), expected);
}

TEST_F(RecordCacheTest, AnEvictedRecordIsWrittenWhereTheTableSays) {
    Boot();
    Open(ListFile(3, 2, 8), 4);
    // A record appended without being read: resident and changed.
    Write(4, {"APPENDED", "FOUR"});
    EXPECT_EQ(Resident(), std::set<int>{4});
    ListHeader.RecordCount() = 4;
    ListHeader.RecordTable(4) = 5;
    const TransferCounts before = StorageTransfers;
    FlushCacheRange(1);
    EXPECT_TRUE(Resident().empty());
    EXPECT_EQ(RecordCache.changed[4], 0);
    EXPECT_EQ(StorageTransfers.writes - before.writes, 1u);
    EXPECT_EQ(StorageTransfers.recordsWritten - before.recordsWritten, 1u);
    Bytes back(512);
    ReadFileRecords(ListFcb, 5, back.data(), 1);
    EXPECT_EQ(back, EncodeRecord(Names(2), {"APPENDED", "FOUR"}));
    // Read again, it comes from the file.
    EXPECT_EQ(Read(4), (Strings{"APPENDED", "FOUR"}));
    FcbAbandon(ListFcb);
}

TEST_F(RecordCacheTest, AWhollyChangedRangeIsWrittenInOneTransferEvenWhileABlockLoads) {
    Boot();
    Open(ListFile(24, 2, 8), 25);
    for (int k = 1; k <= 24; ++k)
        if (k != 12) Write(k, RecordValues(k, 2, 8, "NEW"));
    Read(12);
    EXPECT_EQ(Resident(), Range(1, 24));
    for (auto& b : TransferBuffer) b = 0x5A;
    const struct {
        int first;
        uint8_t loading;
        unsigned writes, records;
    } cases[] = {
        {1, 0, 1, 8},  // all changed: one block write
        {9, 0, 7, 7},  // record 12 was only read: one write per changed record
        {17, 1, 1, 8}, // while a block loads, still one write, TransferBuffer untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const TransferCounts before = StorageTransfers;
        BlockLoading = c.loading;
        FlushCacheRange(c.first);
        BlockLoading = 0;
        EXPECT_EQ(StorageTransfers.writes - before.writes, c.writes);
        EXPECT_EQ(StorageTransfers.recordsWritten - before.recordsWritten, c.records);
        for (int k = c.first; k < c.first + 8; ++k) EXPECT_FALSE(RecordResident(k)) << k;
    }
    EXPECT_TRUE(std::all_of(TransferBuffer.begin(), TransferBuffer.end(),
                            [](uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(PoolWhole());
    for (int k = 1; k <= 24; ++k)
        EXPECT_EQ(Read(k), RecordValues(k, 2, 8, k == 12 ? "R" : "NEW")) << k;
    FcbAbandon(ListFcb);
}

// A machine with 150 KB gives a pool of 300 paragraphs; the settings' memory size
// (honoured from 160 KB on) a pool of the memory above the screen image.
TEST_F(RecordCacheTest, OnASmallMachineRecordsAreEvictedFarthestFirstAndWrittenOnce) {
    Bytes limited = test::BuiltFile("ROSTERIX.SYS");
    limited[2] = 0x01; // 2801h paragraphs
    limited[3] = 0x28;
    const struct {
        const char* what;
        unsigned kb;
        Bytes settings;
        unsigned pool; // paragraphs
    } machines[] = {
        {"150 KB machine", 150, {}, 300},
        {"memory size in the settings", kDefaultMachineMemoryKb, limited, 0x2801 + 0x0C00 - 0x3054},
    };
    constexpr int kFields = 10, kWidth = 20; // 210-byte packed records: 14 paragraphs each
    for (const auto& m : machines) {
        SCOPED_TRACE(m.what);
        Fresh();
        Boot(m.kb, m.settings);
        EXPECT_EQ(MemoryTop - FarPoolStart, m.pool);
        const Bytes file = ListFile(254, kFields, kWidth);
        Open(file, 1);
        const TransferCounts before = StorageTransfers;
        for (int k = 1; k <= 254; ++k) ASSERT_EQ(Read(k), RecordValues(k, kFields, kWidth)) << k;
        // Browsing forward kept the end of the list and dropped its start.
        const std::set<int> window = Resident();
        EXPECT_LT(window.size(), 254u);
        EXPECT_TRUE(window.count(254));
        EXPECT_FALSE(window.count(1));
        EXPECT_EQ(*window.begin() + static_cast<int>(window.size()) - 1, 254); // one run
        EXPECT_EQ(StorageTransfers.writes, before.writes); // nothing changed, nothing written
        EXPECT_TRUE(PoolWhole());
        // Going back to the start evicts from the far end.
        EXPECT_EQ(Read(1), RecordValues(1, kFields, kWidth));
        EXPECT_FALSE(RecordResident(254));
        EXPECT_TRUE(RecordResident(*window.begin()));
        for (int k = 254; k >= 1; --k) ASSERT_EQ(Read(k), RecordValues(k, kFields, kWidth)) << k;
        EXPECT_TRUE(RecordResident(1));
        EXPECT_FALSE(RecordResident(254));

        // Rewrite every record in order: each is written exactly once, in runs.
        const TransferCounts rewrite = StorageTransfers;
        for (int k = 1; k <= 254; ++k) {
            Read(k);
            Write(k, RecordValues(k, kFields, kWidth, "NEW"));
        }
        CloseList();
        EXPECT_EQ(CloseListStatus, FileStatus::Ok);
        EXPECT_EQ(StorageTransfers.recordsWritten - rewrite.recordsWritten, 254u + 2u);
        EXPECT_LE(StorageTransfers.writes - rewrite.writes, 254u / 8 + 3);
        Bytes expected = Header(254);
        for (int k = 1; k <= 254; ++k) {
            const Bytes r = EncodeRecord(Names(kFields), RecordValues(k, kFields, kWidth, "NEW"));
            expected.insert(expected.end(), r.begin(), r.end());
        }
        EXPECT_EQ(home->read('B', "LIST.DOC"), expected);
    }
}

// On a 150 KB machine a block load can evict, to store an earlier record of the
// block, a later one that holds unsaved changes: it is written back and must
// not then be refilled from the block as it was before that write.
TEST_F(RecordCacheTest, AChangedRecordEvictedDuringABlockLoadKeepsItsChanges) {
    Boot(150);
    constexpr int kFields = 7, kWidth = 40;
    Open(ListFile(30, kFields, kWidth), 31);
    std::vector<int> written = {10};
    for (int k = 12; k <= 25; ++k) written.push_back(k);
    for (int k : written) Write(k, RecordValues(k, kFields, kWidth, "NEW"));
    ASSERT_EQ(Resident().size(), written.size()); // the pool is full
    EXPECT_EQ(Read(11), RecordValues(11, kFields, kWidth));
    // The load of 11-18 evicted 18-25; 18 comes back as written, and an edit of
    // it as a browse makes one keeps the other fields.
    Strings edited = Read(18);
    EXPECT_EQ(edited, RecordValues(18, kFields, kWidth, "NEW"));
    edited[0] = "EDITED";
    Write(18, edited);
    for (int k = 1; k <= 30; ++k) {
        const bool changed = std::count(written.begin(), written.end(), k) != 0;
        Strings values = RecordValues(k, kFields, kWidth, changed ? "NEW" : "R");
        if (k == 18) values = edited;
        ASSERT_EQ(Read(k), values) << k;
    }
    EXPECT_TRUE(PoolWhole());
    CloseList();
    ASSERT_EQ(CloseListStatus, FileStatus::Ok);
    Bytes expected = Header(30);
    for (int k = 1; k <= 30; ++k) {
        const bool changed = std::count(written.begin(), written.end(), k) != 0;
        const Bytes r = EncodeRecord(
            Names(kFields),
            k == 18 ? edited : RecordValues(k, kFields, kWidth, changed ? "NEW" : "R"));
        expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(test::FirstDifference(home->read('B', "LIST.DOC"), expected), "same");
}

// A list from elsewhere may keep its records out of order. The save writes
// record k at file record k + 1: the records it did not change move there too,
// and the tables are zero beyond the count.
TEST_F(RecordCacheTest, SavingAListWhoseTableIsOutOfOrderKeepsEveryRecord) {
    const struct {
        const char* what;
        std::vector<int> table; // file record of record k
        int changed;            // the record written before the save (0: none, a new one appended)
        int staleBeyond;        // table and flag entries left set beyond the count
    } cases[] = {
        {"swapped pair", {3, 2}, 2, 0},
        {"rotated, nothing read", {4, 2, 3}, 1, 2},
        {"gap and past the end", {2, 5, 9}, 3, 1},
        {"in order, stale entries beyond the count", {2, 3}, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Boot();
        const int count = static_cast<int>(c.table.size());
        Bytes file = Header(count);
        file.resize(1024 + 9 * 512, 0);
        for (int k = 1; k <= count; ++k) {
            file[0x200 + k - 1] = static_cast<uint8_t>(c.table[k - 1]);
            const Bytes r = EncodeRecord(Names(2), RecordValues(k, 2, 6));
            const auto at = static_cast<std::size_t>(c.table[k - 1]) * 512;
            if (at + 512 <= file.size()) std::copy(r.begin(), r.end(), file.begin() + at);
        }
        if (c.table.back() == 9) file.resize(9 * 512); // the last record lies past the end
        for (int k = count + 1; k <= count + c.staleBeyond; ++k) {
            file[0x200 + k - 1] = static_cast<uint8_t>(k + 1);
            file[0x303 + k - 1] = 1;
        }
        Open(file, count + 1);
        Write(c.changed, RecordValues(c.changed, 2, 6, "NEW"));
        CloseList();
        ASSERT_EQ(CloseListStatus, FileStatus::Ok);
        Bytes expected = Header(count);
        for (int k = 1; k <= count; ++k) {
            Strings values = RecordValues(k, 2, 6, k == c.changed ? "NEW" : "R");
            if (k != c.changed && c.table[k - 1] == 9) values = {"", ""};
            const Bytes r = EncodeRecord(Names(2), values);
            expected.insert(expected.end(), r.begin(), r.end());
        }
        EXPECT_EQ(test::FirstDifference(home->read('B', "LIST.DOC"), expected), "same");
    }
}

// An eviction formats with the list's field count, whatever count the shared
// save buffer was left with by its last user.
TEST_F(RecordCacheTest, AnEvictionWritesEveryFieldWhateverTheSaveBufferHolds) {
    Boot(150);
    constexpr int kFields = 7, kWidth = 40;
    Open(ListFile(30, kFields, kWidth), 31);
    Write(1, RecordValues(1, kFields, kWidth, "NEW"));
    ResetFieldList(SaveBuf, 2, 40);        // as printing leaves it
    for (int k = 2; k <= 30; ++k) Read(k); // evicts record 1
    ASSERT_FALSE(RecordResident(1));
    EXPECT_EQ(SaveBuf.count, 2);
    EXPECT_EQ(Read(1), RecordValues(1, kFields, kWidth, "NEW"));
    FcbAbandon(ListFcb);
}

TEST_F(RecordCacheTest, APoolTooSmallForABlockStillReadsEveryRecord) {
    Boot();
    Open(ListFile(40, 10, 30), 41);
    MemoryTop = static_cast<uint16_t>(FarPoolStart + 60); // two or three records
    StartRecordCache();
    for (int k = 1; k <= 40; ++k) ASSERT_EQ(Read(k), RecordValues(k, 10, 30)) << k;
    for (int k = 40; k >= 1; k -= 3) ASSERT_EQ(Read(k), RecordValues(k, 10, 30)) << k;
    Write(7, RecordValues(7, 10, 30, "NEW"));
    for (int k = 1; k <= 40; ++k)
        ASSERT_EQ(Read(k), RecordValues(k, 10, 30, k == 7 ? "NEW" : "R")) << k;
    EXPECT_TRUE(PoolWhole());
    FcbAbandon(ListFcb);
}

TEST_F(RecordCacheTest, DamagedRecordsReadAsEmptyOrCutAndKeepTheFieldCount) {
    Boot();
    Bytes file = Header(6);
    const Strings names = Names(3);
    Strings twelveNames = Names(12), twelveValues;
    for (int i = 1; i <= 12; ++i) twelveValues.push_back("T" + std::to_string(i));
    const std::vector<Bytes> records = {
        EncodeRecord(names, {"A1", "A2", "A3"}),          Bytes(512, 0x41), // no C3 at all
        EncodeRecord(twelveNames, twelveValues),                            // twelve fields
        EncodeRecord({"FIELD1"}, {std::string(60, 'L')}), // one field, an overlong value
        EncodeRecord(names, {"E1", "E2", "E3"}),          EncodeRecord(names, {"F1", "F2", "F3"}),
    };
    for (const Bytes& r : records) file.insert(file.end(), r.begin(), r.end());
    file[0x200 + 4] = 200; // record 5 lies past the end of the file
    Open(file, 1);
    const std::vector<Strings> expected = {
        {"A1", "A2", "A3"}, {"", "", ""},       {"T1", "T2", "T3"}, {std::string(40, 'L'), "", ""},
        {"", "", ""},       {"F1", "F2", "F3"},
    };
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(Read(k), expected[k - 1]) << k;
        EXPECT_EQ(LoadBuf.count, 3);
    }
    EXPECT_TRUE(RecordCacheConsistent());
    FcbAbandon(ListFcb);
}

TEST_F(RecordCacheTest, TheConsistencyCheckFindsBrokenInvariants) {
    Boot();
    Open(ListFile(10, 2, 8), 1);
    ASSERT_TRUE(RecordCacheConsistent());
    const RecordCacheTable good = RecordCache;

    RecordCache.changed[9] = 1;
    RecordCache.segment[9] = 0; // changed but not resident
    EXPECT_FALSE(RecordCacheConsistent());
    RecordCache = good;

    RecordCache.segment[9] = RecordCache.segment[2]; // two records share a chain
    EXPECT_FALSE(RecordCacheConsistent());
    RecordCache = good;

    RecordCache.segment[9] = FreeHead; // a record's chain is also free
    EXPECT_FALSE(RecordCacheConsistent());
    RecordCache = good;

    uint8_t* length = FarAddress(RecordCache.segment[3], 1); // a value of 200 characters
    const uint8_t saved = *length;
    *length = 200;
    EXPECT_FALSE(RecordCacheConsistent());
    *length = saved;
    EXPECT_TRUE(RecordCacheConsistent());
    FcbAbandon(ListFcb);
}

} // namespace
} // namespace rx
