/*
 * Turns the command line into a ToolOptions and then acts on it. read_options only records what it
 * finds and prints nothing. answer_options then settles an unknown option, help or version, and
 * set_glass applies the size to the board. The stored views point into argv or literals, so
 * nothing is copied.
 */
#include "tool_options.h"

#include <cstdio>
#include <string>

#include "morvel_version.h"
#include "panel_geometry.h"
#include "trace_tool.h"

namespace trace_tool {
namespace {

constexpr std::string_view size_option = "--size";

}  // namespace

ToolOptions read_options(int argc, char** argv) {
    ToolOptions options;
    bool operands_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" or an empty argument is shorter than two characters, so it counts as an
        // operand.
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
                // The next argument is taken whatever it looks like, so "--size -h" makes "-h" the
                // size.
                options.size = argv[++i];
            } else {
                options.size_without_value = true;
            }
        } else if (argument.starts_with(size_option) && argument[size_option.size()] == '=') {
            // "--size=20x4" gives "20x4"; "--sizes" has no "=" at index 6 and falls through to
            // unknown.
            options.size = argument.substr(size_option.size() + 1);
        } else if (options.unknown.empty()) {
            options.unknown = argument;
        }
    }
    return options;
}

// An unknown option wins over help, and help over version.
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
    // Only a size never given has null data; "--size=" leaves an empty view into argv, which goes
    // on to be parsed.
    if (options.size.empty() && options.size.data() == nullptr) {
        return true;
    }
    // The size rule is the panel's; the emulated controller keeps its own check of what it
    // can drive, and the two must agree.
    morvel::panel::Geometry geometry;
    if (!morvel::panel::parse_geometry(options.size, geometry) || !board.panel().set_glass(geometry.columns, geometry.lines)) {
        const std::string problem = std::string(morvel::panel::not_a_size) + std::string(morvel::panel::supported_sizes);
        tell(tool, std::string(size_option) + " " + std::string(options.size), problem);
        return false;
    }
    return true;
}

}  // namespace trace_tool
