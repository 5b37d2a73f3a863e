// What the benchmarks share: the header of a full list and its records, written
// as the system itself writes them.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_transfer.h"

namespace rx::bench {

// The header of a list of the given number of records, record k in file record
// k + 1: the record table, the present flags, the count, the last record in use.
inline std::vector<uint8_t> FullListHeader(int records) {
    std::vector<uint8_t> file(kHeaderSize, 0);
    for (int k = 1; k <= records; ++k) {
        file[HeaderOffset::RecordTable + k - 1] = static_cast<uint8_t>(k + 1);
        if (k <= kPresentFlagRecords) file[HeaderOffset::PresentFlags + k - 1] = 1;
    }
    file[HeaderOffset::RecordCount] = static_cast<uint8_t>(records);
    file[HeaderOffset::LastInUse] = static_cast<uint8_t>(records + 1);
    file[HeaderOffset::One] = 1;
    return file;
}

// Appends WorkRec to file, formatted as one 512-byte record under NameMap's names.
inline void AppendWorkRec(std::vector<uint8_t>& file) {
    std::array<uint8_t, kFileRecordSize> record{};
    FormatRecord(WorkRec, record);
    file.insert(file.end(), record.begin(), record.end());
}

// Opens LIST.DOC on drive B as the list-name dialogue leaves a list, and loads
// its header and field names.
inline void OpenBenchList() {
    MakeFcb(ListFcb, 'B', "LIST", "DOC");
    FileStatus status = FileStatus::Failed;
    FcbOpen(ListFcb, status);
    PrepareListFcb(ListFcb);
    Status opened = Status::CarryOn;
    LoadFieldNames(opened);
}

// The transfers t as counters per iteration of the benchmark.
inline void ReportTransfers(benchmark::State& state, const TransferCounts& t) {
    const auto per = [&](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["block_reads"] = per(t.reads);
    state.counters["records_read"] = per(t.recordsRead);
    state.counters["block_writes"] = per(t.writes);
    state.counters["records_written"] = per(t.recordsWritten);
}

// The transfers made since start.
inline TransferCounts TransfersSince(const TransferCounts& start) {
    return {StorageTransfers.reads - start.reads, StorageTransfers.recordsRead - start.recordsRead,
            StorageTransfers.writes - start.writes,
            StorageTransfers.recordsWritten - start.recordsWritten, 0};
}

} // namespace rx::bench
