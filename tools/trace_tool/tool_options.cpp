#include "tool_options.h"

#include <cstdio>
#include <string>

#include "morvel_version.h"
#include "trace_tool.h"

namespace trace_tool {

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

}  // namespace trace_tool
