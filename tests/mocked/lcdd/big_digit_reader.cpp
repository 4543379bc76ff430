/*
 * Turns the lit dots of a panel frame back into clock text. The scan goes over the cells from left
 * to right looking for colons, and each colon found fixes where the digits beside it are sampled.
 * Both the colon test and the digit reader see the panel through one dot lookup, which goes from
 * the character code in a cell to its glyph, custom characters included.
 */
#include "big_digit_reader.h"

#include <string_view>

#include "character_rom.h"

namespace lcdd_test {
namespace {

constexpr int cell_width = 5;
constexpr int cell_height = 8;

// The segments of each digit, a (top) clockwise to f (upper left), g the middle.
constexpr std::string_view segments_of[10] = {
    "abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg",
};

bool dot(const PanelFrame& frame, int x, int y) {
    const int column = x / cell_width;
    const int line = y / cell_height;
    if (column < 0 || column >= frame.geometry.columns || line < 0 || line >= frame.geometry.lines) {
        return false;
    }
    const sim::Glyph glyph = sim::glyph_for(frame.code(column, line), frame.cgram);
    // The leftmost dot of a glyph row is its highest bit, bit 4: x = 7 is dot 2 of cell 1, so the
    // row is shifted right by 2.
    return ((glyph[static_cast<std::size_t>(y % cell_height)] >> (cell_width - 1 - x % cell_width)) & 1) != 0;
}

// One dot inside each segment of a digit whose left cell is `column`.
char read_digit(const PanelFrame& frame, int column) {
    const int left = column * cell_width;
    const int height = frame.geometry.lines * cell_height;
    const struct {
        char segment;
        int x, y;
    } probes[] = {
        {'a', left + 7, 0},
        {'b', left + 13, height / 4},
        {'c', left + 13, 3 * height / 4},
        {'d', left + 7, height - 1},
        {'e', left + 1, 3 * height / 4},
        {'f', left + 1, height / 4},
        {'g', left + 7, height / 2 - 1},
    };
    // Letters are gathered in probe order, a to g, so the probes must stay alphabetical to match
    // the table's strings. On two lines (height 16), b is probed at y = 4 and c at y = 12.
    std::string lit;
    for (const auto& probe : probes) {
        if (dot(frame, probe.x, probe.y)) {
            lit += probe.segment;
        }
    }
    for (int digit = 0; digit < 10; ++digit) {
        if (lit == segments_of[digit]) {
            return static_cast<char>('0' + digit);
        }
    }
    return '?';
}

bool is_colon(const PanelFrame& frame, int column) {
    const int height = frame.geometry.lines * cell_height;
    bool upper = false;
    bool lower = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
            if (!dot(frame, column * cell_width + x, y)) {
                continue;
            }
            if (x == 0 || x == cell_width - 1) {
                return false;  // a dot at the cell's edge: part of something wider
            }
            (y < height / 2 ? upper : lower) = true;
        }
    }
    // A blank cell, or dots in one half only, is no colon.
    return upper && lower;
}

}  // namespace

std::string read_big_clock(const PanelFrame& frame) {
    std::string clock;
    for (int column = 0; column < frame.geometry.columns; ++column) {
        if (!is_colon(frame, column)) {
            continue;
        }
        // Only the first colon reads the pair on its left; a later colon's left pair was already
        // read as the previous one's right pair. Colons at 6 and 13 give digits at 0, 3, 7, 10, 14
        // and 17.
        if (clock.empty()) {
            clock += read_digit(frame, column - 6);
            clock += read_digit(frame, column - 3);
        }
        clock += ':';
        clock += read_digit(frame, column + 1);
        clock += read_digit(frame, column + 4);
    }
    return clock;
}

}  // namespace lcdd_test
