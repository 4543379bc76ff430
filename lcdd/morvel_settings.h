// The module's keys in its LCDd section: Size (the panel's geometry, default 16x2), Board
// (the row among the supported boards found, default 0) and CharMap (what clients' bytes
// are: none, the panel's own codes, the default; or latin1), Refresh (seconds between
// rewrites of the whole panel, default 0, never) and DelayMult (the panel's waits
// multiplied, default 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Each returns "" when the value is good, else the message naming the key and the value.
std::string parse_size(std::string_view value, Settings& settings);
std::string parse_board(std::string_view value, Settings& settings);
std::string parse_charmap(std::string_view value, Settings& settings);
std::string parse_refresh(std::string_view value, Settings& settings);
std::string parse_delay_mult(std::string_view value, Settings& settings);

}  // namespace morvel::lcdd
