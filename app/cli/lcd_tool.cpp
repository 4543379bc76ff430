/*
 * Takes one command of the tool from its arguments to its exit status. run parses the arguments
 * into a Request, checks the operand count against the command, and for show reads and converts
 * every line before it opens a board, so a refused line leaves the panel untouched. It then opens
 * the session, builds the display on it and hands over to the routine of the command. The first
 * step that fails ends the run with its status, so the order of the steps decides which of several
 * problems is told. Help, version and list finish before a board is opened.
 */
#include "lcd_tool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "board_session.h"
#include "bounded_text.h"
#include "help_text.h"
#include "line_reader.h"
#include "messages.h"
#include "morvel_version.h"
#include "number_text.h"
#include "panel_display.h"
#include "panel_driver.h"
#include "panel_runs.h"
#include "panel_text.h"
#include "panel_wait.h"
#include "supported_boards.h"

namespace morvel::lcd_tool {
namespace {

using number_text::milliseconds_of;
using number_text::most_delay_mult;
using number_text::number_of;

// Sizes the operand array and the arrays of ShowLines. run refuses more lines than the panel has
// before it indexes either, so a geometry with more than four lines would need this raised.
constexpr std::size_t most_lines = 4;

// The command and the lines after it. No command takes more than four lines, so operands
// past those are only counted.
struct Request {
    // One place more than the lines, for the command's name in front.
    std::array<Argument, most_lines + 1> operands{};
    std::size_t operand_count = 0;
    BoardChoice board;
    std::uint32_t wait_ms = 5000;
    std::uint32_t delay_ms = 2000;
    panel::Geometry geometry = panel::default_geometry;
    bool no_init = false;
    bool no_board_wait = false;
    std::int16_t delay_mult = 1;
    FeedOptions feed;
    bool help = false;
    bool version = false;

    void add_operand(Argument operand) {
        if (operand_count < operands.size()) {
            operands[operand_count] = operand;
        }
        // Counted even when there was no room, so the count can exceed what is stored: show with
        // six lines counts 7 and keeps 5. Check it before using it as an index or a length, as run
        // does.
        ++operand_count;
    }
};

std::string_view text_of(Argument arg) {
    return {arg.data(), arg.size()};
}

// A row (digits) or else a path.
bool parse_board(std::string_view value, Request& request, Output& output) {
    // A path made up of digits alone is taken for a row; written as ./3 it is a path.
    const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits) {
        if (value.empty()) {
            usage_error(output, {"--board takes a row from 0 or a path (morvel-lcd list shows both)"});
            return false;
        }
        request.board = {0, value};
        return true;
    }
    const std::optional<std::uint32_t> number = number_of(value, tessel::max_devices - 1);
    if (!number) {
        usage_error(output, {"the board number is 0 to ", decimal(tessel::max_devices - 1), ", not \"",
                             panel_text::echoed(value), "\""});
        return false;
    }
    request.board = {static_cast<std::int32_t>(*number), {}};
    return true;
}

// One option with a value: in its own argument after the name, or after "name=".
struct ValueOption {
    std::string_view short_name;
    std::string_view long_name;
};

constexpr ValueOption board_option{"-b", "--board"};
constexpr ValueOption wait_option{"-w", "--wait"};
constexpr ValueOption size_option{"-s", "--size"};
constexpr ValueOption delay_option{"", "--delay"};
constexpr ValueOption scroll_delay_option{"", "--scroll-delay"};
constexpr ValueOption refresh_option{"", "--refresh"};
constexpr ValueOption delay_mult_option{"", "--delay-mult"};

// Whether arg names the option; value then holds its value, or the parse fails.
bool takes(const ValueOption& option, std::span<const Argument> args, std::size_t& i, std::string_view& value,
           bool& failed, Output& output) {
    // The value may be joined to the long name alone: -w=3 is not matched here and ends as an
    // unknown option. A true result means that the option was recognised, not that value is set,
    // so callers must look at failed first.
    const std::string_view arg = text_of(args[i]);
    // The = has to follow the name directly, which keeps --delay from claiming --delay-mult=3.
    if (arg.size() > option.long_name.size() && arg.starts_with(option.long_name) &&
        arg[option.long_name.size()] == '=') {
        value = arg;
        value.remove_prefix(option.long_name.size() + 1);
        return true;
    }
    // Without the test for an empty short name, an empty argument would match every option that
    // has none.
    if (arg != option.long_name && (option.short_name.empty() || arg != option.short_name)) {
        return false;
    }
    if (i + 1 >= args.size()) {
        usage_error(output, {arg, " needs a value"});
        failed = true;
        return true;
    }
    // Moving i on keeps parse from reading the value again as an operand. The next argument is
    // taken whatever it looks like, even -- or another option.
    value = text_of(args[++i]);
    return true;
}

bool parse_seconds(std::string_view name, std::string_view value, std::uint32_t& milliseconds, Output& output) {
    const std::optional<std::uint32_t> number = milliseconds_of(value);
    if (!number) {
        usage_error(output, {name, " takes seconds, 0 to 86400, such as 5 or 0.2; not \"", panel_text::echoed(value),
                             "\""});
        return false;
    }
    milliseconds = *number;
    return true;
}

// Options anywhere before "--"; everything else, and everything after it, is an operand.
// False once the problem is told.
bool parse(std::span<const Argument> args, Request& request, Output& output) {
    // An option given twice keeps its last value, as each one simply overwrites its field of the
    // request.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = text_of(args[i]);
        std::string_view value;
        bool failed = false;
        if (arg == "--") {
            for (const Argument operand : args.subspan(i + 1)) {
                request.add_operand(operand);
            }
            break;
        }
        if (arg == "-h" || arg == "--help") {
            request.help = true;
        } else if (arg == "-V" || arg == "--version") {
            request.version = true;
        } else if (arg == "--no-init") {
            request.no_init = true;
        } else if (arg == "--no-board-wait") {
            request.no_board_wait = true;
        } else if (arg == "--scroll") {
            request.feed.scroll = true;
        } else if (takes(scroll_delay_option, args, i, value, failed, output)) {
            if (failed || !parse_seconds("--scroll-delay", value, request.feed.scroll_ms, output)) {
                return false;
            }
            // With 0 the next scroll step would be due again at once, and the loop of run_feed
            // would turn without ever waiting.
            if (request.feed.scroll_ms == 0) {
                usage_error(output, {"--scroll-delay takes more than 0 seconds"});
                return false;
            }
        } else if (takes(refresh_option, args, i, value, failed, output)) {
            // Here 0 is accepted and means no rewriting, since run_feed acts on refresh_ms only
            // above 0.
            if (failed || !parse_seconds("--refresh", value, request.feed.refresh_ms, output)) {
                return false;
            }
        } else if (takes(delay_mult_option, args, i, value, failed, output)) {
            if (failed) {
                return false;
            }
            const std::optional<std::uint32_t> multiplier = number_of(value, most_delay_mult);
            if (!multiplier || *multiplier == 0) {
                usage_error(output, {"--delay-mult takes a whole number from 1 to ", decimal(most_delay_mult), ", not \"",
                                     panel_text::echoed(value), "\""});
                return false;
            }
            request.delay_mult = static_cast<std::int16_t>(*multiplier);
        } else if (takes(board_option, args, i, value, failed, output)) {
            if (failed || !parse_board(value, request, output)) {
                return false;
            }
        } else if (takes(wait_option, args, i, value, failed, output)) {
            if (failed || !parse_seconds("--wait", value, request.wait_ms, output)) {
                return false;
            }
        } else if (takes(delay_option, args, i, value, failed, output)) {
            if (failed || !parse_seconds("--delay", value, request.delay_ms, output)) {
                return false;
            }
        } else if (takes(size_option, args, i, value, failed, output)) {
            if (failed) {
                return false;
            }
            if (!panel::parse_geometry(value, request.geometry)) {
                usage_error(output, {"--size ", panel_text::echoed(value), ": ", panel::not_a_size,
                                     panel::supported_sizes});
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            usage_error(output, {"unknown option ", panel_text::echoed(arg), " (put -- before a line that begins with -)"});
            return false;
        } else {
            // A lone - comes here too, being too short for the test above; read_dash_lines gives
            // it its meaning.
            request.add_operand(args[i]);
        }
    }
    return true;
}

enum class Kind { show, clock, init, greet, bye, feed, list, charmap };

struct Command {
    std::string_view name;
    Kind kind;
    bool takes_lines;  // show: one line up to the panel's lines; the others none
};

// run looks the first operand up here by its exact name. A new entry needs a case in the switch of
// run, or it ends up in run_script.
constexpr Command commands[] = {
    {"show", Kind::show, true},   {"clock", Kind::clock, false}, {"init", Kind::init, false},
    {"greet", Kind::greet, false}, {"bye", Kind::bye, false},     {"feed", Kind::feed, false},
    {"list", Kind::list, false},   {"charmap", Kind::charmap, false},
};

const Command* find_command(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// The lines show was given, "-" read from standard input, each in room of its own.
struct ShowLines {
    std::array<std::array<char, 512>, most_lines> room{};
    // An entry points either at the caller's argument or into room above, so a copy of this struct
    // would still refer to the first one's bytes. Pass it by reference.
    std::array<Argument, most_lines> typed{};
    std::array<std::string_view, most_lines> codes{};
};

// False once it is told that standard input cannot be read.
bool read_dash_lines(std::span<const Argument> operands, ShowLines& lines, LineReader& reader, Output& output) {
    for (std::size_t i = 0; i < operands.size(); ++i) {
        if (text_of(operands[i]) != "-") {
            lines.typed[i] = operands[i];
            continue;
        }
        std::span<char> line;
        const LineReader::Got got = reader.next(line);
        if (got == LineReader::Got::failed) {
            input_error(output);
            return false;
        }
        // Input that ends before the line gives an empty line, as a command that printed
        // nothing would have it.
        if (got == LineReader::Got::end) {
            line = {};
        }
        std::copy(line.begin(), line.end(), lines.room[i].begin());
        lines.typed[i] = std::span(lines.room[i].data(), line.size());
    }
    return true;
}

// Every line turned into panel codes where it lies, or false once the first line's problem
// is told.
bool convert_lines(std::size_t count, ShowLines& lines, Output& output) {
    // Lines before the refused one are already converted in their own bytes, which does no harm
    // because the run ends there. The message counts lines from 1.
    for (std::size_t i = 0; i < count; ++i) {
        const panel_text::Conversion conversion = panel_text::to_panel_codes(lines.typed[i]);
        if (!conversion.ok()) {
            usage_error(output, {"line ", decimal(i + 1), ": ", panel_text::describe_problem(conversion),
                                 "; nothing was sent"});
            return false;
        }
        lines.codes[i] = conversion.codes;
    }
    return true;
}

int show_frame(panel::Display& display, Output& output) {
    if (!display.flush()) {
        return write_error(output, display.bus().failure());
    }
    return shown;
}

// greet and bye start the panel first, as the other commands do, unless it was started.
int run_script(Kind kind, bool no_init, panel::PanelBus& bus, Output& output) {
    // Clears what an earlier write may have left, so that failed() below speaks for this script
    // alone.
    bus.forget_failure();
    bus.select_row();
    // init starts the panel even with --no-init, since starting it is all that command does.
    if (kind == Kind::init || !no_init) {
        panel_script::start(bus);
    }
    switch (kind) {
    case Kind::greet:
        panel_script::greet(bus);
        break;
    case Kind::bye:
        panel_script::shut_down(bus);
        break;
    default:
        break;
    }
    // One check at the end is enough because the bus remembers a failure; the steps of the script
    // are not checked one by one.
    if (bus.failed()) {
        return write_error(output, bus.failure());
    }
    return shown;
}

constexpr std::uint32_t board_look_ms = 1000;

// The board for the run. A feed started before its board is there (a service at boot,
// before the board is enumerated) says so once and looks again once a second, unless told
// not to wait.
int open_board(BoardSession& session, const Request& request, bool feed, const System& system, Output& output) {
    int opened = session.open(request.board, request.wait_ms);
    // A missing board is the one result worth waiting for. Any other, such as a board in use, goes
    // back to the caller at once, and it ends the loop below in the same way.
    if (opened != no_board || !feed || request.no_board_wait) {
        return opened;
    }
    tell(output, {"the feed waits for the board and looks again once a second"});
    // There is no limit on the number of looks: the loop runs until open gives something other
    // than no_board.
    while (opened == no_board) {
        // sleep_ms may be left null by the caller; the panel's own wait then stands in.
        if (system.sleep_ms != nullptr) {
            system.sleep_ms(board_look_ms);
        } else {
            panel::wait_ms(board_look_ms);
        }
        opened = session.open(request.board, request.wait_ms, false);
    }
    if (opened == shown) {
        tell(output, {"the board is there"});
    }
    return opened;
}

}  // namespace

int run(std::span<const Argument> args, const System& system, Output& output) {
    Request request;
    if (!parse(args, request, output)) {
        return bad_usage;
    }
    if (request.help) {
        output.out(help_text);
        return shown;
    }
    if (request.version) {
        output.out(version_text);
        return shown;
    }
    if (request.operand_count == 0) {
        return usage_error(output, {"no command given"});
    }
    const std::string_view name = text_of(request.operands.front());
    const Command* command = find_command(name);
    if (command == nullptr) {
        return usage_error(output, {"unknown command \"", panel_text::echoed(name), "\""});
    }
    // Cannot wrap below zero, as a count of 0 has returned above.
    const std::size_t typed_count = request.operand_count - 1;
    const std::size_t panel_lines = static_cast<std::size_t>(request.geometry.lines);
    // The limit is the line count of the chosen size, known only now that all options are parsed,
    // so --size may stand after the lines. Three lines are refused at 16x2 and accepted at 16x4.
    if (command->takes_lines && (typed_count == 0 || typed_count > panel_lines)) {
        return usage_error(output, {command->name, panel_lines == 2 ? " takes one or two lines" : " takes one to four lines"});
    }
    if (!command->takes_lines && typed_count > 0) {
        return usage_error(output, {command->name, " takes no lines"});
    }
    if (command->kind == Kind::list) {
        return list_boards(system, output);
    }

    LineReader reader(system.input);
    ShowLines lines;
    if (command->kind == Kind::show) {
        // In range because typed_count was checked against the panel's lines above; operands
        // itself holds no more than the name and four lines.
        const std::span<const Argument> operands = std::span(request.operands).subspan(1, typed_count);
        // Input is read before the board is opened, so a slow command feeding show does not keep
        // the board from other programs meanwhile.
        if (!read_dash_lines(operands, lines, reader, output)) {
            return input_failed;
        }
        if (!convert_lines(typed_count, lines, output)) {
            return bad_usage;
        }
    }

    // Declared before the display, which is built on it, so that it is destroyed after the
    // display.
    BoardSession session(system, output);
    if (const int opened = open_board(session, request, command->kind == Kind::feed, system, output);
        opened != shown) {
        return opened;
    }
    // A new process cannot know whether the panel was started: the first frame starts it
    // unless the caller says it was.
    panel::Display display(request.geometry, session, panel::PanelBus(session.row()),
                           request.no_init ? panel::PanelState::started : panel::PanelState::unknown);
    // Has to come before the first write, or the panel would be started without the requested
    // multiplier.
    display.bus().set_delay_mult(request.delay_mult);
    switch (command->kind) {
    case Kind::show:
        for (std::size_t i = 0; i < typed_count; ++i) {
            display.write(0, static_cast<int>(i), lines.codes[i]);
        }
        return show_frame(display, output);
    case Kind::clock:
        // The clock fills two lines whatever the size, so on a four-line panel it writes nothing
        // to the lower two.
        for (std::int16_t line = 0; line < 2; ++line) {
            const panel::PanelText text = system.clock.line_text(line);
            // Up to the first zero byte, without substr, which could throw.
            const std::size_t end = text.find('\0');
            display.write(0, line, std::string_view(text.data(), end == panel::PanelText::npos ? text.size() : end));
        }
        return show_frame(display, output);
    case Kind::feed:
        return run_feed(display, reader, system, output, request.feed);
    case Kind::charmap:
        return run_charmap(display, request.delay_ms, output);
    default:
        // init, greet and bye come here. They write to the bus directly instead of drawing a
        // frame, so the start is decided by no_init in run_script and not by the state given to
        // the display.
        return run_script(command->kind, request.no_init, display.bus(), output);
    }
}

}  // namespace morvel::lcd_tool
