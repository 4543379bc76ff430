// The font of the four controls and the brush behind them, made once at start-up.
#pragma once

#include <windows.h>

HFONT make_dialog_font();
HBRUSH make_background_brush();
