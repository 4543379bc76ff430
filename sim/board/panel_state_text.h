// The emulated panel's state as "key: value" lines, each ending in a newline:
//   line0, line1  the visible characters, UTF-8 (line2 and line3 too on a four-line glass)
//   ac            the address counter, 0x and two lowercase hex digits
//   shift         the display shift, decimal
//   ddram0        the 40 bytes at 0x00-0x27, lowercase hex, one space apart
//   ddram1        the 40 bytes at 0x40-0x67, alike
//   cgram         the 64 bytes of CGRAM, alike
#pragma once

#include <string>

#include "hd44780.h"

namespace sim {

std::string panel_state_text(const Hd44780& panel);

}  // namespace sim
