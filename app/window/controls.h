// The main window's two edit fields and two push buttons.
#pragma once

#include <windows.h>

#include "window_names.h"

namespace morvel::window {

// Creates the controls in the order of their ids, each with the given font.
void create_controls(HWND parent, HFONT font);

}  // namespace morvel::window
