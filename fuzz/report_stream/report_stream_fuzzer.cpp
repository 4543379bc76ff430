// Any bytes as a report trace. Each line's verdict must match a second, plain reading of
// its text; each report must read back as the trace writer writes it; the board's replies
// must carry the latch asked for; every panel data write and read must store or give the
// byte at the address counter and move the counter as the datasheet's address map says,
// from a table of that map kept here apart from the emulator; and the board and its
// controller must stay in a state the chip can be in after every report.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// The controller's display data RAM as the datasheet maps it: runs of addresses, each run's
// cells one after another in the chip's memory, the address counter going from a run's end
// to the next run's start (and from the last run to the first), the other way when it
// counts down. Addresses outside the runs are not the chip's to define.
struct AddressRun {
    std::uint8_t first;
    std::uint8_t last;
};
constexpr AddressRun one_line_runs[] = {{0x00, 0x4F}};
constexpr AddressRun two_line_runs[] = {{0x00, 0x27}, {0x40, 0x67}};
constexpr int cgram_addresses = 64;

struct Step {
    std::size_t cell;  // index into the chip's DDRAM or CGRAM
    std::uint8_t next;  // the address counter afterwards
};

std::optional<Step> datasheet_step(bool cgram, bool two_lines, std::uint8_t address, bool up) {
    if (cgram) {
        if (address >= cgram_addresses) {
            return std::nullopt;
        }
        return Step{address, static_cast<std::uint8_t>((address + (up ? 1 : cgram_addresses - 1)) % cgram_addresses)};
    }
    const std::span<const AddressRun> runs = two_lines ? std::span<const AddressRun>(two_line_runs)
                                                       : std::span<const AddressRun>(one_line_runs);
    std::size_t cell = 0;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const AddressRun& here = runs[run];
        if (address >= here.first && address <= here.last) {
            const AddressRun& after = runs[(run + 1) % runs.size()];
            const AddressRun& before = runs[(run + runs.size() - 1) % runs.size()];
            const std::uint8_t next = up ? (address == here.last ? after.first : static_cast<std::uint8_t>(address + 1))
                                         : (address == here.first ? before.last : static_cast<std::uint8_t>(address - 1));
            return Step{cell + (address - here.first), next};
        }
        cell += static_cast<std::size_t>(here.last - here.first + 1);
    }
    return std::nullopt;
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

// What the controller held before a report that moves a byte through its data register.
struct Transfer {
    bool write;
    std::uint8_t value;  // written
    Step step;
    bool cgram;
    std::uint8_t held;   // at the cell before
};

std::optional<Transfer> data_transfer(const sim::ReportBytes& report, const Wiring& wiring, const sim::Hd44780& panel) {
    if (report.size() < 2 || report[0] != 0 || (report[1] != 0x13 && report[1] != 0x17) || !wiring.strobed() ||
        !wiring.data_register() || !panel.eight_bit()) {
        return std::nullopt;  // a four-bit byte takes two strobes, whose pairing is the chip's state
    }
    const auto step = datasheet_step(panel.addressing_cgram(), panel.two_lines(), panel.address_counter(), panel.increment());
    if (!step) {
        return std::nullopt;
    }
    const bool cgram = panel.addressing_cgram();
    const std::uint8_t held = cgram ? panel.cgram()[step->cell] : panel.ddram()[step->cell];
    return Transfer{report[1] == 0x13, report.size() > 2 ? report[2] : std::uint8_t{0}, *step, cgram, held};
}

void check_transfer(const Transfer& transfer, const std::optional<sim::ReportBytes>& reply, const sim::Hd44780& panel,
                    std::size_t number) {
    if (panel.addressing_cgram() != transfer.cgram) {
        violated("a data transfer that changed the RAM addressed", number);
    }
    if (panel.address_counter() != transfer.step.next) {
        violated("the address counter after a data transfer is not the datasheet's next address", number);
    }
    const std::uint8_t now = transfer.cgram ? panel.cgram()[transfer.step.cell] : panel.ddram()[transfer.step.cell];
    if (transfer.write && now != transfer.value) {
        violated("a written byte does not read back from its address", number);
    }
    if (!transfer.write && (now != transfer.held || !reply || (*reply)[2] != transfer.held)) {
        violated("a data read that does not give the byte at its address", number);
    }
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
        const std::optional<Transfer> transfer = data_transfer(report, wiring, board.panel());
        board.receive_output_report(report);
        const std::optional<sim::ReportBytes> reply = take_reply(board, report, number, input_length);
        check_latches(report, wiring, reply, board, number);
        if (transfer) {
            check_transfer(*transfer, reply, board.panel(), number);
        }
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
