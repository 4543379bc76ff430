// How the application drives the panel at start, greeting and shutdown, for the driver tests.
#pragma once

#include "panel_driver.h"

namespace panel_sequences {

inline void start() {
    aux_line = 1;
    lcd_init();
    aux_line = 0;
    lcd_control_idle();
}

inline void greet() {
    lcd_locate(0, 0);
    lcd_print("\xCA\xDD\xD6\xB3USB-IO + LCD");
    lcd_locate(0, 1);
    lcd_print("MORVEL   by TIRO");
}

inline void shut_down() {
    aux_line = 1;
    lcd_control_idle();
    lcd_clear();
    lcd_print(" --- \xBC\xAD\xB3\xD8\xAE\xB3 ---");
}

}  // namespace panel_sequences
