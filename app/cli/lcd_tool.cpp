#include "lcd_tool.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "bounded_text.h"
#include "morvel_version.h"
#include "panel_driver.h"
#include "panel_outlet.h"
#include "panel_text.h"
#include "supported_boards.h"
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

// The command and the lines after it. No command takes more than two lines, so operands
// past those are only counted.
struct Request {
    std::array<Argument, 3> operands{};
    std::size_t operand_count = 0;
    std::int32_t board = 0;
    bool help = false;
    bool version = false;

    void add_operand(Argument operand) {
        if (operand_count < operands.size()) {
            operands[operand_count] = operand;
        }
        ++operand_count;
    }
};

std::string_view text_of(Argument arg) {
    return {arg.data(), arg.size()};
}

// One line on the error stream: "morvel-lcd: " and the parts.
void tell(Output& output, std::initializer_list<std::string_view> parts) {
    output.err("morvel-lcd: ");
    for (const std::string_view part : parts) {
        output.err(part);
    }
    output.err("\n");
}

int usage_error(Output& output, std::initializer_list<std::string_view> problem) {
    tell(output, problem);
    output.err("Try 'morvel-lcd --help'.\n");
    return bad_usage;
}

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
// False once the problem is told.
bool parse(std::span<const Argument> args, Request& request, Output& output) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = text_of(args[i]);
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
        } else if (arg == "-b" || arg == "--board" || arg.starts_with("--board=")) {
            std::string_view value = arg;
            if (arg.starts_with("--board=")) {
                value.remove_prefix(8);
            } else if (i + 1 < args.size()) {
                value = text_of(args[++i]);
            } else {
                usage_error(output, {arg, " needs a board number"});
                return false;
            }
            const std::optional<std::int32_t> number = board_number(value);
            if (!number) {
                usage_error(output,
                            {"the board number is 0 to ", decimal(tessel::max_devices - 1), ", not \"", value, "\""});
                return false;
            }
            request.board = *number;
        } else if (arg.size() > 1 && arg[0] == '-') {
            usage_error(output, {"unknown option ", arg, " (put -- before a line that begins with -)"});
            return false;
        } else {
            request.add_operand(args[i]);
        }
    }
    return true;
}

class FixedLines final : public panel_script::LineSource {
public:
    explicit FixedLines(std::span<const PanelText> lines) : lines_(lines) {}
    PanelText line_text(std::int16_t line) override {
        return static_cast<std::size_t>(line) < lines_.size() ? lines_[static_cast<std::size_t>(line)] : PanelText();
    }

private:
    std::span<const PanelText> lines_;
};

void run_show(std::span<const PanelText> lines, const System&) {
    FixedLines fixed(lines);
    panel_script::show_lines(fixed);
}

void run_clock(std::span<const PanelText>, const System& system) {
    panel_script::show_lines(system.clock);
}

void run_init(std::span<const PanelText>, const System&) {
    panel_script::start();
}

void run_greet(std::span<const PanelText>, const System&) {
    panel_script::greet();
}

void run_bye(std::span<const PanelText>, const System&) {
    panel_script::shut_down();
}

struct Command {
    std::string_view name;
    std::size_t most_lines;  // show takes one or two; the others none
    void (*run)(std::span<const PanelText> lines, const System& system);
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

// Every line turned into panel codes where it lies, or false once the first line's problem
// is told.
bool convert_lines(std::span<const Argument> typed, std::span<PanelText> codes, Output& output) {
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const panel_text::Conversion conversion = panel_text::to_panel_codes(typed[i]);
        if (!conversion.ok()) {
            usage_error(output, {"line ", decimal(i + 1), ": ", panel_text::describe_problem(conversion),
                                 "; nothing was sent"});
            return false;
        }
        codes[i] = conversion.codes;
    }
    return true;
}

// The library's discovery, then the row asked for. Returns the exit code, shown if usable.
int select_board(std::int32_t board, const System& system, Output& output) {
    if (uio_find(0, 0, 0, 0) == -1) {
        tell(output, {"the system's HID library cannot be used"});
        return no_board;
    }
    const std::int32_t count = -uio_getdevs(0, 0, 0, 0);
    if (count == 0) {
        tell(output, {"no USB-IO board found"});
        const std::string_view why = system.why_no_board ? system.why_no_board() : "";
        if (!why.empty()) {
            tell(output, {why});
        }
        return no_board;
    }
    if (board >= count) {
        tell(output, {"no board ", decimal(board), ": ", decimal(count), count == 1 ? " board" : " boards",
                      " found, numbered from 0"});
        return no_board;
    }
    uio_seldev(board, 0, 0, 0);
    return shown;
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
        output.out("morvel-lcd " MORVEL_VERSION_TEXT "\n");
        return shown;
    }
    if (request.operand_count == 0) {
        return usage_error(output, {"no command given"});
    }
    const std::string_view name = text_of(request.operands.front());
    const Command* command = find_command(name);
    if (command == nullptr) {
        return usage_error(output, {"unknown command \"", name, "\""});
    }
    const std::size_t typed_count = request.operand_count - 1;
    if (typed_count > command->most_lines || (command->most_lines > 0 && typed_count == 0)) {
        return usage_error(output, {command->name, command->most_lines > 0 ? " takes one or two lines" : " takes no lines"});
    }
    std::array<PanelText, 2> codes;
    const std::span<const Argument> typed = std::span(request.operands).subspan(1, typed_count);
    if (!convert_lines(typed, codes, output)) {
        return bad_usage;
    }

    // A fresh process: no control image sent yet, as at the program's start.
    last_control = no_control_image;
    aux_line = 0;
    if (const int selected = select_board(request.board, system, output); selected != shown) {
        return selected;
    }
    forget_panel_write_failure();
    command->run(std::span(codes).first(typed_count), system);
    if (panel_write_failed()) {
        tell(output, {"a write to the board failed; was it unplugged?"});
        return write_failed;
    }
    return shown;
}

}  // namespace lcd_tool
