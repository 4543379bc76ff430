// The application's process-wide values, and the module handle every call asks for afresh.
#pragma once

#include <windows.h>

extern HWND main_window;
extern HFONT dialog_font;
extern HBRUSH background_brush;

inline HINSTANCE program_instance() {
    return GetModuleHandleA(nullptr);
}
