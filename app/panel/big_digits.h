// Digits three cells wide and as high as the panel (2 or 4 lines), and a colon one cell
// wide, drawn from the ROM's full block and a few custom characters of the display's:
// four on a 2-line panel (a bar at the top, one at the bottom, both, a dot), three on a
// 4-line one (no double bar). The display shares slots that already hold a shape, so the
// slots are written again only when the set in use changes.
#pragma once

#include "panel_display.h"

namespace morvel::panel::big_digits {

inline constexpr int colon = 10;

// Draws 0 to 9, or the colon for 10, with its left column at `column` over every line.
// False for any other value (nothing drawn) or when a cell found no free slot; such a
// cell shows a ROM character near its shape instead.
bool draw(Display& display, int column, int value);

}  // namespace morvel::panel::big_digits
