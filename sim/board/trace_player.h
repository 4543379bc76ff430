// A report trace played into the emulated board as it arrives, as a host would that writes
// every report and reads no reply: the replies are dropped at once, so nothing piles up.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "report_stream.h"
#include "usbio_board.h"

namespace sim {

// One report written to the board, its replies dropped.
void play_report(UsbIoBoard& board, std::span<const std::uint8_t> report);

class TracePlayer {
public:
    explicit TracePlayer(UsbIoBoard& board) : board_(board) {}

    // The next bytes of the trace. False from the first malformed line on: the board gets
    // nothing from that line on.
    bool take(std::string_view bytes);
    // The end of the trace, whose last line may lack its newline.
    bool finish();

    // The first malformed line, counting from 1; 0 while there is none.
    std::uint64_t malformed_line() const { return malformed_line_; }
    // What is wrong with it.
    ReportParser::Fault fault() const { return parser_.fault(); }
    // The lines ended so far.
    std::uint64_t lines() const { return parser_.line(); }

private:
    bool played(ReportParser::Event event);

    UsbIoBoard& board_;
    ReportParser parser_;
    std::uint64_t malformed_line_ = 0;
};

}  // namespace sim
