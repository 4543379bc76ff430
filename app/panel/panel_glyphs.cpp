/*
 * Supplies the dot rows of partly filled bar cells and of icons. Bars are computed from the number
 * of lit steps, while an icon is either a ROM code or a pattern copied out for the caller.
 */
#include "panel_glyphs.h"

namespace morvel::panel::glyphs {
namespace {

constexpr std::uint8_t all_dots = 0x1F;

constexpr GlyphRows heart_open{0x00, 0x0A, 0x15, 0x11, 0x11, 0x0A, 0x04, 0x00};
constexpr GlyphRows heart_filled{0x00, 0x0A, 0x1F, 0x1F, 0x1F, 0x0E, 0x04, 0x00};
constexpr GlyphRows arrow_up{0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00};
constexpr GlyphRows arrow_down{0x04, 0x04, 0x04, 0x04, 0x15, 0x0E, 0x04, 0x00};
constexpr GlyphRows checkbox_off{0x00, 0x00, 0x1F, 0x11, 0x11, 0x11, 0x1F, 0x00};
constexpr GlyphRows checkbox_on{0x00, 0x00, 0x1F, 0x1B, 0x15, 0x1B, 0x1F, 0x00};
constexpr GlyphRows checkbox_gray{0x00, 0x00, 0x1F, 0x15, 0x1B, 0x15, 0x1F, 0x00};
constexpr GlyphRows ellipsis{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x15, 0x00};

}  // namespace

GlyphRows hbar_cell(int lit) {
    // The mask drops what the shift pushes past the five dot columns: for 2 lit, 0x1F << 3 is
    // 0xF8, masked to 0x18, the two left dots.
    const auto row = static_cast<std::uint8_t>((all_dots << (hbar_steps - lit)) & all_dots);
    GlyphRows rows{};
    rows.fill(row);
    return rows;
}

GlyphRows vbar_cell(int lit) {
    GlyphRows rows{};
    // Rows count from the top, so 3 lit fills only the last three. A count above glyph_rows would
    // start at a negative index.
    for (int row = glyph_rows - lit; row < glyph_rows; ++row) {
        rows[static_cast<std::size_t>(row)] = all_dots;
    }
    return rows;
}

// With a ROM code the rows are left untouched, so the result must be tested before they are used.
std::uint8_t icon_glyph(Icon icon, GlyphRows& rows) {
    switch (icon) {
    case Icon::block_filled:
        return rom_full_block;
    case Icon::arrow_left:
        return rom_arrow_left;
    case Icon::arrow_right:
        return rom_arrow_right;
    case Icon::heart_open:
        rows = heart_open;
        return 0;
    case Icon::heart_filled:
        rows = heart_filled;
        return 0;
    case Icon::arrow_up:
        rows = arrow_up;
        return 0;
    case Icon::arrow_down:
        rows = arrow_down;
        return 0;
    case Icon::checkbox_off:
        rows = checkbox_off;
        return 0;
    case Icon::checkbox_on:
        rows = checkbox_on;
        return 0;
    case Icon::checkbox_gray:
        rows = checkbox_gray;
        return 0;
    case Icon::ellipsis:
        rows = ellipsis;
        return 0;
    }
    // Reached only by a value outside the cases above.
    return rom_blank;
}

}  // namespace morvel::panel::glyphs
