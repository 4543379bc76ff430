// The main window: class "NORMAL0", title "MORVEL4", and its procedure.
#pragma once

#include <windows.h>

#include "window_names.h"

namespace morvel::window {

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The background is window_gdi's brush, so window_gdi::make() comes first.
bool register_main_window_class();
// WM_CREATE runs inside this call, so the panel has been started when it returns.
bool create_main_window();

}  // namespace morvel::window
