// The sort of a list: the key order, the exact order the partition steps give
// (ties included), the runs of the second and third keys, and the list file
// that the save then holds, on a full machine and on a 150 KB one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "lists/field_picker.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/memory.h"
#include "retrieval/sort.h"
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
using Records = std::vector<Strings>;

TEST(KeyBefore, NumbersByValueThenTextsByCode) {
    // Each key sorts before every key after it, and after none of them.
    const std::vector<Strings> orders = {
        {"9", "10", "", "1A", "ABC"},
        {"-3", "-2.5", "0", ".5", "2", "1E36", "   ", "1.2.3", "1E37", "A", "AB", "B"},
        {"1E-37", "1", "99999", "1E-38", "1E37"}, // exponents beyond the limits are text
        {"\x7F", "\x9C", "\xFF"},                 // codes above 127 compare unsigned
    };
    for (const Strings& order : orders) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            for (std::size_t j = 0; j < order.size(); ++j) {
                EXPECT_EQ(KeyBefore(order[i], order[j]), i < j)
                    << '"' << order[i] << "\" against \"" << order[j] << '"';
            }
        }
    }
}

TEST(KeyBefore, ATextOf38CharactersIsATextAfterEveryNumber) {
    const std::string long38(38, '1'), long37(37, '1');
    EXPECT_FALSE(KeyBefore(long38, "5"));
    EXPECT_TRUE(KeyBefore("5", long38));
    EXPECT_TRUE(KeyBefore(long37, "5") == false && KeyBefore("5", long37));
    // Among texts it takes its place by code, a prefix first.
    EXPECT_TRUE(KeyBefore("", long38));
    EXPECT_TRUE(KeyBefore(long38, "2A"));
    EXPECT_TRUE(KeyBefore("1A", long38) == false && KeyBefore(long38, "1A"));
}

// Keys that once made the order circular: short numbers, long keys that begin
// with a digit, a sign or a point, and short texts; with capitals that sort
// beside their base letters (\x90 is E acute, \x92 AE, \xE1 sharp s).
const Strings kMixedKeys = {
    "E",
    "\x90",
    "EA",
    "\x90"
    "A",
    "SS",
    "\xE1",
    "SSA",
    "\xE1"
    "A",
    "S",
    "AE",
    "\x92",
    "AEB",
    "\x92"
    "B",
    "3",
    "10",
    "1",
    "-2",
    ".5",
    "1.0",
    "1E3",
    "",
    "1A",
    "ABC",
    "-X",
    "+",
    ".",
    "2019-membership-renewal-reminder-sent-ok",
    "10000000000000000000000000000000000000",
    "-1-membership-renewal-reminder-sent-okay",
    ".5-membership-renewal-reminder-sent-ok",
    "+3 membership renewal reminder sent okay",
    std::string(39, '9'),
    std::string(40, 'A'),
};

TEST(KeyBefore, IsAStrictWeakOrderOverMixedKeys) {
    const auto tied = [](const std::string& a, const std::string& b) {
        return !KeyBefore(a, b) && !KeyBefore(b, a);
    };
    for (const std::string& a : kMixedKeys) {
        EXPECT_FALSE(KeyBefore(a, a)) << a;
        for (const std::string& b : kMixedKeys) {
            EXPECT_FALSE(KeyBefore(a, b) && KeyBefore(b, a)) << a << " / " << b;
            for (const std::string& c : kMixedKeys) {
                if (KeyBefore(a, b) && KeyBefore(b, c)) {
                    EXPECT_TRUE(KeyBefore(a, c)) << a << " < " << b << " < " << c;
                }
                if (tied(a, b) && tied(b, c)) {
                    EXPECT_TRUE(tied(a, c)) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
}

TEST(KeyBefore, NumbersOfTheSameValueAreTied) {
    const std::pair<const char*, const char*> ties[] = {
        {"1", "1.0"},   {" 5 ", "5"}, {"0", "-0"}, {"1E2", "100"}, {"16777216", "16777217"},
        {"ABC", "ABC"}, {"", ""},
    };
    for (const auto& [x, y] : ties) {
        EXPECT_FALSE(KeyBefore(x, y)) << x << " / " << y;
        EXPECT_FALSE(KeyBefore(y, x)) << x << " / " << y;
    }
}

const Strings kNames = {"NAME", "CITY", "ID"};

struct SortRun {
    Bytes file;  // the list file after the sort and the save
    Strings ids; // field ID of the records, in their new order
    SortCounts counts;
    TransferCounts transfers; // during the sort and the save
};

class SortTest : public ::testing::Test {
  protected:
    // Sorts LIST.DOC holding records (fields kNames, or names) by the keys on
    // a machine of kb kilobytes, and saves it.
    SortRun Sort(const Records& records, const std::vector<uint16_t>& keys,
                 const std::vector<uint16_t>& desc, const std::vector<int>& selectors,
                 unsigned kb = kDefaultMachineMemoryKb, const Strings& names = kNames) {
        SortRun run = SortFile(test::ListFileBytes("LIST", "", "", names, records), keys, desc,
                               selectors, kb);
        // The file holds exactly the records in some order: find it by ID.
        const std::size_t id = names.size() - 1;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const Bytes block(run.file.begin() + kHeaderSize + k * kFileRecordSize,
                              run.file.begin() + kHeaderSize + (k + 1) * kFileRecordSize);
            const auto found = std::find_if(records.begin(), records.end(), [&](const Strings& r) {
                return test::RecordBlock(names, r) == block;
            });
            run.ids.push_back(found == records.end() ? "?" : (*found)[id]);
        }
        Records sorted;
        for (const std::string& i : run.ids)
            for (const Strings& r : records)
                if (r[id] == i) sorted.push_back(r);
        EXPECT_EQ(run.file, test::ListFileBytes("LIST", "", "", names, sorted))
            << test::FirstDifference(run.file, test::ListFileBytes("LIST", "", "", names, sorted));
        return run;
    }

    // Sorts LIST.DOC holding file on a machine of kb kilobytes, and saves it.
    SortRun SortFile(const Bytes& file, const std::vector<uint16_t>& keys,
                     const std::vector<uint16_t>& desc, const std::vector<int>& selectors,
                     unsigned kb) {
        home = std::make_unique<test::TestHome>();
        SetMachineMemoryKb(kb);
        EXPECT_TRUE(test::StartUp());
        for (FieldList* list : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
            InitialiseFieldList(*list, kValueCapacity);
        InitialiseFieldList(NameMap, kNameCapacity);
        home->write('B', "LIST.DOC", file);
        MakeFcb(ListFcb, 'B', "LIST", "DOC");
        FileStatus status = FileStatus::Failed;
        FcbOpen(ListFcb, status);
        EXPECT_EQ(status, FileStatus::Ok);
        ListFcb.setRecordSize(kFileRecordSize);
        Status opened = Status::CarryOn;
        LoadFieldNames(opened);
        EXPECT_EQ(opened, Status::CarryOn);

        SortRun run;
        const TransferCounts before = StorageTransfers;
        SortStatistics = {};
        CurrentRecord = 1;
        StartRecordCache();
        for (std::size_t k = 0; k < selectors.size(); ++k)
            WordSelector[k + 1] = static_cast<int8_t>(selectors[k]);
        SortList(desc, keys, static_cast<int>(keys.size()));
        EXPECT_TRUE(RecordCacheConsistent());
        EXPECT_EQ(WorkRec.count, 0);
        EXPECT_EQ(KeyRec.count, 0);
        ListChanged = 1;
        CloseList();
        EXPECT_EQ(CloseListStatus, FileStatus::Ok);
        run.counts = SortStatistics;
        run.transfers = {StorageTransfers.reads - before.reads,
                         StorageTransfers.recordsRead - before.recordsRead,
                         StorageTransfers.writes - before.writes,
                         StorageTransfers.recordsWritten - before.recordsWritten, 0};
        run.file = home->read('B', "LIST.DOC");
        return run;
    }
    std::unique_ptr<test::TestHome> home;
};

// Records of one key field: record k holds keys[k - 1] and ID k.
Records OneKey(const Strings& keys) {
    Records r;
    for (std::size_t k = 0; k < keys.size(); ++k) r.push_back({keys[k], "", std::to_string(k + 1)});
    return r;
}

TEST_F(SortTest, OrdersByOneKeyExactlyAsThePartitionDoes) {
    const struct {
        const char* what;
        Strings keys;
        uint16_t desc;
        Strings ids; // the resulting order
    } cases[] = {
        {"numbers, then texts", {"10", "9", "1A", "ABC", ""}, 0, {"2", "1", "5", "3", "4"}},
        {"descending is the reverse", {"10", "9", "1A", "ABC", ""}, 1, {"4", "3", "5", "1", "2"}},
        // Ties keep no particular order; this is the order the exchanges give.
        {"ties", {"B", "A", "B", "A"}, 0, {"2", "4", "3", "1"}},
        {"ties descending", {"A", "B", "A", "B"}, 1, {"2", "4", "3", "1"}},
        {"capitals", {"smith", "Adams", "SMITH", "baker"}, 0, {"2", "4", "3", "1"}},
        // zed, émond, Öberg, ábel, Adams, Ebert (octal escapes: 231 is Ö, 240 á):
        // accented letters beside their base letters.
        {"accents",
         {"Zed", "\x82mond", "\231berg", "\240bel", "Adams", "Ebert"},
         0,
         {"4", "5", "6", "2", "3", "1"}},
        {"1 and 1.0 tied", {"1.0", "1"}, 0, {"1", "2"}},
        {"1 and 1.0 tied descending", {"1", "1.0"}, 1, {"1", "2"}},
        {"one record", {"X"}, 0, {"1"}},
        {"two, exchanged", {"B", "A"}, 0, {"2", "1"}},
        {"a 38-character key is a text", {"5", std::string(38, '1'), "2"}, 0, {"3", "1", "2"}},
        {"the list that sorted for ever",
         {"3", "10", "2019-membership-renewal-reminder-sent-ok", "1"},
         0,
         {"4", "1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SortRun run = Sort(OneKey(c.keys), {1}, {c.desc}, {0});
        EXPECT_EQ(run.ids, c.ids);
    }
}

TEST_F(SortTest, AListInOrderOrOfEqualKeysIsNotRewritten) {
    const struct {
        Strings keys;
        uint16_t desc;
    } lists[] = {
        {{"A", "a", "A", "a", "A"}, 0},      {{"A", "a", "A", "a", "A"}, 1},
        {{"1", "1.0", "01", "1E0"}, 0},      {{"1", "1.0", "01", "1E0"}, 1},
        {{"1", "2", "2", "3", "B", "C"}, 0}, {{"C", "B", "3", "2", "2", "1"}, 1},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.keys[0] + (list.desc ? " descending" : " ascending"));
        const SortRun run = Sort(OneKey(list.keys), {1}, {list.desc}, {0});
        EXPECT_EQ(run.counts.exchanges, 0u);
        // Only the header's two file records are written.
        EXPECT_EQ(run.transfers.recordsWritten, 2u);
        Strings ids;
        for (std::size_t k = 1; k <= list.keys.size(); ++k) ids.push_back(std::to_string(k));
        EXPECT_EQ(run.ids, ids);
    }
}

TEST_F(SortTest, WordsOfAFieldAndKeysInsideRunsOfEarlierKeys) {
    const Records names = {
        {"JOHN SMITH", "", "1"}, {"ann baker", "", "2"}, {"ZED SMITH", "", "3"},
        {"AMY SMITH", "", "4"},  {"Bob Baker", "", "5"}, {"AL", "", "6"},
    };
    // Default word: the first; from the right: the last name.
    EXPECT_EQ(Sort(names, {1}, {0}, {1}).ids, (Strings{"6", "4", "2", "5", "1", "3"}));
    // Last name, then first name; then first name descending.
    EXPECT_EQ(Sort(names, {1, 1}, {0, 0}, {-1, 1}).ids, (Strings{"6", "2", "5", "4", "1", "3"}));
    EXPECT_EQ(Sort(names, {1, 1}, {0, 1}, {-1, 1}).ids, (Strings{"6", "5", "2", "3", "1", "4"}));
}

TEST_F(SortTest, TheThirdKeySortsOnlyInsideRunsEqualInTheFirstTwo) {
    // Key 1 NAME, key 2 CITY, key 3 ID (descending). Records 1 and 2 share
    // CITY but not NAME: they are in different runs, so key 3 does not reorder
    // them; records 3, 4 and 5 share both and are reordered by ID.
    const Records records = {
        {"A", "X", "1"}, {"B", "X", "2"}, {"C", "Y", "3"}, {"C", "Y", "4"},
        {"C", "Y", "5"}, {"C", "Z", "6"}, {"c", "y", "7"},
    };
    EXPECT_EQ(Sort(records, {1, 2, 3}, {0, 0, 1}, {0, 0, 0}).ids,
              (Strings{"1", "2", "7", "5", "4", "3", "6"}));
    // The second key sorts inside runs of the first only.
    EXPECT_EQ(Sort(records, {1, 2}, {1, 1}, {0, 0}).ids.front(), "6");
}

TEST_F(SortTest, RandomListsOfMixedKeysEndOrdered) {
    // Lists of 2 to 60 records drawn from the mixed keys, in random case, by
    // one key or by two (the same field whole, then its first word) in either
    // direction: each ends with every record once, in key order, within the
    // exchanges a consistent order allows (each removes an inversion).
    unsigned seed = 2026;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int list = 0; list < 120; ++list) {
        const std::size_t n = 2 + next() % 59;
        Strings keys;
        for (std::size_t k = 0; k < n; ++k) {
            std::string key = kMixedKeys[next() % kMixedKeys.size()];
            if (next() % 2)
                for (char& c : key)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            keys.push_back(key);
        }
        const uint16_t desc = static_cast<uint16_t>(next() % 2);
        const bool twoKeys = next() % 3 == 0;
        SCOPED_TRACE("list " + std::to_string(list));
        const SortRun run = twoKeys ? Sort(OneKey(keys), {1, 1}, {desc, 0}, {1, 0})
                                    : Sort(OneKey(keys), {1}, {desc}, {0});
        Strings ids = run.ids;
        std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
            return std::stoul(a) < std::stoul(b);
        });
        Strings all;
        for (std::size_t k = 1; k <= n; ++k) all.push_back(std::to_string(k));
        ASSERT_EQ(ids, all);
        if (!twoKeys) {
            EXPECT_LE(run.counts.exchanges, n * (n - 1) / 2);
        }
        const auto key = [&](const std::string& id, bool firstWord) {
            std::string v = keys[std::stoul(id) - 1];
            if (firstWord) v = v.substr(0, v.find(' '));
            for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return v;
        };
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const std::string a = key(run.ids[i], twoKeys), b = key(run.ids[j], twoKeys);
                ASSERT_FALSE(desc ? KeyBefore(a, b) : KeyBefore(b, a)) << a << " before " << b;
                if (!twoKeys || a != b) continue;
                ASSERT_FALSE(KeyBefore(key(run.ids[j], false), key(run.ids[i], false)));
            }
        }
    }
}

// A full list of 254 records with many ties in every key; ten fields so that
// a 150 KB machine holds only a few records at a time.
Records FullListWithTies(Strings& names) {
    names = {"LAST", "FIRST", "CITY", "F4", "F5", "F6", "F7", "F8", "F9", "ID"};
    const Strings last = {"SMITH", "Baker", "JONES", "smith", "ADAMS", "1", "1.0", "10"};
    const Strings first = {"ANN", "BOB", "ann", "CAROL"};
    const Strings city = {"PARIS", "ROME", "OSLO"};
    Records records;
    unsigned seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int k = 1; k <= kMaxRecords; ++k) {
        Strings r = {"JOHN " + last[next() % last.size()], first[next() % first.size()],
                     city[next() % city.size()]};
        for (int f = 4; f <= 9; ++f) r.push_back(std::string(30, static_cast<char>('a' + f)));
        r.push_back(std::to_string(k));
        records.push_back(r);
    }
    return records;
}

TEST_F(SortTest, AFullListSortsToTheSameFileOnA150KbMachine) {
    Strings names;
    const Records records = FullListWithTies(names);
    // Last name from the right, then first name, then city descending.
    const SortRun full = Sort(records, {1, 2, 3}, {0, 0, 1}, {-1, 1, 1}, 592, names);
    const SortRun small = Sort(records, {1, 2, 3}, {0, 0, 1}, {-1, 1, 1}, 150, names);
    EXPECT_EQ(small.file, full.file) << test::FirstDifference(small.file, full.file);
    EXPECT_EQ(small.counts.exchanges, full.counts.exchanges);
    EXPECT_EQ(small.counts.keys, full.counts.keys);
    // Each record's three keys are computed once, from one read of it.
    EXPECT_EQ(full.counts.keys, 3 * records.size());
    // A full machine exchanges chains only and loads each record once (a block
    // that ends at a record already resident reads a few file records again).
    EXPECT_EQ(full.counts.chainSwaps, full.counts.exchanges);
    EXPECT_LE(full.transfers.recordsRead,
              static_cast<unsigned>(kMaxRecords + 2 * kMaxBlockRecords));
    // The small one exchanges records that are not resident by their places in
    // the file, reading none of them again: each record is loaded once for its
    // keys, and the save reads once more those it moved without reading.
    EXPECT_LT(small.counts.chainSwaps, small.counts.exchanges);
    EXPECT_EQ(small.counts.reads, records.size());
    EXPECT_LE(small.transfers.recordsRead, static_cast<unsigned>(3 * kMaxRecords));

    // The order is by the three keys.
    const auto key = [&](const std::string& id, int k) {
        std::string v = records[std::stoul(id) - 1][static_cast<std::size_t>(k)];
        if (k == 0) v = v.substr(v.rfind(' ') + 1);
        for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return v;
    };
    for (std::size_t i = 1; i < full.ids.size(); ++i) {
        const std::string a = full.ids[i - 1], b = full.ids[i];
        SCOPED_TRACE("records " + a + " and " + b);
        ASSERT_FALSE(KeyBefore(key(b, 0), key(a, 0)));
        if (key(a, 0) != key(b, 0)) continue;
        ASSERT_FALSE(KeyBefore(key(b, 1), key(a, 1)));
        if (key(a, 1) != key(b, 1)) continue;
        ASSERT_FALSE(KeyBefore(key(a, 2), key(b, 2)));
    }
}

// A list whose records are not laid out as the system writes them: bytes
// after the last value, a field name the header does not have, records kept
// out of order in the file. Whatever the memory, and so whichever records stay
// resident, the sort leaves the same file: every record it exchanged formatted
// afresh under the list's names, the others as they were.
TEST_F(SortTest, RecordsNotAsTheSystemWritesThemSortToTheSameFileOnEveryMachine) {
    Strings names;
    Records records = FullListWithTies(names);
    records.resize(200);
    Bytes file = test::ListFileBytes("LIST", "", "", names, records);
    const auto block = [&file](std::size_t fileRecord) {
        return file.begin() + static_cast<std::ptrdiff_t>(fileRecord * kFileRecordSize);
    };
    for (std::size_t k = 1; k <= records.size(); k += 3)
        std::fill(block(k + 1) + kFileRecordSize - 12, block(k + 2), uint8_t{'#'});
    for (std::size_t k = 2; k <= records.size(); k += 7) {
        const auto at = std::search(block(k + 1), block(k + 2), names[2].begin(), names[2].end());
        ASSERT_NE(at, block(k + 2));
        std::copy_n("TOWN", 4, at);
    }
    // Records 10 and 150 swap their file records, and 60 lies in 90's.
    std::swap_ranges(block(11), block(12), block(151));
    std::swap(file[HeaderOffset::RecordTable + 9], file[HeaderOffset::RecordTable + 149]);
    std::swap_ranges(block(61), block(62), block(91));
    std::swap(file[HeaderOffset::RecordTable + 59], file[HeaderOffset::RecordTable + 89]);

    const SortRun full = SortFile(file, {1, 2, 10}, {0, 1, 0}, {-1, 1, 1}, 592);
    ASSERT_NE(full.file, file);
    for (const unsigned kb : {300u, 200u, 150u}) {
        SCOPED_TRACE(std::to_string(kb) + " KB");
        const SortRun small = SortFile(file, {1, 2, 10}, {0, 1, 0}, {-1, 1, 1}, kb);
        EXPECT_EQ(small.file, full.file) << test::FirstDifference(small.file, full.file);
        EXPECT_EQ(small.counts.exchanges, full.counts.exchanges);
    }
}

} // namespace
} // namespace rx
