// The command line both tools share: their operands, --size COLUMNSxLINES (or
// --size=COLUMNSxLINES) for the panel's glass, and -h/--help and -V/--version, which answer
// at once. "--" ends the options; "-" alone is an operand (standard input).
#pragma once

#include <string_view>
#include <vector>

#include "usbio_board.h"

namespace trace_tool {

struct ToolOptions {
    std::vector<std::string_view> operands;
    bool help = false;
    bool version = false;
    std::string_view unknown;  // the first option neither tool knows, if any
    std::string_view size;     // the value of --size, if given
    bool size_without_value = false;
};


ToolOptions read_options(int argc, char** argv);

// What a tool does with -h, -V or an unknown option, given its help and usage text: prints
// the help or "TOOL VERSION" to standard output (0, or exit_failed when that write fails),
// or tells the unknown option with the usage on standard error (exit_usage). -1 when none
// of them was given and the tool goes on.
int answer_options(std::string_view tool, const ToolOptions& options, std::string_view help, std::string_view usage);

// Gives the board's panel the glass --size asked for (16x2 without it). False, told, for a
// size one controller cannot drive or --size without a value.
bool set_glass(std::string_view tool, const ToolOptions& options, sim::UsbIoBoard& board);

}  // namespace trace_tool
