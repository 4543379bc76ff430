// morvel-lcd on Linux: the arguments are taken as UTF-8.
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "lcd_tool.h"
#include "local_clock.h"
#include "unopenable_board.h"

namespace {

class StandardStreams final : public lcd_tool::Output {
public:
    void out(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
    void err(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

}  // namespace

int main(int argc, char** argv) {
    // The tool writes a message in parts: buffered, it goes out in one write at the end.
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    // The strings of argv are the program's to change: lines become panel codes in place.
    std::vector<lcd_tool::Argument> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i], std::strlen(argv[i]));
    }
    LocalClockLines clock;
    const lcd_tool::System system{clock, unopenable_board_hint};
    StandardStreams output;
    return lcd_tool::run(args, system, output);
}
