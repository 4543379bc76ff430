// The main window: class "NORMAL0", title "MORVEL4", its procedure, and what the window
// does at each event of its life (main_window_proc hands each message it handles to one
// of the on_ handlers).
#pragma once

#include <windows.h>

#include "window_names.h"

namespace morvel::window {

// The program's module handle, asked for afresh at every use.
inline HINSTANCE program_instance() {
    return GetModuleHandleA(nullptr);
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The background is window_gdi's brush, so window_gdi::make() comes first.
bool register_main_window_class();
// WM_CREATE runs inside this call, so the panel has been started when it returns.
bool create_main_window();

// WM_CREATE: the controls, then the panel start and the greeting timer.
void on_window_created(HWND window);
// WM_TIMER: the greeting, once.
void on_greeting_timer();
// A click on "LCD表示": the two fields on the panel.
void on_show_fields_clicked();
// A click on "時間": the local date and time on the panel.
void on_show_clock_clicked();
// WM_DESTROY: the farewell, the font and the brush deleted, the quit posted.
void on_window_destroyed();

}  // namespace morvel::window
