#include "big_digits.h"

#include <string_view>

#include "panel_glyphs.h"

namespace morvel::panel::big_digits {
namespace {

// A digit's cells, line by line: 'F' the ROM's full block, ' ' a blank, 'T' a bar at the
// top of the cell, 'B' one at the bottom, 'X' both, 'o' the colon's dot. Seven segments:
// the middle one is the bottom of the upper half.
struct Shape {
    std::string_view two_lines[2];
    std::string_view four_lines[4];
};

constexpr Shape digits[] = {
    {{"FTF", "FBF"}, {"FTF", "F F", "F F", "FBF"}},
    {{"  F", "  F"}, {"  F", "  F", "  F", "  F"}},
    {{"XXF", "FBB"}, {"TTF", "BBF", "F  ", "FBB"}},
    {{"XXF", "BBF"}, {"TTF", "BBF", "  F", "BBF"}},
    {{"FBF", "  F"}, {"F F", "FBF", "  F", "  F"}},
    {{"FXX", "BBF"}, {"FTT", "FBB", "  F", "BBF"}},
    {{"FXX", "FBF"}, {"FTT", "FBB", "F F", "FBF"}},
    {{"TTF", "  F"}, {"TTF", "  F", "  F", "  F"}},
    {{"FXF", "FBF"}, {"FTF", "FBF", "F F", "FBF"}},
    {{"FXF", "BBF"}, {"FTF", "FBF", "  F", "BBF"}},
    {{"o", "o"}, {" ", "o", "o", " "}},
};

constexpr std::uint8_t lit = 0x1F;

GlyphRows rows_of(char piece) {
    switch (piece) {
    case 'T': return {lit, lit, 0, 0, 0, 0, 0, 0};
    case 'B': return {0, 0, 0, 0, 0, 0, lit, lit};
    case 'X': return {lit, lit, 0, 0, 0, 0, lit, lit};
    default: return {0, 0, 0x0E, 0x0E, 0x0E, 0, 0, 0};  // 'o'
    }
}

// Where no slot is free: the ROM character closest to the piece.
std::uint8_t stand_in(char piece) {
    switch (piece) {
    case 'T': return '~';
    case 'B': return '_';
    case 'X': return '=';
    default: return 0xA5;  // the ROM's centred dot
    }
}

}  // namespace

bool draw(Display& display, int column, int value) {
    if (value < 0 || value > colon) {
        return false;
    }
    const int lines = display.geometry().lines;
    const Shape& shape = digits[value];
    bool drawn = true;
    for (int line = 0; line < lines; ++line) {
        const std::string_view cells = lines == 4 ? shape.four_lines[line] : shape.two_lines[line % 2];
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const int at = column + static_cast<int>(i);
            const char piece = cells[i];
            if (piece == 'F' || piece == ' ') {
                display.put(at, line, piece == 'F' ? glyphs::rom_full_block : glyphs::rom_blank);
            } else if (!display.draw_glyph(at, line, rows_of(piece))) {
                display.put(at, line, stand_in(piece));
                drawn = false;
            }
        }
    }
    return drawn;
}

}  // namespace morvel::panel::big_digits
