// The main window's class, the window itself, and its procedure, which only dispatches.
#include "main_window.h"

#include "window_gdi.h"

namespace morvel::window {

namespace {

constexpr char title[] = "MORVEL4";
constexpr WORD icon_id = 101;
constexpr int outer_width = 354;
constexpr int outer_height = 100;

HICON program_icon() {
    return LoadIconA(program_instance(), MAKEINTRESOURCEA(icon_id));
}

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

bool register_main_window_class() {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    window_class.lpfnWndProc = main_window_proc;
    window_class.hInstance = program_instance();
    window_class.hIcon = program_icon();
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = window_gdi::background_brush();
    window_class.lpszClassName = main_window_class_name;
    window_class.hIconSm = program_icon();
    return RegisterClassExA(&window_class) != 0;
}

// The handle is not kept here: main_window is set by WM_CREATE.
bool create_main_window() {
    return CreateWindowExA(0, main_window_class_name, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                           CW_USEDEFAULT, outer_width, outer_height, nullptr, nullptr, program_instance(),
                           nullptr) != nullptr;
}

}  // namespace morvel::window
