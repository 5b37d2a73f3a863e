// Keying a whole list through the program: create a list of ten fields, type
// 254 records of ten 20-character values into the record form, save; on the
// headless console, from a key script. Reports the time per record.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "startup/main_program.h"
#include "support/free_sectors.h"
#include "support/test_home.h"

namespace {

using namespace rx;

constexpr int kRecords = 254;
constexpr int kFields = 10;

uint32_t PlentyOfRoom(int) {
    return 100000;
}

void Script() {
    HeadlessPushScan(Scan::F1);
    HeadlessPushText("1\rbench\r10\r\r");
    for (int i = 1; i <= kFields; ++i) HeadlessPushText("FIELD" + std::to_string(i) + "\r");
    HeadlessPushText("\r");
    for (int k = 1; k <= kRecords; ++k) {
        for (int i = 1; i <= kFields; ++i) {
            std::string v = "R" + std::to_string(k) + "F" + std::to_string(i);
            v.resize(20, '.');
            HeadlessPushText(v + "\r");
        }
        if (k < kRecords)
            HeadlessPushText("\r"); // accept the record
        else
            HeadlessPushScan(Scan::F10);
    }
    HeadlessPushText("x"); // the list is full: message 86
    HeadlessPushText("7\r2\r");
}

void KeyAFullList(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        test::TestHome home;
        const test::FreeSectorStandIn standIn{PlentyOfRoom};
        Script();
        state.ResumeTiming();
        MainProgram();
        state.PauseTiming();
        if (HeadlessKeysLeft() != 0 || home.read('B', "BENCH.DOC").size() != (kRecords + 2) * 512u)
            state.SkipWithError("the list was not keyed as scripted");
        state.ResumeTiming();
    }
    // Seconds per record (the inverse of records per second).
    state.counters["per_record"] = benchmark::Counter(
        kRecords, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(KeyAFullList)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
