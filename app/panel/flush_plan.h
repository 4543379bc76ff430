// The cheapest way to bring the panel from what it shows to what is wanted, counted in
// board reports: each character or CGRAM row written costs one, each instruction one,
// and each change of RS between an instruction and a character one more (the port-1
// write the driver makes when the control image changes).
//
// The controller writes where its address counter points and steps it up after every
// write, so a plan is a set of runs along the address order, each started by setting
// the address (or, for one run, by carrying on where the counter stands), which may
// resend unchanged cells across a gap when that is cheaper than a new address. Display
// memory and character-generator memory are two such orders: DDRAM 0x00-0x27 then
// 0x40-0x67 and round to 0x00, CGRAM 0x00-0x3F and round. A small dynamic programme
// over each order, tried from every place a run can start, gives the exact minimum.
//
// No heap: fixed arrays only, as morvel-lcd.exe has no C++ runtime.
#pragma once

#include <array>
#include <cstdint>

#include "hd44780_instructions.h"

namespace morvel::panel::flush {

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

// Where the panel's RS stands before the flush, from the driver's last control image.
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
};

struct Run {
    Space space;
    std::int16_t start;   // position
    std::int16_t length;  // positions written, in address order from start
    bool addressed;       // begins with a set-address instruction
};

inline constexpr int max_runs = ddram_positions / 2 + cgram_positions / 2 + 1;

// The order to send things in: display control when `display_control_at` is reached
// (before run n's address, or after the last run when n == run_count), the runs, then the
// final address when `set_final` is set.
struct Plan {
    std::array<Run, max_runs> runs{};
    int run_count = 0;
    bool display_control = false;
    int display_control_at = 0;
    bool set_final = false;
    int cost = 0;  // reports
};

Plan plan_flush(const Problem& problem);

}  // namespace morvel::panel::flush
