// Reading every record of a full list through the record cache, and rewriting
// every record and closing the list, on a full machine and on a 150 KB one; with
// the block transfers and file calls each takes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "full_list.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"
#include "support/test_home.h"

namespace {

using namespace rx;

constexpr int kRecords = 254;
constexpr int kFields = 10;
constexpr std::size_t kWidth = 20;

std::string Value(int k, int field, char tag) {
    std::string v = tag + std::to_string(k) + "F" + std::to_string(field);
    v.resize(kWidth, '.');
    return v;
}

// A full list: 254 records of ten 20-character values, written by the system itself.
std::vector<uint8_t> FullList() {
    ResetFieldList(NameMap, kFields, kNameCapacity);
    for (int i = 1; i <= kFields; ++i) NameMap.entry(i).set("FIELD" + std::to_string(i));
    std::vector<uint8_t> file = bench::FullListHeader(kRecords);
    ResetFieldList(WorkRec, kFields, kValueCapacity);
    for (int k = 1; k <= kRecords; ++k) {
        for (int i = 1; i <= kFields; ++i) WorkRec.entry(i).set(Value(k, i, 'R'));
        bench::AppendWorkRec(file);
    }
    return file;
}

void OpenFullList() {
    bench::OpenBenchList();
    CurrentRecord = 1;
    StartRecordCache();
    ResetFieldList(WorkRec, NameMap.count, kValueCapacity);
}

struct Machine {
    test::TestHome home;
    std::vector<uint8_t> list;
    explicit Machine(unsigned kb) {
        SetMachineMemoryKb(kb);
        test::StartUp();
        InitialiseFieldList(NameMap, kNameCapacity);
        InitialiseFieldList(LoadBuf, kValueCapacity);
        InitialiseFieldList(SaveBuf, kValueCapacity);
        InitialiseFieldList(WorkRec, kValueCapacity);
        list = FullList();
        home.write('B', "LIST.DOC", list);
    }
};

void Report(benchmark::State& state, const TransferCounts& before, int callsBefore) {
    bench::ReportTransfers(state, bench::TransfersSince(before));
    state.counters["file_calls"] =
        benchmark::Counter(HeadlessFileCalls() - callsBefore, benchmark::Counter::kAvgIterations);
}

// Opens the list (header and names included) and reads records 1 to 254.
void ReadFullList(benchmark::State& state) {
    Machine machine(static_cast<unsigned>(state.range(0)));
    const TransferCounts before = StorageTransfers;
    const int calls = HeadlessFileCalls();
    for (auto _ : state) {
        OpenFullList();
        for (int k = 1; k <= kRecords; ++k) {
            CurrentRecord = static_cast<uint16_t>(k);
            ReadRecord(WorkRec);
        }
        benchmark::DoNotOptimize(WorkRec.entry(1).value.len);
        FcbAbandon(ListFcb);
    }
    Report(state, before, calls);
}

// Opens the list, reads and rewrites every record, and closes it (the save).
void RewriteAndClose(benchmark::State& state) {
    Machine machine(static_cast<unsigned>(state.range(0)));
    const TransferCounts before = StorageTransfers;
    const int calls = HeadlessFileCalls();
    for (auto _ : state) {
        OpenFullList();
        for (int k = 1; k <= kRecords; ++k) {
            CurrentRecord = static_cast<uint16_t>(k);
            ReadRecord(WorkRec);
            WorkRec.entry(1).set(Value(k, 1, 'W'));
            WriteRecord(WorkRec);
        }
        CloseList();
        if (CloseListStatus != FileStatus::Ok) state.SkipWithError("the save failed");
    }
    Report(state, before, calls);
}

BENCHMARK(ReadFullList)->ArgName("memory_kb")->Arg(592)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(RewriteAndClose)->ArgName("memory_kb")->Arg(592)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
