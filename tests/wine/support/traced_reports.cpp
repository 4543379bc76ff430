/*
 * Reads a trace file back into reports and works out what they did to the panel. The list from
 * read_traced_reports feeds panel_bytes, which picks out raw values, or replay, which runs it from
 * the start through a new emulated board. panel_line builds expected text in the same padded form
 * as replay's lines.
 */
#include "traced_reports.h"

#include <cstdlib>
#include <fstream>

#include "report_stream.h"
#include "trace_player.h"

namespace morvel_test {

namespace {

// Gives -1 for a line without a time; "# t=12.345" gives 12.345.
double time_of(const std::string& line) {
    const auto at = line.find("t=");
    return at == std::string::npos ? -1 : std::strtod(line.c_str() + at + 2, nullptr);
}

}  // namespace

std::vector<TracedReport> read_traced_reports(const std::string& path) {
    std::vector<TracedReport> reports;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // A line still being written has no newline yet: leave it for the next reading.
    while (std::getline(in, line) && !in.eof()) {
        const sim::ReportLine parsed = sim::parse_report_line(line);
        if (parsed.kind == sim::ReportLine::Kind::report) {
            reports.push_back({parsed.bytes, time_of(line)});
        }
    }
    return reports;
}

std::vector<std::uint8_t> panel_bytes(const std::vector<TracedReport>& reports, std::size_t first) {
    std::vector<std::uint8_t> values;
    for (std::size_t i = first; i < reports.size(); ++i) {
        // Byte 1 is the command and byte 2 its value, so 00 13 38 yields 0x38.
        if (reports[i].bytes.size() > 2 && reports[i].bytes[1] == panel_write) {
            values.push_back(reports[i].bytes[2]);
        }
    }
    return values;
}

PanelLines replay(const std::vector<TracedReport>& reports) {
    sim::UsbIoBoard board;
    for (const TracedReport& traced : reports) {
        sim::play_report(board, traced.bytes);
    }
    return {board.panel().line_text(0), board.panel().line_text(1)};
}

std::string panel_line(const std::string& utf8_text) {
    std::size_t characters = 0;
    for (const char byte : utf8_text) {
        // UTF-8 continuation bytes (10xxxxxx) are not counted: two three-byte characters count as
        // 2 and get 14 blanks.
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }
    return utf8_text + std::string(characters < 16 ? 16 - characters : 0, ' ');
}

}  // namespace morvel_test
