#include "lcd_tool.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "checked_outlet.h"
#include "device_table.h"
#include "morvel_version.h"
#include "panel_driver.h"
#include "panel_text.h"
#include "tessel.h"

namespace lcd_tool {
namespace {

constexpr char help_text[] =
    "Usage: morvel-lcd [--board N] COMMAND [LINE1 [LINE2]]\n"
    "Puts text on the 2-line, 16-column panel of a USB-IO board, as the MORVEL window does.\n"
    "\n"
    "Commands:\n"
    "  show LINE1 [LINE2]  clear the panel and show the lines (no LINE2: line 2 stays blank)\n"
    "  clock               clear the panel and show the local date and time\n"
    "  init                initialise the panel; do this once after the board is powered\n"
    "  greet               show the greeting on both lines\n"
    "  bye                 clear the panel and show the farewell\n"
    "\n"
    "Options:\n"
    "  -b, --board N       use board N of the supported boards found, from 0 (default 0)\n"
    "  -h, --help          show this help\n"
    "  -V, --version       show the version\n"
    "\n"
    "A line may hold ASCII, halfwidth katakana (\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3...) and the panel's symbols"
    " \xC2\xB0 \xC2\xA5 \xE2\x86\x92 \xE2\x86\x90\n"
    "\xCE\xB1 \xCE\xB2 \xCE\xB5 \xCE\xBC \xCF\x83 \xCF\x81 \xCE\xB8 \xCF\x80 \xCE\xA3 \xCE\xA9"
    " \xC3\xA4 \xC3\xB6 \xC3\xBC \xC3\xB1 \xE2\x88\x9A \xE2\x88\x9E \xC3\xB7 \xC2\xA2 \xC2\xA3"
    " \xE5\x8D\x83 \xE4\xB8\x87 \xE5\x86\x86 \xE2\x96\x88. The panel shows \\ as"
    " \xC2\xA5 and ~ as \xE2\x86\x92.\n"
    "A line with any other character is refused, and then nothing is sent.\n"
    "A line longer than 16 characters is sent whole, as the window sends it; the panel\n"
    "shows its first 16. Put -- before a line that begins with -.\n"
    "\n"
    "Exit status: 0 shown, 1 no board found, 2 bad usage or text, 3 a write to the board\n"
    "failed (the board unplugged, for example).\n";

struct Request {
    std::vector<std::string> operands;  // the command, then its lines
    std::int32_t board = 0;
    bool help = false;
    bool version = false;
};

std::optional<std::int32_t> board_number(std::string_view text) {
    if (text.empty() || text.size() > 2) {
        return std::nullopt;
    }
    std::int32_t number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + (digit - '0');
    }
    return number < tessel::max_devices ? std::optional(number) : std::nullopt;
}

// Options anywhere before "--"; everything else, and everything after it, is an operand.
// Returns the problem, or an empty string.
std::string parse(const std::vector<std::string>& args, Request& request) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            request.operands.insert(request.operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    args.end());
            break;
        }
        if (arg == "-h" || arg == "--help") {
            request.help = true;
        } else if (arg == "-V" || arg == "--version") {
            request.version = true;
        } else if (arg == "-b" || arg == "--board" || arg.starts_with("--board=")) {
            std::string_view value;
            if (arg.starts_with("--board=")) {
                value = arg.substr(8);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return std::string(arg) + " needs a board number";
            }
            const std::optional<std::int32_t> number = board_number(value);
            if (!number) {
                return "the board number is 0 to " + std::to_string(tessel::max_devices - 1) + ", not \"" +
                       std::string(value) + "\"";
            }
            request.board = *number;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + std::string(arg) + " (put -- before a line that begins with -)";
        } else {
            request.operands.emplace_back(arg);
        }
    }
    return "";
}

class FixedLines final : public panel_script::LineSource {
public:
    explicit FixedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    PanelText line_text(std::int16_t line) override {
        return static_cast<std::size_t>(line) < lines_.size() ? PanelText(lines_[static_cast<std::size_t>(line)])
                                                              : PanelText();
    }

private:
    std::vector<std::string> lines_;
};

void run_show(const std::vector<std::string>& lines, const System&) {
    FixedLines fixed(lines);
    panel_script::show_lines(fixed);
}

void run_clock(const std::vector<std::string>&, const System& system) {
    panel_script::show_lines(system.clock);
}

void run_init(const std::vector<std::string>&, const System&) {
    panel_script::start();
}

void run_greet(const std::vector<std::string>&, const System&) {
    panel_script::greet();
}

void run_bye(const std::vector<std::string>&, const System&) {
    panel_script::shut_down();
}

struct Command {
    std::string_view name;
    std::size_t most_lines;  // show takes one or two; the others none
    void (*run)(const std::vector<std::string>& lines, const System& system);
};

constexpr Command commands[] = {
    {"show", 2, run_show}, {"clock", 0, run_clock}, {"init", 0, run_init}, {"greet", 0, run_greet}, {"bye", 0, run_bye},
};

const Command* find_command(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

int usage_error(Output& output, const std::string& problem) {
    output.err += "morvel-lcd: " + problem + "\nTry 'morvel-lcd --help'.\n";
    return bad_usage;
}

// Every line in panel codes, or the first line's problem.
std::string convert_lines(const std::vector<std::string>& typed, std::vector<std::string>& codes) {
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const panel_text::Conversion conversion = panel_text::to_panel_codes(typed[i]);
        if (!conversion.ok()) {
            return "line " + std::to_string(i + 1) + ": " + panel_text::describe_problem(conversion) +
                   "; nothing was sent";
        }
        codes.push_back(conversion.codes);
    }
    return "";
}

// The library's discovery, then the row asked for. Returns the exit code, shown if usable.
int select_board(std::int32_t board, const System& system, Output& output) {
    if (uio_find(0, 0, 0, 0) == -1) {
        output.err += "morvel-lcd: the system's HID library cannot be used\n";
        return no_board;
    }
    const std::int32_t count = -uio_getdevs(0, 0, 0, 0);
    if (count == 0) {
        output.err += "morvel-lcd: no USB-IO board found\n";
        const std::string why = system.why_no_board ? system.why_no_board() : "";
        if (!why.empty()) {
            output.err += "morvel-lcd: " + why + "\n";
        }
        return no_board;
    }
    if (board >= count) {
        output.err += "morvel-lcd: no board " + std::to_string(board) + ": " + std::to_string(count) +
                      (count == 1 ? " board" : " boards") + " found, numbered from 0\n";
        return no_board;
    }
    uio_seldev(board, 0, 0, 0);
    return shown;
}

}  // namespace

int run(const std::vector<std::string>& args, const System& system, Output& output) {
    Request request;
    const std::string problem = parse(args, request);
    if (!problem.empty()) {
        return usage_error(output, problem);
    }
    if (request.help) {
        output.out += help_text;
        return shown;
    }
    if (request.version) {
        output.out += "morvel-lcd " MORVEL_VERSION_TEXT "\n";
        return shown;
    }
    if (request.operands.empty()) {
        return usage_error(output, "no command given");
    }
    const Command* command = find_command(request.operands.front());
    if (command == nullptr) {
        return usage_error(output, "unknown command \"" + request.operands.front() + "\"");
    }
    const std::vector<std::string> typed(request.operands.begin() + 1, request.operands.end());
    if (typed.size() > command->most_lines || (command->most_lines > 0 && typed.empty())) {
        return usage_error(output, std::string(command->name) +
                                       (command->most_lines > 0 ? " takes one or two lines" : " takes no lines"));
    }
    std::vector<std::string> lines;
    const std::string text_problem = convert_lines(typed, lines);
    if (!text_problem.empty()) {
        return usage_error(output, text_problem);
    }

    // A fresh process: no control image sent yet, as at the program's start.
    last_control = no_control_image;
    aux_line = 0;
    if (const int selected = select_board(request.board, system, output); selected != shown) {
        return selected;
    }
    forget_panel_write_failure();
    command->run(lines, system);
    if (panel_write_failed()) {
        output.err += "morvel-lcd: a write to the board failed; was it unplugged?\n";
        return write_failed;
    }
    return shown;
}

}  // namespace lcd_tool
