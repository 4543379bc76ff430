// Any bytes as a report trace. Each line's verdict must match a second, plain reading of
// its text; each report must read back as the trace writer writes it; the board's replies
// must carry the latch asked for; after every report the emulated controller must hold what
// a model of the datasheet's controller fed the same strobes holds (datasheet_controller.h:
// both RAMs, the address counter after data transfers and cursor shifts, the entry mode,
// the display shift, four-bit bytes paired there), every panel read must give what that
// model says; and the board and its controller must stay in a state the chip can be in.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datasheet_controller.h"
#include "hd44780.h"
#include "report_stream.h"
#include "trace_line.h"
#include "usbio_board.h"

namespace {

[[noreturn]] void violated(const char* what, std::size_t report) {
    std::fprintf(stderr, "emulation fault after report %zu: %s\n", report, what);
    std::abort();
}

// The trace format read plainly, a whole line at a time: what the line must give.
struct PlainLine {
    enum class Kind { empty, report, malformed } kind = Kind::empty;
    sim::ReportBytes bytes;
};

// `text` is the line without its LF; `ended` says an LF ended it, not the end of the trace.
PlainLine plain_reading(std::string text, bool ended) {
    const PlainLine malformed{PlainLine::Kind::malformed, {}};
    if (ended && !text.empty() && text.back() == '\r') {
        text.pop_back();  // the CR of a CR LF line end
    }
    if (text.find('\r') != std::string::npos) {
        return malformed;
    }
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos) {
        if (text.size() - hash > sim::longest_comment) {
            return malformed;
        }
        text.resize(hash);
    }
    static constexpr std::string_view digits = "0123456789abcdef";
    PlainLine line{PlainLine::Kind::empty, {}};
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        for (; at < text.size() && text[at] != ' ' && text[at] != '\t'; ++at, ++length) {
            const char c = text[at] >= 'A' && text[at] <= 'F' ? static_cast<char>(text[at] - 'A' + 'a') : text[at];
            const std::size_t digit = digits.find(c);
            if (digit == std::string_view::npos) {
                return malformed;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        if (length > 2) {
            return malformed;
        }
        line.bytes.push_back(static_cast<std::uint8_t>(value));
    }
    if (line.bytes.size() > sim::longest_report) {
        return malformed;
    }
    if (!line.bytes.empty()) {
        line.kind = PlainLine::Kind::report;
    }
    return line;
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
std::optional<sim::ReportBytes> take_reply(sim::UsbIoBoard& board, const sim::ReportBytes& report, std::size_t number,
                                           std::size_t input_length) {
    auto reply = board.next_input_report();
    if (reply.has_value() != is_read(report)) {
        violated(is_read(report) ? "a read request with no reply" : "a reply to a report that asked for none", number);
    }
    if (reply && (reply->size() != std::max<std::size_t>(input_length, 3) || (*reply)[0] != 0 || (*reply)[1] != report[1])) {
        violated("a reply that is not the board's", number);
    }
    if (board.next_input_report()) {
        violated("two replies to one report", number);
    }
    return reply;
}

// The board as its wiring is written down, kept from the reports alone: the two port
// latches, port 1 carrying the panel's RS (bit 0) and the strobe's gate (bit 3).
struct Wiring {
    std::array<std::uint8_t, 2> latches{};

    bool strobed() const { return (latches[1] & 0x08) != 0; }
    bool data_register() const { return (latches[1] & 0x01) != 0; }
};

// A report that strobes the panel: an extended code 3 write or read with the marker set.
struct Strobe {
    bool write;
    bool register_select;
    std::uint8_t data_bus;  // written
};

std::optional<Strobe> strobe_of(const sim::ReportBytes& report, const Wiring& wiring) {
    if (report.size() < 2 || report[0] != 0 || (report[1] != 0x13 && report[1] != 0x17) || !wiring.strobed()) {
        return std::nullopt;
    }
    return Strobe{report[1] == 0x13, wiring.data_register(), report.size() > 2 ? report[2] : std::uint8_t{0}};
}

// The strobe played on the model too; the chip must then hold what the model holds.
void check_controller_against(fuzz_model::DatasheetController& model, const std::optional<Strobe>& strobe,
                              const std::optional<sim::ReportBytes>& reply, const sim::Hd44780& panel,
                              std::size_t number) {
    if (strobe && strobe->write) {
        model.write_strobe(strobe->register_select, strobe->data_bus);
    } else if (strobe) {
        const std::optional<std::uint8_t> expected = model.read_strobe(strobe->register_select);
        if (expected && (!reply || (*reply)[2] != *expected)) {
            violated("a panel read that does not give what the datasheet's controller holds", number);
        }
    }
    if (const char* what = model.difference(panel)) {
        violated(what, number);
    }
    model.settle(panel);
}

void check_latches(const sim::ReportBytes& report, Wiring& wiring, const std::optional<sim::ReportBytes>& reply,
                   const sim::UsbIoBoard& board, std::size_t number) {
    if (report.size() >= 2 && report[0] == 0) {
        const std::uint8_t value = report.size() > 2 ? report[2] : 0;
        if (report[1] == 0x01 || report[1] == 0x02) {
            wiring.latches[report[1] - 0x01] = value;
        }
        if ((report[1] == 0x03 || report[1] == 0x04) && reply && (*reply)[2] != wiring.latches[report[1] - 0x03]) {
            violated("a port read that does not carry the latch of the port asked for", number);
        }
    }
    if (board.port(0) != wiring.latches[0] || board.port(1) != wiring.latches[1]) {
        violated("a port latch that is not the value last written to it", number);
    }
}

// One line's verdict from the parser, to compare with the plain reading at its end.
struct Verdict {
    bool reported = false;
    bool malformed = false;
    sim::ReportBytes bytes;
};

void compare_readings(const Verdict& verdict, const std::string& text, bool ended, std::size_t number) {
    const PlainLine plain = plain_reading(text, ended);
    const bool same = plain.kind == PlainLine::Kind::malformed  ? verdict.malformed && !verdict.reported
                      : plain.kind == PlainLine::Kind::report ? verdict.reported && !verdict.malformed && verdict.bytes == plain.bytes
                                                              : !verdict.reported && !verdict.malformed;
    if (!same) {
        violated("a line whose reading differs from a plain reading of its hex", number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t input_length = size == 0 ? 9 : data[0] % 16;
    sim::UsbIoBoard board(static_cast<std::uint16_t>(input_length));
    sim::ReportParser parser;
    Wiring wiring;
    fuzz_model::DatasheetController controller;
    std::size_t number = 0;
    std::uint64_t line = 1;  // the line being read, counting from 1
    std::string line_text;
    Verdict verdict;
    const auto played = [&](sim::ReportParser::Event event) {
        if (event == sim::ReportParser::Event::none) {
            return;
        }
        if (parser.line() != line) {
            violated("an event named for another line", number);
        }
        if (event == sim::ReportParser::Event::malformed) {
            verdict.malformed = true;
            return;
        }
        const sim::ReportBytes report(parser.report().begin(), parser.report().end());
        verdict.reported = true;
        verdict.bytes = report;
        // As the virtual board writes it to its trace, less the newline.
        std::string written = sim::trace_line(report, 0.0);
        written.pop_back();
        const sim::ReportLine again = sim::parse_report_line(written);
        if (report.empty() || report.size() > sim::longest_report || again.kind != sim::ReportLine::Kind::report ||
            again.bytes != report) {
            violated("a report that does not read back as written", number);
        }
        const std::optional<Strobe> strobe = strobe_of(report, wiring);
        board.receive_output_report(report);
        const std::optional<sim::ReportBytes> reply = take_reply(board, report, number, input_length);
        check_latches(report, wiring, reply, board, number);
        check_controller_against(controller, strobe, reply, board.panel(), number);
        check_controller(board.panel(), number);
        ++number;
    };
    for (const char c : text) {
        played(parser.take(c));
        if (c == '\n') {
            compare_readings(verdict, line_text, true, number);
            line_text.clear();
            verdict = {};
            ++line;
        } else {
            line_text += c;
        }
    }
    played(parser.finish());
    if (!line_text.empty()) {
        compare_readings(verdict, line_text, false, number);
    }
    return 0;
}
