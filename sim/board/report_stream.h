// The report trace format: one report a line, its bytes in hex (hex_bytes.h), e.g.
// "00 13 30". A '#' anywhere starts a comment running to the end of the line; lines with
// nothing left carry no report. A report is at most 65535 bytes long, as a HID report is.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "hex_bytes.h"

namespace sim {

using ReportBytes = std::vector<std::uint8_t>;

inline constexpr std::size_t longest_report = 65535;

// Reads a trace as it arrives, a character at a time, in the memory of one report: a trace
// of any length, with lines of any length.
class ReportParser {
public:
    enum class Event { none, report, malformed };

    // The next character of the trace. A newline ends a line: `report` when it carried a
    // report (report() holds it until the next call), `malformed` when it is not a
    // report line.
    Event take(char c);
    // The end of the trace: its last line, when it has no newline.
    Event finish();

    std::span<const std::uint8_t> report() const { return line_.bytes(); }
    // The line the last event ended, counting from 1; while a line is being read, the
    // number of lines ended before it.
    std::uint64_t line() const { return line_number_; }

private:
    Event end_line();

    HexBytesReader line_{longest_report};
    std::uint64_t line_number_ = 0;
    bool line_started_ = false;
    bool in_comment_ = false;
    bool ended_ = false;  // the last call ended a line, whose report is still held
};

struct ReportLine {
    enum class Kind { report, empty, malformed };
    Kind kind = Kind::empty;
    ReportBytes bytes;  // the report, when kind is report
};

// One line, without its newline.
ReportLine parse_report_line(std::string_view line);

}  // namespace sim
