// The sizes of panel one HD44780 controller drives, and where each cell lives in its
// display memory: a small target of its own (panel_geometry) that the programs, the LCDd
// module, the trace tools and the virtual board all take a size with. In two-line mode line 1 starts at 0x40; a four-line panel's lines 2 and
// 3 are the tails of lines 0 and 1 (0x00 + columns, 0x40 + columns).
#pragma once

#include <cstdint>
#include <string_view>

#include "hd44780_instructions.h"

namespace morvel::panel {

struct Geometry {
    std::int16_t columns = 16;
    std::int16_t lines = 2;

    int cells() const { return columns * lines; }
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

inline constexpr Geometry default_geometry{16, 2};
inline constexpr int max_cells = hd44780::ddram_positions;

// For a person who asked for another size: the help, the manual page and the sample
// LCDd section say it in these words (a test holds them to it).
inline constexpr std::string_view supported_sizes =
    "2 or 4 lines of 8 to 40 columns, at most 80 cells (16x2, 20x2, 24x2, 40x2, 16x4, 20x4)";
// A size that is none of them, in the same words from every program: after the setting
// that gave it ("--size 16x3: ", "Size=16x3: "), these, then supported_sizes.
inline constexpr std::string_view not_a_size = "not a panel size: ";

bool is_supported(Geometry geometry);
// "20x4" (columns x lines); false for anything else or an unsupported size.
bool parse_geometry(std::string_view text, Geometry& geometry);
// The DDRAM address of a cell of a supported geometry.
std::uint8_t cell_address(Geometry geometry, int column, int line);

}  // namespace morvel::panel
