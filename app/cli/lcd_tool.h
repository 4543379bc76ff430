// morvel-lcd: the panel from a command line, through the same driver and panel sequences
// as the window. Platform-free: main() of each system hands it the arguments as UTF-8.
#pragma once

#include <string>
#include <vector>

#include "panel_script.h"

namespace lcd_tool {

enum ExitCode : int { shown = 0, no_board = 1, bad_usage = 2, write_failed = 3 };

struct System {
    panel_script::LineSource& clock;  // line 0 the date, line 1 the time
    // Added after "no board found" when the system can tell more (a supported board that is
    // attached but cannot be opened); empty when it cannot.
    std::string (*why_no_board)();
};

struct Output {
    std::string out;
    std::string err;
};

// args: the arguments after the program's name.
int run(const std::vector<std::string>& args, const System& system, Output& output);

}  // namespace lcd_tool
