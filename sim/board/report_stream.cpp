#include "report_stream.h"

namespace sim {

ReportParser::Event ReportParser::take(char c) {
    if (ended_) {
        line_.clear();
        ended_ = false;
    }
    if (c == '\n') {
        return end_line();
    }
    line_started_ = true;
    if (c == '#') {
        in_comment_ = true;
    }
    if (!in_comment_) {
        line_.take(c);
    }
    return Event::none;
}

ReportParser::Event ReportParser::finish() {
    if (ended_) {
        line_.clear();
        ended_ = false;
    }
    return line_started_ ? end_line() : Event::none;
}

ReportParser::Event ReportParser::end_line() {
    ++line_number_;
    line_started_ = false;
    in_comment_ = false;
    ended_ = true;
    if (!line_.finish()) {
        line_.clear();
        return Event::malformed;
    }
    return line_.bytes().empty() ? Event::none : Event::report;
}

ReportLine parse_report_line(std::string_view line) {
    ReportParser parser;
    for (const char c : line) {
        parser.take(c);
    }
    switch (parser.finish()) {
    case ReportParser::Event::report:
        return {ReportLine::Kind::report, {parser.report().begin(), parser.report().end()}};
    case ReportParser::Event::malformed:
        return {ReportLine::Kind::malformed, {}};
    default:
        return {ReportLine::Kind::empty, {}};
    }
}

}  // namespace sim
