// The reports of a run's trace file, each with its time, and what they did to the panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board_report.h"

namespace morvel_test {

struct TracedReport {
    std::vector<std::uint8_t> bytes;
    double milliseconds = 0;  // since the first report of the run
};

std::vector<TracedReport> read_traced_reports(const std::string& path);

// A report as the driver's uio_out makes it.
using test_support::board_report;
inline constexpr std::uint8_t port_1_write = 0x02;
inline constexpr std::uint8_t panel_write = 0x13;  // extended write, code 3

// The values of the extended writes among reports[first...]: what reached the panel's bus.
std::vector<std::uint8_t> panel_bytes(const std::vector<TracedReport>& reports, std::size_t first = 0);

// The two visible lines (UTF-8, 16 characters each) after the reports went through a
// freshly powered emulated board.
struct PanelLines {
    std::string line_0;
    std::string line_1;
    bool operator==(const PanelLines&) const = default;
};
PanelLines replay(const std::vector<TracedReport>& reports);

// A visible line: the UTF-8 text padded with blanks to 16 characters.
std::string panel_line(const std::string& utf8_text);

}  // namespace morvel_test
