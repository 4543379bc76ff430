#include "main_window.h"

#include "window_events.h"

namespace morvel::window {

namespace {

// Only clicks count: any other notification code, and everything from the fields, is ignored.
void on_command(WPARAM wparam) {
    if (HIWORD(wparam) != BN_CLICKED) {
        return;
    }
    switch (LOWORD(wparam)) {
    case control_id::show_fields_button:
        on_show_fields_clicked();
        break;
    case control_id::show_clock_button:
        on_show_clock_clicked();
        break;
    }
}

}  // namespace

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        on_window_created(window);
        return 0;
    case WM_DESTROY:
        on_window_destroyed();
        return 0;
    case WM_CLOSE:
        // Closes without asking.
        DestroyWindow(window);
        return 0;
    case WM_COMMAND:
        on_command(wparam);
        return 0;
    case WM_TIMER:
        // Whatever the timer id: the greeting timer is the only one the program sets.
        on_greeting_timer();
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace morvel::window
