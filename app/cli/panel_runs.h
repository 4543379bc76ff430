// The commands that keep a frame on the panel through the panel layer.
#pragma once

#include <cstdint>

#include "lcd_tool.h"
#include "line_reader.h"
#include "panel_display.h"

namespace morvel::lcd_tool {

// Each input line on the next panel line; after the last line the frame goes out. While the
// board is away the feed reads on and tries again at most once a second. Returns shown
// when the last frame reached the panel, else write_failed.
int run_feed(panel::Display& display, LineReader& reader, const System& system, Output& output);

// Every code of the character ROM, 0x10 to 0xFF, a screenful at a time, each row led by
// its first code in hex; delay_ms between screens.
int run_charmap(panel::Display& display, std::uint32_t delay_ms, Output& output);

}  // namespace morvel::lcd_tool
