// lcd-replay [--size COLUMNSxLINES] [TRACE | -]: replays a trace of board reports through the
// emulated USB-IO board and prints what the panel holds afterwards (a 16x2 glass unless
// --size says otherwise). Reads the file TRACE, or standard input when it is absent or "-". Exit 0 printed, 1 a trace that cannot be read or has a malformed
// line, or output that could not be written; 2 a bad command line.
#include <cstdio>

#include "panel_state_text.h"
#include "trace_tool.h"
#include "usbio_board.h"

namespace {
constexpr char tool[] = "lcd-replay";
}

int main(int argc, char** argv) {
    sim::UsbIoBoard board;
    if (!trace_tool::take_size_option(tool, argc, argv, board)) {
        return trace_tool::exit_usage;
    }
    if (argc > 2) {
        std::fputs("usage: lcd-replay [--size COLUMNSxLINES] [TRACE | -]\n", stderr);
        return trace_tool::exit_usage;
    }
    if (!trace_tool::play_trace(tool, argc == 2 ? argv[1] : trace_tool::standard_input, board)) {
        return trace_tool::exit_failed;
    }
    return trace_tool::write_standard_output(tool, sim::panel_state_text(board.panel())) ? 0 : trace_tool::exit_failed;
}
