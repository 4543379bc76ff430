// What lcd-replay and lcd-png share: the trace named on the command line played into the
// emulated board, and every failure told on standard error as "TOOL: FILE: ...", after
// which the tool exits with exit_failed.
#pragma once

#include <string>
#include <string_view>

#include "usbio_board.h"

namespace trace_tool {

inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;

inline constexpr std::string_view standard_input = "-";

// Plays the trace at `path` (standard_input: the standard input) into the board, reading it
// as it comes. False, told, when it cannot be opened or read or has a malformed line.
bool play_trace(std::string_view tool, std::string_view path, sim::UsbIoBoard& board);

// Writes the text to standard output and closes it. False, told, when any of it did not
// get there, a failure at the close included.
bool write_standard_output(std::string_view tool, std::string_view text);

// "WHAT: the system's text for error", or WHAT alone when error is 0.
std::string problem(std::string_view what, int error);

// "TOOL: WHAT: PROBLEM" and a newline on standard error.
void tell(std::string_view tool, std::string_view what, std::string_view problem);

}  // namespace trace_tool
