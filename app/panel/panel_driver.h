// The panel driver: the HD44780 panel on the USB-IO board, over one panel's bus. Port 1
// carries the control image (bit 0 RS, bit 1 the auxiliary line, bit 3 the transfer
// marker); every instruction and character byte goes to the panel as an extended write
// with code 3.
#pragma once

#include <cstdint>
#include <string_view>

#include "panel_bus.h"

namespace morvel::panel {

// Panel text: bytes up to the first zero byte are sent as character codes, unchanged.
using PanelText = std::string_view;

void lcd_init(PanelBus& bus);
void lcd_clear(PanelBus& bus);
void lcd_entry_mode(PanelBus& bus, std::int16_t increment, std::int16_t shift);
void lcd_display_control(PanelBus& bus, std::int16_t display, std::int16_t cursor, std::int16_t blink);
void lcd_function_set(PanelBus& bus, std::int16_t eight_bit, std::int16_t two_lines, std::int16_t tall_font);
void lcd_locate(PanelBus& bus, std::int16_t column, std::int16_t line);
void lcd_print(PanelBus& bus, PanelText text);
void lcd_write_instruction(PanelBus& bus, std::int16_t value);
void lcd_write_data(PanelBus& bus, std::int16_t value);
void lcd_transfer(PanelBus& bus, std::int16_t value, std::int16_t control_image, std::int16_t select_mask);
void lcd_control_idle(PanelBus& bus);
// The control image of a transfer with this register select (0 instruction, 1 character
// data) at the bus's auxiliary line: what the bus's control image is after such a transfer.
std::int16_t lcd_control_image(const PanelBus& bus, std::int16_t register_select);

}  // namespace morvel::panel
