// Sorting a full list of 254 records of ten fields by three keys (last name
// from the right, first name, city) and saving it, on a full machine and on a
// 150 KB one, where records no longer all stay resident; and sorting the
// sorted list again, which writes only the header. Counters: keys computed,
// records read through the cache, exchanges, and the block transfers.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "full_list.h"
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
#include "support/test_home.h"

namespace {

using namespace rx;

constexpr int kRecords = 254;
constexpr int kFields = 10;

// A full list written by the system itself: NAME "FIRST LAST", STREET, CITY and
// seven more fields, with repeated first names, last names and cities.
std::vector<uint8_t> FullList() {
    const char* const names[kFields] = {"NAME",  "STREET", "CITY",  "STATE", "ZIP",
                                        "PHONE", "FIRM",   "TITLE", "NOTE",  "CODE"};
    const char* const first[] = {"JOHN", "Mary", "PETER", "ANN", "james", "LINDA", "Robert"};
    const char* const last[] = {"SMITH", "Jones",  "BROWN",    "MILLER", "davis",  "WILSON",
                                "MOORE", "TAYLOR", "ANDERSON", "THOMAS", "Jackson"};
    const char* const city[] = {"SPRINGFIELD", "Riverside", "FRANKLIN", "GREENVILLE", "BRISTOL"};
    ResetFieldList(NameMap, kFields, kNameCapacity);
    for (int i = 1; i <= kFields; ++i) NameMap.entry(i).set(names[i - 1]);
    std::vector<uint8_t> file = bench::FullListHeader(kRecords);
    unsigned seed = 2024;
    const auto next = [&seed](unsigned n) {
        return ((seed = seed * 1103515245u + 12345u) >> 16) % n;
    };
    ResetFieldList(WorkRec, kFields, kValueCapacity);
    for (int k = 1; k <= kRecords; ++k) {
        WorkRec.entry(1).set(std::string(first[next(7)]) + " " + last[next(11)]);
        WorkRec.entry(2).set(std::to_string(100 + k) + " MAIN STREET");
        WorkRec.entry(3).set(city[next(5)]);
        for (int i = 4; i <= kFields; ++i)
            WorkRec.entry(i).set(std::string(names[i - 1]) + " OF RECORD " + std::to_string(k));
        bench::AppendWorkRec(file);
    }
    return file;
}

struct Machine {
    test::TestHome home;
    explicit Machine(unsigned kb) {
        SetMachineMemoryKb(kb);
        test::StartUp();
        for (FieldList* list : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
            InitialiseFieldList(*list, kValueCapacity);
        InitialiseFieldList(NameMap, kNameCapacity);
        home.write('B', "LIST.DOC", FullList());
    }
};

const std::array<uint16_t, 3> kKeys = {1, 1, 3};
const std::array<uint16_t, 3> kDesc = {0, 0, 0};

// Opens the list and sorts it; then saves it, as the sort's dialogue does, or
// lets the file go unchanged, to time the sort without the save.
void SortAndSave(bool save = true) {
    bench::OpenBenchList();
    WordSelector[1] = -1; // last name
    WordSelector[2] = 1;  // first name
    WordSelector[3] = 1;
    CurrentRecord = 1;
    StartRecordCache();
    SortList(kDesc, kKeys, 3);
    if (!save) {
        FcbAbandon(ListFcb);
        return;
    }
    ListChanged = 1;
    CloseList();
}

void Add(TransferCounts& total, const TransferCounts& t) {
    total.reads += t.reads;
    total.recordsRead += t.recordsRead;
    total.writes += t.writes;
    total.recordsWritten += t.recordsWritten;
}

void Report(benchmark::State& state, const TransferCounts& transfers, const SortCounts& sort) {
    const auto per = [&](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["keys"] = per(sort.keys);
    state.counters["record_reads"] = per(sort.reads);
    state.counters["exchanges"] = per(sort.exchanges);
    state.counters["chain_swaps"] = per(sort.chainSwaps);
    bench::ReportTransfers(state, transfers);
}

// The shuffled list, written afresh before every sort (outside the timing);
// sorted and saved, or (save 0) sorted only.
void SortFullList(benchmark::State& state) {
    const bool save = state.range(1) != 0;
    Machine machine(static_cast<unsigned>(state.range(0)));
    const std::vector<uint8_t> list = machine.home.read('B', "LIST.DOC");
    TransferCounts transfers{};
    SortStatistics = {};
    for (auto _ : state) {
        state.PauseTiming();
        machine.home.write('B', "LIST.DOC", list);
        const TransferCounts start = StorageTransfers;
        state.ResumeTiming();
        SortAndSave(save);
        state.PauseTiming();
        Add(transfers, bench::TransfersSince(start));
        if (save && CloseListStatus != FileStatus::Ok) state.SkipWithError("the save failed");
        state.ResumeTiming();
    }
    Report(state, transfers, SortStatistics);
}

// The list sorted once, then sorted again in every iteration: no exchange, and
// only the header is written.
void SortSortedList(benchmark::State& state) {
    Machine machine(static_cast<unsigned>(state.range(0)));
    SortAndSave();
    SortStatistics = {};
    const TransferCounts start = StorageTransfers;
    for (auto _ : state) SortAndSave();
    Report(state, bench::TransfersSince(start), SortStatistics);
}

BENCHMARK(SortFullList)
    ->ArgNames({"memory_kb", "save"})
    ->ArgsProduct({{592, 150}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SortSortedList)->ArgName("memory_kb")->Arg(592)->Arg(150)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
