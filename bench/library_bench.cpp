// The library's calls over the do-nothing platform: what the library itself costs.
#include <benchmark/benchmark.h>

#include "library_reset.h"
#include "heap_count.h"
#include "null_platform.h"
#include "tessel.h"

namespace {

// One board found, as a caller has it after its first transfer.
void start_with_one_board() {
    tessel::reset_state();
    bench::null_platform_list(1);
    uio_find(0, 0, 0, 0);
}

// Heap allocations per call: the library makes none, and a run that sees one says so.
void report_heap_use(benchmark::State& state, std::uint64_t allocations_before) {
    const auto allocations = bench::heap_allocations() - allocations_before;
    state.counters["heap_allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (allocations != 0) {
        state.SkipWithError("the library allocated on the heap");
    }
}

void uio_out_one_report(benchmark::State& state) {
    start_with_one_board();
    std::int32_t value = 0;
    const auto allocations_before = bench::heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(uio_out(1, value, 0, 0));
        value = (value + 1) & 0xFF;
    }
    report_heap_use(state, allocations_before);
}
BENCHMARK(uio_out_one_report);

// The 50 ms settle wait is the platform's, so it costs nothing here.
void uio_inp_request_and_reply(benchmark::State& state) {
    start_with_one_board();
    std::int32_t value = 0;
    const auto allocations_before = bench::heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(uio_inp(&value, 0, 0, 0));
        benchmark::DoNotOptimize(value);
    }
    report_heap_use(state, allocations_before);
}
BENCHMARK(uio_inp_request_and_reply);

// A walk over N listed interfaces, N - 1 of them foreign devices and the board last.
void uio_find_over_listing(benchmark::State& state) {
    tessel::reset_state();
    const auto interfaces = static_cast<std::uint32_t>(state.range(0));
    bench::null_platform_list(interfaces);
    const auto allocations_before = bench::heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(uio_find(0, 0, 0, 0));
    }
    report_heap_use(state, allocations_before);
    state.SetComplexityN(state.range(0));
    state.counters["per_interface"] = benchmark::Counter(
        static_cast<double>(interfaces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(uio_find_over_listing)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
