/*
 * Turns the controller's contents into pixels in two steps. panel_state copies what the picture
 * depends on into a plain value, and draw_panel builds the image from that value and the blink
 * phase alone. A caller can therefore keep or compare a state and draw it later without the
 * controller.
 */
#include "panel_raster.h"

#include "character_rom.h"

namespace sim::render {
namespace {

void fill_dot(PanelImage& image, int x0, int y0, std::uint32_t colour) {
    for (int y = y0; y < y0 + dot_size; ++y) {
        for (int x = x0; x < x0 + dot_size; ++x) {
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
        }
    }
}

}  // namespace

PanelState panel_state(const Hd44780& controller) {
    PanelState state;
    state.columns = controller.columns();
    state.lines = controller.lines();
    state.display_on = controller.display_on();
    state.cursor_on = controller.cursor_on();
    state.blink_on = controller.blink_on();
    for (int line = 0; line < state.lines; ++line) {
        for (int column = 0; column < state.columns; ++column) {
            // Codes outside the glass keep their zeros, so they cannot make two states differ.
            state.codes[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)] =
                controller.visible_code(line, column);
        }
    }
    state.cgram = controller.cgram();
    int line = -1;
    int column = -1;
    // Otherwise the state keeps -1, which matches no cell in draw_panel, so neither cursor nor
    // blink is drawn.
    if (controller.cursor_position(line, column)) {
        state.cursor_line = line;
        state.cursor_column = column;
    }
    return state;
}

PanelImage draw_panel(const PanelState& state, bool blink_dark) {
    PanelImage image;
    image.width = width_for(state.columns);
    image.height = height_for(state.lines);
    // Margins and gaps keep this colour, since only dots are painted over it.
    image.pixels.assign(static_cast<std::size_t>(image.width * image.height), backlight);
    for (int line = 0; line < state.lines; ++line) {
        for (int column = 0; column < state.columns; ++column) {
            // With the display off the glyph stays blank, yet its dots are still drawn as unlit.
            Glyph glyph{};
            if (state.display_on) {
                glyph = glyph_for(state.codes[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)],
                                  state.cgram);
                if (line == state.cursor_line && column == state.cursor_column) {
                    if (state.cursor_on) {
                        glyph[dot_rows - 1] = 0x1F;
                    }
                    if (state.blink_on && blink_dark) {
                        glyph.fill(0x1F);
                    }
                }
            }
            for (int row = 0; row < dot_rows; ++row) {
                for (int dot = 0; dot < dot_columns; ++dot) {
                    // Bit 4 is the leftmost dot: a row of 0x10 lights only dot 0 (shift 4), 0x01
                    // only dot 4 (shift 0).
                    const bool lit = (glyph[static_cast<std::size_t>(row)] >> (dot_columns - 1 - dot)) & 1;
                    fill_dot(image, dot_x(column, dot), dot_y(line, row), lit ? lit_dot : unlit_dot);
                }
            }
        }
    }
    return image;
}

}  // namespace sim::render
