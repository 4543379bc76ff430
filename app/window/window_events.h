// What the window does at each event of its life: main_window_proc hands each message it
// handles to one of these.
#pragma once

#include <windows.h>

namespace morvel::window {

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
