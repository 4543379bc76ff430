// The main window: class "NORMAL0", title "MORVEL4", and its procedure.
#pragma once

#include <windows.h>

// Also how other programs find the window.
inline constexpr char main_window_class_name[] = "NORMAL0";

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

bool register_main_window_class();
// WM_CREATE runs inside this call, so the panel has been started when it returns.
bool create_main_window();
