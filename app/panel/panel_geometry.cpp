/*
 * Turns typed size text into a checked panel size, and a cell into its display address. Parsing
 * splits at the first x, reads both numbers, then applies the size check; the address arithmetic
 * relies on a size that passed it.
 */
#include "panel_geometry.h"

namespace morvel::panel {
namespace {

bool parse_number(std::string_view digits, std::int16_t& number) {
    // Three digits at most hold the value to 999, so the narrowing to 16 bits below loses nothing.
    if (digits.empty() || digits.size() > 3) {
        return false;
    }
    int value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return false;
        }
        value = value * 10 + (digit - '0');
    }
    number = static_cast<std::int16_t>(value);
    return true;
}

}  // namespace

bool is_supported(Geometry geometry) {
    return (geometry.lines == 2 || geometry.lines == 4) && geometry.columns >= 8 && geometry.columns <= 40 &&
           geometry.cells() <= max_cells;
}

bool parse_geometry(std::string_view text, Geometry& geometry) {
    const auto cross = text.find('x');
    if (cross == std::string_view::npos) {
        return false;
    }
    // Views by hand rather than substr, which may throw: morvel-lcd.exe has no C++ runtime.
    const std::string_view columns(text.data(), cross);
    const std::string_view lines(text.data() + cross + 1, text.size() - cross - 1);
    Geometry parsed;
    if (!parse_number(columns, parsed.columns) || !parse_number(lines, parsed.lines) ||
        !is_supported(parsed)) {
        return false;
    }
    // Written only on success: after a false result the caller's geometry is unchanged.
    geometry = parsed;
    return true;
}

std::uint8_t cell_address(Geometry geometry, int column, int line) {
    const int base = (line % 2) * hd44780::line_1_address + (line / 2) * geometry.columns;
    return static_cast<std::uint8_t>(base + column);
}

}  // namespace morvel::panel
