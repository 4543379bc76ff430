#include "report_stream.h"

#include <string>

namespace sim {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

ReportLine parse_report_line(std::string_view line) {
    line = line.substr(0, line.find('#'));
    ReportLine parsed;
    std::size_t position = 0;
    while (position < line.size()) {
        if (is_space(line[position])) {
            ++position;
            continue;
        }
        std::size_t end = position;
        while (end < line.size() && !is_space(line[end])) {
            ++end;
        }
        const std::string_view token = line.substr(position, end - position);
        int value = 0;
        for (const char c : token) {
            const int digit = hex_digit(c);
            if (digit < 0 || token.size() > 2) {
                return {ReportLine::Kind::malformed, {}};
            }
            value = value * 16 + digit;
        }
        parsed.bytes.push_back(static_cast<std::uint8_t>(value));
        position = end;
    }
    parsed.kind = parsed.bytes.empty() ? ReportLine::Kind::empty : ReportLine::Kind::report;
    return parsed;
}

ReportStream read_report_stream(std::istream& in) {
    ReportStream stream;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        ReportLine parsed = parse_report_line(line);
        if (parsed.kind == ReportLine::Kind::malformed) {
            stream.malformed_line = number;
            return stream;
        }
        if (parsed.kind == ReportLine::Kind::report) {
            stream.reports.push_back(std::move(parsed.bytes));
        }
    }
    return stream;
}

}  // namespace sim
