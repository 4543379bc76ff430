/*
 * Judges whether a cell's dots look like the icon a name promises, answering with an empty string
 * or the reason they do not. The entry point at the end compares three names with what the ROM
 * character reads as; the other names need a code below 16 and then go to a shape test. The shape
 * tests combine small measurements: first and last lit row, dots per row, symmetry and enclosed
 * dark dots. These look at the low five bits of a row only, and no state is kept between calls.
 */
#include "icon_shapes.h"

#include <bit>
#include <string_view>

namespace lcdd_test {
namespace {

constexpr int rows = 8;
constexpr std::uint8_t whole_row = 0x1F;
constexpr std::uint8_t centre_dot = 0x04;  // the middle of five columns; bit 4 the leftmost

// The AND promotes the row to int, and std::popcount takes unsigned types only, hence the cast.
int dots_in(std::uint8_t row) {
    return std::popcount(static_cast<unsigned>(row & whole_row));
}

int first_lit(const sim::Glyph& glyph) {
    for (int row = 0; row < rows; ++row) {
        if (glyph[row] & whole_row) {
            return row;
        }
    }
    // A blank glyph has no such row. The result is used as an index, so callers must rule out -1
    // first.
    return -1;
}

int last_lit(const sim::Glyph& glyph) {
    for (int row = rows - 1; row >= 0; --row) {
        if (glyph[row] & whole_row) {
            return row;
        }
    }
    return -1;
}

// The first row holding the most dots.
int widest(const sim::Glyph& glyph) {
    int found = 0;
    for (int row = 1; row < rows; ++row) {
        // Only a strictly larger count moves the choice on, so a tie keeps the upper row: counts
        // 1, 3, 5, 5 give row 2.
        found = dots_in(glyph[row]) > dots_in(glyph[found]) ? row : found;
    }
    return found;
}

int total(const sim::Glyph& glyph) {
    int dots = 0;
    for (const std::uint8_t row : glyph) {
        dots += dots_in(row);
    }
    return dots;
}

bool mirrored(std::uint8_t row) {
    row &= whole_row;
    std::uint8_t flipped = 0;
    for (int bit = 0; bit < 5; ++bit) {
        // Bit 0 goes to bit 4, bit 1 to bit 3, and so on. 0x0A (01010) comes back unchanged and is
        // mirrored; 0x18 (11000) becomes 0x03 and is not.
        flipped = static_cast<std::uint8_t>(flipped | ((row >> bit) & 1) << (4 - bit));
    }
    return flipped == row;
}

bool symmetric(const sim::Glyph& glyph) {
    for (const std::uint8_t row : glyph) {
        if (!mirrored(row)) {
            return false;
        }
    }
    return true;
}

bool lit(const sim::Glyph& glyph, int row, int column) {
    // The bounds are tested before the glyph is read, so positions outside the cell count as dark.
    // hollow() relies on this when it looks past the edges.
    return row >= 0 && row < rows && column >= 0 && column < 5 && ((glyph[row] >> (4 - column)) & 1) != 0;
}

// A dark dot with lit dots somewhere left, right, above and below it: an outline.
bool hollow(const sim::Glyph& glyph) {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (lit(glyph, row, column)) {
                continue;
            }
            bool left = false, right = false, above = false, below = false;
            // Eight steps reach across the whole cell from any dot. The notch between a heart's
            // lobes has nothing lit above it, so it does not make a filled heart hollow.
            for (int i = 0; i < 8; ++i) {
                left |= lit(glyph, row, column - 1 - i);
                right |= lit(glyph, row, column + 1 + i);
                above |= lit(glyph, row - 1 - i, column);
                below |= lit(glyph, row + 1 + i, column);
            }
            if (left && right && above && below) {
                return true;
            }
        }
    }
    return false;
}

// An arrow along the centre column: a shaft of at least four rows, the point a single
// centre dot at `tip`, the widest row (the head) on the tip's side of the middle.
std::string arrow_problem(const sim::Glyph& glyph, bool up) {
    int shaft = 0;
    for (const std::uint8_t row : glyph) {
        shaft += (row & centre_dot) != 0;
    }
    const int tip = up ? first_lit(glyph) : last_lit(glyph);
    // The tip < 0 test must stand before the glyph is indexed, since a blank glyph gives -1.
    if (shaft < 4 || tip < 0 || (glyph[tip] & whole_row) != centre_dot) {
        return "no shaft down the middle ending in a point";
    }
    const int head = widest(glyph);
    // With rows 0 to 6 lit the middle is 3: an up arrow's widest row must be 3 or less, a down
    // arrow's 4 or more. Row counts 1, 1, 1, 1, 3, 3, 1 give head 4, which passes as down.
    const int middle = (first_lit(glyph) + last_lit(glyph)) / 2;
    if (up ? head > middle : head <= middle) {
        return up ? "the head is below the middle: it points down" : "the head is above the middle: it points up";
    }
    return "";
}

// A box: a whole top and bottom row, both edges lit between them; what the inside holds.
enum class Inside { empty, centre_lit, centre_dark_ring_lit };

std::string box_problem(const sim::Glyph& glyph, Inside inside) {
    const int top = first_lit(glyph);
    const int bottom = last_lit(glyph);
    // A difference of 4 means at least five rows, so three or more lie between the whole ones. A
    // blank glyph stops at top < 0, before any indexing.
    if (top < 0 || bottom - top < 4 || (glyph[top] & whole_row) != whole_row ||
        (glyph[bottom] & whole_row) != whole_row) {
        return "no box of whole top and bottom rows";
    }
    int lit_inside = 0;
    for (int row = top + 1; row < bottom; ++row) {
        // 0x11 is the two outer columns, which must both be lit; 0x0E below is the three columns
        // between them, the inside.
        if ((glyph[row] & 0x11) != 0x11) {
            return "a box side with a gap";
        }
        lit_inside += dots_in(glyph[row] & 0x0E);
    }
    // The division rounds down, so a box on rows 0 to 7 has its mark looked for in row 3.
    const bool centre = (glyph[(top + bottom) / 2] & centre_dot) != 0;
    switch (inside) {
    case Inside::empty: return lit_inside == 0 ? "" : "dots inside an empty box";
    case Inside::centre_lit: return centre ? "" : "no mark in the middle of the box";
    case Inside::centre_dark_ring_lit:
        // One lit inside dot is enough once the centre is dark; the ring need not be complete.
        return !centre && lit_inside > 0 ? "" : "not a half tone around a dark middle";
    }
    return "";
}

std::string heart_problem(const sim::Glyph& glyph, bool filled) {
    // A blank glyph is symmetric too. The minimum of 8 dots turns it away, so the first and last
    // lit rows below are valid indexes.
    if (!symmetric(glyph) || total(glyph) < 8) {
        return "not a shape alike on both sides";
    }
    // Two lobes over a point: the top row lights two dots apart, the bottom one the centre.
    const int top = first_lit(glyph);
    const int bottom = last_lit(glyph);
    if (dots_in(glyph[top]) != 2 || (glyph[top] & centre_dot) || (glyph[bottom] & whole_row) != centre_dot) {
        return "no two lobes over a point";
    }
    // Equal values mean a mismatch: hollow though filled was asked, or solid though an outline was
    // asked.
    if (hollow(glyph) == filled) {
        return filled ? "an outline where a filled heart was asked" : "filled where an outline was asked";
    }
    return "";
}

std::string ellipsis_problem(const sim::Glyph& glyph) {
    const int row = first_lit(glyph);
    const std::uint8_t bits = row < 0 ? 0 : glyph[row] & whole_row;
    // A blank glyph gives -1 for both rows and is rejected by the low-row test. Shifting by one
    // finds neighbours: 0x15 & 0x0A is 0, so the dots are apart, while 0x1C & 0x0E is not 0.
    if (row != last_lit(glyph) || row < rows / 2 || dots_in(bits) != 3 || (bits & (bits >> 1)) != 0) {
        return "not three dots apart on one low row";
    }
    return "";
}

std::string rom_reading_problem(std::uint8_t code, std::string_view reading) {
    return sim::code_to_utf8(code) == reading ? "" : "the ROM's character there reads \"" +
                                                          std::string(sim::code_to_utf8(code)) + "\"";
}

}  // namespace

std::string icon_shape_problem(const std::string& name, std::uint8_t code, const sim::Glyph& dots) {
    if (name == "BLOCK_FILLED") return rom_reading_problem(code, "\u2588");
    if (name == "ARROW_LEFT") return rom_reading_problem(code, "\u2190");
    if (name == "ARROW_RIGHT") return rom_reading_problem(code, "\u2192");
    // On an HD44780, codes 0 to 15 show the eight custom characters, 8 to 15 repeating 0 to 7. The
    // three names read from the ROM must be handled above, or this test would turn their
    // characters away.
    if (code >= 16) {
        return "a ROM character where a drawn icon was asked";
    }
    if (name == "ARROW_UP") return arrow_problem(dots, true);
    if (name == "ARROW_DOWN") return arrow_problem(dots, false);
    if (name == "HEART_OPEN") return heart_problem(dots, false);
    if (name == "HEART_FILLED") return heart_problem(dots, true);
    if (name == "CHECKBOX_OFF") return box_problem(dots, Inside::empty);
    if (name == "CHECKBOX_ON") return box_problem(dots, Inside::centre_lit);
    if (name == "CHECKBOX_GRAY") return box_problem(dots, Inside::centre_dark_ring_lit);
    if (name == "ELLIPSIS") return ellipsis_problem(dots);
    return "an icon this test does not know";
}

}  // namespace lcdd_test
