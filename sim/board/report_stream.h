// The report trace format: one report a line, its bytes in hex (hex_bytes.h), e.g.
// "00 13 30". A '#' anywhere starts a comment running to the end of the line; lines with
// nothing left carry no report. A line ends with LF or CR LF; a CR anywhere else makes the
// line malformed. A report is at most 65535 bytes long, as a HID report is, and a comment
// at most 65535 bytes, so that a reader never holds more than one bounded line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "hex_bytes.h"

namespace sim {

using ReportBytes = std::vector<std::uint8_t>;

inline constexpr std::size_t longest_report = 65535;
inline constexpr std::size_t longest_comment = 65535;

// Reads a trace as it arrives, a character at a time, in the memory of one report: a trace
// of any length. A line is known malformed at its first character that cannot belong to a
// report line, so a reader need not wait for a newline that may never come.
class ReportParser {
public:
    enum class Event { none, report, malformed };
    enum class Fault { none, not_hex, report_too_long, comment_too_long, carriage_return };

    // The next character of the trace. A newline ends a line: `report` when it carried a
    // report (report() holds it until the next call). `malformed` as soon as the line
    // cannot be a report line; the rest of that line is then skipped.
    Event take(char c);
    // The end of the trace: its last line, when it has no newline.
    Event finish();

    std::span<const std::uint8_t> report() const { return line_.bytes(); }
    // The line the last event was about, counting from 1; while a line is being read, the
    // number of lines ended before it.
    std::uint64_t line() const { return line_number_; }
    // What made the last malformed line so.
    Fault fault() const { return fault_; }

private:
    Event end_line();
    // Why the line so far cannot be a report: too long, or a byte that is not hex.
    Fault line_fault() const;
    Event refuse(Fault fault);

    HexBytesReader line_{longest_report};
    std::uint64_t line_number_ = 0;
    std::size_t comment_length_ = 0;
    Fault fault_ = Fault::none;
    bool line_started_ = false;
    bool in_comment_ = false;
    bool carriage_return_ = false;  // the last character was a CR, which only a LF may follow
    bool skipping_ = false;         // the rest of a line already found malformed
    bool ended_ = false;            // the last call ended a line, whose report is still held
};

struct ReportLine {
    enum class Kind { report, empty, malformed };
    Kind kind = Kind::empty;
    ReportBytes bytes;  // the report, when kind is report
};

// One line, without its LF (a CR left by a CR LF end is taken as that end).
ReportLine parse_report_line(std::string_view line);

}  // namespace sim
