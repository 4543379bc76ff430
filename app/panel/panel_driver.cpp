#include "panel_driver.h"

#include <algorithm>
#include <cstdint>

#include "hd44780_instructions.h"

namespace morvel::panel {
namespace {

// Port-1 control image.
namespace control {
constexpr std::int16_t register_select = 1;  // 0 instruction, 1 character data
constexpr std::int16_t aux_line_bit = 2;
constexpr std::int16_t transfer_marker = 8;
}  // namespace control

// The modes this panel runs in, as the flag arguments of the mode operations.
namespace mode {
constexpr std::int16_t eight_bit_bus = 1;
constexpr std::int16_t two_lines = 1;
constexpr std::int16_t five_by_eight_font = 0;
constexpr std::int16_t display_on = 1;
constexpr std::int16_t cursor_off = 0;
constexpr std::int16_t blink_off = 0;
constexpr std::int16_t address_increments = 1;
constexpr std::int16_t no_display_shift = 0;
}  // namespace mode

constexpr std::int16_t last_column = 15;
constexpr std::int16_t last_line = 1;

// Board calls: port 1 plain write, and an extended write of one byte.
constexpr std::int32_t control_port = 1;
constexpr std::int32_t plain = 0;
constexpr std::int32_t extended = 1;
constexpr std::int16_t panel_select_mask = 8;

std::int32_t extended_code(std::int16_t select_mask) {
    switch (select_mask) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return 0;
    }
}

std::int16_t flag(std::int16_t bit, std::int16_t on) {
    return static_cast<std::int16_t>(bit * on);
}

}  // namespace

void lcd_transfer(PanelBus& bus, std::int16_t value, std::int16_t control_image, std::int16_t select_mask) {
    // The image is the bus's before the write: a bus that forgets it on a failed write
    // leaves it unknown then.
    if (control_image != bus.control_image) {
        bus.control_image = control_image;
        bus.out(control_port, control_image, plain);
    }
    bus.out(extended_code(select_mask), value, extended);
}

std::int16_t lcd_control_image(const PanelBus& bus, std::int16_t register_select) {
    return static_cast<std::int16_t>(control::transfer_marker + control::aux_line_bit * bus.aux_line + register_select);
}

void lcd_write_instruction(PanelBus& bus, std::int16_t value) {
    lcd_transfer(bus, value, lcd_control_image(bus, 0), panel_select_mask);
}

void lcd_write_data(PanelBus& bus, std::int16_t value) {
    lcd_transfer(bus, value, lcd_control_image(bus, control::register_select), panel_select_mask);
}

void lcd_control_idle(PanelBus& bus) {
    bus.out(control_port, control::aux_line_bit * bus.aux_line, plain);
}

void lcd_clear(PanelBus& bus) {
    lcd_write_instruction(bus, hd44780::clear_display);
    bus.settle_after_clear();
}

// The flags are added as they come, as the controller's bits: an argument above 1 spills
// into the next instruction's bits, as it always has.
void lcd_entry_mode(PanelBus& bus, std::int16_t increment, std::int16_t shift) {
    lcd_write_instruction(bus, static_cast<std::int16_t>(hd44780::entry_mode_set + flag(hd44780::entry_increment, increment) +
                                                         flag(hd44780::entry_shift, shift)));
}

void lcd_display_control(PanelBus& bus, std::int16_t display, std::int16_t cursor, std::int16_t blink) {
    lcd_write_instruction(bus, static_cast<std::int16_t>(hd44780::display_control + flag(hd44780::display_on, display) +
                                                         flag(hd44780::cursor_on, cursor) + flag(hd44780::blink_on, blink)));
}

void lcd_function_set(PanelBus& bus, std::int16_t eight_bit, std::int16_t two_lines, std::int16_t tall_font) {
    lcd_write_instruction(bus, static_cast<std::int16_t>(hd44780::function_set + flag(hd44780::eight_bit_bus, eight_bit) +
                                                         flag(hd44780::two_lines, two_lines) +
                                                         flag(hd44780::tall_font, tall_font)));
}

// The reset-by-instruction sequence: three 8-bit function sets with the waits the
// controller needs before it listens, then the modes this panel runs in.
void lcd_init(PanelBus& bus) {
    bus.wait_ms(3);
    lcd_write_instruction(bus, hd44780::wake_up);
    bus.wait_ms(6);
    lcd_write_instruction(bus, hd44780::wake_up);
    bus.wait_ms(3);
    lcd_write_instruction(bus, hd44780::wake_up);
    lcd_function_set(bus, mode::eight_bit_bus, mode::two_lines, mode::five_by_eight_font);
    lcd_display_control(bus, mode::display_on, mode::cursor_off, mode::blink_off);
    lcd_clear(bus);
    lcd_entry_mode(bus, mode::address_increments, mode::no_display_shift);
}

void lcd_locate(PanelBus& bus, std::int16_t column, std::int16_t line) {
    if (column < 0 || column > last_column || line < 0 || line > last_line) {
        return;
    }
    lcd_write_instruction(bus, static_cast<std::int16_t>(hd44780::set_ddram_address + hd44780::line_1_address * line + column));
}

void lcd_print(PanelBus& bus, PanelText text) {
    // The position counter is 16 bits wide, so at most the first 32,767 bytes go out.
    const std::size_t length = std::min<std::size_t>(text.size(), INT16_MAX);
    for (std::size_t position = 0; position < length; ++position) {
        const auto code = static_cast<std::uint8_t>(text[position]);
        if (code == 0) {
            return;
        }
        lcd_write_data(bus, code);
    }
}

}  // namespace morvel::panel
