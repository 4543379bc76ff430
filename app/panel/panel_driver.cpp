#include "panel_driver.h"

#include <algorithm>
#include <cstdint>

#include "panel_outlet.h"
#include "panel_wait.h"

std::int16_t aux_line = 0;
std::int16_t last_control = 0;

namespace {

// HD44780 instructions, each with its flag bits.
namespace instruction {
constexpr std::int16_t clear_display = 0x01;
constexpr std::int16_t entry_mode_set = 0x04;  // I/D 2, S 1
constexpr std::int16_t entry_increment = 2;
constexpr std::int16_t entry_shift = 1;
constexpr std::int16_t display_control = 0x08;  // D 4, C 2, B 1
constexpr std::int16_t display_on = 4;
constexpr std::int16_t cursor_on = 2;
constexpr std::int16_t blink_on = 1;
constexpr std::int16_t function_set = 0x20;  // DL 16, N 8, F 4
constexpr std::int16_t eight_bit_bus = 16;
constexpr std::int16_t two_lines = 8;
constexpr std::int16_t tall_font = 4;
constexpr std::int16_t set_ddram_address = 0x80;
constexpr std::int16_t wake_up = 0x30;  // function set, 8-bit, as the reset-by-instruction sequence wants it
}  // namespace instruction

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

constexpr std::int16_t line_1_address = 0x40;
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

std::int16_t transfer_image(std::int16_t register_select) {
    return static_cast<std::int16_t>(control::transfer_marker + control::aux_line_bit * aux_line + register_select);
}

}  // namespace

void lcd_transfer(std::int16_t value, std::int16_t control_image, std::int16_t select_mask) {
    if (control_image != last_control) {
        panel_out(control_port, control_image, plain);
    }
    panel_out(extended_code(select_mask), value, extended);
    last_control = control_image;
}

std::int16_t lcd_control_image(std::int16_t register_select) {
    return transfer_image(register_select);
}

void lcd_write_instruction(std::int16_t value) {
    lcd_transfer(value, transfer_image(0), panel_select_mask);
}

void lcd_write_data(std::int16_t value) {
    lcd_transfer(value, transfer_image(control::register_select), panel_select_mask);
}

void lcd_control_idle() {
    panel_out(control_port, control::aux_line_bit * aux_line, plain);
}

void lcd_clear() {
    lcd_write_instruction(instruction::clear_display);
}

void lcd_entry_mode(std::int16_t increment, std::int16_t shift) {
    lcd_write_instruction(static_cast<std::int16_t>(instruction::entry_mode_set +
                                                    instruction::entry_increment * increment +
                                                    instruction::entry_shift * shift));
}

void lcd_display_control(std::int16_t display, std::int16_t cursor, std::int16_t blink) {
    lcd_write_instruction(static_cast<std::int16_t>(instruction::display_control + instruction::display_on * display +
                                                    instruction::cursor_on * cursor + instruction::blink_on * blink));
}

void lcd_function_set(std::int16_t eight_bit, std::int16_t two_lines, std::int16_t tall_font) {
    lcd_write_instruction(static_cast<std::int16_t>(instruction::function_set + instruction::eight_bit_bus * eight_bit +
                                                    instruction::two_lines * two_lines +
                                                    instruction::tall_font * tall_font));
}

// The reset-by-instruction sequence: three 8-bit function sets with the waits the
// controller needs before it listens, then the modes this panel runs in.
void lcd_init() {
    panel_wait_ms(3);
    lcd_write_instruction(instruction::wake_up);
    panel_wait_ms(6);
    lcd_write_instruction(instruction::wake_up);
    panel_wait_ms(3);
    lcd_write_instruction(instruction::wake_up);
    lcd_function_set(mode::eight_bit_bus, mode::two_lines, mode::five_by_eight_font);
    lcd_display_control(mode::display_on, mode::cursor_off, mode::blink_off);
    lcd_clear();
    lcd_entry_mode(mode::address_increments, mode::no_display_shift);
}

void lcd_locate(std::int16_t column, std::int16_t line) {
    if (column < 0 || column > last_column || line < 0 || line > last_line) {
        return;
    }
    lcd_write_instruction(static_cast<std::int16_t>(instruction::set_ddram_address + line_1_address * line + column));
}

void lcd_print(PanelText text) {
    // The position counter is 16 bits wide, so at most the first 32,767 bytes go out.
    const std::size_t length = std::min<std::size_t>(text.size(), INT16_MAX);
    for (std::size_t position = 0; position < length; ++position) {
        const auto code = static_cast<std::uint8_t>(text[position]);
        if (code == 0) {
            return;
        }
        lcd_write_data(code);
    }
}
