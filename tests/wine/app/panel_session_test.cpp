// morvel.exe over the virtual board, driven with window messages; the panel is read by
// replaying the run's trace through the emulated board.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "session.h"
#include "wait_until.h"

namespace morvel_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What show_fields puts on the panel's bus: clear, locate line 0, text, locate line 1, text.
Bytes fields_panel_bytes(const std::string& line_0, const std::string& line_1) {
    return panel_bytes_of({"\x01\x80", line_0, "\xC0", line_1});
}

TEST(MorvelPanelStart, InitialisesThePanelThenGreetsAfterTheTimer) {
    MorvelRun run;
    ASSERT_TRUE(run.started());
    const std::size_t greeted = start_reports + greeting_reports;
    ASSERT_TRUE(wait_until([&] { return read_traced_reports(run.trace_path()).size() >= greeted; }));
    const auto reports = read_traced_reports(run.trace_path());

    const std::vector<Bytes> start{
        board_report(port_1_write, 0x0A), board_report(panel_write, 0x30), board_report(panel_write, 0x30),
        board_report(panel_write, 0x30),  board_report(panel_write, 0x38), board_report(panel_write, 0x0C),
        board_report(panel_write, 0x01),  board_report(panel_write, 0x06), board_report(port_1_write, 0x00),
    };
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_EQ(reports[i].bytes, start[i]) << "report " << i;
    }
    // Between the start's last report and the greeting's first: the 100 ms timer, with
    // room for a loaded machine, and far from a second.
    const double greeting_after = reports[start_reports].milliseconds - reports[start_reports - 1].milliseconds;
    EXPECT_GE(greeting_after, 100.0) << "the greeting came before the 100 ms timer";
    EXPECT_LT(greeting_after, 750.0) << "the greeting came long after the 100 ms timer";
    EXPECT_EQ(reports[start_reports].bytes, board_report(port_1_write, 0x08));
    EXPECT_EQ(panel_bytes(reports, start_reports), greeting_panel_bytes());
    EXPECT_EQ(replay(reports), (PanelLines{greeting_line_0, greeting_line_1}));
    // One-shot: the timer was killed by its first expiry.
    EXPECT_FALSE(wait_until([&] { return read_traced_reports(run.trace_path()).size() > greeted; },
                            std::chrono::milliseconds(400)));
}

// Closed while the greeting is pending: the timer goes with the window, so the panel goes
// from the start straight to the farewell. The board holds the program in the start's last
// write, inside its window's creation, while the close is posted: the close is then in the
// queue before the message loop runs, and a posted message is taken before any timer
// message, however long the program takes to get there.
TEST(MorvelPanelStart, ClosedBeforeTheTimerNeverGreets) {
    MorvelRun run(MorvelRun::HeldAtReport{start_reports});
    ASSERT_TRUE(run.started());
    PostMessageA(run.window(), WM_CLOSE, 0, 0);
    run.release();
    EXPECT_EQ(run.wait_for_exit(), 0u);
    const auto reports = read_traced_reports(run.trace_path());
    // The clear's control image is still the start's last one, 0x0A: no port-1 write for it.
    std::vector<Bytes> farewell{board_report(port_1_write, 0x02), board_report(panel_write, 0x01),
                                board_report(port_1_write, 0x0B)};
    for (const char code : std::string(" --- \xBC\xAD\xB3\xD8\xAE\xB3 ---")) {
        farewell.push_back(board_report(panel_write, static_cast<std::uint8_t>(code)));
    }
    ASSERT_EQ(reports.size(), start_reports + farewell.size());
    for (std::size_t i = 0; i < farewell.size(); ++i) {
        EXPECT_EQ(reports[start_reports + i].bytes, farewell[i]) << "shutdown report " << i;
    }
    EXPECT_EQ(replay(reports), (PanelLines{panel_line(" --- ｼｭｳﾘｮｳ ---"), panel_line("")}));
}

using MorvelPanel = GreetedSession;

struct FieldsCase {
    const char* name;
    std::string line_0;  // code page 932, as typed into the fields
    std::string line_1;
    std::string shown_0;  // UTF-8, as the panel shows it
    std::string shown_1;
    bool by_command;  // WM_COMMAND to the main window rather than BM_CLICK on the button
};

TEST_F(MorvelPanel, ShowFieldsPutsEachFieldOnItsLine) {
    const FieldsCase cases[] = {
        {"ascii", "Hello, panel", "0123456789ABCDEF", "Hello, panel", "0123456789ABCDEF", false},
        {"halfwidth katakana", "\xC3\xBD\xC4 \xB1\xB2\xB3", "\xB6\xC5 ok", "ﾃｽﾄ ｱｲｳ", "ｶﾅ ok", true},
        {"line 0 empty", "", "only line 1", "", "only line 1", false},
        {"line 1 empty", "only line 0", "", "only line 0", "", true},
        {"both empty", "", "", "", "", false},
    };
    for (const FieldsCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_field(line_0_field, c.line_0);
        set_field(line_1_field, c.line_1);
        ASSERT_EQ(field_text(line_0_field), c.line_0);
        ASSERT_EQ(field_text(line_1_field), c.line_1);
        const std::size_t before = report_count();
        if (c.by_command) {
            SendMessageA(run.window(), WM_COMMAND, MAKEWPARAM(show_fields_button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(run.control(show_fields_button)));
        } else {
            SendMessageA(run.control(show_fields_button), BM_CLICK, 0, 0);
        }
        const auto after = reports();
        EXPECT_EQ(panel_bytes(after, before), fields_panel_bytes(c.line_0, c.line_1));
        EXPECT_EQ(replay(after), (PanelLines{panel_line(c.shown_0), panel_line(c.shown_1)}));
    }
}

// A field without horizontal scrolling takes only what fits its width as it is typed;
// what it kept goes to the panel whole, and the panel shows the first 16 of it.
TEST_F(MorvelPanel, ShowFieldsSendsAllOfALongFieldToThePanel) {
    const std::string offered = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
    set_field(line_0_field, "");
    for (const char typed : offered) {
        SendMessageA(run.control(line_0_field), WM_CHAR, static_cast<unsigned char>(typed), 1);
    }
    const std::string kept = field_text(line_0_field);
    ASSERT_GT(kept.size(), 16u);
    ASSERT_LT(kept.size(), offered.size());
    EXPECT_EQ(offered.substr(0, kept.size()), kept);
    set_field(line_1_field, "");

    const std::size_t before = report_count();
    SendMessageA(run.control(show_fields_button), BM_CLICK, 0, 0);
    const auto after = reports();
    EXPECT_EQ(panel_bytes(after, before), fields_panel_bytes(kept, ""));
    EXPECT_EQ(replay(after), (PanelLines{offered.substr(0, 16), panel_line("")}));
}

std::string date_line(const SYSTEMTIME& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u ", t.wYear, t.wMonth, t.wDay);
    return text;
}

std::string time_line(const SYSTEMTIME& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Lines of one fixed-width form compare as the dates or times they show; a range of times
// that ends before it starts went through midnight.
bool in_range(const std::string& shown, const std::string& first, const std::string& last) {
    return first <= last ? first <= shown && shown <= last : shown >= first || shown <= last;
}

// Run in a time zone where the local hour is past noon (run_past_noon.cmake), where a
// 12-hour clock would show another hour than the 24-hour one.
using MorvelPanelClock = GreetedSession;

TEST_F(MorvelPanelClock, ShowClockPutsTheLocalDateAndTimeOfTheClickOnTheTwentyFourHourClock) {
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        const std::size_t before = report_count();
        SYSTEMTIME earlier;
        SYSTEMTIME later;
        GetLocalTime(&earlier);
        SendMessageA(run.control(show_clock_button), BM_CLICK, 0, 0);
        GetLocalTime(&later);
        ASSERT_GE(earlier.wHour, 13) << "run in a zone whose hour is past noon, as ctest does";

        const auto after = reports();
        const PanelLines shown = replay(after);
        // The program reads the clock between the two readings here, however long the
        // click takes; the date and the time are read one after the other.
        const std::string date = shown.line_0.substr(0, 11);
        const std::string time = shown.line_1.substr(0, 8);
        EXPECT_TRUE(in_range(date, date_line(earlier), date_line(later))) << shown.line_0;
        EXPECT_TRUE(in_range(time, time_line(earlier), time_line(later)))
            << shown.line_1 << " between " << time_line(earlier) << " and " << time_line(later);
        EXPECT_EQ(shown.line_0, panel_line(date));
        EXPECT_EQ(shown.line_1, panel_line(time));
        const Bytes sent = panel_bytes(after, before);
        EXPECT_EQ(sent, fields_panel_bytes(date, time));
    }
}

TEST_F(MorvelPanel, CommandsOtherThanClicksDoNothing) {
    const WPARAM ignored[] = {
        MAKEWPARAM(show_fields_button, BN_DOUBLECLICKED),
        MAKEWPARAM(show_clock_button, BN_SETFOCUS),
        MAKEWPARAM(show_fields_button, 0x8000),
        MAKEWPARAM(show_clock_button, 0xFFFF),
        MAKEWPARAM(line_0_field, EN_CHANGE),
        MAKEWPARAM(line_1_field, 0),
        MAKEWPARAM(1004, 0),
    };
    set_field(line_0_field, "not shown");
    const std::size_t before = report_count();
    for (const WPARAM wparam : ignored) {
        SCOPED_TRACE(testing::Message() << "id " << LOWORD(wparam) << " code " << HIWORD(wparam));
        // The handler and its panel writes are done when SendMessage returns.
        EXPECT_EQ(SendMessageA(run.window(), WM_COMMAND, wparam, 0), 0);
        EXPECT_EQ(report_count(), before);
    }
    // Nor did any of them leave anything for later, a timer say.
    EXPECT_TRUE(no_reports_after(before));
    EXPECT_EQ(replay(reports()), (PanelLines{greeting_line_0, greeting_line_1}));
}

TEST_F(MorvelPanel, AnyTimerRewritesTheGreetingWithoutClearing) {
    set_field(line_0_field, "abcdefghijklmnopq");
    set_field(line_1_field, "line 1");
    SendMessageA(run.control(show_fields_button), BM_CLICK, 0, 0);
    const std::size_t before = report_count();
    EXPECT_EQ(SendMessageA(run.window(), WM_TIMER, 7, 0), 0);
    const auto after = reports();
    EXPECT_EQ(panel_bytes(after, before), greeting_panel_bytes());
    EXPECT_EQ(replay(after), (PanelLines{greeting_line_0, greeting_line_1}));
}

TEST_F(MorvelPanel, ClosingLeavesTheFarewellAndExitsWithZero) {
    set_field(line_1_field, "gone at close");
    SendMessageA(run.control(show_fields_button), BM_CLICK, 0, 0);
    const std::size_t before = report_count();
    PostMessageA(run.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.wait_for_exit(), 0u);

    const auto after = reports();
    std::vector<Bytes> expected{board_report(port_1_write, 0x02), board_report(port_1_write, 0x0A),
                                board_report(panel_write, 0x01), board_report(port_1_write, 0x0B)};
    for (const char code : std::string(" --- \xBC\xAD\xB3\xD8\xAE\xB3 ---")) {
        expected.push_back(board_report(panel_write, static_cast<std::uint8_t>(code)));
    }
    ASSERT_EQ(expected.size(), 19u);
    ASSERT_EQ(after.size(), before + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(after[before + i].bytes, expected[i]) << "shutdown report " << i;
    }
    EXPECT_EQ(replay(after), (PanelLines{panel_line(" --- ｼｭｳﾘｮｳ ---"), panel_line("")}));
}

}  // namespace
}  // namespace morvel_test
