/*
 * Formats one report as spaced hex digits, then appends its time as a comment.
 */
#include "trace_line.h"

#include <cstdio>

namespace sim {

std::string trace_line(std::span<const std::uint8_t> report, double milliseconds) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string line;
    // Three characters a byte plus room for the stamp; this is only a reservation, and the string
    // still grows if the time is longer.
    line.reserve(report.size() * 3 + 24);
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (i != 0) {
            line += ' ';
        }
        line += digits[report[i] >> 4];
        line += digits[report[i] & 0x0F];
    }
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "  # t=%.3f\n", milliseconds);
    line += stamp;
    return line;
}

}  // namespace sim
