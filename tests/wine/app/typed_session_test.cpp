// A session as a person makes it: xdotool clicks and types on the X display that Wine
// draws on, and Alt+F4 closes the window. Wine runs a Unix program without a handle to
// wait on, so every step waits for its effect instead.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "session.h"
#include "wait_until.h"

namespace morvel_test {
namespace {

// Wine's screen coordinates are the X root window's when it runs without a virtual desktop.
void xdotool(const std::string& arguments) {
    std::string command = std::string(XDOTOOL) + " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << command;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

std::string centre_of(HWND control) {
    RECT where;
    GetWindowRect(control, &where);
    return std::to_string((where.left + where.right) / 2) + " " + std::to_string((where.top + where.bottom) / 2);
}

HWND focus_of(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// The window is shown on the Win32 side before the X server may have it mapped where Wine
// put it, and a click that comes first is lost: click again until the field has the focus.
bool click_into(const MorvelRun& run, int field) {
    return wait_until([&] {
        xdotool("mousemove " + centre_of(run.control(field)) + " click 1");
        return wait_until([&] { return focus_of(run.thread_id()) == run.control(field); }, std::chrono::seconds(2));
    });
}

using MorvelTypedSession = GreetedSession;

TEST_F(MorvelTypedSession, TypeClickAndCloseWithAltF4) {
    const struct {
        int field;
        std::string typed;
    } fields[] = {{line_0_field, "typed by hand"}, {line_1_field, "2nd line"}};
    for (const auto& f : fields) {
        ASSERT_TRUE(click_into(run, f.field)) << "no click focused field " << f.field;
        // Wine splits a Unix program's command line by Windows rules: double quotes.
        xdotool("type --delay 20 \"" + f.typed + "\"");
        ASSERT_TRUE(wait_until([&] { return field_text(f.field) == f.typed; })) << field_text(f.field);
    }

    const std::size_t before = report_count();
    xdotool("mousemove " + centre_of(run.control(show_fields_button)) + " click 1");
    // Clear, locate, control write and text; the same for line 1 with its own control writes.
    const std::size_t shown = before + 2 + 1 + (1 + 13) + 2 + (1 + 8);
    ASSERT_TRUE(wait_for_reports(shown));
    EXPECT_EQ(replay(reports()), (PanelLines{panel_line("typed by hand"), panel_line("2nd line")}));

    xdotool("key alt+F4");
    EXPECT_EQ(run.wait_for_exit(), 0u);
    EXPECT_EQ(replay(reports()), (PanelLines{panel_line(" --- ｼｭｳﾘｮｳ ---"), panel_line("")}));
}

}  // namespace
}  // namespace morvel_test
