// The tool's messages, each worded as its output takes them (Output::message).
#pragma once

#include <initializer_list>
#include <string_view>

#include "bounded_text.h"
#include "lcd_tool.h"
#include "panel_text.h"
#include "unopenable_board.h"

namespace morvel::lcd_tool {

inline void tell(Output& output, std::initializer_list<std::string_view> parts) {
    output.message(parts);
}

inline int usage_error(Output& output, std::initializer_list<std::string_view> problem) {
    tell(output, problem);
    output.err("Try 'morvel-lcd --help'.\n");
    return bad_usage;
}

// A write that did not reach the board ends the command: exit 3.
inline int write_error(Output& output, const panel::WriteFailure& failure) {
    tell(output, {board_list::write_failed(failure), "; was it unplugged?"});
    return write_failed;
}

inline int input_error(Output& output) {
    tell(output, {"standard input cannot be read"});
    return input_failed;
}

}  // namespace morvel::lcd_tool
