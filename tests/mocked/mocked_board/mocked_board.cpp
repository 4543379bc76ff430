// mocked-board: runs a command with an emulated USB-IO board and its panel behind a mocked
// hidraw node, then tells what the panel shows.
//
//   mocked-board [OPTION...] -- COMMAND [ARGUMENT...]
//
//   --panel FILE      after the command, the panel's state goes to FILE in the emulated
//                     panel's "key: value" format (line0: and line1: first, UTF-8)
//   --reports FILE    every report that reached the board's node, one per line in the
//                     report trace format (lowercase hex bytes one space apart), which
//                     lcd-replay and lcd-png play back
//   --pair VVVV:PPPP  the board's vendor and product id in hex (default 1352:0100)
//   --foreign         a foreign HID device listed before the board
//   --unopenable      a supported board whose node cannot be opened, listed before the board
//   --no-board        no board at all (the other devices stay)
//   --boards N        N boards of that pair, one after the other (default 1, at most 4)
//   --watch K         the board whose panel and reports the files tell, from 0 (default 0)
//   --lengths OUT:IN  the boards' output and input report lengths in bytes, the report id
//                     byte included (default 9:9, 2 to 256 each); the board's replies are IN
//                     bytes long
//
// COMMAND runs with the mocked devices (it inherits umockdev's preload) and its own output.
// mocked-board exits with COMMAND's status, or 2 with a message when it cannot set up.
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

struct Options {
    std::string panel_file;
    std::string reports_file;
    std::uint16_t vendor_id = 0x1352;
    std::uint16_t product_id = 0x0100;
    bool foreign = false;
    bool unopenable = false;
    int boards = 1;
    int watched = 0;
    std::uint8_t output_bytes = 8;  // data bytes, the report id byte apart
    std::optional<std::uint8_t> input_bytes;
    char** command = nullptr;
};

int usage(const char* problem) {
    std::fprintf(stderr,
                 "mocked-board: %s\nusage: mocked-board [--panel FILE] [--reports FILE] [--pair VVVV:PPPP] [--foreign]"
                 " [--unopenable] [--no-board] [--boards N] [--watch K] [--lengths OUT:IN] -- COMMAND [ARGUMENT...]\n",
                 problem);
    return 2;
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
        } else if (argument == "--no-board") {
            options.boards = 0;
        } else if (argument == "--boards" && has_value) {
            options.boards = std::atoi(argv[++i]);
            if (options.boards < 1 || options.boards > 4) {
                return "--boards takes 1 to 4";
            }
        } else if (argument == "--watch" && has_value) {
            options.watched = std::atoi(argv[++i]);
        } else if (argument == "--lengths" && has_value) {
            if (!parse_lengths(argv[++i], options)) {
                return "--lengths takes OUT:IN, 2 to 256 bytes each";
            }
        } else {
            return "unknown option";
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
    if (options.watched < 0 || (options.boards > 0 && options.watched >= options.boards)) {
        return usage("--watch names no board");
    }
    // Without a board the files tell of one that nothing reached.
    const auto reply_length = static_cast<std::uint16_t>(options.input_bytes.value_or(options.output_bytes) + 1);
    auto watched = std::make_shared<sim::UsbIoBoard>(reply_length);
    int watched_node = -1;
    for (int board = 0; board < options.boards; ++board) {
        auto emulated = board == options.watched ? watched : std::make_shared<sim::UsbIoBoard>(reply_length);
        const int node = hid.add({.vendor_id = options.vendor_id, .product_id = options.product_id,
                                  .report_bytes = options.output_bytes, .input_bytes = options.input_bytes,
                                  .endpoint = emulated});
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
