// Selecting records of a full list into a new list, on a full machine and on a
// 150 KB one, for all the records, the last half, every other record and the
// last tenth: the block reads and writes each extraction takes (the opening of
// the source not counted).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "full_list.h"
#include "lists/field_picker.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "retrieval/extract_list.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"
#include "support/free_sectors.h"
#include "support/test_home.h"

namespace {

using namespace rx;

constexpr int kRecords = 254;
constexpr int kFields = 10;
constexpr std::size_t kWidth = 20;

uint32_t PlentyFree(int) {
    return 1000;
}

// A full list: 254 records of ten 20-character values; field 2 holds the
// record number and field 3 ODD or EVEN, which the criteria test.
std::vector<uint8_t> FullList() {
    ResetFieldList(NameMap, kFields, kNameCapacity);
    for (int i = 1; i <= kFields; ++i) NameMap.entry(i).set("FIELD" + std::to_string(i));
    std::vector<uint8_t> file = bench::FullListHeader(kRecords);
    ResetFieldList(WorkRec, kFields, kValueCapacity);
    for (int k = 1; k <= kRecords; ++k) {
        for (int i = 1; i <= kFields; ++i) {
            std::string v = "R" + std::to_string(k) + "F" + std::to_string(i);
            if (i == 2) v = std::to_string(k);
            if (i == 3) v = k % 2 == 1 ? "ODD" : "EVEN";
            v.resize(kWidth, i == 2 ? ' ' : '.');
            WorkRec.entry(i).set(v);
        }
        bench::AppendWorkRec(file);
    }
    return file;
}

// Opens the list as the list-name dialogue leaves it, with NEW as the new list.
void OpenList() {
    bench::OpenBenchList();
    MakeFcb(SecondListFcb, 'B', "NEW", "DOC");
    SecondListName = {'N', 'E', 'W', ' ', ' ', ' ', ' ', ' '};
}

// Selects into NEW.DOC the last 254 / oneIn records of the open list (FIELD2 >
// 254 - 254 / oneIn, compared by value), or with oneIn 0 the odd-numbered
// ones, no two of which lie side by side in the file.
void Extract(int oneIn) {
    ResetFieldList(KeyRec, 1, kValueCapacity);
    WordSelector[1] = 1;
    CriteriaOperators op{CompareOp::Greater};
    CriteriaConnectives conn{};
    uint16_t field = 2;
    if (oneIn == 0) {
        KeyRec.entry(1).set("ODD");
        op[0] = CompareOp::Equal;
        field = 3;
    } else {
        KeyRec.entry(1).set(std::to_string(kRecords - kRecords / oneIn));
    }
    const uint16_t fields[] = {field};
    ExtractList(conn, op, KeyRec, fields);
}

// range(0): memory in KB; range(1): 1 selects every record, 2 the last half, 10
// the last tenth, 0 the odd-numbered half.
void SelectIntoNewList(benchmark::State& state) {
    test::TestHome home;
    SetMachineMemoryKb(static_cast<unsigned>(state.range(0)));
    test::StartUp();
    for (FieldList* list : {&NameMap, &ChosenNames}) InitialiseFieldList(*list, kNameCapacity);
    for (FieldList* list : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
        InitialiseFieldList(*list, kValueCapacity);
    const test::FreeSectorStandIn standIn{PlentyFree};
    DataDrive = 'B';
    home.write('B', "LIST.DOC", FullList());
    const auto newList = home.drive('B') / "NEW.DOC";
    TransferCounts total;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(newList);
        OpenList();
        state.ResumeTiming();
        const TransferCounts before = StorageTransfers;
        Extract(static_cast<int>(state.range(1)));
        total.reads += StorageTransfers.reads - before.reads;
        total.recordsRead += StorageTransfers.recordsRead - before.recordsRead;
        total.writes += StorageTransfers.writes - before.writes;
        total.recordsWritten += StorageTransfers.recordsWritten - before.recordsWritten;
    }
    if (!std::filesystem::exists(newList)) state.SkipWithError("no new list was written");
    bench::ReportTransfers(state, total);
}

BENCHMARK(SelectIntoNewList)
    ->ArgNames({"memory_kb", "one_in"})
    ->ArgsProduct({{592, 150}, {1, 2, 0, 10}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
