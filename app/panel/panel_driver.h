// The panel driver: the HD44780 panel on the USB-IO board. Port 1 carries the control image
// (bit 0 RS, bit 1 the auxiliary line, bit 3 the transfer marker); every instruction and
// character byte goes to the panel as an extended write with code 3.
#pragma once

#include <cstdint>
#include <string_view>

// Level of port-1 bit 1 in every control image and in the idle write; set by the application.
extern std::int16_t aux_line;
// The control image of the latest transfer, or no_control_image.
extern std::int16_t last_control;
// Equal to no control image, so the next transfer writes port 1; the application sets it
// before its first panel operation.
inline constexpr std::int16_t no_control_image = 256;

// Panel text: bytes up to the first zero byte are sent as character codes, unchanged.
using PanelText = std::string_view;

void lcd_init();
void lcd_clear();
void lcd_entry_mode(std::int16_t increment, std::int16_t shift);
void lcd_display_control(std::int16_t display, std::int16_t cursor, std::int16_t blink);
void lcd_function_set(std::int16_t eight_bit, std::int16_t two_lines, std::int16_t tall_font);
void lcd_locate(std::int16_t column, std::int16_t line);
void lcd_print(PanelText text);
void lcd_write_instruction(std::int16_t value);
void lcd_write_data(std::int16_t value);
void lcd_transfer(std::int16_t value, std::int16_t control_image, std::int16_t select_mask);
void lcd_control_idle();
// The control image of a transfer with this register select (0 instruction, 1 character
// data) at the current auxiliary line: what last_control holds after such a transfer.
std::int16_t lcd_control_image(std::int16_t register_select);
