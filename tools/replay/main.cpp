// lcd-replay [--size COLUMNSxLINES] [TRACE | -]: replays a trace of board reports through
// the emulated USB-IO board and prints what the panel holds afterwards. Reads the file
// TRACE, or standard input when it is absent or "-". Exit 0 printed, 1 a trace that cannot
// be read or has a malformed line, or output that could not be written; 2 a bad command
// line.
#include <cstdio>

#include "panel_state_text.h"
#include "tool_options.h"
#include "trace_tool.h"
#include "usbio_board.h"

namespace {

constexpr char tool[] = "lcd-replay";
constexpr char usage[] = "usage: lcd-replay [--size COLUMNSxLINES] [TRACE | -]\n";
constexpr char help[] =
    "usage: lcd-replay [--size COLUMNSxLINES] [TRACE | -]\n"
    "Plays a trace of board reports into the emulated USB-IO board and its panel, and prints\n"
    "what the panel then holds. Reads TRACE, or standard input when it is absent or \"-\".\n"
    "A trace has one report a line, its bytes in hex apart by spaces (\"00 13 41\"); \"#\"\n"
    "starts a comment; lines end with LF or CR LF. Reading stops at the first malformed line.\n"
    "\n"
    "      --size COLUMNSxLINES  the panel's glass, such as 20x4 (16x2 without it)\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 printed, 1 a trace that cannot be read or has a malformed line, or output\n"
    "that could not be written, 2 bad usage.\n";

}  // namespace

int main(int argc, char** argv) {
    const trace_tool::ToolOptions options = trace_tool::read_options(argc, argv);
    if (const int answered = trace_tool::answer_options(tool, options, help, usage); answered >= 0) {
        return answered;
    }
    if (options.operands.size() > 1) {
        std::fputs(usage, stderr);
        return trace_tool::exit_usage;
    }
    sim::UsbIoBoard board;
    if (!trace_tool::set_glass(tool, options, board)) {
        return trace_tool::exit_usage;
    }
    if (!trace_tool::play_trace(tool, options.operands.empty() ? trace_tool::standard_input : options.operands[0],
                                board)) {
        return trace_tool::exit_failed;
    }
    return trace_tool::write_standard_output(tool, sim::panel_state_text(board.panel())) ? 0 : trace_tool::exit_failed;
}
