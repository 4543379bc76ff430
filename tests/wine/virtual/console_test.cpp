// The virtual board's window for a caller that has no window and runs no message loop, as
// a console program such as morvel-lcd.exe: the window comes up at the first listing and
// shows every change while this thread only sleeps.
#include <windows.h>

#include <gtest/gtest.h>

#include "panel_picture_layout.h"
#include "virtual_dll.h"
#include "window_capture.h"

namespace {

using namespace sim::render;
using virtual_test::capture;
using virtual_test::character;
using virtual_test::dll;
using virtual_test::instruction;

// Waits without looking at this thread's messages.
template <typename Condition>
bool sleep_until(Condition done) {
    return virtual_test::wait_until(done, [] { Sleep(10); });
}

TEST(VirtualWindowForAConsoleCaller, ShowsThePanelWithoutTheCallersMessageLoop) {
    ASSERT_NE(dll().module, nullptr) << virtual_test::dll_path;
    ASSERT_EQ(dll().find(0, 0, 0, 0), 0);
    HWND window = FindWindowA("TesselVirtualLcd", nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    ASSERT_TRUE(sleep_until([&] { return capture(window).at(0, 0) == backlight; })) << "the panel as powered on";

    // Function set, display on, clear; then "A" at line 1 column 0.
    instruction(0x38);
    instruction(0x0C);
    instruction(0x01);
    instruction(0x80);
    character(0x41);
    EXPECT_TRUE(sleep_until([&] {
        const virtual_test::Capture shown = capture(window);
        return shown.dot(0, 0, 0, 2) == lit_dot && shown.dot(0, 0, 0, 0) == unlit_dot &&
               shown.dot(0, 0, 4, 4) == lit_dot;
    })) << "\"A\" never showed";

    // Blinking goes on by itself too: the cell at the cursor (column 1) turns dark and back.
    instruction(0x0D);
    int changes = 0;
    std::uint32_t last = capture(window).dot(0, 1, 3, 0);
    EXPECT_TRUE(sleep_until([&] {
        const std::uint32_t dot = capture(window).dot(0, 1, 3, 0);
        changes += dot != last;
        last = dot;
        return changes >= 2;
    })) << changes << " changes of the blinking cell";
}

}  // namespace
