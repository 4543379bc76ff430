// A running morvel.exe over the virtual board, seen through its trace.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "morvel_run.h"
#include "traced_reports.h"
#include "window_names.h"

namespace morvel_test {

using morvel::window::control_id::line_0_field;
using morvel::window::control_id::line_1_field;
using morvel::window::control_id::show_clock_button;
using morvel::window::control_id::show_fields_button;

// The panel start: one port-1 write, seven instructions, the idle write.
inline constexpr std::size_t start_reports = 9;
// The greeting: for each line a control write, the locate, a control write, 16 characters.
inline constexpr std::size_t greeting_reports = 2 * (1 + 1 + 1 + 16);

extern const std::string greeting_line_0;  // UTF-8, as the panel shows it
extern const std::string greeting_line_1;
// Instruction and character bytes as they reach the panel, written as byte strings.
std::vector<std::uint8_t> panel_bytes_of(std::initializer_list<std::string_view> pieces);
// Locate line 0, its 16 characters, locate line 1, its 16 characters.
std::vector<std::uint8_t> greeting_panel_bytes();

class Session : public testing::Test {
protected:
    std::vector<TracedReport> reports() const { return read_traced_reports(run.trace_path()); }
    std::size_t report_count() const { return reports().size(); }
    // True once the trace holds at least count reports.
    bool wait_for_reports(std::size_t count) const;
    // True if no report arrived after the first count within three times the greeting
    // timer's 100 ms: what a timer set by mistake would write comes in that time. A
    // synchronous step is checked when SendMessage returns; this is for what comes later.
    bool no_reports_after(std::size_t count) const;
    bool wait_for_greeting() const { return wait_for_reports(start_reports + greeting_reports); }

    void set_field(int id, const std::string& cp932_text) const;
    std::string field_text(int id) const;  // as the field holds it, code page 932

    MorvelRun run;
};

// Starts with the greeting on the panel.
class GreetedSession : public Session {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(wait_for_greeting()) << "the greeting did not come";
    }
};

}  // namespace morvel_test
