/*
 * Checks the simulated panel's character generator in both directions it is used: a code to its
 * dot pattern, and a code to the UTF-8 text that stands for it. A table pins chosen codes in full,
 * loops cover whole code ranges by rule, and the last test adds characters defined at run time in
 * CGRAM.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "case_names.h"
#include "character_rom.h"

namespace {

struct RomCase {
    std::uint8_t code;
    const char* text;
    sim::Glyph glyph;
};

// Rows run from top to bottom, with bit 4 as the leftmost of five dots: the right arrow's tip
// shows as 0b00010, the left arrow's as 0b01000.
const RomCase rom_cases[] = {
    {0x41, "A", {0b01110, 0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b00000}},
    {0x5C, "\u00A5", {0b10001, 0b01010, 0b11111, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000}},
    {0x7E, "\u2192", {0b00000, 0b00100, 0b00010, 0b11111, 0b00010, 0b00100, 0b00000, 0b00000}},
    {0x7F, "\u2190", {0b00000, 0b00100, 0b01000, 0b11111, 0b01000, 0b00100, 0b00000, 0b00000}},
    {0xB1, "\uFF71", {0b11111, 0b00001, 0b00101, 0b00110, 0b00100, 0b00100, 0b01000, 0b00000}},  // ｱ
    {0xDF, "\uFF9F", {0b11100, 0b10100, 0b11100, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}},  // ﾟ
    {0xD8, "\uFF98", {0b10010, 0b10010, 0b10010, 0b10010, 0b00010, 0b00100, 0b01000, 0b00000}},  // ﾘ, its tail
    // A 5x10 pattern: a 5x8 panel shows its top eight rows, the descender's first included.
    {0xE7, "g", {0b00000, 0b00000, 0b01111, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001}},
    {0xFF, "\u2588", {0b11111, 0b11111, 0b11111, 0b11111, 0b11111, 0b11111, 0b11111, 0b11111}},
    {0x20, " ", {}},
    {0x10, " ", {}},  // no character behind these
    {0x80, " ", {}},
    {0xA0, " ", {}},
    {0xFE, " ", {}},
};

// The cast to int matters: a std::uint8_t would be streamed as a character, not as a number.
void PrintTo(const RomCase& c, std::ostream* os) {
    *os << "code 0x" << std::hex << int{c.code};
}

std::string name_of(const RomCase& c) {
    return "Code0x" + test_support::hex_name(c.code);
}

class RomCode : public ::testing::TestWithParam<RomCase> {};

TEST_P(RomCode, PatternAndReading) {
    const RomCase& c = GetParam();
    EXPECT_EQ(sim::rom_glyph(c.code), c.glyph);
    EXPECT_EQ(sim::code_to_utf8(c.code), c.text);
}

INSTANTIATE_TEST_SUITE_P(A00, RomCode, ::testing::ValuesIn(rom_cases), test_support::case_name);

TEST(CharacterRom, AsciiReadsAsItselfExceptYenAndArrows) {
    // The range stops before the arrows at 0x7E and 0x7F, so the yen sign is the one exception
    // left to skip.
    for (int code = 0x20; code <= 0x7D; ++code) {
        if (code != 0x5C) {
            EXPECT_EQ(sim::code_to_utf8(static_cast<std::uint8_t>(code)), std::string(1, static_cast<char>(code)))
                << "code " << code;
        }
    }
}

TEST(CharacterRom, KatakanaReadsAsHalfwidthInJisOrder) {
    for (int code = 0xA1; code <= 0xDF; ++code) {
        // 0xB1 lies 0x10 after 0xA1, which gives U+FF71; the lines below encode it by hand as the
        // three bytes EF BD B1.
        const char32_t point = 0xFF61 + static_cast<char32_t>(code - 0xA1);
        const std::string utf8{static_cast<char>(0xE0 | (point >> 12)), static_cast<char>(0x80 | ((point >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (point & 0x3F))};
        EXPECT_EQ(sim::code_to_utf8(static_cast<std::uint8_t>(code)), utf8) << "code " << code;
    }
}

TEST(CharacterRom, EveryCharacterCodeHasDots) {
    auto drawn = [](int code) {
        const sim::Glyph& glyph = sim::rom_glyph(static_cast<std::uint8_t>(code));
        return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row != 0; });
    };
    for (int code = 0x21; code <= 0xFF; ++code) {
        const bool blank_code = (code >= 0x80 && code <= 0xA0) || code == 0xFE;
        EXPECT_EQ(drawn(code), !blank_code) << "code " << code;
    }
}

TEST(CharacterRom, UserCharactersComeFromCgramTwice) {
    std::array<std::uint8_t, 64> cgram{};
    for (std::size_t i = 0; i < 8; ++i) {
        // Character 3 owns bytes 24 to 31, eight rows per character.
        cgram[3 * 8 + i] = static_cast<std::uint8_t>(0xE0 | i);  // upper bits are not dots
    }
    const sim::Glyph expected{0, 1, 2, 3, 4, 5, 6, 7};
    // Codes 0x03 and 0x0B differ only in bit 3, which does not take part in choosing the CGRAM
    // character.
    EXPECT_EQ(sim::glyph_for(0x03, cgram), expected);
    EXPECT_EQ(sim::glyph_for(0x0B, cgram), expected);
    EXPECT_EQ(sim::glyph_for(0x02, cgram), sim::Glyph{});
    EXPECT_EQ(sim::glyph_for(0x41, cgram), sim::rom_glyph(0x41));
    EXPECT_EQ(sim::rom_glyph(0x03), sim::Glyph{});
    EXPECT_EQ(sim::code_to_utf8(0x03), "\uE003");
    EXPECT_EQ(sim::code_to_utf8(0x0B), "\uE003");
}

}  // namespace
