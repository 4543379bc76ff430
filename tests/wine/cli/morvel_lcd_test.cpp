// morvel-lcd.exe under Wine: beside the virtual board, whose trace shows what reached the
// panel, and beside the shipped tessel.dll, which finds no board here.
#include <gtest/gtest.h>

// Before windows.h, whose "interface" macro the simulation's headers would meet.
#include "case_names.h"
#include "panel_frames.h"

#include <windows.h>

#include <string>
#include <vector>

#include <cstdio>

#include "lcd_run.h"

namespace {

std::string shipped_folder;
std::string virtual_folder;

using morvel_test::PanelLines;
using morvel_test::panel_line;
using morvel_test::TracedReport;

// Each run has a freshly powered virtual board: play the panel start first, as a user
// does once after powering the board.
PanelLines after_init(const std::vector<TracedReport>& reports) {
    std::vector<TracedReport> session = lcd_test::run_lcd(virtual_folder, L"init").reports;
    session.insert(session.end(), reports.begin(), reports.end());
    return morvel_test::replay(session);
}

// The panel start of the window's first moments: show starts the panel by default.
const std::vector<std::uint8_t> start_bytes = {0x30, 0x30, 0x30, 0x38, 0x0C, 0x01, 0x06};

TEST(MorvelLcd, ShowsHalfwidthKatakanaFromTheCommandLine) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"show \uFF71\uFF72\uFF73 \"\uFF83\uFF7D\uFF84 1\"");
    EXPECT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const std::vector<std::uint8_t> bytes = morvel_test::panel_bytes(run.reports);
    ASSERT_GE(bytes.size(), start_bytes.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + start_bytes.size()), start_bytes);
    EXPECT_EQ(morvel_test::replay(run.reports), (PanelLines{panel_line("ｱｲｳ"), panel_line("ﾃｽﾄ 1")}));
}

// Every run has a freshly powered virtual board, as a user has after plugging one in.
TEST(MorvelLcd, FreshBoardShowHelloShowsHello) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"show Hello");
    EXPECT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(morvel_test::replay(run.reports), (PanelLines{panel_line("Hello"), panel_line("")}));
}

std::vector<std::vector<std::uint8_t>> report_bytes(const std::vector<TracedReport>& reports) {
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const TracedReport& report : reports) {
        bytes.push_back(report.bytes);
    }
    return bytes;
}

// A clock fed once a second, as a script's "date" would feed it: the date and the time.
std::vector<test_support::Frame> clock_frames(int count) {
    std::vector<test_support::Frame> frames;
    for (int i = 0; i < count; ++i) {
        const int seconds = 12 * 3600 + 34 * 60 + 50 + i;
        char time[9];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        frames.push_back({"2026/05/07", time});
    }
    return frames;
}

std::string feed_input(const std::vector<test_support::Frame>& frames) {
    std::string input;
    for (const test_support::Frame& frame : frames) {
        for (const std::string& line : frame) {
            input += line + "\n";
        }
    }
    return input;
}

TEST(MorvelLcd, FeedShowsEveryFrameOfAClock) {
    const std::vector<test_support::Frame> frames = clock_frames(60);
    lcd_test::RunOptions options;
    options.input = feed_input(frames);
    options.with_input = true;
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"feed", options);
    ASSERT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::size_t> at = test_support::frame_positions(report_bytes(run.reports), frames, {16, 2});
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_NE(at[i], 0u) << "frame " << i << " never shown: " << frames[i][1];
    }
    // A tick that changes only the seconds' last digit: its address, its character, and
    // the control image before each.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i - 1][1].back() != '9') {
            EXPECT_EQ(at[i] - at[i - 1], 4u) << frames[i - 1][1] << " to " << frames[i][1];
        }
    }
}

// A line wider than the panel scrolls once the input ends, a cell a step, each step its
// line's address and sixteen characters; a bar field is drawn in full blocks.
TEST(MorvelLcd, FeedScrollsALongLineAndDrawsABar) {
    lcd_test::RunOptions options;
    const std::string text = "ABCDEFGHIJKLMNOPQRST";
    options.input = "cpu {bar:50}\n" + text + "\n";
    options.with_input = true;
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"feed --scroll --scroll-delay 0.05", options);
    ASSERT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string top = "cpu " + std::string(6, '\xFF');
    std::vector<test_support::Frame> frames;
    for (const std::size_t offset : {0, 1, 2, 3, 4, 0}) {
        frames.push_back({top, text.substr(offset, 16)});
    }
    const std::vector<std::size_t> at = test_support::frame_positions(report_bytes(run.reports), frames, {16, 2});
    ASSERT_NE(at[0], 0u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ASSERT_NE(at[i], 0u) << "step " << i;
        EXPECT_EQ(at[i] - at[i - 1], 19u) << "step " << i;
    }
    EXPECT_EQ(at.back(), run.reports.size());
}

TEST(MorvelLcd, Size20x4ShowAndFeed) {
    const lcd_test::LcdRun show =
        lcd_test::run_lcd(virtual_folder, L"--size 20x4 show \"line one is longer than twenty\" two three four");
    ASSERT_EQ(show.code, 0u) << show.err;
    const std::vector<test_support::Frame> shown = {{"line one is longer t", "two", "three", "four"}};
    EXPECT_NE(test_support::frame_positions(report_bytes(show.reports), shown, {20, 4})[0], 0u);

    const std::vector<test_support::Frame> fed = {{"a", "b", "c", "d"}, {"a", "b", "c", "e"}, {"1", "2", "3"}};
    lcd_test::RunOptions options;
    options.input = "a\nb\nc\nd\na\nb\nc\ne\n1\n2\n3\n";
    options.with_input = true;
    const lcd_test::LcdRun feed = lcd_test::run_lcd(virtual_folder, L"-s 20x4 feed", options);
    ASSERT_EQ(feed.code, 0u) << feed.err;
    // The last frame came whole but for its fourth line, which keeps what it showed.
    const std::vector<test_support::Frame> frames = {fed[0], fed[1], {"1", "2", "3", "e"}};
    const std::vector<std::size_t> at = test_support::frame_positions(report_bytes(feed.reports), frames, {20, 4});
    EXPECT_NE(at[0], 0u);
    EXPECT_EQ(at[1] - at[0], 4u);
    EXPECT_NE(at[2], 0u);
    EXPECT_EQ(at[2], feed.reports.size());
}

// The virtual board given a size that is not one says so in the words morvel-lcd, the
// tools and LCDd use, and serves a 16x2 panel all the same.
TEST(MorvelLcd, VirtualBoardGivenABadSize) {
    lcd_test::RunOptions options;
    options.size = "16x3";
    const lcd_test::LcdRun show = lcd_test::run_lcd(virtual_folder, L"show hello", options);
    EXPECT_EQ(show.code, 0u) << show.err;
    EXPECT_EQ(show.err,
              "virtual board: TESSEL_VIRTUAL_SIZE=16x3: not a panel size: 2 or 4 lines of 8 to 40 columns, at most 80 "
              "cells (16x2, 20x2, 24x2, 40x2, 16x4, 20x4); the panel is 16x2\n");
    const std::vector<test_support::Frame> shown = {{"hello", ""}};
    EXPECT_NE(test_support::frame_positions(report_bytes(show.reports), shown, {16, 2})[0], 0u);
}

TEST(MorvelLcd, FeedUnpluggedAndBack) {
    const std::vector<test_support::Frame> frames = clock_frames(6);
    lcd_test::RunOptions options;
    options.input = feed_input(frames);
    options.with_input = true;
    // Out in the middle of the third frame (the start and the first frame take 31 reports,
    // each later one 4), back after one more report was tried.
    options.unplug = "37,1";
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"feed", options);
    EXPECT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(run.err,
              "morvel-lcd: a write to the board failed; the feed goes on and tries again once a second\n"
              "morvel-lcd: the board is back\n");
    const std::vector<std::size_t> at =
        test_support::frame_positions(report_bytes(run.reports), {frames.back()}, {16, 2});
    EXPECT_NE(at[0], 0u);
}

TEST(MorvelLcd, CharmapShowsEveryScreen) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"charmap --delay 0");
    ASSERT_EQ(run.code, 0u) << run.err;
    std::vector<test_support::Frame> screens;
    const char* digits = "0123456789ABCDEF";
    for (int first = 0x10; first <= 0xFF; first += 16) {
        test_support::Frame screen;
        for (int row = first; row < first + 16; row += 8) {
            std::string line = {digits[row >> 4], digits[row & 0xF], ' '};
            for (int code = row; code < row + 8; ++code) {
                line += static_cast<char>(code);
            }
            screen.push_back(line);
        }
        screens.push_back(screen);
    }
    const std::vector<std::size_t> at = test_support::frame_positions(report_bytes(run.reports), screens, {16, 2});
    for (std::size_t i = 0; i < screens.size(); ++i) {
        EXPECT_NE(at[i], 0u) << "screen " << i << " never shown";
    }
}

// The virtual board's library walks a bus of its own: the system lists no board there, and
// the row is the virtual board.
TEST(MorvelLcd, ListBesideTheVirtualBoard) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"list");
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.out, "0 the virtual board\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.reports.empty());
}

// One run holds the board for its whole charmap; a second one waits for it, or gives up.
TEST(MorvelLcd, TwoRunsAtOnce) {
    lcd_test::RunOptions holding;
    lcd_test::StartedRun first = lcd_test::start_lcd(virtual_folder, L"--size 20x4 charmap --delay 1", holding);
    ASSERT_NE(first.process, nullptr);
    // The first run writes only once it holds the board.
    while (morvel_test::read_traced_reports(first.trace).empty() &&
           WaitForSingleObject(first.process, 20) == WAIT_TIMEOUT) {
    }
    const lcd_test::LcdRun refused = lcd_test::run_lcd(virtual_folder, L"--wait 0 show refused");
    lcd_test::StartedRun waiting = lcd_test::start_lcd(virtual_folder, L"--wait 60 show waited", holding);
    const lcd_test::LcdRun holder = lcd_test::finish(first);
    const lcd_test::LcdRun waited = lcd_test::finish(waiting);

    EXPECT_EQ(holder.code, 0u) << holder.err;
    EXPECT_EQ(refused.code, 4u);
    EXPECT_EQ(refused.err, "morvel-lcd: the board is in use by another program\n");
    EXPECT_TRUE(refused.reports.empty());
    EXPECT_EQ(waited.code, 0u) << waited.err;
    EXPECT_EQ(morvel_test::replay(waited.reports), (PanelLines{panel_line("waited"), panel_line("")}));
}

// Its own output unwritable: told, and not a success.
TEST(MorvelLcd, VersionWithStandardOutputClosed) {
    lcd_test::RunOptions options;
    options.output_closed = true;
    const lcd_test::LcdRun run = lcd_test::run_lcd(shipped_folder, L"--version", options);
    EXPECT_EQ(run.code, 1u);
    EXPECT_EQ(run.err.rfind("morvel-lcd: <stdout>: cannot write (error ", 0), 0u) << run.err;
}

std::string formatted(bool date) {
    char text[64] = {};
    if (date) {
        GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "yyyy/MM/dd ", text, sizeof text);
    } else {
        GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "HH:mm:ss", text, sizeof text);
    }
    return text;
}

TEST(MorvelLcd, ClockShowsTheLocalDateAndTime) {
    const std::string date_before = formatted(true);
    const std::string time_before = formatted(false);
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"clock");
    const std::string time_after = formatted(false);
    const std::string date_after = formatted(true);
    ASSERT_EQ(run.code, 0u) << run.err;

    const PanelLines lines = after_init(run.reports);
    EXPECT_TRUE(lines.line_0 == panel_line(date_before) || lines.line_0 == panel_line(date_after)) << lines.line_0;
    const std::string shown_time = lines.line_1.substr(0, 8);
    EXPECT_EQ(lines.line_1, panel_line(shown_time));
    if (date_before == date_after) {
        EXPECT_LE(time_before, shown_time);
        EXPECT_LE(shown_time, time_after);
    }
}

struct RefusalCase {
    const char* name;
    bool virtual_board;
    std::wstring arguments;
    DWORD code;
    std::string err;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class MorvelLcdRefusal : public ::testing::TestWithParam<RefusalCase> {};

// "show" and then 8000 arguments of three halfwidth katakana each: close to the longest
// command line there is, every argument three times its units in UTF-8.
std::wstring show_with_many_arguments() {
    std::wstring arguments = L"show";
    for (int i = 0; i < 8000; ++i) {
        arguments += L" \uFF71\uFF72\uFF73";
    }
    return arguments;
}

TEST_P(MorvelLcdRefusal, SaysWhyAndSendsNothing) {
    const RefusalCase& c = GetParam();
    const lcd_test::LcdRun run = lcd_test::run_lcd(c.virtual_board ? virtual_folder : shipped_folder, c.arguments);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MorvelLcdRefusal,
    ::testing::Values(
        RefusalCase{"CharacterThePanelLacks", true, L"show ok \u6F22\u5B57", 2,
                    "morvel-lcd: line 2: \"\u6F22\" (U+6F22) at character 1 is not on the panel; nothing was sent\n"
                    "Try 'morvel-lcd --help'.\n"},
        RefusalCase{"NoBoardWithTheShippedLibrary", false, L"show x", 1, "morvel-lcd: no USB-IO board found\n"},
        RefusalCase{"NoCommand", false, L"--board 0", 2, "morvel-lcd: no command given\nTry 'morvel-lcd --help'.\n"},
        RefusalCase{"ArgumentNotUtf16", true, L"show ok \xD800x", 2, "morvel-lcd: argument 3 is not valid UTF-16\n"},
        RefusalCase{"ManyLongArguments", true, show_with_many_arguments(), 2,
                    "morvel-lcd: show takes one or two lines\nTry 'morvel-lcd --help'.\n"}),
    test_support::case_name);

TEST(MorvelLcd, BoardUnpluggedMidway) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"greet", "5");
    EXPECT_EQ(run.code, 3u);
    EXPECT_EQ(run.err, "morvel-lcd: a write to the board failed; was it unplugged?\n");
    EXPECT_EQ(run.reports.size(), 5u);
}

// Redirected, the text goes out as UTF-8.
TEST(MorvelLcd, HelpToAFileIsUtf8) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(shipped_folder, L"--help");
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.out.rfind("Usage: morvel-lcd [OPTION...] COMMAND [LINE...]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("ｱｲｳ"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

}  // namespace

// The build passes the folder of the shipped pair and that of the virtual board.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        return 2;
    }
    shipped_folder = argv[1];
    virtual_folder = argv[2];
    return RUN_ALL_TESTS();
}
