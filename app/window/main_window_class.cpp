/*
 * Registers the window class and creates a window of it, both under the class name from
 * window_names.h and with the same module handle. Registration comes first, since creation looks
 * the class up by name. Both functions report failure as false.
 */
#include "main_window.h"

#include "program_instance.h"
#include "window_gdi.h"

namespace morvel::window {

namespace {

constexpr char title[] = "MORVEL4";
constexpr WORD icon_id = 101;
// Outer size: the caption and borders come out of it, so the client area is smaller than 354 by
// 100.
constexpr int outer_width = 354;
constexpr int outer_height = 100;

HICON program_icon() {
    return LoadIconA(program_instance(), MAKEINTRESOURCEA(icon_id));
}

}  // namespace

bool register_main_window_class() {
    // The braces zero the fields not set below, so the class has no menu.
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
