// The main window and its controls as another process sees them. Not here, but read from
// inside the program by in_process_readback_test.cpp: the controls' font (Wine does not send
// WM_GETFONT across processes, and GetObject could not read the handle anyway) and the
// class's icon, cursor and brush (class handles read as 0 from another process).
#include <gtest/gtest.h>

#include <windows.h>

#include "morvel_run.h"
#include "window_names.h"

namespace morvel_test {
namespace {

std::string class_of(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string text_of(HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct ControlCase {
    int id;
    const char* class_name;  // as the system registers it
    std::string text;        // code page 932
    LONG ex_style;
    RECT client;  // left, top, right, bottom in the main window's client area
};

TEST(MorvelWindow, MainWindowClassStyleAndSize) {
    MorvelRun run;
    ASSERT_TRUE(run.started());
    const HWND window = run.window();
    EXPECT_EQ(class_of(window), "NORMAL0");
    EXPECT_EQ(text_of(window), "MORVEL4");
    // The system adds WS_CLIPSIBLINGS and WS_EX_WINDOWEDGE to every top-level window.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), 0x10CF0000u | WS_CLIPSIBLINGS);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), static_cast<DWORD>(WS_EX_WINDOWEDGE));
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 354);
    EXPECT_EQ(outer.bottom - outer.top, 100);
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_EQ(GetClassLongA(window, GCL_STYLE), static_cast<DWORD>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(GetClassLongA(window, GCL_CBCLSEXTRA), 0u);
    EXPECT_EQ(GetClassLongA(window, GCL_CBWNDEXTRA), 0u);
}

TEST(MorvelWindow, FourControlsAsCreated) {
    const ControlCase cases[] = {
        {1000, "Edit", "", WS_EX_CLIENTEDGE, {19, 14, 19 + 155, 14 + 23}},
        {1001, "Edit", "", WS_EX_CLIENTEDGE, {19, 40, 19 + 155, 40 + 23}},
        {1002, "Button", "LCD\x95\x5C\x8E\xA6", 0, {179, 13, 179 + 78, 13 + 52}},
        {1003, "Button", "\x8E\x9E\x8A\xD4", 0, {264, 12, 264 + 61, 12 + 53}},
    };
    MorvelRun run;
    ASSERT_TRUE(run.started());
    HWND expected_order = GetWindow(run.window(), GW_CHILD);
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.id);
        const HWND control = run.control(c.id);
        ASSERT_NE(control, nullptr);
        // Children are listed in the order they were made.
        EXPECT_EQ(control, expected_order);
        expected_order = GetWindow(expected_order, GW_HWNDNEXT);
        EXPECT_STRCASEEQ(class_of(control).c_str(), c.class_name);
        EXPECT_EQ(text_of(control), c.text);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
        EXPECT_EQ(GetWindowLongA(control, GWL_EXSTYLE), c.ex_style);
        RECT where;
        GetWindowRect(control, &where);
        MapWindowPoints(nullptr, run.window(), reinterpret_cast<POINT*>(&where), 2);
        EXPECT_EQ(where.left, c.client.left);
        EXPECT_EQ(where.top, c.client.top);
        EXPECT_EQ(where.right, c.client.right);
        EXPECT_EQ(where.bottom, c.client.bottom);
    }
    EXPECT_EQ(expected_order, nullptr) << "more children than the four controls";
}

// The controls keep their places when the window is resized.
TEST(MorvelWindow, ControlsStayWhenTheWindowIsResized) {
    MorvelRun run;
    ASSERT_TRUE(run.started());
    RECT before;
    GetWindowRect(run.control(morvel::window::control_id::show_clock_button), &before);
    MapWindowPoints(nullptr, run.window(), reinterpret_cast<POINT*>(&before), 2);
    SetWindowPos(run.window(), nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT outer;
    GetWindowRect(run.window(), &outer);
    ASSERT_EQ(outer.right - outer.left, 600);
    RECT after;
    GetWindowRect(run.control(morvel::window::control_id::show_clock_button), &after);
    MapWindowPoints(nullptr, run.window(), reinterpret_cast<POINT*>(&after), 2);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST(MorvelWindow, ClosesWithExitCodeZero) {
    MorvelRun run;
    ASSERT_TRUE(run.started());
    PostMessageA(run.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace morvel_test
