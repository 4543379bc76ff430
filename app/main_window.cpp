#include "main_window.h"

#include "app_globals.h"
#include "controls.h"
#include "display_actions.h"

namespace {

LRESULT on_create(HWND window) {
    main_window = window;
    create_controls(window);
    panel_start();
    return 0;
}

// The farewell, then what the window's life held: its font and brush, and the loop.
LRESULT on_destroy() {
    shut_down();
    DeleteObject(dialog_font);
    DeleteObject(background_brush);
    PostQuitMessage(0);
    return 0;
}

// Closes without asking.
LRESULT on_close(HWND window) {
    DestroyWindow(window);
    return 0;
}

// Only clicks count: any other notification code, and everything from the fields, is ignored.
LRESULT on_command(WPARAM wparam) {
    if (HIWORD(wparam) != BN_CLICKED) {
        return 0;
    }
    switch (LOWORD(wparam)) {
    case control_id::show_fields_button:
        show_fields();
        break;
    case control_id::show_clock_button:
        show_clock();
        break;
    }
    return 0;
}

// Whatever the timer id: the greeting timer is the only one the program sets.
LRESULT on_timer() {
    show_greeting();
    return 0;
}

}  // namespace

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        return on_create(window);
    case WM_DESTROY:
        return on_destroy();
    case WM_CLOSE:
        return on_close(window);
    case WM_COMMAND:
        return on_command(wparam);
    case WM_TIMER:
        return on_timer();
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}
