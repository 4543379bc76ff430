// The report trace format: one report a line, its bytes in hex (one or two digits each)
// apart by spaces or tabs, e.g. "00 13 30". A '#' anywhere starts a comment running to the
// end of the line; lines with nothing left carry no report. Carriage returns count as
// spaces, so traces written on Windows read alike.
#pragma once

#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

namespace sim {

using ReportBytes = std::vector<std::uint8_t>;

struct ReportLine {
    enum class Kind { report, empty, malformed };
    Kind kind = Kind::empty;
    ReportBytes bytes;  // the report, when kind is report
};

ReportLine parse_report_line(std::string_view line);

struct ReportStream {
    std::vector<ReportBytes> reports;
    int malformed_line = 0;  // the first malformed line, counting from 1; 0 when none
    bool ok() const { return malformed_line == 0; }
};

// Reads to the end, or up to the first malformed line, whose reports are then incomplete.
ReportStream read_report_stream(std::istream& in);

}  // namespace sim
