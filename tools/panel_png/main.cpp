// lcd-png [--size COLUMNSxLINES] OUTPUT.png [TRACE | -]: plays a report trace (the file, or
// standard input when it is absent or "-") into the emulated board and writes what its
// panel then shows as a PNG, drawn as the virtual board's window draws it. Exit 0 written;
// 1 a trace that cannot be read or has a malformed line (no picture is written then), or a
// picture that could not be written (an old picture is then left as it was); 2 a bad
// command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "panel_raster.h"
#include "png_file.h"
#include "tool_options.h"
#include "trace_tool.h"
#include "usbio_board.h"

namespace {

constexpr char tool[] = "lcd-png";
constexpr char usage[] = "usage: lcd-png [--size COLUMNSxLINES] OUTPUT.png [TRACE | -]\n";
constexpr char help[] =
    "usage: lcd-png [--size COLUMNSxLINES] OUTPUT.png [TRACE | -]\n"
    "Plays a trace of board reports into the emulated USB-IO board and its panel, and draws\n"
    "what the panel then shows into OUTPUT.png, as the virtual board's window draws it.\n"
    "Reads TRACE, or standard input when it is absent or \"-\". A trace has one report a\n"
    "line, its bytes in hex apart by spaces (\"00 13 41\"); \"#\" starts a comment; lines end\n"
    "with LF or CR LF. OUTPUT.png is replaced only once the new picture is whole; a\n"
    "device or a pipe is written in place; a symbolic link is not followed.\n"
    "\n"
    "      --size COLUMNSxLINES  the panel's glass, such as 20x4 (16x2 without it)\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 written, 1 a trace that cannot be read or has a malformed line, or a\n"
    "picture that could not be written, 2 bad usage.\n";

// The picture would be written over the trace it is drawn from.
bool is_the_trace(const std::string& output, std::string_view trace) {
    struct stat picture {};
    struct stat read_from {};
    if (stat(output.c_str(), &picture) != 0 || !S_ISREG(picture.st_mode)) {
        return false;
    }
    const int found = trace == trace_tool::standard_input ? fstat(STDIN_FILENO, &read_from)
                                                          : stat(std::string(trace).c_str(), &read_from);
    return found == 0 && picture.st_dev == read_from.st_dev && picture.st_ino == read_from.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
    const trace_tool::ToolOptions options = trace_tool::read_options(argc, argv);
    if (const int answered = trace_tool::answer_options(tool, options, help, usage); answered >= 0) {
        return answered;
    }
    if (options.operands.empty() || options.operands.size() > 2) {
        std::fputs(usage, stderr);
        return trace_tool::exit_usage;
    }
    const std::string output(options.operands[0]);
    const std::string_view trace = options.operands.size() == 2 ? options.operands[1] : trace_tool::standard_input;
    if (is_the_trace(output, trace)) {
        trace_tool::tell(tool, output, "is the trace itself; the picture needs another name");
        return trace_tool::exit_usage;
    }
    sim::UsbIoBoard board;
    if (!trace_tool::set_glass(tool, options, board)) {
        return trace_tool::exit_usage;
    }
    if (!trace_tool::play_trace(tool, trace, board)) {
        return trace_tool::exit_failed;
    }
    errno = 0;
    if (!panel_png::write_png(sim::render::draw_panel(sim::render::panel_state(board.panel())), output)) {
        if (errno == ELOOP) {
            trace_tool::tell(tool, output, "is a symbolic link, which lcd-png does not follow; name the picture itself");
        } else {
            trace_tool::tell(tool, output, trace_tool::problem("cannot write", errno));
        }
        return trace_tool::exit_failed;
    }
    return 0;
}
