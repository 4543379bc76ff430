// The picture of the panel, shared by the virtual board's window and lcd-png: every cell
// is 5 x 8 square dots with a gap between dots, cells and lines apart as on the glass, on
// a yellow-green backlit field where unlit dots stay faintly visible. 16 x 2 unless the
// glass is another size (up to 40 columns, 4 lines).
#pragma once

#include <cstdint>

namespace sim::render {

inline constexpr int columns = 16;
inline constexpr int lines = 2;
inline constexpr int dot_columns = 5;
inline constexpr int dot_rows = 8;  // row 7 is the cursor's

inline constexpr int dot_size = 3;    // pixels, square
inline constexpr int dot_pitch = 4;   // dot plus gap
inline constexpr int cell_gap = 4;    // between the cells of a line
inline constexpr int line_gap = 6;    // between the two lines
inline constexpr int margin = 12;     // around the characters

inline constexpr int cell_width = (dot_columns - 1) * dot_pitch + dot_size;  // 19
inline constexpr int cell_height = (dot_rows - 1) * dot_pitch + dot_size;    // 31
inline constexpr int cell_pitch_x = cell_width + cell_gap;
inline constexpr int cell_pitch_y = cell_height + line_gap;

constexpr int width_for(int glass_columns) { return 2 * margin + glass_columns * cell_pitch_x - cell_gap; }
constexpr int height_for(int glass_lines) { return 2 * margin + glass_lines * cell_pitch_y - line_gap; }
inline constexpr int width = width_for(columns);   // 388
inline constexpr int height = height_for(lines);   // 92

// Top-left pixel of a dot (row 0 to 7, column 0 to 4) of a cell.
constexpr int dot_x(int column, int dot_column) { return margin + column * cell_pitch_x + dot_column * dot_pitch; }
constexpr int dot_y(int line, int dot_row) { return margin + line * cell_pitch_y + dot_row * dot_pitch; }

// 0xRRGGBB.
inline constexpr std::uint32_t backlight = 0x9CC23A;
inline constexpr std::uint32_t unlit_dot = 0x8DB332;
inline constexpr std::uint32_t lit_dot = 0x1F2E12;

// The blink alternates the cell at the cursor this often, as the chip does at its usual clock.
inline constexpr int blink_half_period_ms = 400;

}  // namespace sim::render
