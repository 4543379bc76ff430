/*
 * Builds a text snapshot of the panel through its const accessors, one labelled line after another
 * in a fixed order. Only the number of visible lines varies, with panel.lines().
 */
#include "panel_state_text.h"

#include <span>

namespace sim {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_hex(std::string& text, std::uint8_t value) {
    text += hex_digits[value >> 4];
    text += hex_digits[value & 0x0F];
}

// The space goes before each byte, so no line ends in one; an empty span leaves just the key and
// its colon.
void append_bytes(std::string& text, std::string_view key, std::span<const std::uint8_t> bytes) {
    text += key;
    text += ':';
    for (const std::uint8_t value : bytes) {
        text += ' ';
        append_hex(text, value);
    }
    text += '\n';
}

}  // namespace

std::string panel_state_text(const Hd44780& panel) {
    // ddram() holds 0x00-0x27 then 0x40-0x67, as two-line mode lays it out.
    constexpr std::size_t line_length = Hd44780::ddram_size / 2;
    const std::span<const std::uint8_t> ddram{panel.ddram()};
    std::string text;
    for (int line = 0; line < panel.lines(); ++line) {
        text += "line" + std::to_string(line) + ": " + panel.line_text(line) + '\n';
    }
    text += "ac: 0x";
    append_hex(text, panel.address_counter());
    text += '\n';
    text += "shift: " + std::to_string(panel.display_shift()) + '\n';
    // The halves are taken by array index, not by panel address: the second starts at index 40,
    // which holds address 0x40.
    append_bytes(text, "ddram0", ddram.first(line_length));
    append_bytes(text, "ddram1", ddram.subspan(line_length, line_length));
    append_bytes(text, "cgram", panel.cgram());
    return text;
}

}  // namespace sim
