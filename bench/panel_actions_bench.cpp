// The program's five panel actions through the driver and the library over the do-nothing
// platform: the CPU time of each, the reports it sends, the waits the driver asks for, and
// what the action takes on a board that handles one report per millisecond (full speed)
// or per 8 ms (low speed), its waits added. Nothing sleeps: the waits are added up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "library_reset.h"
#include "local_clock.h"
#include "null_platform.h"
#include "panel_driver.h"
#include "panel_script.h"
#include "tessel.h"

using namespace morvel;

namespace {

constexpr double full_speed_ms_per_report = 1;
constexpr double low_speed_ms_per_report = 8;

// Two full lines, as "LCD表示" sends them.
class FullLines final : public panel_script::LineSource {
public:
    panel::PanelText line_text(std::int16_t line) override {
        return line == 0 ? std::string_view("0123456789ABCDEF") : std::string_view("FEDCBA9876543210");
    }
};

// One board found; the program's actions up to the one measured, run once, give the bus
// the measured action starts from, so that each iteration sends the reports the program's
// would. The window's bus: no row, the exact waits.
template <class Before>
panel::PanelBus program_state_after(Before before) {
    tessel::reset_state();
    bench::null_platform_list(1);
    uio_find(0, 0, 0, 0);
    panel::PanelBus bus;
    before(bus);
    return bus;
}

template <class Action>
void measure_action(benchmark::State& state, const panel::PanelBus& start, Action action) {
    bench::null_platform_clear_counts();
    for (auto _ : state) {
        panel::PanelBus bus = start;
        action(bus);
    }
    const auto& counts = bench::null_platform_counts();
    const auto iterations = static_cast<double>(state.iterations());
    const double reports = static_cast<double>(counts.reports_written) / iterations;
    const double waits = static_cast<double>(counts.waited_ms) / iterations;
    state.counters["reports"] = reports;
    state.counters["driver_waits_ms"] = waits;
    state.counters["full_speed_ms"] = reports * full_speed_ms_per_report + waits;
    state.counters["low_speed_ms"] = reports * low_speed_ms_per_report + waits;
}

void nothing(panel::PanelBus&) {}

void greeted(panel::PanelBus& bus) {
    panel_script::start(bus);
    panel_script::greet(bus);
}

void panel_start(benchmark::State& state) {
    measure_action(state, program_state_after(nothing), panel_script::start);
}
BENCHMARK(panel_start);

void greeting(benchmark::State& state) {
    measure_action(state, program_state_after(panel_script::start), panel_script::greet);
}
BENCHMARK(greeting);

void show_two_full_lines(benchmark::State& state) {
    FullLines lines;
    measure_action(state, program_state_after(greeted), [&](panel::PanelBus& bus) { panel_script::show_lines(bus, lines); });
}
BENCHMARK(show_two_full_lines);

void show_clock(benchmark::State& state) {
    clock::LocalClockLines clock;
    measure_action(state, program_state_after(greeted), [&](panel::PanelBus& bus) { panel_script::show_lines(bus, clock); });
}
BENCHMARK(show_clock);

void shut_down(benchmark::State& state) {
    measure_action(state, program_state_after(greeted), panel_script::shut_down);
}
BENCHMARK(shut_down);

}  // namespace

BENCHMARK_MAIN();
