#include "tool_options.h"

#include <cstdio>
#include <string>

#include "morvel_version.h"
#include "trace_tool.h"

namespace trace_tool {
namespace {

constexpr std::string_view size_option = "--size";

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

}  // namespace

ToolOptions read_options(int argc, char** argv) {
    ToolOptions options;
    bool operands_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (operands_only || argument.size() < 2 || argument[0] != '-') {
            options.operands.push_back(argument);
        } else if (argument == "--") {
            operands_only = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "-V" || argument == "--version") {
            options.version = true;
        } else if (argument == size_option) {
            if (i + 1 < argc) {
                options.size = argv[++i];
            } else {
                options.size_without_value = true;
            }
        } else if (argument.starts_with(size_option) && argument[size_option.size()] == '=') {
            options.size = argument.substr(size_option.size() + 1);
        } else if (options.unknown.empty()) {
            options.unknown = argument;
        }
    }
    return options;
}

int answer_options(std::string_view tool, const ToolOptions& options, std::string_view help, std::string_view usage) {
    if (!options.unknown.empty()) {
        const std::string told = std::string(tool) + ": unknown option \"" + std::string(options.unknown) + "\"\n" +
                                 std::string(usage);
        std::fwrite(told.data(), 1, told.size(), stderr);
        return exit_usage;
    }
    if (options.help) {
        return write_standard_output(tool, help) ? 0 : exit_failed;
    }
    if (options.version) {
        return write_standard_output(tool, std::string(tool) + " " MORVEL_VERSION_TEXT "\n") ? 0 : exit_failed;
    }
    return -1;
}

bool set_glass(std::string_view tool, const ToolOptions& options, sim::UsbIoBoard& board) {
    if (options.size_without_value) {
        tell(tool, size_option, "needs a size, such as 20x4");
        return false;
    }
    if (options.size.empty() && options.size.data() == nullptr) {
        return true;
    }
    const std::size_t cross = options.size.find('x');
    int columns = 0;
    int lines = 0;
    if (cross == std::string_view::npos || !whole_number(options.size.substr(0, cross), columns) ||
        !whole_number(options.size.substr(cross + 1), lines) || !board.panel().set_glass(columns, lines)) {
        tell(tool, options.size,
             "not a panel size: 2 or 4 lines of 8 to 40 columns, at most 80 cells (16x2, 20x2, 24x2, 40x2, 16x4, 20x4)");
        return false;
    }
    return true;
}

}  // namespace trace_tool
