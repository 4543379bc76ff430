// morvel-lcd's logic with the real driver, panel sequences and library core, over the
// simulated bus with the emulated board and its panel at the far end. Each run is one
// invocation of the tool: the library starts afresh, the board keeps what it was sent.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "library_reset.h"
#include "fresh_library.h"
#include "lcd_tool.h"
#include "simulated_bus.h"
#include "usbio_board.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class FixedClock final : public panel_script::LineSource {
public:
    PanelText line_text(std::int16_t line) override { return line == 0 ? "2026/05/07 " : "09:05:03"; }
};

std::string_view hint_for_test() {
    return "a USB-IO board is attached at /dev/hidraw7 but cannot be opened";
}

class CollectedOutput final : public lcd_tool::Output {
public:
    void out(std::string_view text) override { out_text.append(text); }
    void err(std::string_view text) override { err_text.append(text); }
    std::string out_text;
    std::string err_text;
};

struct ToolRun {
    int code;
    std::string out;
    std::string err;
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
    void SetUp() override { test_support::load_library_afresh(); }

    static sim::SimulatedBus& bus() { return sim::SimulatedBus::instance(); }

    int plug_board(const std::shared_ptr<sim::ReportEndpoint>& endpoint) {
        return bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .endpoint = endpoint});
    }
    int plug_board() { return plug_board(board_); }

    // args: copies the tool may write, as it writes its own.
    ToolRun run(std::vector<std::string> args, std::string_view (*why_no_board)() = nullptr) {
        tessel::reset_state();  // a new process
        FixedClock clock;
        const lcd_tool::System system{clock, why_no_board};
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

TEST_F(LcdTool, ShowSendsWhatTheWindowSendsForItsFields) {
    const int id = plug_board();
    EXPECT_EQ(run({"show", "AB"}).code, lcd_tool::shown);
    // No control image sent yet in a new process: the clear brings the port-1 write.
    EXPECT_EQ(commands(id), (std::vector<Bytes>{{0x02, 0x08}, {0x13, 0x01}, {0x13, 0x80}, {0x02, 0x09},
                                                {0x13, 0x41}, {0x13, 0x42}, {0x02, 0x08}, {0x13, 0xC0}}));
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
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LcdTool, LongLineGoesOutWholeIntoThePanelsMemory) {
    const int id = plug_board();
    ASSERT_EQ(run({"show", "abcdefghijklmnopqrst"}).code, lcd_tool::shown);
    EXPECT_EQ(commands(id).size(), 2u + 1 + 1 + 20 + 2);
    EXPECT_EQ(board_->panel().address_counter(), 0x40);  // after line 1's locate
}

TEST_F(LcdTool, BoardOptionPicksTheRow) {
    const auto second = std::make_shared<sim::UsbIoBoard>();
    const int first_id = plug_board();
    const int second_id = plug_board(second);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--board", "1", "show", "x"}, {"show", "x", "--board=1"}, {"-b", "1", "show", "x"}}) {
        bus().clear_steps();
        EXPECT_EQ(run(args).code, lcd_tool::shown);
        EXPECT_EQ(commands(first_id).size(), 0u);
        EXPECT_EQ(commands(second_id).size(), 7u);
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
                    "morvel-lcd: --board needs a board number\n" + try_help},
        FailureCase{"BoardNotANumber", 1, {"--board", "one", "show", "x"}, 2,
                    "morvel-lcd: the board number is 0 to 63, not \"one\"\n" + try_help},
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
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LcdTool, NoBoardAddsWhatTheSystemCanTell) {
    const ToolRun result = run({"greet"}, hint_for_test);
    EXPECT_EQ(result.code, lcd_tool::no_board);
    EXPECT_EQ(result.err,
              "morvel-lcd: no USB-IO board found\n"
              "morvel-lcd: a USB-IO board is attached at /dev/hidraw7 but cannot be opened\n");
}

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

TEST_F(LcdTool, HelpAndVersionTouchNoBoard) {
    plug_board();
    bus().clear_steps();
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.code, lcd_tool::shown);
    EXPECT_TRUE(help.out.starts_with("Usage: morvel-lcd [--board N] COMMAND [LINE1 [LINE2]]\n")) << help.out;
    EXPECT_NE(help.out.find("longer than 16 characters is sent whole"), std::string::npos);
    EXPECT_EQ(run({"show", "x", "-h"}).out, help.out);

    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.code, lcd_tool::shown);
    EXPECT_EQ(version.out, "morvel-lcd " PROJECT_VERSION "\n");
    EXPECT_EQ(version.err + help.err, "");
    EXPECT_TRUE(bus().steps().empty());
}

}  // namespace
