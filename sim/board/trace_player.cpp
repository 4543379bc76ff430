/*
 * Feeds trace text through the parser and plays each report at once, before the parser's next call
 * drops it. The first malformed line sets malformed_line_, which stops all later input.
 */
#include "trace_player.h"

namespace sim {

void play_report(UsbIoBoard& board, std::span<const std::uint8_t> report) {
    board.receive_output_report(report);
    while (board.next_input_report()) {
    }
}

bool TracePlayer::take(std::string_view bytes) {
    for (const char c : bytes) {
        if (malformed_line_ != 0 || !played(parser_.take(c))) {
            return false;
        }
    }
    return malformed_line_ == 0;
}

bool TracePlayer::finish() {
    return malformed_line_ == 0 && played(parser_.finish());
}

bool TracePlayer::played(ReportParser::Event event) {
    if (event == ReportParser::Event::malformed) {
        // The parser counts a line before reporting it, so this is at least 1 and 0 can stand for
        // no fault.
        malformed_line_ = parser_.line();
        return false;
    }
    if (event == ReportParser::Event::report) {
        play_report(board_, parser_.report());
    }
    return true;
}

}  // namespace sim
