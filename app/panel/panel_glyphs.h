// The dot patterns the display draws bars and icons with, and the ROM codes it uses where
// the panel's character ROM already has the shape.
#pragma once

#include <cstdint>

#include "panel_display.h"

namespace morvel::panel::glyphs {

inline constexpr std::uint8_t rom_blank = 0x20;
inline constexpr std::uint8_t rom_full_block = 0xFF;
inline constexpr std::uint8_t rom_arrow_right = 0x7E;
inline constexpr std::uint8_t rom_arrow_left = 0x7F;

inline constexpr int hbar_steps = 5;  // dot columns across a cell
inline constexpr int vbar_steps = 8;  // dot rows up a cell

// A cell `lit` fifths full from the left (1 to 4), or eighths full from the bottom (1 to 7).
GlyphRows hbar_cell(int lit);
GlyphRows vbar_cell(int lit);

// An icon's ROM code, or 0 when the ROM lacks it and `rows` holds its pattern.
std::uint8_t icon_glyph(Icon icon, GlyphRows& rows);

}  // namespace morvel::panel::glyphs
