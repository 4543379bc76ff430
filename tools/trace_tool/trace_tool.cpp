/*
 * Feeds a trace to a TracePlayer and reports failures. play_trace picks the descriptor and
 * play_descriptor pumps it in chunks until the end or the first failure. Whichever step fails
 * prints its own message through tell, so callers need only turn false into an exit status.
 */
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

std::string fault_text(sim::ReportParser::Fault fault) {
    switch (fault) {
    case sim::ReportParser::Fault::report_too_long:
        return "a report longer than " + std::to_string(sim::longest_report) + " bytes";
    case sim::ReportParser::Fault::comment_too_long:
        return "a comment longer than " + std::to_string(sim::longest_comment) + " bytes";
    case sim::ReportParser::Fault::carriage_return:
        return "a carriage return not ending the line";
    default:
        return "not a report (hex bytes apart by spaces)";
    }
}

// Reads the descriptor to its end through the player; false, told, at the first failure.
bool play_descriptor(std::string_view tool, std::string_view name, int descriptor, sim::TracePlayer& player) {
    // A chunk may end in the middle of a line, so one player must receive all chunks in order.
    std::array<char, chunk_size> chunk;
    for (;;) {
        const ssize_t got = read(descriptor, chunk.data(), chunk.size());
        // A read interrupted by a signal before any data arrived is simply tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            tell(tool, name, at_line(player.lines() + 1, problem("cannot read", errno)));
            return false;
        }
        // Zero bytes means end of input; finish() can still report a fault, so success is returned
        // only after it.
        const bool played = got == 0 ? player.finish()
                                     : player.take({chunk.data(), static_cast<std::size_t>(got)});
        if (!played) {
            tell(tool, name, at_line(player.malformed_line(), fault_text(player.fault())));
            return false;
        }
        if (got == 0) {
            return true;
        }
    }
}

}  // namespace

bool play_trace(std::string_view tool, std::string_view path, sim::UsbIoBoard& board) {
    sim::TracePlayer player(board);
    if (path == standard_input) {
        return play_descriptor(tool, standard_input_name, STDIN_FILENO, player);
    }
    // The view need not end in a null byte, so it is copied into a string for open.
    const int descriptor = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        tell(tool, path, problem("cannot open", errno));
        return false;
    }
    const bool played = play_descriptor(tool, path, descriptor, player);
    close(descriptor);
    return played;
}

// Closes stdout even after a failed write, so call it once, as the last output.
bool write_standard_output(std::string_view tool, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    // Saved before fclose, which may change errno; the first failure is the one told.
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
    // Built whole and written with one call, so the message is not put out piecemeal.
    const std::string line = std::string(tool) + ": " + std::string(what) + ": " + std::string(problem) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace trace_tool
