// The HD44780 instruction set as the application side sends it: each instruction with its
// flag bits, and the display memory's layout in two-line mode.
#pragma once

#include <cstdint>

namespace morvel::hd44780 {

inline constexpr std::int16_t clear_display = 0x01;
inline constexpr std::int16_t return_home = 0x02;

inline constexpr std::int16_t entry_mode_set = 0x04;
inline constexpr std::int16_t entry_increment = 0x02;  // I/D
inline constexpr std::int16_t entry_shift = 0x01;      // S

inline constexpr std::int16_t display_control = 0x08;
inline constexpr std::int16_t display_on = 0x04;  // D
inline constexpr std::int16_t cursor_on = 0x02;   // C
inline constexpr std::int16_t blink_on = 0x01;    // B

inline constexpr std::int16_t function_set = 0x20;
inline constexpr std::int16_t eight_bit_bus = 0x10;  // DL
inline constexpr std::int16_t two_lines = 0x08;      // N
inline constexpr std::int16_t tall_font = 0x04;      // F
// The reset-by-instruction sequence's function set: 8-bit, nothing else said.
inline constexpr std::int16_t wake_up = function_set | eight_bit_bus;

inline constexpr std::int16_t set_cgram_address = 0x40;
inline constexpr std::int16_t set_ddram_address = 0x80;

// Display memory in two-line mode: line 0 at 0x00-0x27, line 1 at 0x40-0x67.
inline constexpr std::int16_t line_positions = 40;
inline constexpr std::int16_t line_1_address = 0x40;
inline constexpr int ddram_positions = 2 * line_positions;
// Character-generator memory: eight characters of eight rows.
inline constexpr int cgram_positions = 64;

}  // namespace morvel::hd44780
