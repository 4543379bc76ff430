// Reports per refresh of a panel that stays on, side by side for three ways of sending a
// frame: a full rewrite (a clear, then every line, as `morvel-lcd clock` does today), the
// per-line changed span the usual LCD daemons send (from the first changed cell of a line
// to its last, each with its address), and the panel display's minimal flush. Each
// scenario is the same frames for all three, over the do-nothing platform that counts the
// reports; CPU time is per refresh (items_per_second is refreshes a second), the drawing
// of the frame included. Then the planner alone on the hardest frames found for it, each a
// flush problem as the display states it: the time to plan one flush.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "find_again_link.h"
#include "library_reset.h"
#include "null_platform.h"
#include "flush_plan.h"
#include "panel_display.h"
#include "panel_driver.h"
#include "panel_script.h"
#include "tessel.h"

using namespace morvel;

namespace {

using panel::Display;
using panel::Geometry;

// A scenario: the frames, one per tick, drawn into a display's wanted frame.
struct Scenario {
    Geometry geometry;
    int ticks;
    void (*draw)(Display& display, int tick);
};

// A clock shown for a day of 1 s ticks from noon, so that the date changes once.
void draw_clock(Display& display, int tick) {
    const int seconds = (12 * 3600 + tick) % 86400;
    const int day = 20 + (12 * 3600 + tick) / 86400;
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "2026/12/%02d ", day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    display.clear();
    display.write(0, 0, date);
    display.write(0, 1, time);
}

// A home server's 20x4 status screen where one number, the load, changes every tick.
void draw_status(Display& display, int tick) {
    char load[24];
    const unsigned wobble = (static_cast<unsigned>(tick) * 2654435761u) >> 24;  // 0-255, spread out
    std::snprintf(load, sizeof load, "load %d.%02d 0.40 0.38", static_cast<int>(wobble / 100),
                  static_cast<int>(wobble % 100));
    display.clear();
    display.write(0, 0, "host morvel-srv");
    display.write(0, 1, load);
    display.write(0, 2, "disk / 81% /srv 64%");
    display.write(0, 3, "up 3 days, 2 users");
}

// A bar from 0 to 1000 and back in steps of 10 thousandths, with its label and a number.
void draw_bar(Display& display, int tick) {
    const int promille = tick <= 100 ? tick * 10 : (200 - tick) * 10;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3d%%", promille / 10);
    display.clear();
    display.write(0, 0, "CPU");
    display.hbar(4, 0, 12, promille);
    display.write(0, 1, "load");
    display.write(12, 1, percent);
}

// The worst case for the planner: every cell of a 40x2 panel changes on every tick.
void draw_every_cell(Display& display, int tick) {
    for (int cell = 0; cell < 80; ++cell) {
        display.put(cell % 40, cell / 40, static_cast<std::uint8_t>('A' + (cell + tick) % 26));
    }
}

// Every other cell of a 40x2 panel changing on every tick, the rest as it was.
void draw_every_other_cell(Display& display, int tick) {
    for (int cell = 0; cell < 80; ++cell) {
        const int turn = cell % 2 == tick % 2 ? tick : tick - 1;
        display.put(cell % 40, cell / 40, static_cast<std::uint8_t>('A' + (cell + turn) % 26));
    }
}

// A screen switch: a full 20x4 screen, then one with a title and a figure, and back.
void draw_screen_switch(Display& display, int tick) {
    display.clear();
    if (tick % 2 == 0) {
        display.write(0, 0, "CPU 12% MEM 48% SW 0");
        display.write(0, 1, "up 3 days, 2 users");
        display.write(0, 2, "load 0.42 0.40 0.38");
        display.write(0, 3, "eth0 1.2M/s in 80K/s");
    } else {
        display.write(0, 0, "Disk");
        display.write(16, 3, "81%");
    }
}

constexpr Scenario clock_day{{16, 2}, 86400, draw_clock};
constexpr Scenario status_screen{{20, 4}, 10000, draw_status};
constexpr Scenario bar_up_and_down{{16, 2}, 201, draw_bar};
constexpr Scenario every_cell{{40, 2}, 200, draw_every_cell};
constexpr Scenario every_other_cell{{40, 2}, 200, draw_every_other_cell};
constexpr Scenario screen_switch{{20, 4}, 200, draw_screen_switch};

// One board found, the panel started on the bus: the state every strategy begins from.
void fresh_board(panel::PanelBus& bus) {
    tessel::reset_state();
    bench::null_platform_list(1);
    uio_find(0, 0, 0, 0);
    panel_script::start(bus);
}

// The counts are of the last pass over the scenario; the time is per refresh.
void report(benchmark::State& state, const Scenario& scenario, std::uint64_t refreshes) {
    const auto& counts = bench::null_platform_counts();
    state.counters["reports_per_refresh"] =
        static_cast<double>(counts.reports_written) / static_cast<double>(scenario.ticks);
    state.SetItemsProcessed(static_cast<std::int64_t>(refreshes));
}

// What the two plain strategies keep of the panel: its bus, its cells and its custom
// characters.
struct Shown {
    panel::PanelBus bus{0};
    std::array<std::uint8_t, panel::max_cells> cells{};
    std::array<panel::GlyphRows, panel::custom_slots> glyphs{};
    std::array<bool, panel::custom_slots> glyph_known{};
};

// Slots whose rows changed, each written whole, as a plain driver does.
void send_changed_glyphs(const Display& frame, Shown& shown) {
    for (int slot = 0; slot < panel::custom_slots; ++slot) {
        if (shown.glyph_known[slot] && shown.glyphs[slot] == frame.character(slot)) {
            continue;
        }
        lcd_write_instruction(shown.bus, static_cast<std::int16_t>(hd44780::set_cgram_address + slot * 8));
        for (const std::uint8_t row : frame.character(slot)) {
            lcd_write_data(shown.bus, row);
        }
        shown.glyphs[slot] = frame.character(slot);
        shown.glyph_known[slot] = true;
    }
}

void full_rewrite(const Display& frame, Shown& shown) {
    send_changed_glyphs(frame, shown);
    const Geometry geometry = frame.geometry();
    lcd_clear(shown.bus);
    for (int line = 0; line < geometry.lines; ++line) {
        // A line's text up to its last non-blank cell, as show_lines prints it.
        int end = geometry.columns;
        while (end > 0 && frame.wanted(end - 1, line) == ' ') {
            --end;
        }
        if (end == 0) {
            continue;
        }
        lcd_write_instruction(shown.bus, static_cast<std::int16_t>(hd44780::set_ddram_address | panel::cell_address(geometry, 0, line)));
        for (int column = 0; column < end; ++column) {
            lcd_write_data(shown.bus, frame.wanted(column, line));
        }
    }
}

void changed_spans(const Display& frame, Shown& shown) {
    send_changed_glyphs(frame, shown);
    const Geometry geometry = frame.geometry();
    for (int line = 0; line < geometry.lines; ++line) {
        int first = -1;
        int last = -1;
        for (int column = 0; column < geometry.columns; ++column) {
            if (frame.wanted(column, line) != shown.cells[static_cast<std::size_t>(line * geometry.columns + column)]) {
                first = first < 0 ? column : first;
                last = column;
            }
        }
        if (first < 0) {
            continue;
        }
        lcd_write_instruction(shown.bus, static_cast<std::int16_t>(hd44780::set_ddram_address | panel::cell_address(geometry, first, line)));
        for (int column = first; column <= last; ++column) {
            lcd_write_data(shown.bus, frame.wanted(column, line));
            shown.cells[static_cast<std::size_t>(line * geometry.columns + column)] = frame.wanted(column, line);
        }
    }
}

// Today's `morvel-lcd clock`: a clear, then the date and the time, each text whole.
class ClockText final : public panel_script::LineSource {
public:
    explicit ClockText(const Display& frame) : frame_(frame) {}
    panel::PanelText line_text(std::int16_t line) override {
        int length = 0;
        for (int column = 0; column < frame_.geometry().columns; ++column) {
            text_[static_cast<std::size_t>(column)] = static_cast<char>(frame_.wanted(column, line));
            // The date's text ends in one blank ("yyyy/MM/dd "), the time's in none.
            if (frame_.wanted(column, line) != ' ' || (line == 0 && column == 10)) {
                length = column + 1;
            }
        }
        return {text_.data(), static_cast<std::size_t>(length)};
    }

private:
    const Display& frame_;
    std::array<char, panel::max_cells> text_{};
};

void morvel_lcd_clock(const Display& frame, Shown& shown) {
    ClockText text(frame);
    panel_script::show_lines(shown.bus, text);
}

using Send = void (*)(const Display&, Shown&);

void plain_strategy(benchmark::State& state, const Scenario& scenario, Send send) {
    test_support::FindAgainLink link;
    std::uint64_t refreshes = 0;
    for (auto _ : state) {
        Shown shown;
        fresh_board(shown.bus);
        Display frame(scenario.geometry, link, shown.bus, panel::PanelState::started);
        shown.cells.fill(' ');
        bench::null_platform_clear_counts();
        for (int tick = 0; tick < scenario.ticks; ++tick) {
            scenario.draw(frame, tick);
            send(frame, shown);
        }
        refreshes += static_cast<std::uint64_t>(scenario.ticks);
    }
    report(state, scenario, refreshes);
}

void layer_minimum(benchmark::State& state, const Scenario& scenario) {
    test_support::FindAgainLink link;
    std::uint64_t refreshes = 0;
    for (auto _ : state) {
        panel::PanelBus bus(0);
        fresh_board(bus);
        Display display(scenario.geometry, link, bus, panel::PanelState::started);
        display.flush();  // the panel's cells become known, as after the strategies' clear
        bench::null_platform_clear_counts();
        for (int tick = 0; tick < scenario.ticks; ++tick) {
            scenario.draw(display, tick);
            display.flush();
        }
        refreshes += static_cast<std::uint64_t>(scenario.ticks);
    }
    report(state, scenario, refreshes);
}

BENCHMARK_CAPTURE(plain_strategy, clock_day_full_rewrite, clock_day, morvel_lcd_clock)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, clock_day_changed_spans, clock_day, changed_spans)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer_minimum, clock_day_minimal_flush, clock_day)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, status_20x4_full_rewrite, status_screen, full_rewrite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, status_20x4_changed_spans, status_screen, changed_spans)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer_minimum, status_20x4_minimal_flush, status_screen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, bar_full_rewrite, bar_up_and_down, full_rewrite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, bar_changed_spans, bar_up_and_down, changed_spans)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer_minimum, bar_minimal_flush, bar_up_and_down)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, every_cell_40x2_full_rewrite, every_cell, full_rewrite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, every_cell_40x2_changed_spans, every_cell, changed_spans)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer_minimum, every_cell_40x2_minimal_flush, every_cell)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, every_other_cell_40x2_full_rewrite, every_other_cell, full_rewrite)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, every_other_cell_40x2_changed_spans, every_other_cell, changed_spans)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer_minimum, every_other_cell_40x2_minimal_flush, every_other_cell)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, screen_switch_20x4_full_rewrite, screen_switch, full_rewrite)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_strategy, screen_switch_20x4_changed_spans, screen_switch, changed_spans)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer_minimum, screen_switch_20x4_minimal_flush, screen_switch)->Unit(benchmark::kMillisecond);

// The planner alone. A frame for it: which cells change (and to a blank or not), where the
// counter and RS stand, the cursor, CGRAM rows due, and the clear weighed or not.
struct HardFrame {
    Geometry geometry;
    int change_every;          // every n-th cell changes
    bool changed_to_blank;     // the changed cells go blank, the others keep their text
    panel::flush::Space counter_space;
    int counter;
    int cursor_cell;           // -1 for none
    int cgram_rows_due;        // rows 0, 2, 4, ... of the slots
    bool clear_allowed;
};

panel::flush::Problem problem_of(const HardFrame& frame) {
    using namespace panel::flush;
    Problem problem = problem_with_nothing_due();
    const int cells = frame.geometry.cells();
    for (int cell = 0; cell < cells; ++cell) {
        const int position = ddram_position(panel::cell_address(frame.geometry, cell % frame.geometry.columns,
                                                                cell / frame.geometry.columns));
        const bool changes = cell % frame.change_every == 0;
        if (changes) {
            problem.ddram.need[static_cast<std::size_t>(position)] = Need::required;
        }
        if (!(changes && frame.changed_to_blank)) {
            problem.ddram_cleared.need[static_cast<std::size_t>(position)] = Need::required;
        }
    }
    for (int row = 0; row < frame.cgram_rows_due; ++row) {
        problem.cgram.need[static_cast<std::size_t>(2 * row)] = Need::required;
    }
    problem.counter_space = frame.counter_space;
    problem.counter = frame.counter;
    problem.last_register = Register::data;
    if (frame.cursor_cell >= 0) {
        problem.final_position = ddram_position(panel::cell_address(
            frame.geometry, frame.cursor_cell % frame.geometry.columns, frame.cursor_cell / frame.geometry.columns));
    }
    problem.display_control = frame.cursor_cell >= 0;
    problem.clear_allowed = frame.clear_allowed;
    return problem;
}

void plan_only(benchmark::State& state, const HardFrame& frame) {
    const panel::flush::Problem problem = problem_of(frame);
    int cost = 0;
    for (auto _ : state) {
        const panel::flush::Plan plan = panel::flush::plan_flush(problem);
        benchmark::DoNotOptimize(plan);
        cost = plan.cost;
    }
    state.counters["reports"] = cost;
}

// One changed character a call, each at the cell after the last, written and flushed: the
// C++ side of the Python package's write_string benchmark (bench/python_write_string.py
// makes the same calls through morvel.Panel over the same do-nothing platform).
void one_changed_character(benchmark::State& state) {
    test_support::FindAgainLink link;
    Display display({16, 2}, link, panel::PanelBus(0));
    fresh_board(display.bus());
    display.flush();
    int call = 0;
    for (auto _ : state) {
        const int cell = call % 32;
        display.put(cell % 16, cell / 16, static_cast<std::uint8_t>('0' + call % 10));
        benchmark::DoNotOptimize(display.flush());
        ++call;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(one_changed_character)->Unit(benchmark::kNanosecond);

using panel::flush::Space;
constexpr HardFrame every_other_40x2{{40, 2}, 2, false, Space::ddram, 0, -1, 0, true};
constexpr HardFrame every_other_40x2_to_blank{{40, 2}, 2, true, Space::ddram, 7, -1, 0, true};
constexpr HardFrame every_other_40x2_to_blank_cursor_cgram{{40, 2}, 2, true, Space::cgram, 4, 41, 16, true};
constexpr HardFrame every_third_40x2_to_blank_cursor{{40, 2}, 3, true, Space::ddram, 11, 17, 0, true};
constexpr HardFrame every_other_20x4_to_blank_cursor{{20, 4}, 2, true, Space::ddram, 33, 65, 4, true};
constexpr HardFrame every_cell_40x2{{40, 2}, 1, false, Space::ddram, 0, -1, 0, true};

BENCHMARK_CAPTURE(plan_only, every_other_cell_40x2, every_other_40x2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plan_only, every_other_cell_40x2_to_blank, every_other_40x2_to_blank)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plan_only, every_other_cell_40x2_to_blank_cursor_cgram_rows, every_other_40x2_to_blank_cursor_cgram)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plan_only, every_third_cell_40x2_to_blank_cursor, every_third_40x2_to_blank_cursor)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plan_only, every_other_cell_20x4_to_blank_cursor_cgram_rows, every_other_20x4_to_blank_cursor)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plan_only, every_cell_40x2, every_cell_40x2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
