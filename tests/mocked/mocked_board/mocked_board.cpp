// mocked-board: runs a command with an emulated USB-IO board and its panel behind a mocked
// hidraw node, and tells what the panel shows as it changes. --help lists the options.
//
// COMMAND runs with the mocked devices (it inherits umockdev's preload) and its own output.
// Tests compare the files: for instance morvel-lcd show, clock, and the Python example.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mocked_hid.h"
#include "panel_geometry.h"
#include "panel_state_text.h"
#include "started_program.h"
#include "under_umockdev.h"
#include "usbio_board.h"

namespace {

// The defaults and ranges in this text are written out by hand. They have to be changed together
// with the initializers in Options and the checks in the parse functions.
constexpr char help_text[] =
    "Usage: mocked-board [OPTION...] -- COMMAND [ARGUMENT...]\n"
    "Runs COMMAND with emulated USB-IO boards and their panels behind mocked hidraw nodes\n"
    "(umockdev), and tells what the watched board's panel shows and what reached it.\n"
    "\n"
    "Options:\n"
    "  --panel FILE       the panel's state, in the emulated panel's \"key: value\" format\n"
    "                     (line0: and line1: first, UTF-8), rewritten whole at each report\n"
    "  --reports FILE     every report that reached the watched board's node, one a line in\n"
    "                     the report trace format that lcd-replay and lcd-png play back,\n"
    "                     each line written as its report arrives\n"
    "  --size CxL         the watched board's panel: C columns, L lines (default 16x2; 8 to\n"
    "                     40 columns of 2 or 4 lines, at most 80 cells)\n"
    "  --pair VVVV:PPPP   the boards' vendor and product id in hex (default 1352:0100)\n"
    "  --boards N         N working boards of that pair, one after the other (0 to 4; default\n"
    "                     1, or 0 when --unopenable or --refused is given)\n"
    "  --no-board         no working board (the same as --boards 0)\n"
    "  --watch K          the working board the files tell of, from 0 (default 0)\n"
    "  --descriptor HEX   the working boards' report descriptor, two hex digits a byte (-\n"
    "                     for an empty one)\n"
    "  --fail-writes-after N\n"
    "                     the working boards take N reports, then fail every write, as a\n"
    "                     board pulled out mid-run whose node lingers\n"
    "  --unplug-after N   the watched board takes N reports, then is pulled out: its writes\n"
    "                     fail and it leaves the listing\n"
    "  --replug-after-ms MS\n"
    "                     MS milliseconds after it was pulled out, the watched board is\n"
    "                     plugged back on a new node, powered up afresh (ports 0, the panel\n"
    "                     not started)\n"
    "  --replug-after-failures N\n"
    "                     the same once N writes to the pulled board have failed\n"
    "  --lengths OUT:IN   the working boards' output and input report lengths in bytes, the\n"
    "                     report id byte included (default 9:9, 2 to 256 each), in the\n"
    "                     descriptor made for them; their replies are IN bytes long\n"
    "  --foreign          a foreign HID device, listed first\n"
    "  --unopenable       a board of that pair that is listed but whose node is gone, as\n"
    "                     when it is pulled out between the listing and the opening; listed\n"
    "                     before the working boards\n"
    "  --refused          a board of that pair whose node this user may not open, as without\n"
    "                     the udev rule; listed before the working boards. Root opens it\n"
    "                     all the same, and it works; without working boards it is the\n"
    "                     watched one\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: COMMAND's, 127 when it cannot be run, or 2 with a message when the boards\n"
    "cannot be set up.\n";

// The optional members tell an option not given from one given as zero: --unplug-after 0 pulls the
// board on the first pass of main's loop, while an unset value leaves it plugged in.
struct Options {
    std::string panel_file;
    std::string reports_file;
    std::uint16_t vendor_id = 0x1352;
    std::uint16_t product_id = 0x0100;
    std::optional<mocked::Bytes> descriptor;
    std::optional<std::size_t> writes_that_pass;
    std::optional<std::size_t> unplug_after;
    std::optional<std::chrono::milliseconds> replug_after_time;
    std::optional<std::size_t> replug_after_failures;
    int columns = sim::Hd44780::visible_columns;
    int lines = sim::Hd44780::visible_lines;
    bool foreign = false;
    bool unopenable = false;
    bool refused = false;
    std::optional<int> boards;  // unset: the default
    int watched = 0;
    std::uint8_t output_bytes = 8;  // data bytes, the report id byte apart
    // When unset, main takes output_bytes for the reply length too.
    std::optional<std::uint8_t> input_bytes;
    bool help = false;
    // Points into main's argv, whose terminating null pointer also ends the command's arguments.
    // It stays null after --help, so main has to deal with help before it starts anything.
    char** command = nullptr;

    // An explicit count wins over the default: --refused alone gives 0 working boards, --refused
    // --boards 2 gives 2.
    int working_boards() const { return boards.value_or(unopenable || refused ? 0 : 1); }
};

// Returns the exit status 2, so that main can report a problem and leave in one statement.
int usage(const char* problem) {
    std::fprintf(stderr, "mocked-board: %s\nTry 'mocked-board --help'.\n", problem);
    return 2;
}

// Appends to bytes. "-" succeeds and adds nothing, which leaves the caller with an empty
// descriptor and not with none.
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
        // The trailing %c must find nothing, so exactly one conversion means that both characters
        // were hex digits: "4g" reads 4, then g into end, gives 2 and is refused.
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
    // Each side takes at most four characters. 12345:0100 stops at the 5 where a colon is due and
    // gives one conversion; a fifth character after the product id lands in end and gives three.
    // Only exactly two pass.
    if (std::sscanf(text, "%4x:%4x%c", &vendor, &product, &end) != 2) {
        return false;
    }
    options.vendor_id = static_cast<std::uint16_t>(vendor);
    options.product_id = static_cast<std::uint16_t>(product);
    return true;
}

// The panel's size rule, then the emulated controller's own check of what it can drive.
bool parse_size(const char* text, Options& options) {
    // Parsed into a local and tried on a throwaway controller first, so a refused size leaves
    // options as they were.
    morvel::panel::Geometry geometry;
    if (!morvel::panel::parse_geometry(text, geometry) || !sim::Hd44780().set_glass(geometry.columns, geometry.lines)) {
        return false;
    }
    options.columns = geometry.columns;
    options.lines = geometry.lines;
    return true;
}

// A count: digits only.
bool parse_count(const char* text, std::size_t& count) {
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for one of this call.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The first character is checked because strtoull itself skips leading spaces and accepts a
    // sign, turning "-1" into a huge count. That check also refuses an empty string, and the test
    // on end refuses "12x".
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0) {
        return false;
    }
    count = static_cast<std::size_t>(value);
    return true;
}

// Takes lengths with the report id byte and stores them without it: 9:9 becomes 8 and 8. The lower
// bound of 2 leaves at least one data byte, and the upper bound of 256 becomes 255, the most that
// a uint8_t holds.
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
    // Options are read up to "--", and what follows belongs to the command, even if it looks like
    // an option. An option that needs a value but stands last fails its has_value test and ends in
    // the unknown option branch.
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
            // Shares its field with --boards, so the later of the two on the command line decides.
            options.boards = 0;
        } else if (argument == "--boards" && has_value) {
            const std::string_view count = argv[++i];
            if (count.size() != 1 || count[0] < '0' || count[0] > '4') {
                return "--boards takes 0 to 4";
            }
            options.boards = count[0] - '0';
        } else if (argument == "--descriptor" && has_value) {
            // Made before parsing, so that "-" leaves a descriptor that is present but empty,
            // which main passes on as such.
            options.descriptor.emplace();
            if (!parse_hex(argv[++i], *options.descriptor)) {
                return "--descriptor takes hex digits, two a byte";
            }
        } else if (argument == "--fail-writes-after" && has_value) {
            // emplace returns a reference to the new value inside the optional, and parse_count
            // writes straight into it. On failure the option stays set to 0, which does no harm as
            // parsing ends here.
            if (!parse_count(argv[++i], options.writes_that_pass.emplace())) {
                return "--fail-writes-after takes a count of reports";
            }
        } else if (argument == "--unplug-after" && has_value) {
            if (!parse_count(argv[++i], options.unplug_after.emplace())) {
                return "--unplug-after takes a count of reports";
            }
        } else if (argument == "--replug-after-ms" && has_value) {
            std::size_t milliseconds = 0;
            if (!parse_count(argv[++i], milliseconds)) {
                return "--replug-after-ms takes milliseconds";
            }
            options.replug_after_time = std::chrono::milliseconds(milliseconds);
        } else if (argument == "--replug-after-failures" && has_value) {
            if (!parse_count(argv[++i], options.replug_after_failures.emplace())) {
                return "--replug-after-failures takes a count of writes";
            }
        } else if (argument == "--size" && has_value) {
            const char* size = argv[++i];
            if (!parse_size(size, options)) {
                // Static because the caller gets a pointer into the string after this function has
                // returned.
                static std::string problem;
                problem = "--size " + std::string(size) + ": " + std::string(morvel::panel::not_a_size) +
                          std::string(morvel::panel::supported_sizes);
                return problem.c_str();
            }
        } else if (argument == "-h" || argument == "--help") {
            // Ends parsing at once, so help needs no command and the arguments after it are not
            // looked at. A bad option before it is still reported instead.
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

// The command in a process of its own; not started() when it cannot be run (said on
// standard error, as a shell says it).
mocked::StartedProgram start(char** command) {
    // Copies the arguments up to the null pointer that ends argv.
    std::vector<std::string> argv;
    for (char** argument = command; *argument != nullptr; ++argument) {
        argv.emplace_back(*argument);
    }
    mocked::StartedProgram child(argv);
    if (!child.started()) {
        std::fprintf(stderr, "mocked-board: %s: %s\n", command[0], std::strerror(errno));
    }
    return child;
}

// The command's exit status once it ended, as a shell gives it (2 when it cannot be
// waited for); without waiting for the end unless told to.
std::optional<int> ended(mocked::StartedProgram& child, bool wait_for_it) {
    const std::optional<int> code = wait_for_it ? child.finish() : child.exit_status(std::chrono::milliseconds(0));
    // An empty optional does not compare equal to -1, so a command that is still running passes
    // through as nullopt.
    if (code == -1) {
        return 2;
    }
    return code;
}

// Two lowercase hex digits a byte with single spaces between: the bytes 0, 2 and 10 become "00 02
// 0a" and a newline. The buffer of four holds a space, two digits and the terminator.
std::string trace_line(const mocked::Bytes& report) {
    std::string line;
    for (std::size_t i = 0; i < report.size(); ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, i == 0 ? "%02x" : " %02x", report[i]);
        line += digits;
    }
    return line + '\n';
}

// The files that tell of the watched board, each up to date after every report it takes:
// the reports a line each as they come, the panel's state replaced whole, so that a
// reader never sees half of one.
class WatchFiles {
public:
    // Truncating drops the lines of an earlier run. A file that cannot be opened leaves the stream
    // in a failed state, which written() reports at the end.
    WatchFiles(std::string panel_path, const std::string& reports_path) : panel_path_(std::move(panel_path)) {
        if (!reports_path.empty()) {
            reports_.open(reports_path, std::ios::trunc);
        }
        reports_wanted_ = !reports_path.empty();
    }

    void report(const mocked::Bytes& report) {
        if (reports_wanted_) {
            // Flushed line by line, so that a reader sees each report while the command is still
            // running.
            reports_ << trace_line(report) << std::flush;
        }
    }

    void panel(const sim::Hd44780& panel) const {
        if (panel_path_.empty()) {
            return;
        }
        // The new state goes to a file beside the real one, so the rename stays within one file
        // system and replaces the old file in a single step. The temporary stream is closed at the
        // end of its statement, so the text is complete before the rename.
        const std::string fresh = panel_path_ + ".new";
        std::ofstream(fresh, std::ios::trunc) << sim::panel_state_text(panel);
        std::rename(fresh.c_str(), panel_path_.c_str());
    }

    // A stream that has failed stays failed, so one look at the end covers the opening and each
    // line. Without a reports file there is nothing to fail.
    bool written() const { return !reports_wanted_ || static_cast<bool>(reports_); }

private:
    std::string panel_path_;
    std::ofstream reports_;
    bool reports_wanted_ = false;
};

// The watched board: each report it takes is told in the files.
class WatchedBoard final : public sim::ReportEndpoint {
public:
    // Keeps only a reference to files, which therefore has to outlive each endpoint made from it.
    WatchedBoard(std::shared_ptr<sim::UsbIoBoard> board, WatchFiles& files) : board_(std::move(board)), files_(files) {}

    void receive_output_report(std::span<const std::uint8_t> report) override {
        // The board takes the report first, so that the panel file shows the state that this
        // report led to.
        board_->receive_output_report(report);
        files_.report(mocked::Bytes(report.begin(), report.end()));
        files_.panel(board_->panel());
    }
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return board_->next_input_report(); }

private:
    std::shared_ptr<sim::UsbIoBoard> board_;
    WatchFiles& files_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const char* problem = parse(argc, argv, options)) {
        return usage(problem);
    }
    if (options.help) {
        std::fputs(help_text, stdout);
        // Flushing here brings a failed write of the help text into the exit status, instead of
        // losing it at process exit.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    // A status here ends the program before any file is opened or device added. Options are parsed
    // first, so a mistake in them is reported without getting this far.
    if (const std::optional<int> status = mocked::rerun_under_umockdev(argv)) {
        return *status;
    }

    // Without a board the files tell of one that nothing reached.
    const auto reply_length = static_cast<std::uint16_t>(options.input_bytes.value_or(options.output_bytes) + 1);
    // Declared before hid, so it is destroyed after it: the endpoints given to hid refer to it.
    WatchFiles files(options.panel_file, options.reports_file);
    // A board as it comes from the factory or back from a re-plug: powered up afresh.
    const auto fresh_board = [&] {
        auto board = std::make_shared<sim::UsbIoBoard>(reply_length);
        // The result can be ignored because parse_size has already tried a given size on the same
        // controller class, and the defaults are that class's own.
        board->panel().set_glass(options.columns, options.lines);
        return board;
    };
    // The lambdas below capture this variable by reference, so an endpoint made after it is
    // reassigned wraps the new board.
    auto watched = fresh_board();
    // Writes the panel file before any report, so it exists even if the command never reaches a
    // board.
    files.panel(watched->panel());
    const auto watched_endpoint = [&] { return std::make_shared<WatchedBoard>(watched, files); };
    const mocked::Device working{.vendor_id = options.vendor_id, .product_id = options.product_id,
                                 .report_bytes = options.output_bytes, .input_bytes = options.input_bytes,
                                 .descriptor = options.descriptor, .writes_that_pass = options.writes_that_pass};
    const auto watched_device = [&] {
        mocked::Device device = working;
        device.endpoint = watched_endpoint();
        if (options.unplug_after) {
            // Takes the place of the --fail-writes-after limit. The device itself stops after N
            // reports, so a fast command cannot get more through before the loop in main notices
            // and unplugs it.
            device.writes_that_pass = options.unplug_after;
        }
        return device;
    };

    mocked::MockedHid hid;
    if (options.foreign) {
        hid.add({.vendor_id = 0x845E, .product_id = 0x0001});
    }
    if (options.unopenable) {
        hid.add({.vendor_id = options.vendor_id, .product_id = options.product_id, .opens = false});
    }
    const int boards = options.working_boards();
    int watched_node = -1;
    // Checked only here, since the number of working boards is known once all the options are
    // read: --watch 1 may come before --boards 2. With no working board, any index from 0 up
    // passes.
    if (options.watched < 0 || (boards > 0 && options.watched >= boards)) {
        return usage("--watch names no board");
    }
    if (options.refused) {
        // Without working boards the refused one becomes the watched board. Otherwise it gets an
        // emulated board of its own, and the loop below sets watched_node.
        mocked::Device refused = boards == 0 ? watched_device() : working;
        if (boards > 0) {
            refused.endpoint = fresh_board();
        }
        refused.refused = true;
        const int node = hid.add(refused);
        watched_node = boards == 0 ? node : -1;
    }
    for (int board = 0; board < boards; ++board) {
        mocked::Device device = working;
        // Each board gets its own emulation, so that ports and panel are not shared between nodes.
        // For the watched index the whole device is replaced by the one that writes the files.
        device.endpoint = fresh_board();
        if (board == options.watched) {
            device = watched_device();
        }
        const int node = hid.add(device);
        if (board == options.watched) {
            watched_node = node;
        }
    }

    // Started after the last add, so the command finds the complete listing from its first look.
    mocked::StartedProgram child = start(options.command);
    if (!child.started()) {
        return 127;
    }
    // The watched board's pull and re-plug, as the command runs.
    std::optional<std::chrono::steady_clock::time_point> pulled;
    bool replugged = false;
    const bool replugs = options.replug_after_time || options.replug_after_failures;
    // While a pull or re-plug is still due, each pass polls the command, then acts on the board,
    // then sleeps. Once the plan is done, ended() blocks until the command finishes.
    for (;;) {
        // Once nothing more is to happen to the board, only the command's end is awaited.
        const bool board_plan_done = watched_node < 0 || !options.unplug_after || replugged || (pulled && !replugs);
        if (const std::optional<int> status = ended(child, board_plan_done)) {
            // A reports file that could not be written overrides the command's own status with 2,
            // so that an incomplete trace does not pass for a good run.
            return files.written() ? *status : usage("cannot write the reports file");
        }
        // Testing replugged keeps the pull to a single time: the board that was plugged back is
        // not pulled again.
        if (watched_node >= 0 && options.unplug_after && !pulled && !replugged &&
            hid.written(watched_node).size() >= *options.unplug_after) {
            hid.unplug(watched_node);
            pulled = std::chrono::steady_clock::now();
        }
        // With both conditions given, whichever is met first brings the board back. A value of 0
        // is met in the same pass as the pull.
        if (pulled && replugs &&
            ((options.replug_after_time && std::chrono::steady_clock::now() - *pulled >= *options.replug_after_time) ||
             (options.replug_after_failures && hid.failed_writes(watched_node) >= *options.replug_after_failures))) {
            // Must come before watched_device(), which wraps the board that watched holds at that
            // moment. The old endpoint shares ownership of the old board, so that one stays valid
            // for as long as the endpoint does.
            watched = fresh_board();
            files.panel(watched->panel());
            mocked::Device device = watched_device();
            // watched_device() has set the limit to the --unplug-after count, which would make the
            // new board fail after N reports too. Only the general --fail-writes-after limit, if
            // there is one, applies from here on.
            device.writes_that_pass = options.writes_that_pass;
            // The board comes back on another node, so the number has to be replaced for
            // watched_node to go on naming it.
            watched_node = hid.plug_back(watched_node, device);
            pulled.reset();
            replugged = true;
        }
        // Keeps the polling from taking up a processor, and sets how late a pull or re-plug may be
        // noticed, about 2 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
