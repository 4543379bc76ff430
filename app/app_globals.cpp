/*
 * Defines the window, font and brush handles shared program-wide, each starting null.
 */
#include "app_globals.h"

HWND main_window = nullptr;
HFONT dialog_font = nullptr;
HBRUSH background_brush = nullptr;
