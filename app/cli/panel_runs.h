// The commands that keep a frame on the panel through the panel layer.
#pragma once

#include <cstdint>

#include "lcd_tool.h"
#include "line_reader.h"
#include "panel_display.h"

namespace morvel::lcd_tool {

struct FeedOptions {
    // Lines wider than the panel scroll, one cell every scroll_ms, with a pause at each
    // end; at the end of input each makes its pass back to its start, then the feed ends.
    bool scroll = false;
    std::uint32_t scroll_ms = 400;
    // Every refresh_ms (0: never) the whole panel is written again, custom characters
    // included, in one flush.
    std::uint32_t refresh_ms = 0;
};

// Each input line on the next panel line; after the last line the frame goes out. While the
// board is away the feed reads on and tries again at most once a second. Returns shown
// when the last frame reached the panel, else write_failed.
int run_feed(panel::Display& display, LineReader& reader, const System& system, Output& output,
             const FeedOptions& options = {});

// Every code of the character ROM, 0x10 to 0xFF, a screenful at a time, each row led by
// its first code in hex; delay_ms between screens.
int run_charmap(panel::Display& display, std::uint32_t delay_ms, Output& output);

}  // namespace morvel::lcd_tool
