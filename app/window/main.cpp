// Start-up, the message loop and the end of the program.
#include <windows.h>
#include <commctrl.h>

#include "main_window.h"
#include "window_gdi.h"

namespace {

constexpr unsigned class_not_registered = 1;
constexpr unsigned window_not_created = 2;

// Without a window the message loop would wait for ever: say so and end instead.
[[noreturn]] void fail_start_up(const char* message, unsigned exit_code) {
    MessageBoxA(nullptr, message, "MORVEL", MB_OK | MB_ICONERROR);
    ExitProcess(exit_code);
}

void init_common_controls() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

// GetMessageA gives 0 for WM_QUIT and -1 on failure: both end the loop.
void run_message_loop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace morvel::window;
    init_common_controls();
    window_gdi::make();
    if (!register_main_window_class()) {
        fail_start_up("MORVEL could not register its window class.", class_not_registered);
    }
    if (!create_main_window()) {
        fail_start_up("MORVEL could not create its window.", window_not_created);
    }
    run_message_loop();
    ExitProcess(0);
}
