// morvel-lcd on Linux: the arguments are taken as UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "lcd_tool.h"
#include "local_clock.h"
#include "unopenable_board.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    LocalClockLines clock;
    const lcd_tool::System system{clock, unopenable_board_hint};
    lcd_tool::Output output;
    const int code = lcd_tool::run(args, system, output);
    std::fwrite(output.out.data(), 1, output.out.size(), stdout);
    std::fwrite(output.err.data(), 1, output.err.size(), stderr);
    return code;
}
