#include "panel_script.h"

#include <string_view>

namespace morvel::panel_script {
using namespace panel;

namespace {

using namespace std::string_view_literals;

// Code page 932 bytes, which the panel's ROM shows as the same characters.
// "ﾊﾝﾖｳUSB-IO + LCD": four halfwidth katakana, then ASCII; one full line each.
constexpr auto greeting_line_0 = "\xCA\xDD\xD6\xB3USB-IO + LCD"sv;
constexpr auto greeting_line_1 = "MORVEL   by TIRO"sv;
// " --- ｼｭｳﾘｮｳ ---"
constexpr auto farewell = " --- \xBC\xAD\xB3\xD8\xAE\xB3 ---"sv;

static_assert(greeting_line_0.size() == 16 && greeting_line_1.size() == 16);
static_assert(farewell.size() == 15);

constexpr std::int16_t line_0 = 0;
constexpr std::int16_t line_1 = 1;
constexpr std::int16_t first_column = 0;

}  // namespace

void start(PanelBus& bus) {
    bus.aux_line = 1;
    lcd_init(bus);
    bus.aux_line = 0;
    lcd_control_idle(bus);
}

void greet(PanelBus& bus) {
    lcd_locate(bus, first_column, line_0);
    lcd_print(bus, greeting_line_0);
    lcd_locate(bus, first_column, line_1);
    lcd_print(bus, greeting_line_1);
}

void show_lines(PanelBus& bus, LineSource& source) {
    lcd_clear(bus);
    for (const std::int16_t line : {line_0, line_1}) {
        const PanelText text = source.line_text(line);
        lcd_locate(bus, first_column, line);
        lcd_print(bus, text);
    }
}

// The clear leaves the address at column 0 of line 0, so the farewell needs no locate.
void shut_down(PanelBus& bus) {
    bus.aux_line = 1;
    lcd_control_idle(bus);
    lcd_clear(bus);
    lcd_print(bus, farewell);
}

}  // namespace morvel::panel_script
