// Frames to compare: what the emulated panel shows, cell by cell, and what LCDd's text
// driver printed for its last frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hd44780.h"
#include "panel_geometry.h"

namespace lcdd_test {

struct PanelFrame {
    morvel::panel::Geometry geometry;
    std::vector<std::uint8_t> codes;  // line by line
    std::array<std::uint8_t, sim::Hd44780::cgram_size> cgram{};
    bool display_on = false;

    std::uint8_t code(int column, int line) const { return codes[static_cast<std::size_t>(line * geometry.columns + column)]; }
    // A line's codes as bytes, custom characters (0 to 7) shown as '*'.
    std::string line(int line) const;
};

PanelFrame panel_frame(const sim::Hd44780& panel, morvel::panel::Geometry geometry);

// The last whole frame of the text driver's output: one string of bytes per line.
std::optional<std::vector<std::string>> last_text_frame(const std::string& output, morvel::panel::Geometry geometry);

}  // namespace lcdd_test
