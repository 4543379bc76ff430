// morvel.exe when its board goes away in the middle of an action, when its fields hold
// every byte value or as much text as an edit takes, and when a thousand clicks wait in its
// queue: it stays responsive, what reaches the panel is exact, and it exits with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "session.h"
#include "wait_until.h"

namespace morvel_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::size_t greeted = start_reports + greeting_reports;

Bytes fields_panel_bytes(const std::string& line_0, const std::string& line_1) {
    return panel_bytes_of({"\x01\x80", line_0, "\xC0", line_1});
}

// The window answers a sent message between two actions, whatever waits in its queue.
bool responsive(HWND window) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
}

// A selection posted to a field after other posted messages: the window's thread takes its
// posted messages in order, so once the field holds it, everything posted before has run to
// its end. Asked of the field, not of the board's trace, which grows with every report.
constexpr WORD marker_start = 2;
constexpr WORD marker_end = 5;

void post_marker(HWND field) {
    PostMessageA(field, EM_SETSEL, marker_start, marker_end);
}

bool marker_reached(HWND field) {
    const auto selection = static_cast<DWORD>(SendMessageA(field, EM_GETSEL, 0, 0));
    return LOWORD(selection) == marker_start && HIWORD(selection) == marker_end;
}

bool click(HWND window, int button) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0, SMTO_ABORTIFHUNG, 10000,
                               &answer) != 0;
}

// A run whose virtual board follows an unplug plan (see docs/virtual-board.md).
std::unique_ptr<MorvelRun> run_unplugging(const std::string& plan) {
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", plan.c_str());
    auto run = std::make_unique<MorvelRun>();
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", nullptr);
    return run;
}

struct UnplugCase {
    const char* name;
    std::size_t delivered;           // reports the board takes before it is gone
    const char* back_after = nullptr;  // reports tried while it is gone, before it is back
};

std::string unplug_plan(const UnplugCase& c) {
    return std::to_string(c.delivered) + (c.back_after != nullptr ? std::string(",") + c.back_after : "");
}

// Gone after the greeting and a part of "LCD表示": the rest of it, every later action and
// the farewell go nowhere, even once the board is back, and the program carries on.
TEST(MorvelUnderFaults, BoardGoneInTheMiddleOfShowFields) {
    const UnplugCase cases[] = {
        {"gone after 5 of its reports", greeted + 5},
        {"gone after 20, back 3 reports later", greeted + 20, "3"},
        {"gone after the greeting", greeted},
    };
    const std::string line_0 = "ABCDEFGHIJKLMNOP";
    const std::string line_1 = "0123456789";
    for (const UnplugCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = run_unplugging(unplug_plan(c));
        ASSERT_TRUE(run->started());
        ASSERT_TRUE(wait_until([&] { return read_traced_reports(run->trace_path()).size() >= greeted; }));
        SendMessageA(run->control(line_0_field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line_0.c_str()));
        SendMessageA(run->control(line_1_field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line_1.c_str()));

        for (const int button : {show_fields_button, show_clock_button, show_fields_button}) {
            EXPECT_TRUE(click(run->window(), button)) << "button " << button;
        }
        EXPECT_TRUE(responsive(run->window()));
        PostMessageA(run->window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(run->wait_for_exit(), 0u);

        const auto reports = read_traced_reports(run->trace_path());
        ASSERT_EQ(reports.size(), c.delivered);
        // What came of show_fields is the start of what it sends.
        const Bytes sent = panel_bytes(reports, greeted);
        const Bytes whole = fields_panel_bytes(line_0, line_1);
        ASSERT_LE(sent.size(), whole.size());
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), whole.begin()));
    }
}

// Fifteen reports of show_fields reach the board: the instruction control image, the clear,
// the locate, the data control image, then eleven characters; the panel keeps those.
TEST(MorvelUnderFaults, PanelKeepsWhatReachedItBeforeTheUnplug) {
    constexpr std::size_t delivered = greeted + 15;
    const auto run = run_unplugging(std::to_string(delivered));
    ASSERT_TRUE(run->started());
    ASSERT_TRUE(wait_until([&] { return read_traced_reports(run->trace_path()).size() >= greeted; }));
    const std::string line_0 = "ABCDEFGHIJKLMNOP";
    SendMessageA(run->control(line_0_field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line_0.c_str()));
    EXPECT_TRUE(click(run->window(), show_fields_button));
    PostMessageA(run->window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run->wait_for_exit(), 0u);
    const auto reports = read_traced_reports(run->trace_path());
    ASSERT_EQ(reports.size(), delivered);
    EXPECT_EQ(replay(reports), (PanelLines{panel_line("ABCDEFGHIJK"), panel_line("")}));
}

// No board from the start: every action runs discovery again and finds nothing.
TEST(MorvelUnderFaults, NoBoardFromTheStart) {
    const auto run = run_unplugging("0");
    ASSERT_TRUE(run->started());
    for (const int button : {show_fields_button, show_clock_button, show_fields_button}) {
        EXPECT_TRUE(click(run->window(), button)) << "button " << button;
    }
    PostMessageA(run->window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run->wait_for_exit(), 0u);
    EXPECT_TRUE(read_traced_reports(run->trace_path()).empty());
}

using MorvelUnderLoad = GreetedSession;

// Every byte value from 0x01 to 0xFF in one field and the longest text the other takes
// from WM_SETTEXT: the panel gets exactly the bytes each field holds.
TEST_F(MorvelUnderLoad, FieldsWithEveryByteAndTheLongestText) {
    std::string every_byte;
    for (int value = 0x01; value <= 0xFF; ++value) {
        every_byte += static_cast<char>(value);
    }
    const auto limit = static_cast<std::size_t>(SendMessageA(run.control(line_1_field), EM_GETLIMITTEXT, 0, 0));
    ASSERT_GT(limit, 0u);
    std::string longest;
    for (std::size_t i = 0; i < limit; ++i) {
        longest += static_cast<char>('A' + i % 26);
    }
    set_field(line_0_field, every_byte);
    set_field(line_1_field, longest);
    const std::string held_0 = field_text(line_0_field);
    const std::string held_1 = field_text(line_1_field);
    EXPECT_EQ(held_1, longest);

    const std::size_t before = report_count();
    EXPECT_TRUE(click(run.window(), show_fields_button));
    EXPECT_TRUE(responsive(run.window()));
    const auto after = reports();
    EXPECT_EQ(panel_bytes(after, before), fields_panel_bytes(held_0, held_1));
    PostMessageA(run.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.wait_for_exit(), 0u);
}

// A thousand clicks posted at once, "時間" and "LCD表示" in turn, "LCD表示" last: the window
// answers while they run, every click's reports arrive, and the fields are what stays.
TEST_F(MorvelUnderLoad, AThousandQueuedClicks) {
    set_field(line_0_field, "last action");
    set_field(line_1_field, "shows this");
    // One pair as the loop makes it, to know how many reports a pair takes.
    EXPECT_TRUE(click(run.window(), show_fields_button));
    const std::size_t before_pair = report_count();
    EXPECT_TRUE(click(run.window(), show_clock_button));
    EXPECT_TRUE(click(run.window(), show_fields_button));
    const std::size_t pair = report_count() - before_pair;

    constexpr int pairs = 500;
    const std::size_t before = report_count();
    for (int i = 0; i < pairs; ++i) {
        PostMessageA(run.window(), WM_COMMAND, MAKEWPARAM(show_clock_button, BN_CLICKED), 0);
        PostMessageA(run.window(), WM_COMMAND, MAKEWPARAM(show_fields_button, BN_CLICKED), 0);
    }
    post_marker(run.control(line_0_field));
    EXPECT_TRUE(responsive(run.window()));
    EXPECT_LT(report_count(), before + pairs * pair) << "the clicks were done before the window was asked";
    const std::size_t expected = before + pairs * pair;
    ASSERT_TRUE(wait_until([&] { return marker_reached(run.control(line_0_field)); }, 120s));
    EXPECT_EQ(report_count(), expected);
    EXPECT_TRUE(no_reports_after(expected));
    EXPECT_EQ(replay(reports()), (PanelLines{panel_line("last action"), panel_line("shows this")}));
    PostMessageA(run.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace morvel_test
