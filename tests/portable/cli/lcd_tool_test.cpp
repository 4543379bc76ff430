// morvel-lcd's logic with the real driver, panel sequences and library core, over the
// simulated bus with the emulated board and its panel at the far end. Each run is one
// invocation of the tool: the library starts afresh, the board keeps what it was sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "case_names.h"
#include "board_lock.h"
#include "library_reset.h"
#include "fresh_library.h"
#include "lcd_tool.h"
#include "panel_wait.h"
#include "simulated_bus.h"
#include "usbio_board.h"

using namespace morvel;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The panel start's waits: three before the controller listens, then the settling after
// its clear.
constexpr std::array<std::uint32_t, 4> start_waits{3, 6, 3, 2};

class FixedClock final : public panel_script::LineSource {
public:
    panel::PanelText line_text(std::int16_t line) override { return line == 0 ? "2026/05/07 " : "09:05:03"; }
};

std::string_view advice_for_test() {
    return "ask the admin";
}

class CollectedOutput final : public lcd_tool::Output {
public:
    void out(std::string_view text) override { out_text.append(text); }
    void err(std::string_view text) override { err_text.append(text); }
    std::string out_text;
    std::string err_text;
};

// Standard input from a string, read in pieces of at most `piece` bytes; never waits. An
// input that fails gives its text, then a read error where the end would be.
class TextInput final : public lcd_tool::Input {
public:
    explicit TextInput(std::string text, std::size_t piece = 7, bool fails = false)
        : text_(std::move(text)), piece_(piece), fails_(fails) {}
    std::ptrdiff_t read(std::span<char> room) override {
        if (fails_ && at_ == text_.size()) {
            return -1;
        }
        const std::size_t size = std::min({room.size(), piece_, text_.size() - at_});
        std::copy_n(text_.data() + at_, size, room.data());
        at_ += size;
        return static_cast<std::ptrdiff_t>(size);
    }
    bool wait(std::uint32_t) override { return true; }

private:
    std::string text_;
    std::size_t piece_;
    bool fails_;
    std::size_t at_ = 0;
};

// The system's listing as a test sets it: the paths of the boards, in the library's order.
std::vector<std::string> listed_paths;

// And the supported board it met but could not take.
board_list::Obstacle listed_obstacle;

std::size_t list_for_test(std::span<board_list::ListedBoard> rows, board_list::Obstacle& obstacle) {
    obstacle = listed_obstacle;
    std::size_t count = 0;
    for (const std::string& path : listed_paths) {
        if (count == rows.size()) {
            break;
        }
        rows[count] = {};
        rows[count].vendor_id = 0x12ED;
        rows[count].product_id = 0x1003;
        rows[count].input_length = 9;
        rows[count].output_length = 9;
        rows[count].set_path(path);
        ++count;
    }
    return count;
}

// The tool's boards: that listing beside the library's rows over the simulated bus.
void find_for_test(board_list::Boards& boards) {
    board_list::find_boards(list_for_test, boards);
}

// The tool's clock is the panel's, the simulated bus's: the waits move it, and so do the
// tests' inputs that let time pass.
void let_pass(std::uint64_t milliseconds) {
    sim::SimulatedBus::instance().advance_clock(milliseconds);
}

// A clock of the tests' own, for the feed's scroll and refresh, moved only by the tests.
std::uint64_t test_milliseconds = 0;
std::uint64_t milliseconds_for_test() {
    return test_milliseconds;
}

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// The board lock on a node, held by another thread until the object goes: a Windows mutex
// is its owner thread's again and again, so the test's own thread would take it anyway.
class LockHeldElsewhere {
public:
    explicit LockHeldElsewhere(const std::string& node)
        : holder_([this, node] {
              board_lock::BoardLock lock;
              taken_ = lock.acquire(node, 0) == board_lock::Taken::taken;
              answered_ = true;
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {
        while (!answered_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LockHeldElsewhere() {
        done_ = true;
        holder_.join();
    }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;
    bool taken() const { return taken_; }

private:
    std::atomic<bool> taken_{false};
    std::atomic<bool> answered_{false};
    std::atomic<bool> done_{false};
    std::thread holder_;
};

// Passes reports on to a board until it has taken a number of them, then leaves the bus.
class UnpluggedAfter final : public sim::ReportEndpoint {
public:
    UnpluggedAfter(std::shared_ptr<sim::UsbIoBoard> board, std::size_t reports) : board_(std::move(board)), left_(reports) {}
    void receive_output_report(std::span<const std::uint8_t> report) override {
        board_->receive_output_report(report);
        if (--left_ == 0) {
            sim::SimulatedBus::instance().unplug(id);
        }
    }
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return board_->next_input_report(); }
    int id = -1;

private:
    std::shared_ptr<sim::UsbIoBoard> board_;
    std::size_t left_;
};

class LcdTool : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::load_library_afresh();
        listed_paths.clear();
    }

    static sim::SimulatedBus& bus() { return sim::SimulatedBus::instance(); }

    int plug_board(const std::shared_ptr<sim::ReportEndpoint>& endpoint) {
        return bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .endpoint = endpoint});
    }
    int plug_board() { return plug_board(board_); }

    // args: copies the tool may write, as it writes its own.
    ToolRun run(std::vector<std::string> args, std::string_view (*refused_advice)() = nullptr, std::string input = "",
                bool input_fails = false) {
        tessel::reset_state();  // a new process
        FixedClock clock;
        TextInput text_input(std::move(input), 7, input_fails);
        const lcd_tool::System system{clock, find_for_test, refused_advice, text_input, panel::clock_ms};
        CollectedOutput output;
        const std::vector<lcd_tool::Argument> arguments(args.begin(), args.end());
        const int code = lcd_tool::run(arguments, system, output);
        return {code, output.out_text, output.err_text};
    }

    // Command and value of each report the board took.
    static std::vector<Bytes> commands(int id) {
        std::vector<Bytes> sent;
        for (const Bytes& report : bus().written_reports(id)) {
            sent.push_back({report[1], report[2]});
        }
        return sent;
    }

    std::string line(int number) const { return board_->panel().line_text(number); }

    std::shared_ptr<sim::UsbIoBoard> board_ = std::make_shared<sim::UsbIoBoard>();
};

std::string padded(std::string text, std::size_t cells) {
    text.append(cells, ' ');
    return text;
}

// The panel start of the window's first moments, then the frame: a new process cannot know
// whether the panel was started.
const std::vector<Bytes> panel_start = {{0x02, 0x0A}, {0x13, 0x30}, {0x13, 0x30}, {0x13, 0x30}, {0x13, 0x38},
                                        {0x13, 0x0C}, {0x13, 0x01}, {0x13, 0x06}, {0x02, 0x00}};

TEST_F(LcdTool, ShowStartsThePanelThenShowsTheLines) {
    const int id = plug_board();
    board_->receive_output_report(std::vector<std::uint8_t>{0x00, 0x02, 0x00});  // a freshly powered board
    EXPECT_EQ(run({"show", "AB"}).code, lcd_tool::shown);
    const std::vector<Bytes> sent = commands(id);
    ASSERT_GE(sent.size(), panel_start.size());
    EXPECT_EQ(std::vector<Bytes>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(panel_start.size())),
              panel_start);
    EXPECT_EQ(line(0), padded("AB", 14));
    EXPECT_EQ(line(1), std::string(16, ' '));
}

TEST_F(LcdTool, NoInitSkipsTheStart) {
    const int id = plug_board();
    EXPECT_EQ(run({"--no-init", "show", "AB"}).code, lcd_tool::shown);
    const std::vector<Bytes> sent = commands(id);
    for (const Bytes& command : sent) {
        EXPECT_NE(command, (Bytes{0x13, 0x30})) << "a wake-up instruction was sent";
    }
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Bytes{0x02, 0x08}));  // the control image of an instruction, no aux line
}

struct SessionCase {
    const char* name;
    std::vector<std::vector<std::string>> runs;  // after an init
    std::string line_0;
    std::string line_1;
    friend std::ostream& operator<<(std::ostream& out, const SessionCase& c) { return out << c.name; }
};

class LcdToolSession : public LcdTool, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(LcdToolSession, LeavesThePanelShowing) {
    plug_board();
    ASSERT_EQ(run({"init"}).code, lcd_tool::shown);
    for (const std::vector<std::string>& args : GetParam().runs) {
        const ToolRun result = run(args);
        ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
        EXPECT_EQ(result.out + result.err, "");
    }
    EXPECT_EQ(line(0), GetParam().line_0);
    EXPECT_EQ(line(1), GetParam().line_1);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LcdToolSession,
    ::testing::Values(
        SessionCase{"InitAlone", {}, std::string(16, ' '), std::string(16, ' ')},
        SessionCase{"ShowTwoLines", {{"show", "ﾊﾛｰ 25°C", "load 0.42"}}, "ﾊﾛｰ 25ﾟC        ", padded("load 0.42", 7)},
        SessionCase{"ShowOneLineLeavesLineTwoBlank",
                    {{"show", "first", "second"}, {"show", "only"}},
                    padded("only", 12),
                    std::string(16, ' ')},
        SessionCase{"ShowEmptyLines", {{"show", "x", "y"}, {"show", "", ""}}, std::string(16, ' '), std::string(16, ' ')},
        SessionCase{"ShowLineBeginningWithDash", {{"show", "--", "-5°C"}}, "-5ﾟC            ", std::string(16, ' ')},
        SessionCase{"LongLineSentWhole", {{"show", "abcdefghijklmnopqrst"}}, "abcdefghijklmnop", std::string(16, ' ')},
        SessionCase{"Clock", {{"clock"}}, padded("2026/05/07 ", 5), padded("09:05:03", 8)},
        SessionCase{"Greet", {{"greet"}}, "ﾊﾝﾖｳUSB-IO + LCD", "MORVEL   by TIRO"},
        SessionCase{"GreetOverShowWithoutClear", {{"show", "zzzzzzzzzzzzzzzzzz", "y"}, {"greet"}},
                    "ﾊﾝﾖｳUSB-IO + LCD", "MORVEL   by TIRO"},
        SessionCase{"Bye", {{"greet"}, {"bye"}}, " --- ｼｭｳﾘｮｳ --- ", std::string(16, ' ')}),
    test_support::case_name);

// Data writes carry the RS bit: each is one cell's character.
std::size_t data_writes(const std::vector<Bytes>& sent) {
    std::size_t count = 0;
    bool data = false;
    for (const Bytes& command : sent) {
        if (command[0] == 0x02) {
            data = (command[1] & 1) != 0;
        } else if (command[0] == 0x13 && data) {
            ++count;
        }
    }
    return count;
}

struct ClipCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> lines;  // what the panel shows, each padded to the width
    std::size_t most_data_writes;
    friend std::ostream& operator<<(std::ostream& out, const ClipCase& c) { return out << c.name; }
};

class LcdToolClip : public LcdTool, public ::testing::WithParamInterface<ClipCase> {};

// The controller's address counter runs from the end of line 0 into line 1's memory: a
// line longer than the panel is cut at the width, never sent on into the next line. The
// emulated glass is wired to the size the tool is told: a line run on shows on another.
TEST_P(LcdToolClip, LineLongerThanTheWidthIsCut) {
    const ClipCase& c = GetParam();
    ASSERT_TRUE(board_->panel().set_glass(static_cast<int>(c.lines[0].size()), static_cast<int>(c.lines.size())));
    const int id = plug_board();
    ASSERT_EQ(run(c.args).code, lcd_tool::shown);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(line(static_cast<int>(i)), c.lines[i]) << "line " << i;
    }
    // Nor sent on where no glass shows it.
    EXPECT_LE(data_writes(commands(id)), c.most_data_writes);
}

const std::string forty_four = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQR";

INSTANTIATE_TEST_SUITE_P(
    Widths, LcdToolClip,
    ::testing::Values(ClipCase{"Default16x2", {"show", forty_four}, {forty_four.substr(0, 16), std::string(16, ' ')}, 16},
                      ClipCase{"Size40x2", {"--size", "40x2", "show", forty_four},
                               {forty_four.substr(0, 40), std::string(40, ' ')}, 40},
                      ClipCase{"Size20x4FourLines", {"--size", "20x4", "show", forty_four, "2", "3", "4"},
                               {forty_four.substr(0, 20), padded("2", 19), padded("3", 19), padded("4", 19)}, 23},
                      ClipCase{"SecondLineToo", {"show", "x", forty_four}, {padded("x", 15), forty_four.substr(0, 16)},
                               17}),
    test_support::case_name);

TEST_F(LcdTool, BoardOptionPicksTheRow) {
    const auto second = std::make_shared<sim::UsbIoBoard>();
    const int first_id = plug_board();
    const int second_id = plug_board(second);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--board", "1", "show", "x"}, {"show", "x", "--board=1"}, {"-b", "1", "show", "x"}}) {
        bus().clear_steps();
        EXPECT_EQ(run(args).code, lcd_tool::shown);
        EXPECT_EQ(commands(first_id).size(), 0u);
        EXPECT_FALSE(commands(second_id).empty());
        EXPECT_EQ(second->panel().line_text(0), padded("x", 15));
    }
}

struct FailureCase {
    const char* name;
    int boards;  // supported boards plugged
    std::vector<std::string> args;
    int code;
    std::string err;
    friend std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }
};

class LcdToolFailure : public LcdTool, public ::testing::WithParamInterface<FailureCase> {};

// Nothing reaches a board when the tool refuses; usage is checked before the board is looked for.
TEST_P(LcdToolFailure, SaysWhyAndSendsNothing) {
    const FailureCase& c = GetParam();
    bus().plug({.vendor_id = 0x845E, .product_id = 0x0001});  // a foreign HID device
    std::vector<int> ids;
    for (int i = 0; i < c.boards; ++i) {
        ids.push_back(plug_board(std::make_shared<sim::UsbIoBoard>()));
    }
    bus().clear_steps();
    const ToolRun result = run(c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(bus().steps_of(sim::Step::Kind::write).empty());
    if (c.code == lcd_tool::bad_usage) {
        EXPECT_TRUE(bus().steps().empty()) << "the bus was touched";
    }
}

const std::string try_help = "Try 'morvel-lcd --help'.\n";

INSTANTIATE_TEST_SUITE_P(
    Refusals, LcdToolFailure,
    ::testing::Values(
        FailureCase{"NoCommand", 1, {}, 2, "morvel-lcd: no command given\n" + try_help},
        FailureCase{"UnknownCommand", 1, {"shwo", "x"}, 2, "morvel-lcd: unknown command \"shwo\"\n" + try_help},
        FailureCase{"ShowWithoutLines", 1, {"show"}, 2, "morvel-lcd: show takes one or two lines\n" + try_help},
        FailureCase{"ShowWithThreeLines", 1, {"show", "a", "b", "c"}, 2,
                    "morvel-lcd: show takes one or two lines\n" + try_help},
        FailureCase{"ClockWithALine", 1, {"clock", "now"}, 2, "morvel-lcd: clock takes no lines\n" + try_help},
        FailureCase{"UnknownOption", 1, {"show", "-5°C"}, 2,
                    "morvel-lcd: unknown option -5°C (put -- before a line that begins with -)\n" + try_help},
        FailureCase{"BoardWithoutNumber", 1, {"show", "x", "--board"}, 2,
                    "morvel-lcd: --board needs a value\n" + try_help},
        FailureCase{"BoardNumberTooLarge", 1, {"--board", "99", "show", "x"}, 2,
                    "morvel-lcd: the board number is 0 to 63, not \"99\"\n" + try_help},
        FailureCase{"BoardPathNotListed", 1, {"--board", "/dev/hidraw9", "show", "x"}, 1,
                    "morvel-lcd: no USB-IO board at /dev/hidraw9 (morvel-lcd list shows them)\n"},
        FailureCase{"WaitNotSeconds", 1, {"--wait", "soon", "show", "x"}, 2,
                    "morvel-lcd: --wait takes seconds, 0 to 86400, such as 5 or 0.2; not \"soon\"\n" + try_help},
        FailureCase{"WaitOnlyAPoint", 1, {"--wait=.", "show", "x"}, 2,
                    "morvel-lcd: --wait takes seconds, 0 to 86400, such as 5 or 0.2; not \".\"\n" + try_help},
        FailureCase{"WaitPastADay", 1, {"--wait", "86400.001", "show", "x"}, 2,
                    "morvel-lcd: --wait takes seconds, 0 to 86400, such as 5 or 0.2; not \"86400.001\"\n" + try_help},
        FailureCase{"DelayTwoPoints", 1, {"--delay", "0.2.5", "charmap"}, 2,
                    "morvel-lcd: --delay takes seconds, 0 to 86400, such as 5 or 0.2; not \"0.2.5\"\n" + try_help},
        FailureCase{"DelayNegative", 1, {"--delay=-1", "charmap"}, 2,
                    "morvel-lcd: --delay takes seconds, 0 to 86400, such as 5 or 0.2; not \"-1\"\n" + try_help},
        FailureCase{"SizeUnsupported", 1, {"--size", "16x3", "show", "x"}, 2,
                    "morvel-lcd: --size 16x3: not a panel size: 2 or 4 lines of 8 to 40 columns, at most 80 cells"
                    " (16x2, 20x2, 24x2, 40x2, 16x4, 20x4)\n" + try_help},
        FailureCase{"ShowWithFiveLinesOn20x4", 1, {"-s", "20x4", "show", "a", "b", "c", "d", "e"}, 2,
                    "morvel-lcd: show takes one to four lines\n" + try_help},
        FailureCase{"FeedWithALine", 1, {"feed", "x"}, 2, "morvel-lcd: feed takes no lines\n" + try_help},
        // Echoed text goes to a terminal: its controls, the bidirectional ones among them,
        // are named, not sent.
        FailureCase{"UnknownCommandWithControls", 1, {"a\u202Eb\x1B[2Jc\u2066"}, 2,
                    "morvel-lcd: unknown command \"a<U+202E>b<U+001B>[2Jc<U+2066>\"\n" + try_help},
        FailureCase{"RightToLeftOverrideNotOnThePanel", 1, {"show", "ab\u202E"}, 2,
                    "morvel-lcd: line 1: U+202E at character 3 is not on the panel; nothing was sent\n" + try_help},
        FailureCase{"ZeroWidthSpaceNotOnThePanel", 1, {"show", "\u200B"}, 2,
                    "morvel-lcd: line 1: U+200B at character 1 is not on the panel; nothing was sent\n" + try_help},
        FailureCase{"BoardBeyondTheTable", 1, {"--board=64", "show", "x"}, 2,
                    "morvel-lcd: the board number is 0 to 63, not \"64\"\n" + try_help},
        FailureCase{"CharacterNotOnThePanel", 1, {"show", "caf\u00E9"}, 2,
                    "morvel-lcd: line 1: \"\u00E9\" (U+00E9) at character 4 is not on the panel; nothing was sent\n" +
                        try_help},
        FailureCase{"SecondLineNotOnThePanel", 1, {"show", "ok", "ｱｲ漢"}, 2,
                    "morvel-lcd: line 2: \"\u6F22\" (U+6F22) at character 3 is not on the panel; nothing was sent\n" +
                        try_help},
        FailureCase{"NotUtf8", 1, {"show", "caf\xE9"}, 2,
                    "morvel-lcd: line 1: byte 0xE9 at character 4 is not UTF-8; nothing was sent\n" + try_help},
        FailureCase{"NoBoard", 0, {"show", "x"}, 1, "morvel-lcd: no USB-IO board found\n"},
        FailureCase{"NoSuchBoard", 1, {"--board", "1", "clock"}, 1,
                    "morvel-lcd: no board 1: 1 board found, numbered from 0\n"},
        FailureCase{"NoSuchBoardOfTwo", 2, {"--board", "2", "clock"}, 1,
                    "morvel-lcd: no board 2: 2 boards found, numbered from 0\n"}),
    test_support::case_name);

struct ObstacleCase {
    const char* name;
    board_list::Unopened why;
    const char* problem;
    std::string said;  // after "no USB-IO board found"
};

class LcdToolObstacle : public LcdTool, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(LcdToolObstacle, NoBoardAddsWhyTheBoardTheWalkMetCannotBeUsed) {
    listed_obstacle = {};
    listed_obstacle.why = GetParam().why;
    listed_obstacle.problem = GetParam().problem;
    const std::string_view path = "/dev/hidraw7";
    std::copy(path.begin(), path.end(), listed_obstacle.path);
    listed_obstacle.path_length = path.size();
    for (const char* command : {"greet", "list"}) {
        const ToolRun result = run({command}, advice_for_test);
        EXPECT_EQ(result.code, lcd_tool::no_board) << command;
        EXPECT_EQ(result.err, "morvel-lcd: no USB-IO board found\n" + GetParam().said) << command;
    }
    listed_obstacle = {};
}

INSTANTIATE_TEST_SUITE_P(
    Why, LcdToolObstacle,
    ::testing::Values(
        ObstacleCase{"Refused", board_list::Unopened::refused, "",
                     "morvel-lcd: a USB-IO board is attached at /dev/hidraw7 but this user may not open it: ask the "
                     "admin\n"},
        ObstacleCase{"Unusable", board_list::Unopened::unusable, "its report descriptor is empty",
                     "morvel-lcd: a USB-IO board is attached at /dev/hidraw7 but cannot be used: its report "
                     "descriptor is empty\n"},
        ObstacleCase{"Gone", board_list::Unopened::gone, "", ""},
        ObstacleCase{"None", board_list::Unopened::none, "", ""}),
    test_support::case_name);

TEST_F(LcdTool, HidLibraryThatCannotBeBound) {
    plug_board();
    bus().set_binding(tessel::platform::Binding::library_missing);
    const ToolRun result = run({"init"});
    EXPECT_EQ(result.code, lcd_tool::no_board);
    EXPECT_EQ(result.err, "morvel-lcd: the system's HID library cannot be used\n");
}

TEST_F(LcdTool, EveryWriteFailing) {
    const int id = plug_board();
    bus().fail_writes(id, true);
    const ToolRun result = run({"show", "x"});
    EXPECT_EQ(result.code, lcd_tool::write_failed);
    EXPECT_EQ(result.err, "morvel-lcd: a write to the board failed; was it unplugged?\n");
}

TEST_F(LcdTool, BoardUnpluggedMidway) {
    const auto endpoint = std::make_shared<UnpluggedAfter>(board_, 5);
    endpoint->id = plug_board(endpoint);
    const ToolRun result = run({"greet"});
    EXPECT_EQ(result.code, lcd_tool::write_failed);
    EXPECT_EQ(result.err, "morvel-lcd: a write to the board failed; was it unplugged?\n");
    EXPECT_EQ(commands(endpoint->id).size(), 5u);
}

// A failed write in one run says nothing about the next.
TEST_F(LcdTool, WriteFailureIsForgottenByTheNextRun) {
    const int id = plug_board();
    bus().fail_writes(id, true);
    ASSERT_EQ(run({"init"}).code, lcd_tool::write_failed);
    bus().fail_writes(id, false);
    EXPECT_EQ(run({"init"}).code, lcd_tool::shown);
}

// A board held by another program: the run gives up after --wait and sends nothing.
TEST_F(LcdTool, BoardInUseByAnotherProgram) {
    const std::string node = (std::filesystem::temp_directory_path() / "lcd-tool-board-in-use").string();
    std::ofstream(node) << "node";
    listed_paths = {node};
    const int id = plug_board();
    ToolRun refused{};
    {
        const LockHeldElsewhere other(node);
        ASSERT_TRUE(other.taken());
        refused = run({"--wait", "0", "show", "x"});
    }
    EXPECT_EQ(refused.code, lcd_tool::board_in_use);
    EXPECT_EQ(refused.err, "morvel-lcd: the board is in use by another program\n");
    EXPECT_TRUE(commands(id).empty());

    // Free again, and by its path.
    EXPECT_EQ(run({"--wait=0", "--board", node, "show", "x"}).code, lcd_tool::shown);
    EXPECT_EQ(line(0), padded("x", 15));
    std::filesystem::remove(node);
}

TEST_F(LcdTool, ListTellsEachBoard) {
    listed_paths = {"/dev/hidraw4", "/dev/hidraw9"};
    plug_board();
    plug_board(std::make_shared<sim::UsbIoBoard>());
    const ToolRun listed = run({"list"});
    EXPECT_EQ(listed.code, lcd_tool::shown);
    EXPECT_EQ(listed.out, "0 12ED:1003 in:9 out:9 /dev/hidraw4\n1 12ED:1003 in:9 out:9 /dev/hidraw9\n");
    EXPECT_EQ(listed.err, "");
    EXPECT_TRUE(bus().steps_of(sim::Step::Kind::write).empty());

    // A listing that disagrees with the library's rows gives no details.
    listed_paths = {"/dev/hidraw4"};
    const ToolRun partial = run({"list"});
    EXPECT_EQ(partial.out, "0 ????:???? in:? out:? ?\n1 ????:???? in:? out:? ?\n");
    EXPECT_EQ(partial.err, "morvel-lcd: the system lists 1 board where the library has 2: their details are unknown\n");

    // No board the system lists, where the library has boards: the virtual board's library.
    listed_paths = {};
    const ToolRun virtual_boards = run({"list"});
    EXPECT_EQ(virtual_boards.code, lcd_tool::shown);
    EXPECT_EQ(virtual_boards.out, "0 the virtual board\n1 the virtual board\n");
    EXPECT_EQ(virtual_boards.err, "");
}

TEST_F(LcdTool, ShowReadsADashLineFromStandardInput) {
    plug_board();
    const ToolRun result = run({"show", "-", "second"}, nullptr, "from stdin\r\nignored\n");
    ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
    EXPECT_EQ(line(0), padded("from stdin", 6));
    EXPECT_EQ(line(1), padded("second", 10));
    EXPECT_EQ(run({"show", "-", "-"}, nullptr, "one\ntwo").code, lcd_tool::shown);
    EXPECT_EQ(line(0), padded("one", 13));
    EXPECT_EQ(line(1), padded("two", 13));
    const ToolRun refused = run({"show", "-"}, nullptr, "caf\u00E9\n");
    EXPECT_EQ(refused.code, lcd_tool::bad_usage);
    EXPECT_EQ(refused.err, "morvel-lcd: line 1: \"\u00E9\" (U+00E9) at character 4 is not on the panel; nothing was sent\n"
                           "Try 'morvel-lcd --help'.\n");
}

struct FeedCase {
    const char* name;
    std::string input;
    std::string line_0;
    std::string line_1;
    std::string err;
    friend std::ostream& operator<<(std::ostream& out, const FeedCase& c) { return out << c.name; }
};

class LcdToolFeed : public LcdTool, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(LcdToolFeed, ShowsTheLatestFrame) {
    const FeedCase& c = GetParam();
    plug_board();
    const ToolRun result = run({"feed"}, nullptr, c.input);
    EXPECT_EQ(result.code, lcd_tool::shown);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(line(0), c.line_0);
    EXPECT_EQ(line(1), c.line_1);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LcdToolFeed,
    ::testing::Values(
        FeedCase{"TwoFrames", "a\nb\nc\nd\n", padded("c", 15), padded("d", 15), ""},
        FeedCase{"LastFrameHalfWhole", "a\nb\nc\n", padded("c", 15), padded("b", 15), ""},
        FeedCase{"NoNewlineAtTheEnd", "a\nb\nc\nd", padded("c", 15), padded("d", 15), ""},
        FeedCase{"CrLfLineEnds", "ab\r\ncd\r\n", padded("ab", 14), padded("cd", 14), ""},
        FeedCase{"LongLinesCut", std::string(600, 'x') + "\n" + std::string(20, 'y') + "\n", std::string(16, 'x'),
                 std::string(16, 'y'), ""},
        FeedCase{"StandInToldOnce", "caf\u00E9\nna\u00EFve \u00E9t\u00E9\n", "caf?            ", "na?ve ?t?       ",
                 "morvel-lcd: input line 1: \"\u00E9\" (U+00E9) is not on the panel; shown as ?\n"
                 "morvel-lcd: input line 2: \"\u00EF\" (U+00EF) is not on the panel; shown as ?\n"},
        FeedCase{"ControlsAndStrayBytesNamed", "a\tb\u202E\n\xFFok\n", "a?b?            ", "?ok             ",
                 "morvel-lcd: input line 1: U+0009 is not on the panel; shown as ?\n"
                 "morvel-lcd: input line 1: U+202E is not on the panel; shown as ?\n"
                 "morvel-lcd: input line 2: byte 0xFF is not UTF-8; shown as ?\n"},
        FeedCase{"PanelSymbols", "25\u00B0C \u00A51200\n\uFF8A\uFF9B\uFF70\n", padded("25\uFF9FC \u00A51200", 6),
                 padded("\uFF8A\uFF9B\uFF70", 13), ""}),
    test_support::case_name);

// After the first frame only what changed goes out: one cell costs its address and its
// character, each after its control image.
TEST_F(LcdTool, FeedTickOfOneDigitCostsFourReports) {
    const int id = plug_board();
    ASSERT_EQ(run({"feed"}, nullptr, "2026/05/07\n12:34:50\n").code, lcd_tool::shown);
    const std::size_t first_frame = commands(id).size();
    test_support::load_library_afresh();
    board_ = std::make_shared<sim::UsbIoBoard>();
    const int again = plug_board();
    ASSERT_EQ(run({"feed"}, nullptr, "2026/05/07\n12:34:50\n2026/05/07\n12:34:51\n").code, lcd_tool::shown);
    EXPECT_EQ(commands(again).size() - first_frame, 4u);
    EXPECT_EQ(line(1), padded("12:34:51", 8));
}

TEST_F(LcdTool, FeedGoesOnWhileTheBoardIsAway) {
    // The start and the first frame take 24 reports; the board goes in the middle of the
    // second frame, which changes one cell.
    const auto endpoint = std::make_shared<UnpluggedAfter>(board_, 26);
    endpoint->id = plug_board(endpoint);
    // Each read of input takes a second of the tool's clock, so every frame may try again.
    std::string input;
    for (int i = 0; i < 6; ++i) {
        input += "frame " + std::to_string(i) + "\nline\n";
    }
    struct PlugsBack final : lcd_tool::Input {
        std::string text;
        std::size_t at = 0;
        int reads = 0;
        int id = -1;
        std::ptrdiff_t read(std::span<char> room) override {
            let_pass(1000);
            if (++reads == 4) {
                sim::SimulatedBus::instance().plug_back(id);
            }
            const std::size_t size = std::min<std::size_t>({room.size(), 12, text.size() - at});
            std::copy_n(text.data() + at, size, room.data());
            at += size;
            return static_cast<std::ptrdiff_t>(size);
        }
        bool wait(std::uint32_t) override { return true; }
    } input_with_plug;
    input_with_plug.text = input;
    input_with_plug.id = endpoint->id;
    tessel::reset_state();
    FixedClock clock;
    const lcd_tool::System system{clock, find_for_test, nullptr, input_with_plug, panel::clock_ms};
    CollectedOutput output;
    std::vector<std::string> args = {"feed"};
    const std::vector<lcd_tool::Argument> arguments(args.begin(), args.end());
    EXPECT_EQ(lcd_tool::run(arguments, system, output), lcd_tool::shown);
    EXPECT_EQ(output.err_text,
              "morvel-lcd: a write to the board failed; the feed goes on and tries again once a second\n"
              "morvel-lcd: the board is back\n");
    EXPECT_EQ(line(0), padded("frame 5", 9));
    EXPECT_EQ(line(1), padded("line", 12));
}

TEST_F(LcdTool, FeedWithTheBoardGoneForGood) {
    const auto endpoint = std::make_shared<UnpluggedAfter>(board_, 30);
    endpoint->id = plug_board(endpoint);
    const ToolRun result = run({"feed"}, nullptr, "a\nb\nc\nd\ne\nf\n");
    EXPECT_EQ(result.code, lcd_tool::write_failed);
    EXPECT_EQ(result.err, "morvel-lcd: a write to the board failed; the feed goes on and tries again once a second\n");
}

// While the board is away, lines keep coming five a second; the feed looks for the board
// at most once a second of the panel clock, not at every frame.
TEST_F(LcdTool, FeedLooksForAnAwayBoardOnceASecond) {
    const auto endpoint = std::make_shared<UnpluggedAfter>(board_, 30);
    endpoint->id = plug_board(endpoint);
    struct Ticking final : lcd_tool::Input {
        std::vector<std::string> lines;
        std::size_t next = 0;
        std::ptrdiff_t read(std::span<char> room) override {
            if (next == lines.size()) {
                return 0;
            }
            let_pass(200);  // a line every 200 ms
            const std::string& line = lines[next++];
            std::copy(line.begin(), line.end(), room.data());
            return static_cast<std::ptrdiff_t>(line.size());
        }
        bool wait(std::uint32_t) override { return true; }
    } input;
    for (int i = 0; i < 60; ++i) {
        input.lines.push_back("line " + std::to_string(i) + "\n");
    }
    tessel::reset_state();
    FixedClock clock;
    const lcd_tool::System system{clock, find_for_test, nullptr, input, panel::clock_ms};
    CollectedOutput output;
    std::vector<std::string> args = {"feed"};
    const std::vector<lcd_tool::Argument> arguments(args.begin(), args.end());
    bus().clear_steps();
    EXPECT_EQ(lcd_tool::run(arguments, system, output), lcd_tool::write_failed);
    // Twelve seconds of input: the first discovery, then one look a second at most, and the
    // last try at the end of input.
    const std::size_t looks = bus().steps_of(sim::Step::Kind::list_open).size();
    EXPECT_GE(looks, 1u + 10u);
    EXPECT_LE(looks, 1u + 12u + 1u);
}

TEST_F(LcdTool, CharmapScreensWithTheirCodes) {
    plug_board();
    const ToolRun result = run({"charmap", "--delay", "3"});
    ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
    // The last screen: F0 to FF, each row led by its first code.
    EXPECT_EQ(board_->panel().visible_code(0, 0), 'F');
    EXPECT_EQ(board_->panel().visible_code(0, 1), '0');
    EXPECT_EQ(board_->panel().visible_code(0, 2), ' ');
    EXPECT_EQ(board_->panel().visible_code(1, 0), 'F');
    EXPECT_EQ(board_->panel().visible_code(1, 1), '8');
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(board_->panel().visible_code(0, 3 + i), 0xF0 + i);
        EXPECT_EQ(board_->panel().visible_code(1, 3 + i), 0xF8 + i);
    }
    // Fifteen screens, a pause between each two, after the panel start's waits.
    const std::vector<sim::Step> waits = bus().steps_of(sim::Step::Kind::wait);
    ASSERT_EQ(waits.size(), start_waits.size() + 14u);
    for (std::size_t i = 0; i < start_waits.size(); ++i) {
        EXPECT_EQ(waits[i].value, start_waits[i]) << "start wait " << i;
    }
    EXPECT_EQ(waits.back().value, 3000u);
}

struct DelayCase {
    const char* name;
    std::string delay;
    std::uint32_t pause_ms;
    friend std::ostream& operator<<(std::ostream& out, const DelayCase& c) { return out << c.name; }
};

class LcdToolDelay : public LcdTool, public ::testing::WithParamInterface<DelayCase> {};

// Seconds as sleep takes them: the pause between charmap's screens, after the start's waits.
TEST_P(LcdToolDelay, PausesBetweenScreens) {
    plug_board();
    const ToolRun result = run({"charmap", "--delay", GetParam().delay});
    ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
    const std::vector<sim::Step> waits = bus().steps_of(sim::Step::Kind::wait);
    ASSERT_EQ(waits.size(), start_waits.size() + 14u);
    for (std::size_t i = start_waits.size(); i < waits.size(); ++i) {
        EXPECT_EQ(waits[i].value, GetParam().pause_ms) << "pause " << i - start_waits.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Seconds, LcdToolDelay,
                         ::testing::Values(DelayCase{"Fraction", "0.2", 200}, DelayCase{"NoWholePart", ".25", 250},
                                           DelayCase{"PointAtTheEnd", "1.", 1000},
                                           DelayCase{"PastMilliseconds", "0.0019", 1},
                                           DelayCase{"Whole", "3", 3000}, DelayCase{"ADay", "86400.000", 86400000}),
                         test_support::case_name);

// A fresh board's panel shows nothing until it is started: greet and bye start it as the
// other commands do, unless the caller says it was.
TEST_F(LcdTool, GreetAndByeStartAFreshPanel) {
    const int id = plug_board();
    ASSERT_EQ(run({"greet"}).code, lcd_tool::shown);
    const std::vector<Bytes> sent = commands(id);
    ASSERT_GE(sent.size(), panel_start.size());
    EXPECT_EQ(std::vector<Bytes>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(panel_start.size())),
              panel_start);
    EXPECT_EQ(line(0), "ﾊﾝﾖｳUSB-IO + LCD");
    EXPECT_EQ(line(1), "MORVEL   by TIRO");

    test_support::load_library_afresh();
    board_ = std::make_shared<sim::UsbIoBoard>();
    plug_board();
    ASSERT_EQ(run({"bye"}).code, lcd_tool::shown);
    EXPECT_EQ(line(0), " --- ｼｭｳﾘｮｳ --- ");

    // Told it was started, greet sends no start, and a panel never started stays dark.
    test_support::load_library_afresh();
    board_ = std::make_shared<sim::UsbIoBoard>();
    const int unstarted = plug_board();
    ASSERT_EQ(run({"--no-init", "greet"}).code, lcd_tool::shown);
    for (const Bytes& command : commands(unstarted)) {
        EXPECT_NE(command, (Bytes{0x13, 0x30})) << "a wake-up instruction was sent";
    }
    EXPECT_EQ(line(0), std::string(16, ' '));
}

struct CutCase {
    const char* name;
    std::string line;  // longer than the reader's room of 512 bytes
    std::string shown;
    friend std::ostream& operator<<(std::ostream& out, const CutCase& c) { return out << c.name; }
};

std::string repeated(std::string_view text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

class LcdToolLongLine : public LcdTool, public ::testing::WithParamInterface<CutCase> {};

// A long line of standard input keeps its first bytes up to a character's end: the cut
// never leaves half a character to be refused or shown as ?.
TEST_P(LcdToolLongLine, IsCutWhereACharacterEnds) {
    const CutCase& c = GetParam();
    plug_board();
    const ToolRun shown = run({"show", "-"}, nullptr, c.line + "\n");
    ASSERT_EQ(shown.code, lcd_tool::shown) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(line(0), c.shown);

    const ToolRun fed = run({"feed"}, nullptr, c.line + "\nnext\n");
    EXPECT_EQ(fed.code, lcd_tool::shown);
    EXPECT_EQ(fed.err, "");
    EXPECT_EQ(line(0), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, LcdToolLongLine,
    ::testing::Values(CutCase{"AfterTwoOfThreeBytes", repeated("ｱ", 200), repeated("ｱ", 16)},
                      CutCase{"AfterTheFirstByte", "a" + repeated("ｱ", 200), "a" + repeated("ｱ", 15)},
                      CutCase{"AtABoundary", "ab" + repeated("ｱ", 200), "ab" + repeated("ｱ", 14)},
                      CutCase{"InsideTwoByteCharacter", "a" + repeated("°", 300), "a" + repeated("ﾟ", 15)},
                      CutCase{"InsideFourByteCharacter", repeated("x", 510) + "\U0001F600", repeated("x", 16)}),
    test_support::case_name);

// Input that cannot be read is no end of input: the run says so with its own status, and
// a feed still shows the lines it read.
TEST_F(LcdTool, UnreadableInputHasItsOwnStatus) {
    const int id = plug_board();
    const ToolRun shown = run({"show", "-"}, nullptr, "", true);
    EXPECT_EQ(shown.code, lcd_tool::input_failed);
    EXPECT_EQ(shown.err, "morvel-lcd: standard input cannot be read\n");
    EXPECT_TRUE(commands(id).empty());

    const ToolRun nothing_fed = run({"feed"}, nullptr, "", true);
    EXPECT_EQ(nothing_fed.code, lcd_tool::input_failed);
    EXPECT_EQ(nothing_fed.err, "morvel-lcd: standard input cannot be read\n");

    const ToolRun fed = run({"feed"}, nullptr, "a\nb\nc\n", true);
    EXPECT_EQ(fed.code, lcd_tool::input_failed);
    EXPECT_EQ(fed.err, "morvel-lcd: standard input cannot be read\n");
    EXPECT_EQ(line(0), padded("c", 15));
    EXPECT_EQ(line(1), padded("b", 15));
}

TEST_F(LcdTool, HelpAndVersionTouchNoBoard) {
    plug_board();
    bus().clear_steps();
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.code, lcd_tool::shown);
    EXPECT_TRUE(help.out.starts_with("Usage: morvel-lcd [OPTION...] COMMAND [LINE...]\n")) << help.out;
    EXPECT_NE(help.out.find("A line longer than the panel is cut at its width."), std::string::npos);
    for (const char* status : {"  0  shown\n", "  1  no board found", "  2  bad usage", "  3  a write to the board",
                               "  4  the board is in use by another program",
                               "  5  standard input could not be read"}) {
        EXPECT_NE(help.out.find(status), std::string::npos) << status;
    }
    EXPECT_EQ(run({"show", "x", "-h"}).out, help.out);

    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.code, lcd_tool::shown);
    EXPECT_EQ(version.out, "morvel-lcd " PROJECT_VERSION
                           "\nCopyright (c) 2026 TIRO\nLicence: MIT License; this is free software: you may change and"
                           " share it.\nThere is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(version.err + help.err, "");
    EXPECT_TRUE(bus().steps().empty());
}

}  // namespace

// The feed's fields, scroll, rewrites and waits, on the tool's own clock: each sleep moves
// it on, and the panel and the reports are noted at every sleep.
struct Snapshot {
    std::uint32_t slept_ms;
    std::size_t reports;
    std::string line_1;
};
std::vector<Snapshot> snapshots;
std::function<void()> on_sleep;
void sleep_for_test(std::uint32_t milliseconds) {
    test_milliseconds += milliseconds;
    if (on_sleep) {
        on_sleep();
    }
}

class LcdToolFeedTimed : public LcdTool {
protected:
    ToolRun run_timed(std::vector<std::string> args, std::string input) {
        TextInput text_input(std::move(input), 64);
        return run_timed(std::move(args), text_input);
    }
    ToolRun run_timed(std::vector<std::string> args, lcd_tool::Input& input) {
        tessel::reset_state();
        test_milliseconds = 0;
        FixedClock clock;
        const lcd_tool::System system{clock, find_for_test, nullptr, input, milliseconds_for_test, sleep_for_test};
        CollectedOutput output;
        const std::vector<lcd_tool::Argument> arguments(args.begin(), args.end());
        const int code = lcd_tool::run(arguments, system, output);
        return {code, output.out_text, output.err_text};
    }
    void TearDown() override {
        on_sleep = nullptr;
        snapshots.clear();
    }
};

struct BarCase {
    const char* name;
    std::string line;
    std::string codes;  // what the panel shows, 0xFF the full block, 0x00 to 0x07 a partial cell's slot
    int partial_dots;   // columns lit in the partial cell's glyph, from the left; -1 for none
    friend std::ostream& operator<<(std::ostream& out, const BarCase& c) { return out << c.name; }
};

class LcdToolFeedBars : public LcdToolFeedTimed, public ::testing::WithParamInterface<BarCase> {};

std::string blocks(std::size_t count) {
    return std::string(count, '\xFF');
}

TEST_P(LcdToolFeedBars, FieldsDrawBarsWithThePanelLayer) {
    const BarCase& c = GetParam();
    plug_board();
    const ToolRun result = run_timed({"feed"}, c.line + "\nsecond\n");
    ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
    std::string shown;
    int partial_slot = -1;
    for (int column = 0; column < 16; ++column) {
        const auto code = static_cast<char>(board_->panel().visible_code(0, column));
        shown += code;
        if (static_cast<unsigned char>(code) < 8) {
            partial_slot = static_cast<unsigned char>(code);
        }
    }
    EXPECT_EQ(shown, c.codes);
    if (c.partial_dots < 0) {
        EXPECT_EQ(partial_slot, -1);
        return;
    }
    ASSERT_GE(partial_slot, 0);
    const auto row_dots = static_cast<std::uint8_t>((0x1F << (5 - c.partial_dots)) & 0x1F);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(board_->panel().cgram()[static_cast<std::size_t>(partial_slot * 8 + row)], row_dots) << "row " << row;
    }
}

std::string with_partial(std::string text, std::size_t at) {
    text[at] = '\0';
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LcdToolFeedBars,
    ::testing::Values(
        // The free cells after "cpu ": 12, half of them lit.
        BarCase{"HalfOfTheFreeCells", "cpu {bar:50}", "cpu " + blocks(6) + std::string(6, ' '), -1},
        BarCase{"GivenWidthThenText", "{bar:25,8}x", blocks(2) + std::string(6, ' ') + "x" + std::string(7, ' '), -1},
        // 16 cells of 5 steps: 10 % is 8 steps, one full cell and three dots of the next.
        BarCase{"PartialCellFromTheLeft", "{bar:10}", with_partial(blocks(1) + std::string(15, ' '), 1), 3},
        // 0.7 % of 80 steps rounds to one: without its fraction the bar would be dark.
        BarCase{"FractionOfAPercent", "{bar:0.7}", with_partial(std::string(16, ' '), 0), 1},
        BarCase{"AboveAHundredIsFull", "{bar:150,4}ok", blocks(4) + "ok" + std::string(10, ' '), -1},
        BarCase{"TwoBarsShareTheFreeCells", "a{bar:100}b{bar:0}", "a" + blocks(7) + "b" + std::string(7, ' '), -1},
        BarCase{"EscapedBraceAndFieldsThatAreNone", "{{bar:50} {bar:x} {bar:5", "{bar:50} {bar:x}", -1},
        // The numbers a field takes: leading zeros, a point with no digit after it, the
        // digits past the first after the point dropped, six digits before it, 40 cells.
        BarCase{"LeadingZerosAndABarePoint", "{bar:050.,4}x", blocks(2) + std::string(2, ' ') + "x" + std::string(11, ' '), -1},
        BarCase{"SecondDigitAfterThePointDropped", "{bar:100.99,05}", blocks(5) + std::string(11, ' '), -1},
        BarCase{"SixDigitsAreFull", "{bar:999999,2}ok", blocks(2) + "ok" + std::string(12, ' '), -1},
        BarCase{"FortyCellsPassTheEdge", "{bar:50,40}", blocks(16), -1},
        // And the ones that leave the field as text.
        BarCase{"WidthOfThreeDigits", "{bar:5,040}", "{bar:5,040}" + std::string(5, ' '), -1},
        BarCase{"WidthZeroOrPastForty", "{bar:5,0}{bar:5,41}", "{bar:5,0}{bar:5,", -1},
        BarCase{"SignsAreNotDigits", "{bar:+5}{bar:-5}", "{bar:+5}{bar:-5}", -1},
        BarCase{"SpaceOrNoWholeDigit", "{bar: 5}{bar:.5}", "{bar: 5}{bar:.5}", -1},
        BarCase{"SevenDigits", "{bar:1234567,2}", "{bar:1234567,2} ", -1},
        BarCase{"TwoPointsOrASignedWidth", "{bar:5.5.}{bar:5,+4}", "{bar:5.5.}{bar:5", -1},
        BarCase{"EmptyWidthOrPercent", "{bar:5,}{bar:,4}", "{bar:5,}{bar:,4}", -1}),
    test_support::case_name);

struct ScrollCase {
    const char* name;
    std::string line;
    std::vector<std::string> shown;  // line 1 at each step, from the first frame on
    std::vector<std::size_t> reports;  // reports each step sent
    friend std::ostream& operator<<(std::ostream& out, const ScrollCase& c) { return out << c.name; }
};

class LcdToolFeedScroll : public LcdToolFeedTimed, public ::testing::WithParamInterface<ScrollCase> {};

// After the end of input a line wider than the panel scrolls once, a cell a step, with a
// pause at each end, and each step sends only the cells it changes.
TEST_P(LcdToolFeedScroll, ALongLineMakesItsPassAtTheFewestReports) {
    const ScrollCase& c = GetParam();
    const int id = plug_board();
    on_sleep = [&] { snapshots.push_back({0, bus().written_reports(id).size(), line(1)}); };
    const ToolRun result = run_timed({"feed", "--scroll", "--scroll-delay", "0.25"}, "top\n" + c.line + "\n");
    ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
    EXPECT_EQ(test_milliseconds % 250, 0u);
    std::vector<std::string> shown;
    std::vector<std::size_t> reports;
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        if (i == 0 || snapshots[i].line_1 != snapshots[i - 1].line_1 || snapshots[i].reports != snapshots[i - 1].reports) {
            shown.push_back(snapshots[i].line_1);
            reports.push_back(i == 0 ? 0 : snapshots[i].reports - snapshots[i - 1].reports);
        }
    }
    shown.push_back(line(1));
    reports.push_back(bus().written_reports(id).size() - snapshots.back().reports);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(reports, c.reports);
    // Five steps of pause at the start, the moves, five at the end, the move back.
    EXPECT_EQ(snapshots.size(), 5u + (c.line.size() - 16) + 5u + 1u);
    EXPECT_EQ(line(0), padded("top", 13));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LcdToolFeedScroll,
    ::testing::Values(
        // Every cell changes at each step: the line's address and its sixteen characters.
        ScrollCase{"EveryCellMoves",
                   "ABCDEFGHIJKLMNOPQRST",
                   {"ABCDEFGHIJKLMNOP", "BCDEFGHIJKLMNOPQ", "CDEFGHIJKLMNOPQR", "DEFGHIJKLMNOPQRS", "EFGHIJKLMNOPQRST",
                    "ABCDEFGHIJKLMNOP"},
                   {0, 19, 19, 19, 19, 19}},
        // Only the last cell changes, when the B comes in and when it goes: its address and
        // its character.
        ScrollCase{"OneCellChanges",
                   std::string(19, 'A') + "B",
                   {std::string(16, 'A'), std::string(15, 'A') + "B", std::string(16, 'A')},
                   {0, 4, 4}}),
    test_support::case_name);

// Lines that fit do not move, and with the input's end the feed ends.
TEST_F(LcdToolFeedTimed, ScrollLeavesLinesThatFit) {
    const int id = plug_board();
    const ToolRun result = run_timed({"feed", "--scroll"}, "a\nb\n");
    ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
    EXPECT_EQ(test_milliseconds, 0u);
    EXPECT_EQ(line(1), padded("b", 15));
    EXPECT_FALSE(commands(id).empty());
}

// Without --scroll a long line is cut, as before.
TEST_F(LcdToolFeedTimed, WithoutScrollALongLineIsCut) {
    plug_board();
    ASSERT_EQ(run_timed({"feed"}, "top\nABCDEFGHIJKLMNOPQRST\n").code, lcd_tool::shown);
    EXPECT_EQ(line(1), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(test_milliseconds, 0u);
}

// Input in turns: text, then a quiet time in which no input comes, on the tool's clock.
class QuietTimes final : public lcd_tool::Input {
public:
    struct Turn {
        std::string text;
        std::uint32_t quiet_ms;
    };
    explicit QuietTimes(std::vector<Turn> turns) : turns_(std::move(turns)) {}
    std::ptrdiff_t read(std::span<char> room) override {
        if (next_ == turns_.size()) {
            return 0;
        }
        test_milliseconds += quiet_left();
        Turn& turn = turns_[next_++];
        quiet_spent_ = 0;
        std::copy(turn.text.begin(), turn.text.end(), room.data());
        return static_cast<std::ptrdiff_t>(turn.text.size());
    }
    bool wait(std::uint32_t milliseconds) override {
        waits.push_back(test_milliseconds);
        if (next_ == turns_.size() || milliseconds >= quiet_left()) {
            test_milliseconds += next_ == turns_.size() ? 0 : quiet_left();
            quiet_spent_ = next_ == turns_.size() ? 0 : turns_[next_].quiet_ms;
            return true;
        }
        test_milliseconds += milliseconds;
        quiet_spent_ += milliseconds;
        return false;
    }
    std::vector<std::uint64_t> waits;  // when the tool waited for input

private:
    std::uint32_t quiet_left() const { return next_ == turns_.size() ? 0 : turns_[next_].quiet_ms - quiet_spent_; }
    std::vector<Turn> turns_;
    std::size_t next_ = 0;
    std::uint32_t quiet_spent_ = 0;
};

// --refresh 2: in five quiet seconds the panel is started again and the whole frame written
// at 2 s and at 4 s, and nothing between; the next frame sends only its change.
TEST_F(LcdToolFeedTimed, RefreshRewritesTheWholePanelOnItsBeat) {
    const int id = plug_board();
    QuietTimes input({{"first line\nsecond\n", 0}, {"first line\nsecond!\n", 5000}});
    struct Beat {
        std::uint64_t at;
        std::size_t data;
    };
    const ToolRun result = run_timed({"feed", "--refresh", "2"}, input);
    ASSERT_EQ(result.code, lcd_tool::shown) << result.err;
    const std::vector<Bytes> sent = commands(id);
    std::size_t wake_ups = 0;
    for (const Bytes& command : sent) {
        wake_ups += command == Bytes{0x13, 0x30};
    }
    EXPECT_EQ(wake_ups, 3u * 3u) << "the first start and one at each beat";
    // After each start the frame's 16 characters (the start leaves every other cell blank),
    // then the one changed cell.
    EXPECT_EQ(data_writes(sent), 3u * 16u + 1u);
    EXPECT_EQ(line(1), padded("second!", 9));
    // The tool waited for input until each beat.
    ASSERT_GE(input.waits.size(), 3u);
    EXPECT_EQ(input.waits[0], 0u);
    EXPECT_EQ(input.waits[1], 2000u);
    EXPECT_EQ(input.waits[2], 4000u);
}

// A feed started before its board is there says so once, looks once a second, and shows
// the frame when the board comes; told not to wait, it ends as any command without a board.
TEST_F(LcdToolFeedTimed, WaitsForABoardThatIsNotThereYet) {
    int looks = 0;
    on_sleep = [&] {
        if (++looks == 3) {
            plug_board();
        }
    };
    const ToolRun result = run_timed({"feed"}, "a\nb\n");
    EXPECT_EQ(result.code, lcd_tool::shown);
    EXPECT_EQ(result.err,
              "morvel-lcd: no USB-IO board found\n"
              "morvel-lcd: the feed waits for the board and looks again once a second\n"
              "morvel-lcd: the board is there\n");
    EXPECT_EQ(test_milliseconds, 3000u);
    EXPECT_EQ(line(0), padded("a", 15));
    EXPECT_EQ(line(1), padded("b", 15));
}

// The board that comes while the feed waits is held by another program: that is told, as
// at once, and the feed ends.
TEST_F(LcdToolFeedTimed, WaitedForBoardInUseIsTold) {
    const std::string node = (std::filesystem::temp_directory_path() / "lcd-tool-waited-board-in-use").string();
    std::ofstream(node) << "node";
    std::optional<LockHeldElsewhere> other(std::in_place, node);
    ASSERT_TRUE(other->taken());
    int looks = 0;
    on_sleep = [&] {
        if (++looks == 2) {
            listed_paths = {node};
            plug_board();
        }
    };
    const ToolRun result = run_timed({"--wait", "0", "feed"}, "a\n");
    other.reset();
    std::filesystem::remove(node);
    EXPECT_EQ(result.code, lcd_tool::board_in_use);
    EXPECT_EQ(result.err,
              "morvel-lcd: no USB-IO board found\n"
              "morvel-lcd: the feed waits for the board and looks again once a second\n"
              "morvel-lcd: the board is in use by another program\n");
}

TEST_F(LcdToolFeedTimed, NoBoardWaitEndsAtOnce) {
    const ToolRun result = run_timed({"feed", "--no-board-wait"}, "a\nb\n");
    EXPECT_EQ(result.code, lcd_tool::no_board);
    EXPECT_EQ(result.err, "morvel-lcd: no USB-IO board found\n");
    EXPECT_EQ(test_milliseconds, 0u);
}

// --delay-mult 3: every wait of the start three times as long, the settling after its clear
// as well.
TEST_F(LcdToolFeedTimed, DelayMultLengthensTheStartsWaits) {
    plug_board();
    bus().clear_steps();
    ASSERT_EQ(run_timed({"--delay-mult", "3", "show", "x"}, "").code, lcd_tool::shown);
    std::vector<std::uint32_t> waits;
    for (const sim::Step& step : bus().steps_of(sim::Step::Kind::wait)) {
        waits.push_back(static_cast<std::uint32_t>(step.value));
    }
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{9, 18, 9, 6}));
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;
    friend std::ostream& operator<<(std::ostream& out, const OptionCase& c) { return out << c.name; }
};

class LcdToolFeedOptions : public LcdTool, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(LcdToolFeedOptions, BadValuesAreRefused) {
    const ToolRun result = run(GetParam().args);
    EXPECT_EQ(result.code, lcd_tool::bad_usage);
    EXPECT_EQ(result.err, "morvel-lcd: " + GetParam().err + "\nTry 'morvel-lcd --help'.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Values, LcdToolFeedOptions,
    ::testing::Values(
        OptionCase{"DelayMultZero", {"--delay-mult", "0", "feed"}, "--delay-mult takes a whole number from 1 to 100, not \"0\""},
        OptionCase{"DelayMultFraction", {"--delay-mult=1.5", "feed"}, "--delay-mult takes a whole number from 1 to 100, not \"1.5\""},
        OptionCase{"ScrollDelayZero", {"--scroll-delay", "0", "feed"}, "--scroll-delay takes more than 0 seconds"},
        OptionCase{"RefreshNotANumber", {"--refresh", "soon", "feed"},
                   "--refresh takes seconds, 0 to 86400, such as 5 or 0.2; not \"soon\""}),
    test_support::case_name);
