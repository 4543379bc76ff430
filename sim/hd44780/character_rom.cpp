/*
 * Supplies the dot pattern and the UTF-8 text for each of the 256 character codes. Both tables are
 * built at compile time from the drawings in rom_a00::glyph_art, which a static_assert checks
 * first. Codes below 0x10 take their dots from the caller's CGRAM, so glyph_for() is the lookup
 * that covers every code, while rom_glyph() gives blank rows for them.
 */
#include "character_rom.h"

#include "character_rom_a00.h"

namespace sim {
namespace {

constexpr int glyph_rows = 8;
constexpr int glyph_columns = 5;
constexpr std::uint8_t user_character_count = 0x10;
constexpr std::uint8_t user_character_mask = 0x07;

// Readers see a user character as U+E000 to U+E007, by its CGRAM slot: codes 0x00-0x07
// and their copies 0x08-0x0F read alike, as they look alike.
constexpr std::string_view user_character_text[] = {
    "\uE000", "\uE001", "\uE002", "\uE003", "\uE004", "\uE005", "\uE006", "\uE007",
};

constexpr bool is_dot(char c) {
    return c == '#' || c == '.';
}

// Seven or eight rows of five dots, one space apart.
constexpr bool well_formed(std::string_view rows) {
    const std::size_t row_width = glyph_columns + 1;
    // Each row takes six characters except the last, which has no space after it, hence the + 1:
    // eight rows are 47 characters, and 48 / 6 = 8. An empty string fails here too, as 1 is not a
    // multiple of 6.
    if ((rows.size() + 1) % row_width != 0) {
        return false;
    }
    const std::size_t count = (rows.size() + 1) / row_width;
    if (count != glyph_rows - 1 && count != glyph_rows) {
        return false;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool separator = i % row_width == glyph_columns;
        if (separator ? rows[i] != ' ' : !is_dot(rows[i])) {
            return false;
        }
    }
    return true;
}

constexpr Glyph parse_glyph(std::string_view rows) {
    // Starts all zero, so a drawing of seven rows leaves the eighth blank.
    Glyph glyph{};
    for (std::size_t row = 0; row * (glyph_columns + 1) < rows.size(); ++row) {
        std::uint8_t bits = 0;
        for (int column = 0; column < glyph_columns; ++column) {
            // The leftmost dot ends up in bit 4 and the rightmost in bit 0: "#...#" gives 0x11.
            bits = static_cast<std::uint8_t>(bits << 1 | (rows[row * (glyph_columns + 1) + column] == '#'));
        }
        glyph[row] = bits;
    }
    return glyph;
}

constexpr bool art_is_sound() {
    // Starting from 0x0F forces the first code to be 0x10 or more, so no drawing can replace a
    // user character's text. Strict ascent also rules out duplicate codes.
    int previous = user_character_count - 1;
    for (const rom_a00::GlyphArt& art : rom_a00::glyph_art) {
        if (art.code <= previous || !well_formed(art.rows) || art.text.empty()) {
            return false;
        }
        previous = art.code;
    }
    return true;
}
static_assert(art_is_sound(), "glyph table: codes ascending above 0x0F, 7 or 8 rows of 5 dots each");

struct Rom {
    std::array<Glyph, 256> glyphs{};
    std::array<std::string_view, 256> texts{};
};

constexpr Rom build_rom() {
    Rom rom;
    // A code without a drawing keeps this space as its text and a blank glyph.
    rom.texts.fill(" ");
    for (std::uint8_t code = 0; code < user_character_count; ++code) {
        rom.texts[code] = user_character_text[code & user_character_mask];
    }
    for (const rom_a00::GlyphArt& art : rom_a00::glyph_art) {
        rom.glyphs[art.code] = parse_glyph(art.rows);
        rom.texts[art.code] = art.text;
    }
    return rom;
}

constexpr Rom rom = build_rom();

}  // namespace

const Glyph& rom_glyph(std::uint8_t code) {
    return rom.glyphs[code];
}

Glyph glyph_for(std::uint8_t code, const std::array<std::uint8_t, 64>& cgram) {
    if (code >= user_character_count) {
        return rom_glyph(code);
    }
    Glyph glyph{};
    // Masking folds 0x08-0x0F onto the same eight slots: 0x0A gives slot 2, whose rows start at
    // CGRAM byte 16.
    const std::size_t base = static_cast<std::size_t>(code & user_character_mask) * glyph_rows;
    for (std::size_t row = 0; row < glyph.size(); ++row) {
        glyph[row] = cgram[base + row] & 0x1F;  // five dots a row; the upper bits are plain RAM
    }
    return glyph;
}

// The view points at text with static storage, so it stays valid however long the caller keeps it.
std::string_view code_to_utf8(std::uint8_t code) {
    return rom.texts[code];
}

}  // namespace sim
