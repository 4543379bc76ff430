// lcd-png [--size COLUMNSxLINES] OUTPUT.png [TRACE | -]: plays a report trace (the file, or
// standard input when it is absent or "-") into the emulated board and writes what its panel
// then shows as a PNG, drawn as the virtual board's window draws it (a 16x2 glass unless
// --size says otherwise). Exit 0 written; 1 a trace that cannot be
// read or has a malformed line (no picture is written then), or a picture that could not
// be written; 2 a bad command line.
#include <cerrno>
#include <cstdio>

#include "panel_raster.h"
#include "png_file.h"
#include "trace_tool.h"
#include "usbio_board.h"

namespace {
constexpr char tool[] = "lcd-png";
}

int main(int argc, char** argv) {
    sim::UsbIoBoard board;
    if (!trace_tool::take_size_option(tool, argc, argv, board)) {
        return trace_tool::exit_usage;
    }
    if (argc < 2 || argc > 3) {
        std::fputs("usage: lcd-png [--size COLUMNSxLINES] OUTPUT.png [TRACE | -]\n", stderr);
        return trace_tool::exit_usage;
    }
    if (!trace_tool::play_trace(tool, argc == 3 ? argv[2] : trace_tool::standard_input, board)) {
        return trace_tool::exit_failed;
    }
    errno = 0;
    if (!panel_png::write_png(sim::render::draw_panel(sim::render::panel_state(board.panel())), argv[1])) {
        trace_tool::tell(tool, argv[1], trace_tool::problem("cannot write", errno));
        return trace_tool::exit_failed;
    }
    return 0;
}
