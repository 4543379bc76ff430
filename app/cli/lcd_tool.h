// morvel-lcd: the panel from a command line, through the same driver and panel sequences
// as the window, and the panel layer for what stays on the panel. Platform-free: main() of
// each system hands it the arguments as UTF-8 and its streams, clock and board listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "board_list.h"
#include "panel_script.h"

namespace morvel::lcd_tool {

enum ExitCode : int { shown = 0, no_board = 1, bad_usage = 2, write_failed = 3, board_in_use = 4, input_failed = 5 };
// The tool's own output could not be written: as other tools, 1.
inline constexpr int output_failed = 1;

// An argument in storage the caller owns and lets the tool write: a line is turned into
// panel codes where it lies.
using Argument = std::span<char>;

// Where the tool's text goes, UTF-8 in whole characters; each system's main() passes its
// standard streams, and tells after the run whether the output reached them.
class Output {
public:
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;

    // One of the tool's messages, its words in parts: a line on the error stream,
    // "morvel-lcd: " and the parts. An output with no use for the tool's name takes the words.
    virtual void message(std::initializer_list<std::string_view> parts) {
        err("morvel-lcd: ");
        for (const std::string_view part : parts) {
            err(part);
        }
        err("\n");
    }

protected:
    ~Output() = default;
};

// Standard input, as bytes.
class Input {
public:
    // Bytes read into room: more than 0, or 0 at the end of input, or below 0 when it
    // cannot be read.
    virtual std::ptrdiff_t read(std::span<char> room) = 0;
    // Waits at most milliseconds for input to read (or its end); true when read() will not
    // wait. An input that cannot tell says true.
    virtual bool wait(std::uint32_t milliseconds) = 0;

protected:
    ~Input() = default;
};

struct System {
    panel_script::LineSource& clock;  // line 0 the date, line 1 the time
    board_list::Discovery find_boards;  // the boards and their paths
    // What would let this user open a board the system refuses, told after "no board
    // found"; null where the listing has none to tell of. Valid until the next call.
    std::string_view (*refused_advice)();
    Input& input;
    std::uint64_t (*milliseconds_now)();  // a steady clock, for the feed's retries
    // Sleeps, where nothing else is waited for (the feed's scroll after its input ended, a
    // look for a board that is not there yet); null: the panel's wait.
    void (*sleep_ms)(std::uint32_t) = nullptr;
};

// args: the arguments after the program's name.
int run(std::span<const Argument> args, const System& system, Output& output);

}  // namespace morvel::lcd_tool
