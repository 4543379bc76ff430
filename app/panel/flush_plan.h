// The cheapest way to bring the panel from what it shows to what is wanted, counted in
// board reports (report_costs below): each character or CGRAM row written costs one, each
// instruction one, each change of RS between an instruction and a character one more (the
// port-1 write the driver makes when the control image changes), and a clear also its
// execution wait, in the reports the board would have carried in that time.
//
// The controller writes where its address counter points and steps it up after every
// write, so a plan is a set of runs along the address order, each started by setting
// the address (or, for one run, by carrying on where the counter stands), which may
// resend unchanged cells across a gap when that is cheaper than a new address. Display
// memory and character-generator memory are two such orders: DDRAM 0x00-0x27 then
// 0x40-0x67 and round to 0x00, CGRAM 0x00-0x3F and round. A plan may also begin with the
// controller's clear, after which every DDRAM cell holds a blank and the counter is at
// 0x00, while CGRAM, the entry mode and the display control stay as they were. One sweep
// along each order per way of crossing its end gives the exact minimum in time linear in
// the positions.
//
// No heap: fixed arrays only, as morvel-lcd.exe has no C++ runtime.
#pragma once

#include <array>
#include <cstdint>

#include "hd44780_instructions.h"
#include "panel_bus.h"

namespace morvel::panel::flush {

// The board reports each step of a flush costs; every cost the planner weighs is made of
// these.
struct ReportCosts {
    int instruction = 1;
    int character = 1;         // a DDRAM character or a CGRAM row
    int register_change = 1;   // the port-1 write before a transfer with the other RS
    int clear_wait_ms = static_cast<int>(clear_settle_ms);  // the bus's wait after a clear
    int ms_per_report = 1;     // a board at full speed
};
inline constexpr ReportCosts report_costs{};

// A clear: its instruction and its execution wait, which the bus stretches by its delay
// multiplier, in report times.
constexpr int clear_wait_reports(int delay_mult) {
    const int wait_ms = report_costs.clear_wait_ms * (delay_mult < 1 ? 1 : delay_mult);
    return (wait_ms + report_costs.ms_per_report - 1) / report_costs.ms_per_report;
}
constexpr int clear_reports(int delay_mult) {
    return report_costs.instruction + clear_wait_reports(delay_mult);
}

enum class Space : std::uint8_t { ddram, cgram };

inline constexpr int ddram_positions = hd44780::ddram_positions;
inline constexpr int cgram_positions = hd44780::cgram_positions;
inline constexpr int max_positions = ddram_positions;

// Position in address order: DDRAM positions 0-39 are 0x00-0x27, 40-79 are 0x40-0x67.
int ddram_position(std::uint8_t address);
std::uint8_t ddram_address(int position);

// What a position needs: written (it differs from the panel or the panel is unknown),
// may be written on the way (its value is known, or nobody sees it), or must not be.
enum class Need : std::uint8_t { blocked, passable, required };

struct SpaceNeeds {
    std::array<Need, max_positions> need{};
    int size = 0;
};

// Where the panel's RS stands before the flush, from the bus's last control image.
enum class Register : std::uint8_t { instruction, data, unknown };

struct Problem {
    SpaceNeeds ddram;
    SpaceNeeds cgram;
    // The address counter before the flush: the position it points at, -1 when unknown.
    Space counter_space = Space::ddram;
    int counter = -1;
    Register last_register = Register::unknown;
    // DDRAM position the counter must end at (a cursor is shown there), or -1.
    int final_position = -1;
    bool display_control = false;  // the display-control instruction must be sent
    // Whether a clear may be weighed, and what DDRAM needs once every cell holds a blank
    // (the cells wanted other than blank).
    bool clear_allowed = false;
    SpaceNeeds ddram_cleared;
    int delay_mult = 1;  // the bus's: the clear's wait is this many times its least
};

struct Run {
    Space space;
    std::int16_t start;   // position
    std::int16_t length;  // positions written, in address order from start
    bool addressed;       // begins with a set-address instruction
};

inline constexpr int max_runs = ddram_positions / 2 + cgram_positions / 2 + 1;

// The order to send things in: before run n, the clear when `clear_at` is n, then display
// control when `display_control_at` is n (n == run_count: after the last run); the runs;
// then the final address when `set_final` is set.
struct Plan {
    std::array<Run, max_runs> runs{};
    int run_count = 0;
    bool clear = false;
    int clear_at = 0;
    bool display_control = false;
    int display_control_at = 0;
    bool set_final = false;
    int cost = 0;  // reports, a clear's wait included
};

// A problem with nothing due: every position of both orders, and of DDRAM once cleared, may
// be written on the way; the counter and RS unknown, no cursor, no clear weighed.
Problem problem_with_nothing_due();

Plan plan_flush(const Problem& problem);

}  // namespace morvel::panel::flush
