// The virtual board's window beside a window program: made at the first listing, on a
// thread of its own, without taking the focus, placed below the caller's window, showing
// the panel's dots, redrawn after a change, blinking, and only hidden when closed. Pixels
// are read back from the window's own device context.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "panel_picture_layout.h"
#include "virtual_dll.h"
#include "window_capture.h"

namespace {

using namespace sim::render;
using virtual_test::dll;
using virtual_test::Capture;
using virtual_test::capture;
using virtual_test::character;
using virtual_test::instruction;

// Runs this thread's messages (its own window's) until done() holds; false if it did not
// within the limit.
template <typename Condition>
bool pump_until(Condition done) {
    return virtual_test::wait_until(done, [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Until the next message or timer, or a moment for another process's work.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    });
}

bool has_update_region(HWND window) {
    return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

// Painted: what the window shows is the panel's present state. The window's thread hears
// of a change after the report: wait until a dot the change must show has come, then until
// nothing is left to draw.
template <typename Shows>
bool painted(HWND window, Shows shows) {
    return pump_until([&] { return shows(capture(window)); }) && pump_until([&] { return !has_update_region(window); });
}

TEST(VirtualWindow, ShowsThePanelAndFollowsIt) {
    // The caller's own window, active, as morvel's main window is when it first writes.
    WNDCLASSA caller_class{};
    caller_class.lpfnWndProc = DefWindowProcA;
    caller_class.hInstance = GetModuleHandleA(nullptr);
    caller_class.lpszClassName = "VirtualWindowTestCaller";
    ASSERT_NE(RegisterClassA(&caller_class), 0);
    HWND caller = CreateWindowExA(0, caller_class.lpszClassName, "caller", WS_OVERLAPPEDWINDOW, 40, 40, 340, 110,
                                  nullptr, nullptr, caller_class.hInstance, nullptr);
    ASSERT_NE(caller, nullptr);
    ShowWindow(caller, SW_SHOW);
    SetForegroundWindow(caller);
    ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == caller; }));

    ASSERT_NE(dll().module, nullptr) << virtual_test::dll_path;
    ASSERT_EQ(FindWindowA("TesselVirtualLcd", nullptr), nullptr) << "no window before the first use";
    ASSERT_EQ(dll().find(0, 0, 0, 0), 0);
    HWND window = FindWindowA("TesselVirtualLcd", nullptr);
    ASSERT_NE(window, nullptr);
    DWORD process = 0;
    EXPECT_NE(GetWindowThreadProcessId(window, &process), GetCurrentThreadId()) << "a thread of its own";
    EXPECT_EQ(process, GetCurrentProcessId());
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Virtual USB-IO LCD");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetActiveWindow(), caller) << "the panel window must not take the focus";
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 388);
    EXPECT_EQ(client.bottom, 92);
    RECT caller_rect;
    RECT own_rect;
    GetWindowRect(caller, &caller_rect);
    GetWindowRect(window, &own_rect);
    EXPECT_EQ(own_rect.left, caller_rect.left);
    EXPECT_GE(own_rect.top, caller_rect.bottom) << "placed below the caller's window";

    // As powered on: display off, a blank backlit panel.
    ASSERT_TRUE(painted(window, [](const Capture& shown) { return shown.at(0, 0) == backlight; }));
    Capture before = capture(window);
    EXPECT_EQ(before.at(0, 0), backlight);
    EXPECT_EQ(before.dot(0, 0, 0, 2), unlit_dot);
    EXPECT_EQ(before.at(dot_x(0, 0) + dot_size, dot_y(0, 0)), backlight);

    // Function set, display on, clear; then "A" at line 1 column 0.
    instruction(0x38);
    instruction(0x0C);
    instruction(0x01);
    instruction(0x80);
    character(0x41);
    ASSERT_TRUE(painted(window, [](const Capture& shown) { return shown.dot(0, 0, 0, 2) == lit_dot; }));
    Capture after = capture(window);
    // "A": .###. on the top row, #...# below, ##### on row 4, row 7 blank.
    EXPECT_EQ(after.dot(0, 0, 0, 0), unlit_dot);
    EXPECT_EQ(after.dot(0, 0, 0, 2), lit_dot);
    EXPECT_EQ(after.dot(0, 0, 1, 0), lit_dot);
    EXPECT_EQ(after.dot(0, 0, 1, 2), unlit_dot);
    EXPECT_EQ(after.dot(0, 0, 4, 4), lit_dot);
    EXPECT_EQ(after.dot(0, 0, 7, 0), unlit_dot);
    EXPECT_EQ(after.dot(0, 1, 0, 2), unlit_dot);

    // A report that changes nothing the panel shows (port 0) does not redraw (a redraw
    // done before the look passes unseen).
    ASSERT_EQ(dll().out(0, 0x55, 0, 0), 0);
    EXPECT_FALSE(has_update_region(window));

    // Cursor on: the underline under column 1; with blink the cell alternates.
    instruction(0x0E);
    ASSERT_TRUE(painted(window, [](const Capture& shown) { return shown.dot(0, 1, 7, 0) == lit_dot; }));
    EXPECT_EQ(capture(window).dot(0, 1, 7, 0), lit_dot);
    EXPECT_EQ(capture(window).dot(0, 1, 3, 0), unlit_dot);
    // With blink the cell alternates between dark and bright, on the blink timer.
    instruction(0x0D);
    std::vector<std::uint32_t> phases;
    std::vector<std::uint32_t> others;
    EXPECT_TRUE(pump_until([&] {
        const std::uint32_t dot = capture(window).dot(0, 1, 3, 0);
        if (dot != lit_dot && dot != unlit_dot) {
            others.push_back(dot);
        } else if (phases.empty() || phases.back() != dot) {
            phases.push_back(dot);
        }
        return phases.size() >= 4;
    })) << phases.size() << " phases seen";
    EXPECT_TRUE(others.empty()) << "a blinking cell is either dark or bright";

    // Display off again: blank.
    instruction(0x08);
    ASSERT_TRUE(painted(window, [](const Capture& shown) { return shown.dot(0, 0, 0, 2) == unlit_dot; }));
    EXPECT_EQ(capture(window).dot(0, 0, 0, 2), unlit_dot);

    // Closing hides the window; the process and the board go on.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(pump_until([&] { return !IsWindowVisible(window); }));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(dll().out(1, 0x08, 0, 0), 0);
    DestroyWindow(caller);
}

}  // namespace
