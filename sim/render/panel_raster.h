// The panel drawn into pixels from what the controller holds: the one drawing of the
// panel, blitted by the virtual board's window and encoded by lcd-png.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hd44780.h"
#include "panel_picture_layout.h"

namespace sim::render {

// What the panel shows, taken from the controller: equal states draw the same picture.
struct PanelState {
    int columns = render::columns;  // the glass
    int lines = render::lines;
    bool display_on = false;
    bool cursor_on = false;
    bool blink_on = false;
    std::array<std::array<std::uint8_t, Hd44780::max_visible_columns>, Hd44780::max_visible_lines> codes{};
    std::array<std::uint8_t, Hd44780::cgram_size> cgram{};
    int cursor_line = -1;  // -1: the address counter points at no visible cell
    int cursor_column = -1;

    bool operator==(const PanelState&) const = default;
};

PanelState panel_state(const Hd44780& controller);

struct PanelImage {
    int width = render::width;
    int height = render::height;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows top first

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// blink_dark: the phase of the blink in which the cell at the cursor is all dots.
PanelImage draw_panel(const PanelState& state, bool blink_dark = false);

}  // namespace sim::render
