// morvel-lcd: the panel from a command line, through the same driver and panel sequences
// as the window. Platform-free: main() of each system hands it the arguments as UTF-8.
#pragma once

#include <span>
#include <string_view>

#include "panel_script.h"

namespace lcd_tool {

enum ExitCode : int { shown = 0, no_board = 1, bad_usage = 2, write_failed = 3 };

// An argument in storage the caller owns and lets the tool write: a line is turned into
// panel codes where it lies.
using Argument = std::span<char>;

// Where the tool's text goes, UTF-8 in whole characters; each system's main() passes its
// standard streams.
class Output {
public:
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;

protected:
    ~Output() = default;
};

struct System {
    panel_script::LineSource& clock;  // line 0 the date, line 1 the time
    // Added after "no board found" when the system can tell more (a supported board that is
    // attached but cannot be opened); empty when it cannot. Valid until the next call.
    std::string_view (*why_no_board)();
};

// args: the arguments after the program's name.
int run(std::span<const Argument> args, const System& system, Output& output);

}  // namespace lcd_tool
