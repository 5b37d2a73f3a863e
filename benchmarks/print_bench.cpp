// A master listing of the full list (254 records of ten fields) on the
// headless console, from the list-name form to the end of the job: its time,
// the bytes it prints and the file calls it makes. A print changes no record:
// the benchmark fails when the list file is not exactly as it was (no header
// written, no shadow, no commit).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "full_list.h"
#include "platform/headless.h"
#include "printing/master_listing.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "support/printer_fixture.h"
#include "support/test_home.h"

namespace {

using namespace rx;

// The full list under the names the measurements from outside use.
std::vector<uint8_t> FullList() {
    static const char* const kNames[] = {"NAME",  "STREET", "CITY",  "STATE", "ZIP",
                                         "PHONE", "FIRM",   "TITLE", "NOTE",  "CODE"};
    constexpr int kRecords = 254;
    InitialiseFieldList(NameMap, kNameCapacity);
    ResetFieldList(NameMap, 10, kNameCapacity);
    for (int i = 1; i <= 10; ++i) NameMap.entry(i).set(kNames[i - 1]);
    std::vector<uint8_t> file = bench::FullListHeader(kRecords);
    // As the program writes a list: its name and the banner in the header.
    std::copy_n("LIST    ", 8, file.begin());
    std::copy_n(kBanner, sizeof kBanner - 1, file.begin() + HeaderOffset::Banner);
    InitialiseFieldList(WorkRec, kValueCapacity);
    ResetFieldList(WorkRec, 10, kValueCapacity);
    for (int k = 1; k <= kRecords; ++k) {
        WorkRec.entry(1).set("ANN MILLER " + std::to_string(k));
        WorkRec.entry(2).set(std::to_string(100 + k) + " MAIN STREET");
        WorkRec.entry(3).set("SPRINGFIELD");
        for (int i = 4; i <= 10; ++i)
            WorkRec.entry(i).set(std::string(kNames[i - 1]) + " OF RECORD " + std::to_string(k));
        bench::AppendWorkRec(file);
    }
    return file;
}

void PrintFullList(benchmark::State& state) {
    test::TestHome home;
    test::StartUp();
    const std::vector<uint8_t> list = FullList();
    home.write('B', "LIST.DOC", list);
    const auto path = home.drive('B') / "LIST.DOC";
    const auto written = std::filesystem::last_write_time(path);
    double bytes = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HeadlessReset();
        test::PrepareForPrintJob();
        HeadlessRecordScreens(false);
        HeadlessPushText("list\r\r\r");
        state.ResumeTiming();
        Status status = Status::CarryOn;
        PrintMasterListing(status);
        state.PauseTiming();
        bytes += static_cast<double>(HeadlessPrinterBytes().size());
        calls += HeadlessFileCalls();
        state.ResumeTiming();
    }
    if (home.read('B', "LIST.DOC") != list || std::filesystem::last_write_time(path) != written)
        state.SkipWithError("the print changed the list file");
    const auto per = [&](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["printed_bytes"] = per(bytes);
    state.counters["file_calls"] = per(calls);
}

BENCHMARK(PrintFullList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
