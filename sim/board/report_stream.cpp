/*
 * Splits a trace into lines and turns each into an event, passing the characters outside comments
 * to line_. A line that reaches its newline is closed by end_line(); one found bad sooner goes to
 * refuse(), which counts it at once and skips the rest. A finished report stays in line_ until the
 * next take() or finish() clears it, so callers must use it before then.
 */
#include "report_stream.h"

namespace sim {

ReportParser::Event ReportParser::take(char c) {
    if (ended_) {
        line_.clear();
        ended_ = false;
    }
    if (skipping_) {
        // The newline that ends a refused line is swallowed here, since refuse() has already
        // counted that line.
        skipping_ = c != '\n';
        return Event::none;
    }
    if (carriage_return_) {
        carriage_return_ = false;
        if (c != '\n') {
            return refuse(Fault::carriage_return);
        }
    }
    if (c == '\n') {
        return end_line();
    }
    line_started_ = true;
    if (c == '\r') {
        carriage_return_ = true;
        return Event::none;
    }
    // The reader is not told of the comment: a digit right before the '#' waits in line_ until
    // end_line() finishes it, so "12#x" still reports 0x12.
    if (c == '#') {
        in_comment_ = true;
    }
    if (in_comment_) {
        return ++comment_length_ > longest_comment ? refuse(Fault::comment_too_long) : Event::none;
    }
    if (!line_.take(c)) {
        return refuse(line_fault());
    }
    return Event::none;
}

ReportParser::Event ReportParser::finish() {
    if (ended_) {
        line_.clear();
        ended_ = false;
    }
    if (skipping_) {
        skipping_ = false;
        return Event::none;
    }
    if (carriage_return_) {
        carriage_return_ = false;
        const Event refused = refuse(Fault::carriage_return);
        // No rest of a line follows the end of the trace; left set, this would swallow the first
        // line of any text taken afterwards.
        skipping_ = false;
        return refused;
    }
    return line_started_ ? end_line() : Event::none;
}

ReportParser::Event ReportParser::end_line() {
    ++line_number_;
    line_started_ = false;
    in_comment_ = false;
    comment_length_ = 0;
    ended_ = true;
    // Only the byte completed here can still fail, by being one too many; earlier faults went
    // through refuse().
    if (!line_.finish()) {
        fault_ = line_fault();
        line_.clear();
        return Event::malformed;
    }
    return line_.bytes().empty() ? Event::none : Event::report;
}

ReportParser::Fault ReportParser::line_fault() const {
    return line_.too_long() ? Fault::report_too_long : Fault::not_hex;
}

ReportParser::Event ReportParser::refuse(Fault fault) {
    ++line_number_;
    fault_ = fault;
    line_started_ = false;
    in_comment_ = false;
    comment_length_ = 0;
    carriage_return_ = false;
    skipping_ = true;
    ended_ = false;
    line_.clear();
    return Event::malformed;
}

ReportLine parse_report_line(std::string_view line) {
    // Dropped here because finish() treats a last CR with no LF after it as a fault.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    ReportParser parser;
    for (const char c : line) {
        if (parser.take(c) == ReportParser::Event::malformed) {
            return {ReportLine::Kind::malformed, {}};
        }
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
