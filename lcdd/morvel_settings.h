// The module's keys in its LCDd section: Size (the panel's geometry, default 16x2), Board
// (the row among the supported boards found, default 0) and CharMap (what clients' bytes
// are: none, the panel's own codes, the default; or latin1), Refresh (seconds between
// rewrites of the whole panel, default 0, never) and DelayMult (the panel's waits
// multiplied, default 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bounded_text.h"
#include "panel_geometry.h"
#include "supported_boards.h"

namespace morvel::lcdd {

inline constexpr std::string_view default_size = "16x2";
inline constexpr int most_boards = tessel::max_devices;

struct Settings {
    panel::Geometry geometry = panel::default_geometry;
    int board = 0;
    bool latin1 = false;  // clients' bytes are Latin-1, mapped to the panel's codes
    std::uint32_t refresh_ms = 0;
    std::int16_t delay_mult = 1;
};

// LCDd reads a value of at most 200 bytes: a longer one fails the reading of its
// configuration file. (A longer value from elsewhere is named up to this many.)
inline constexpr std::size_t longest_value = 200;
// The message naming the key and the value, and what the key takes.
using Problem = BoundedText<longest_value + 200>;

// Each returns an empty problem when the value is good. The problem holds its own copy of
// the value: LCDd's buffer for it serves the next key too.
Problem parse_size(std::string_view value, Settings& settings);
Problem parse_board(std::string_view value, Settings& settings);
Problem parse_charmap(std::string_view value, Settings& settings);
Problem parse_refresh(std::string_view value, Settings& settings);
Problem parse_delay_mult(std::string_view value, Settings& settings);

}  // namespace morvel::lcdd
