// The character generator ROM of the Japanese-variant HD44780 (ROM code A00): for every
// code its 5 x 8 dot pattern and the character a reader sees. Codes 0x00 to 0x0F show
// the eight user characters of CGRAM (twice).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

// Eight rows, top first; bit 4 is the leftmost of the five columns.
using Glyph = std::array<std::uint8_t, 8>;

// The ROM pattern of a code; blank for 0x00 to 0x0F, which glyph_for takes from CGRAM.
const Glyph& rom_glyph(std::uint8_t code);
// The glyph a code shows, taking 0x00 to 0x0F from CGRAM (user character code & 7).
Glyph glyph_for(std::uint8_t code, const std::array<std::uint8_t, 64>& cgram);
// The Unicode character a person would read for a code, as UTF-8: halfwidth katakana
// for 0xA1 to 0xDF, the yen sign at 0x5C, arrows at 0x7E and 0x7F, and for the user
// characters a stand-in from the Private Use Area.
std::string_view code_to_utf8(std::uint8_t code);

}  // namespace sim
