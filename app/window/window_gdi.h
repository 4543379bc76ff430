// The font of the four controls and the brush behind them. Made at start-up, before the
// class that paints with the brush is registered; deleted at WM_DESTROY, after the farewell.
#pragma once

#include <windows.h>

namespace morvel::window {

namespace window_gdi {

// The font, then the brush.
void make();
HFONT dialog_font();
HBRUSH background_brush();
// The font, then the brush; the program releases nothing else.
void release();

}  // namespace window_gdi

}  // namespace morvel::window
