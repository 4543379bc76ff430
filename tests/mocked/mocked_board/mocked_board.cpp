// mocked-board: runs a command with an emulated USB-IO board and its panel behind a mocked
// hidraw node, then tells what the panel shows. --help lists the options.
//
// COMMAND runs with the mocked devices (it inherits umockdev's preload) and its own output.
// Tests compare the files: for instance morvel-lcd show, clock, and the Python example.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mocked_hid.h"
#include "panel_state_text.h"
#include "under_umockdev.h"
#include "usbio_board.h"

namespace {

constexpr char help_text[] =
    "Usage: mocked-board [OPTION...] -- COMMAND [ARGUMENT...]\n"
    "Runs COMMAND with emulated USB-IO boards and their panels behind mocked hidraw nodes\n"
    "(umockdev), then tells what the watched board's panel shows and what reached it.\n"
    "\n"
    "Options:\n"
    "  --panel FILE       after the command, the panel's state goes to FILE in the emulated\n"
    "                     panel's \"key: value\" format (line0: and line1: first, UTF-8)\n"
    "  --reports FILE     every report that reached the watched board's node, one a line in\n"
    "                     the report trace format that lcd-replay and lcd-png play back\n"
    "  --pair VVVV:PPPP   the boards' vendor and product id in hex (default 1352:0100)\n"
    "  --boards N         N working boards of that pair, one after the other (0 to 4; default\n"
    "                     1, or 0 when --unopenable or --refused is given)\n"
    "  --no-board         no working board (the same as --boards 0)\n"
    "  --watch K          the working board the files tell of, from 0 (default 0)\n"
    "  --descriptor HEX   the working boards' report descriptor, two hex digits a byte (-\n"
    "                     for an empty one)\n"
    "  --fail-writes-after N\n"
    "                     the working boards take N reports, then fail every write, as a\n"
    "                     board pulled out mid-run\n"
    "  --lengths OUT:IN   the working boards' output and input report lengths in bytes, the\n"
    "                     report id byte included (default 9:9, 2 to 256 each), in the\n"
    "                     descriptor made for them; their replies are IN bytes long\n"
    "  --foreign          a foreign HID device, listed first\n"
    "  --unopenable       a board of that pair that is listed but whose node is gone, as\n"
    "                     when it is pulled out between the listing and the opening; listed\n"
    "                     before the working boards\n"
    "  --refused          a board of that pair whose node this user may not open, as without\n"
    "                     the udev rule (root opens it all the same); listed before the\n"
    "                     working boards\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: COMMAND's, or 2 with a message when the boards cannot be set up.\n";

struct Options {
    std::string panel_file;
    std::string reports_file;
    std::uint16_t vendor_id = 0x1352;
    std::uint16_t product_id = 0x0100;
    std::optional<mocked::Bytes> descriptor;
    std::optional<std::size_t> writes_that_pass;
    bool foreign = false;
    bool unopenable = false;
    bool refused = false;
    std::optional<int> boards;  // unset: the default
    int watched = 0;
    std::uint8_t output_bytes = 8;  // data bytes, the report id byte apart
    std::optional<std::uint8_t> input_bytes;
    bool help = false;
    char** command = nullptr;

    int working_boards() const { return boards.value_or(unopenable || refused ? 0 : 1); }
};

int usage(const char* problem) {
    std::fprintf(stderr, "mocked-board: %s\nTry 'mocked-board --help'.\n", problem);
    return 2;
}

bool parse_hex(const char* text, mocked::Bytes& bytes) {
    const std::string_view digits = text;
    if (digits == "-") {
        return true;
    }
    if (digits.empty() || digits.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        char end = 0;
        const std::string pair(digits.substr(i, 2));
        if (std::sscanf(pair.c_str(), "%2x%c", &value, &end) != 1) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

bool parse_pair(const char* text, Options& options) {
    unsigned vendor = 0;
    unsigned product = 0;
    char end = 0;
    if (std::sscanf(text, "%4x:%4x%c", &vendor, &product, &end) != 2) {
        return false;
    }
    options.vendor_id = static_cast<std::uint16_t>(vendor);
    options.product_id = static_cast<std::uint16_t>(product);
    return true;
}

bool parse_lengths(const char* text, Options& options) {
    unsigned output = 0;
    unsigned input = 0;
    char end = 0;
    if (std::sscanf(text, "%u:%u%c", &output, &input, &end) != 2 || output < 2 || output > 256 || input < 2 ||
        input > 256) {
        return false;
    }
    options.output_bytes = static_cast<std::uint8_t>(output - 1);
    options.input_bytes = static_cast<std::uint8_t>(input - 1);
    return true;
}

// nullptr when the arguments make no sense.
const char* parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool has_value = i + 1 < argc;
        if (argument == "--") {
            options.command = argv + i + 1;
            return i + 1 < argc ? nullptr : "no command";
        } else if (argument == "--panel" && has_value) {
            options.panel_file = argv[++i];
        } else if (argument == "--reports" && has_value) {
            options.reports_file = argv[++i];
        } else if (argument == "--pair" && has_value) {
            if (!parse_pair(argv[++i], options)) {
                return "--pair takes VVVV:PPPP in hex";
            }
        } else if (argument == "--foreign") {
            options.foreign = true;
        } else if (argument == "--unopenable") {
            options.unopenable = true;
        } else if (argument == "--refused") {
            options.refused = true;
        } else if (argument == "--no-board") {
            options.boards = 0;
        } else if (argument == "--boards" && has_value) {
            const std::string_view count = argv[++i];
            if (count.size() != 1 || count[0] < '0' || count[0] > '4') {
                return "--boards takes 0 to 4";
            }
            options.boards = count[0] - '0';
        } else if (argument == "--descriptor" && has_value) {
            options.descriptor.emplace();
            if (!parse_hex(argv[++i], *options.descriptor)) {
                return "--descriptor takes hex digits, two a byte";
            }
        } else if (argument == "--fail-writes-after" && has_value) {
            char* end = nullptr;
            const unsigned long count = std::strtoul(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0') {
                return "--fail-writes-after takes a count of reports";
            }
            options.writes_that_pass = count;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
            return nullptr;
        } else if (argument == "--watch" && has_value) {
            options.watched = std::atoi(argv[++i]);
        } else if (argument == "--lengths" && has_value) {
            if (!parse_lengths(argv[++i], options)) {
                return "--lengths takes OUT:IN, 2 to 256 bytes each";
            }
        } else {
            static std::string problem;
            problem = "unknown option " + std::string(argument);
            return problem.c_str();
        }
    }
    return "no command";
}

int run(char** command) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(command[0], command);
        std::perror(command[0]);
        std::_Exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool write_reports(const std::string& path, const std::vector<mocked::Bytes>& reports) {
    std::ofstream out(path);
    for (const mocked::Bytes& report : reports) {
        for (std::size_t i = 0; i < report.size(); ++i) {
            char digits[4];
            std::snprintf(digits, sizeof digits, i == 0 ? "%02x" : " %02x", report[i]);
            out << digits;
        }
        out << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const char* problem = parse(argc, argv, options)) {
        return usage(problem);
    }
    if (options.help) {
        std::fputs(help_text, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    if (const std::optional<int> status = mocked::rerun_under_umockdev(argv)) {
        return *status;
    }

    mocked::MockedHid hid;
    if (options.foreign) {
        hid.add({.vendor_id = 0x845E, .product_id = 0x0001});
    }
    if (options.unopenable) {
        hid.add({.vendor_id = options.vendor_id, .product_id = options.product_id, .opens = false});
    }
    if (options.refused) {
        hid.add({.vendor_id = options.vendor_id, .product_id = options.product_id, .refused = true});
    }
    const int boards = options.working_boards();
    if (options.watched < 0 || (boards > 0 && options.watched >= boards)) {
        return usage("--watch names no board");
    }
    // Without a board the files tell of one that nothing reached.
    const auto reply_length = static_cast<std::uint16_t>(options.input_bytes.value_or(options.output_bytes) + 1);
    auto watched = std::make_shared<sim::UsbIoBoard>(reply_length);
    int watched_node = -1;
    for (int board = 0; board < boards; ++board) {
        auto emulated = board == options.watched ? watched : std::make_shared<sim::UsbIoBoard>(reply_length);
        const int node = hid.add({.vendor_id = options.vendor_id, .product_id = options.product_id,
                                  .report_bytes = options.output_bytes, .input_bytes = options.input_bytes,
                                  .descriptor = options.descriptor, .endpoint = emulated,
                                  .writes_that_pass = options.writes_that_pass});
        if (board == options.watched) {
            watched_node = node;
        }
    }

    const int status = run(options.command);

    if (!options.panel_file.empty()) {
        std::ofstream(options.panel_file) << sim::panel_state_text(watched->panel());
    }
    if (!options.reports_file.empty() &&
        !write_reports(options.reports_file,
                       watched_node < 0 ? std::vector<mocked::Bytes>{} : hid.written(watched_node))) {
        return usage("cannot write the reports file");
    }
    return status;
}
