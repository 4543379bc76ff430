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

namespace {

constexpr double full_speed_ms_per_report = 1;
constexpr double low_speed_ms_per_report = 8;

// Two full lines, as "LCD表示" sends them.
class FullLines final : public panel_script::LineSource {
public:
    PanelText line_text(std::int16_t line) override {
        return line == 0 ? std::string_view("0123456789ABCDEF") : std::string_view("FEDCBA9876543210");
    }
};

// The driver's state as the program leaves it just before an action.
struct DriverState {
    std::int16_t aux_line;
    std::int16_t last_control;
};

DriverState driver_state() {
    return {aux_line, last_control};
}

// One board found; the program's actions up to the one measured, run once, give the state
// the measured action starts from, so that each iteration sends the reports the program's
// would.
template <class Before>
DriverState program_state_after(Before before) {
    tessel::reset_state();
    bench::null_platform_list(1);
    uio_find(0, 0, 0, 0);
    aux_line = 0;
    last_control = no_control_image;
    before();
    return driver_state();
}

template <class Action>
void measure_action(benchmark::State& state, DriverState start, Action action) {
    bench::null_platform_clear_counts();
    for (auto _ : state) {
        aux_line = start.aux_line;
        last_control = start.last_control;
        action();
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

void nothing() {}

void greeted() {
    panel_script::start();
    panel_script::greet();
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
    measure_action(state, program_state_after(greeted), [&] { panel_script::show_lines(lines); });
}
BENCHMARK(show_two_full_lines);

void show_clock(benchmark::State& state) {
    LocalClockLines clock;
    measure_action(state, program_state_after(greeted), [&] { panel_script::show_lines(clock); });
}
BENCHMARK(show_clock);

void shut_down(benchmark::State& state) {
    measure_action(state, program_state_after(greeted), panel_script::shut_down);
}
BENCHMARK(shut_down);

}  // namespace

BENCHMARK_MAIN();
