#include "trace_tool.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "trace_player.h"

namespace trace_tool {
namespace {

constexpr std::string_view standard_input_name = "<stdin>";
constexpr std::string_view standard_output_name = "<stdout>";
constexpr std::size_t chunk_size = 64 * 1024;

std::string at_line(std::uint64_t line, std::string_view problem) {
    return "line " + std::to_string(line) + ": " + std::string(problem);
}

// Reads the descriptor to its end through the player; false, told, at the first failure.
bool play_descriptor(std::string_view tool, std::string_view name, int descriptor, sim::TracePlayer& player) {
    std::array<char, chunk_size> chunk;
    for (;;) {
        const ssize_t got = read(descriptor, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            tell(tool, name, at_line(player.lines() + 1, problem("cannot read", errno)));
            return false;
        }
        const bool played = got == 0 ? player.finish()
                                     : player.take({chunk.data(), static_cast<std::size_t>(got)});
        if (!played) {
            tell(tool, name, at_line(player.malformed_line(), "not a report (hex bytes apart by spaces)"));
            return false;
        }
        if (got == 0) {
            return true;
        }
    }
}

}  // namespace

namespace {

bool whole_number(std::string_view digits, int& number) {
    if (digits.empty() || digits.size() > 3) {
        return false;
    }
    number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return false;
        }
        number = number * 10 + (digit - '0');
    }
    return true;
}

bool set_size(std::string_view size, sim::UsbIoBoard& board) {
    const std::size_t cross = size.find('x');
    int columns = 0;
    int lines = 0;
    return cross != std::string_view::npos && whole_number(size.substr(0, cross), columns) &&
           whole_number(size.substr(cross + 1), lines) && board.panel().set_glass(columns, lines);
}

}  // namespace

bool take_size_option(std::string_view tool, int& argc, char** argv, sim::UsbIoBoard& board) {
    constexpr std::string_view option = "--size";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        int taken = 0;
        std::string_view value;
        if (argument == option && i + 1 < argc) {
            value = argv[i + 1];
            taken = 2;
        } else if (argument.starts_with(option) && argument.size() > option.size() && argument[option.size()] == '=') {
            value = argument.substr(option.size() + 1);
            taken = 1;
        } else if (argument == option) {
            tell(tool, option, "needs a size, such as 20x4");
            return false;
        } else {
            continue;
        }
        if (!set_size(value, board)) {
            tell(tool, value,
                 "not a panel size: 2 or 4 lines of 8 to 40 columns, at most 80 cells (16x2, 20x2, 24x2, 40x2, 16x4, "
                 "20x4)");
            return false;
        }
        for (int rest = i; rest + taken <= argc; ++rest) {
            argv[rest] = argv[rest + taken];
        }
        argc -= taken;
        --i;
    }
    return true;
}

bool play_trace(std::string_view tool, std::string_view path, sim::UsbIoBoard& board) {
    sim::TracePlayer player(board);
    if (path == standard_input) {
        return play_descriptor(tool, standard_input_name, STDIN_FILENO, player);
    }
    const int descriptor = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        tell(tool, path, problem("cannot open", errno));
        return false;
    }
    const bool played = play_descriptor(tool, path, descriptor, player);
    close(descriptor);
    return played;
}

bool write_standard_output(std::string_view tool, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    const int error = errno;
    if (std::fclose(stdout) != 0 || !written) {
        tell(tool, standard_output_name, problem("cannot write", written ? errno : error));
        return false;
    }
    return true;
}

std::string problem(std::string_view what, int error) {
    return error != 0 ? std::string(what) + ": " + std::strerror(error) : std::string(what);
}

void tell(std::string_view tool, std::string_view what, std::string_view problem) {
    const std::string line = std::string(tool) + ": " + std::string(what) + ": " + std::string(problem) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace trace_tool
