// Any bytes as a report trace: the parser's reports must read back as written, and the
// board and its controller must stay in a state the chip can be in after every report.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hd44780.h"
#include "report_stream.h"
#include "trace_line.h"
#include "usbio_board.h"

namespace {

[[noreturn]] void violated(const char* what, std::size_t report) {
    std::fprintf(stderr, "emulation fault after report %zu: %s\n", report, what);
    std::abort();
}

std::size_t line_count(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
        const std::size_t end = text.find('\n', start);
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

// Code points in well-formed UTF-8, or -1.
int utf8_length(std::string_view text) {
    int count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || at + length > text.size()) {
            return -1;
        }
        for (std::size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) {
                return -1;
            }
        }
        at += length;
    }
    return count;
}

// The counter is seven bits wide over DDRAM and six over CGRAM; the shift stays below the
// length of a line (40 in two-line mode, 80 in one-line mode); a visible line is 16
// cells of UTF-8; the cursor, when shown, sits on the panel.
void check_controller(const sim::Hd44780& panel, std::size_t report) {
    const int counter = panel.address_counter();
    if (panel.addressing_cgram() ? counter >= sim::Hd44780::cgram_size : counter > 0x7F) {
        violated("address counter out of its RAM", report);
    }
    const int range = panel.two_lines() ? 40 : sim::Hd44780::ddram_size;
    if (panel.display_shift() < 0 || panel.display_shift() >= range) {
        violated("display shift out of its range", report);
    }
    for (int line = 0; line < sim::Hd44780::visible_lines; ++line) {
        // At least a character per cell: a few glyphs read as two (0xE9 as "⁻¹").
        if (utf8_length(panel.line_text(line)) < sim::Hd44780::visible_columns) {
            violated("a visible line that is not 16 cells of UTF-8", report);
        }
    }
    int line = -1;
    int column = -1;
    if (panel.cursor_position(line, column) &&
        (line < 0 || line >= sim::Hd44780::visible_lines || column < 0 || column >= sim::Hd44780::visible_columns)) {
        violated("cursor off the panel", report);
    }
}

bool is_read(const sim::ReportBytes& report) {
    if (report.size() < 2 || report[0] != 0) {
        return false;
    }
    const std::uint8_t command = report[1];
    return command == 0x03 || command == 0x04 || (command >= 0x14 && command <= 0x17);
}

// A read request gets exactly one reply, of the board's input length, echoing the command.
void check_replies(sim::UsbIoBoard& board, const sim::ReportBytes& report, std::size_t number,
                   std::size_t input_length) {
    const auto reply = board.next_input_report();
    if (reply.has_value() != is_read(report)) {
        violated(is_read(report) ? "a read request with no reply" : "a reply to a report that asked for none", number);
    }
    if (reply && (reply->size() != std::max<std::size_t>(input_length, 3) || (*reply)[0] != 0 || (*reply)[1] != report[1])) {
        violated("a reply that is not the board's", number);
    }
    if (board.next_input_report()) {
        violated("two replies to one report", number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lines = line_count(text);
    const std::size_t input_length = size == 0 ? 9 : data[0] % 16;
    sim::UsbIoBoard board(static_cast<std::uint16_t>(input_length));
    sim::ReportParser parser;
    std::size_t number = 0;
    const auto played = [&](sim::ReportParser::Event event) {
        if (event != sim::ReportParser::Event::none && (parser.line() == 0 || parser.line() > lines)) {
            violated("a line number outside the trace", number);
        }
        if (event != sim::ReportParser::Event::report) {
            return;
        }
        const sim::ReportBytes report(parser.report().begin(), parser.report().end());
        // As the virtual board writes it to its trace, less the newline.
        std::string written = sim::trace_line(report, 0.0);
        written.pop_back();
        const sim::ReportLine again = sim::parse_report_line(written);
        if (report.empty() || report.size() > sim::longest_report || again.kind != sim::ReportLine::Kind::report ||
            again.bytes != report) {
            violated("a report that does not read back as written", number);
        }
        board.receive_output_report(report);
        check_replies(board, report, number, input_length);
        check_controller(board.panel(), number);
        ++number;
    };
    for (const char c : text) {
        played(parser.take(c));
    }
    played(parser.finish());
    return 0;
}
