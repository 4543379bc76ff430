#include "panel_view.h"

#include <windows.h>

namespace sim::virtual_board {
namespace {

constexpr char class_name[] = "TesselVirtualLcd";
constexpr char title[] = "Virtual USB-IO LCD";
constexpr UINT_PTR blink_timer = 1;
constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD ex_style = WS_EX_TOOLWINDOW;

// The window's own copy of what it shows; one window per process. The callers' threads
// write it, the window's thread reads it.
struct Shown {
    SRWLOCK lock = SRWLOCK_INIT;
    render::PanelState state;
    bool blink_dark = false;
} shown;

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&shown.lock); }
    ~Locked() { ReleaseSRWLockExclusive(&shown.lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

void paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    render::PanelImage image;
    {
        const Locked locked;
        image = render::draw_panel(shown.state, shown.blink_dark);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // rows top first, as the raster holds them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;           // 0x00RRGGBB little-endian is B, G, R, 0
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(image.width), static_cast<DWORD>(image.height), 0, 0, 0,
                      static_cast<UINT>(image.height), image.pixels.data(), &info, DIB_RGB_COLORS);
    EndPaint(window, &paint);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the picture covers the whole client area
    case WM_TIMER:
        if (wparam == blink_timer) {
            bool blinking = false;
            {
                const Locked locked;
                shown.blink_dark = !shown.blink_dark;
                blinking = shown.state.display_on && shown.state.blink_on && shown.state.cursor_line >= 0;
            }
            if (blinking) {
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        return 0;
    case WM_CLOSE:
        // The program that uses the board owns the process: closing only hides the panel.
        ShowWindow(window, SW_HIDE);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

HINSTANCE this_module() {
    HMODULE module = nullptr;
    // Pinned: the window procedure lives here, so the DLL must outlive the window even if
    // the caller frees it.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&window_procedure), &module);
    return module;
}

struct CallerSearch {
    HWND own;
    HWND found;
};

BOOL CALLBACK consider_window(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<CallerSearch*>(context);
    if (window != search->own && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The caller's main window: a visible top-level window of the calling thread other than ours.
HWND caller_window(HWND own) {
    CallerSearch search{own, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), consider_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND create_window(int width, int height) {
    const HINSTANCE module = this_module();
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = module;
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.lpszClassName = class_name;
    RegisterClassExA(&window_class);

    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    HWND window = CreateWindowExA(ex_style, class_name, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, module,
                                  nullptr);
    if (window != nullptr) {
        SetTimer(window, blink_timer, render::blink_half_period_ms, nullptr);
    }
    return window;
}

// Below the caller's window, left edges aligned, kept on the screen.
void place_below(HWND window, HWND caller) {
    RECT anchor;
    RECT own;
    GetWindowRect(caller, &anchor);
    GetWindowRect(window, &own);
    int y = anchor.bottom + 4;
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    if (y + (own.bottom - own.top) > screen_height) {
        y = anchor.top - (own.bottom - own.top) - 4;
    }
    SetWindowPos(window, nullptr, anchor.left, y > 0 ? y : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

struct WindowStart {
    int width;
    int height;
    HANDLE made;
    HWND window = nullptr;
};

// The window's thread: makes the window, then runs its messages (paints, the blink, the
// close box) for as long as the process lives, whether or not the caller runs a loop of
// its own, as a console program does not.
DWORD WINAPI run_window(void* context) {
    auto* start = static_cast<WindowStart*>(context);
    HWND window = create_window(start->width, start->height);
    start->window = window;
    SetEvent(start->made);  // start is the caller's, gone from here on
    if (window == nullptr) {
        return 1;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

HWND start_window(int width, int height) {
    WindowStart start{width, height, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    if (start.made == nullptr) {
        return nullptr;
    }
    HANDLE thread = CreateThread(nullptr, 0, run_window, &start, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(start.made, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(start.made);
    return start.window;
}

}  // namespace

void PanelView::show(const render::PanelState& state) {
    const bool first = window_ == nullptr;
    if (first) {
        {
            const Locked locked;
            shown.state = state;
        }
        window_ = start_window(render::width_for(state.columns), render::height_for(state.lines));
        if (window_ == nullptr) {
            return;
        }
    }
    HWND window = static_cast<HWND>(window_);
    // The caller may make its window after the first report: follow it once it is up.
    if (!placed_) {
        if (HWND caller = caller_window(window)) {
            place_below(window, caller);
            placed_ = true;
        }
    }
    if (first) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        return;
    }
    bool changed = false;
    {
        const Locked locked;
        changed = !(state == shown.state);
        if (changed) {
            shown.state = state;
        }
    }
    if (changed) {
        InvalidateRect(window, nullptr, FALSE);
    }
}

}  // namespace sim::virtual_board
