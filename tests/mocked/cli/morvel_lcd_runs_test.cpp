// morvel-lcd as a script runs it, with emulated boards behind mocked nodes: a feed fed
// line by line through a pipe, a board pulled out and back, two runs at once, the boards
// listed, the character map, and a 20x4 panel. Each run is the installed-alike binary in a
// process of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mocked_hid.h"
#include "started_program.h"
#include "panel_frames.h"
#include "usbio_board.h"

namespace {

using test_support::Frame;
using test_support::PanelSize;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for a state a run reaches by itself; the bound only keeps a broken run from
// hanging the list.
bool eventually(const std::function<bool()>& reached) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Where a run's streams go besides the usual: standard input from a path rather than the
// test's pipe; standard error a pipe whose reader has gone.
struct Streams {
    std::string input_path;
    bool error_reader_gone = false;
};

// One run of morvel-lcd, its standard input a pipe the test writes, its output in files.
class LcdRun {
public:
    explicit LcdRun(std::vector<std::string> args, const Streams& streams = {}) {
        static int runs = 0;
        const std::string base =
            (std::filesystem::temp_directory_path() / ("morvel-lcd-run-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(runs++)))
                .string();
        out_path_ = base + ".out";
        err_path_ = base + ".err";
        // Close-on-exec: a later run must not hold this one's input open.
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        int err = -1;
        if (streams.error_reader_gone) {
            int error[2];
            if (::pipe2(error, O_CLOEXEC) != 0) {
                throw std::runtime_error("pipe");
            }
            ::close(error[0]);
            err = error[1];
        } else {
            err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        }
        const int from = streams.input_path.empty() ? input[0] : ::open(streams.input_path.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<std::string> argv{MORVEL_LCD};
        argv.insert(argv.end(), args.begin(), args.end());
        program_ = mocked::StartedProgram(argv, {.input = from, .output = out, .error = err});
        const int start_error = errno;
        ::close(input[0]);
        if (from != input[0]) {
            ::close(from);
        }
        ::close(out);
        ::close(err);
        if (!program_.started()) {
            ::close(input[1]);
            throw std::runtime_error(std::string("cannot start " MORVEL_LCD ": ") + std::strerror(start_error));
        }
        input_ = input[1];
    }
    ~LcdRun() {
        close_input();
        program_.kill();
        std::filesystem::remove(out_path_);
        std::filesystem::remove(err_path_);
    }

    void write(const std::string& text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const ssize_t written = ::write(input_, text.data() + at, text.size() - at);
            if (written <= 0) {
                return;
            }
            at += static_cast<std::size_t>(written);
        }
    }
    void close_input() {
        if (input_ >= 0) {
            ::close(input_);
        }
        input_ = -1;
    }
    // The exit code, the input closed first.
    int finish() {
        close_input();
        return program_.finish();
    }
    std::string out() const { return read_file(out_path_); }
    std::string err() const { return read_file(err_path_); }

    // Whether the run has open the terminal that serves a mocked node (its testbed's
    // link names it).
    bool holds_open(const std::filesystem::path& node_link) const {
        std::error_code error;
        const std::filesystem::path served_by = std::filesystem::read_symlink(node_link, error);
        if (error) {
            return false;
        }
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(program_.pid()) + "/fd", error)) {
            if (std::filesystem::read_symlink(entry.path(), error) == served_by) {
                return true;
            }
        }
        return false;
    }

private:
    mocked::StartedProgram program_;
    int input_ = -1;
    std::string out_path_;
    std::string err_path_;
};

std::string lines_of(const std::vector<Frame>& frames) {
    std::string text;
    for (const Frame& frame : frames) {
        for (const std::string& line : frame) {
            text += line + "\n";
        }
    }
    return text;
}

std::vector<Frame> clock_frames(int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        const int seconds = 23 * 3600 + 59 * 60 + 30 + i;
        char time[9];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
        frames.push_back({i < 30 ? "2026/05/07" : "2026/05/08", time});
    }
    return frames;
}

class MorvelLcdRuns : public ::testing::Test {
protected:
    int plug(std::shared_ptr<sim::UsbIoBoard> board) { return hid_.add({.endpoint = std::move(board)}); }

    bool shows(const sim::UsbIoBoard& board, const Frame& frame, PanelSize size = {}) const {
        const auto hold = hid_.hold();
        const Frame wanted = test_support::padded_frame(frame, size);
        for (int line = 0; line < size.lines; ++line) {
            if (test_support::line_codes(board, size, line) != wanted[static_cast<std::size_t>(line)]) {
                return false;
            }
        }
        return true;
    }

    mocked::MockedHid hid_;
};

// A clock fed once a second: the test feeds a line at a time and waits for each frame to
// stand on the panel before the next, as time would pass between them.
TEST_F(MorvelLcdRuns, FeedShowsEveryFrameOfAClock) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    const int node = plug(board);
    const std::vector<Frame> frames = clock_frames(60);
    LcdRun feed({"feed"});
    for (const Frame& frame : frames) {
        feed.write(lines_of({frame}));
        ASSERT_TRUE(eventually([&] { return shows(*board, frame); })) << frame[0] << " " << frame[1];
    }
    EXPECT_EQ(feed.finish(), 0) << feed.err();
    EXPECT_EQ(feed.err(), "");

    const std::vector<std::size_t> at = test_support::frame_positions(hid_.written(node), frames, {});
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ASSERT_NE(at[i], 0u) << "frame " << i;
        if (frames[i - 1][1].back() != '9') {
            EXPECT_EQ(at[i] - at[i - 1], 4u) << frames[i - 1][1] << " to " << frames[i][1];
        }
    }
}

// A line wider than the panel scrolls in real time once the input ends, a cell a step,
// each step its line's address and sixteen characters; a bar field is drawn in full blocks.
TEST_F(MorvelLcdRuns, FeedScrollsALongLineAndDrawsABar) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    const int node = plug(board);
    LcdRun feed({"feed", "--scroll", "--scroll-delay", "0.05"});
    const std::string text = "ABCDEFGHIJKLMNOPQRST";
    feed.write("cpu {bar:50}\n" + text + "\n");
    EXPECT_EQ(feed.finish(), 0) << feed.err();
    EXPECT_EQ(feed.err(), "");
    const std::string top = "cpu " + std::string(6, '\xFF');
    std::vector<Frame> frames;
    for (const std::size_t offset : {0, 1, 2, 3, 4, 0}) {
        frames.push_back({top, text.substr(offset, 16)});
    }
    const std::vector<std::size_t> at = test_support::frame_positions(hid_.written(node), frames, {});
    ASSERT_NE(at[0], 0u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ASSERT_NE(at[i], 0u) << "step " << i;
        EXPECT_EQ(at[i] - at[i - 1], 19u) << "step " << i;
    }
    EXPECT_EQ(at.back(), hid_.written(node).size());
}

// Pulled out in the middle of a feed and plugged in again (a new node, a freshly powered
// board): the feed reads on and shows the latest frame on the board that came back.
TEST_F(MorvelLcdRuns, FeedUnpluggedAndBack) {
    const auto first = std::make_shared<sim::UsbIoBoard>();
    const int node = plug(first);
    LcdRun feed({"feed"});
    feed.write("before\nunplug\n");
    ASSERT_TRUE(eventually([&] { return shows(*first, {"before", "unplug"}); }));
    hid_.unplug(node);
    feed.write("while\naway\n");
    feed.write("latest\nframe\n");
    ASSERT_TRUE(eventually([&] { return feed.err().find("tries again") != std::string::npos; })) << feed.err();
    const auto second = std::make_shared<sim::UsbIoBoard>();
    hid_.plug_back(node, {.endpoint = second});
    ASSERT_TRUE(eventually([&] { return shows(*second, {"latest", "frame"}); })) << feed.err();
    EXPECT_EQ(feed.finish(), 0);
    EXPECT_EQ(feed.err(),
              "morvel-lcd: a write to the board failed (No such device); the feed goes on and tries again once a "
              "second\n"
              "morvel-lcd: the board is back\n");
}

// With two boards, a feed whose board is pulled out waits for that board, by its row or by
// its node as chosen, and never takes the other, which moves up into the pulled board's
// row; the pulled board plugged back into its port (a new node) gets the latest frame.
class MorvelLcdFeedChoice : public MorvelLcdRuns, public ::testing::WithParamInterface<bool> {};

TEST_P(MorvelLcdFeedChoice, FeedTakesBackOnlyItsOwnBoard) {
    const bool by_path = GetParam();
    const auto first = std::make_shared<sim::UsbIoBoard>();
    const auto other = std::make_shared<sim::UsbIoBoard>();
    const int first_node = plug(first);
    const int other_node = plug(other);
    LcdRun feed({"--board", by_path ? mocked::MockedHid::node_path(first_node) : "0", "feed"});
    feed.write("first\nboard\n");
    ASSERT_TRUE(eventually([&] { return shows(*first, {"first", "board"}); })) << feed.err();
    hid_.unplug(first_node);
    feed.write("while\naway\n");
    ASSERT_TRUE(eventually([&] { return feed.err().find("tries again") != std::string::npos; })) << feed.err();
    // Three looks for the board, at one a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    EXPECT_TRUE(hid_.written(other_node).empty()) << "the feed took the other board";

    const auto back = std::make_shared<sim::UsbIoBoard>();
    hid_.plug_back(first_node, {.endpoint = back});
    EXPECT_TRUE(eventually([&] { return shows(*back, {"while", "away"}); })) << feed.err();
    EXPECT_EQ(feed.finish(), 0) << feed.err();
    EXPECT_TRUE(hid_.written(other_node).empty());
}

INSTANTIATE_TEST_SUITE_P(Chosen, MorvelLcdFeedChoice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ByPath" : "ByRow");
                         });

// The end of input while the board is away: the last frame could not be shown.
TEST_F(MorvelLcdRuns, FeedEndsWhileTheBoardIsAway) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    const int node = plug(board);
    LcdRun feed({"feed"});
    feed.write("one\ntwo\n");
    ASSERT_TRUE(eventually([&] { return shows(*board, {"one", "two"}); }));
    hid_.unplug(node);
    feed.write("three\nfour\n");
    EXPECT_EQ(feed.finish(), 3);
}

// Standard input that cannot be read (a folder) is told with its own status, not taken for
// the end of input; nothing was shown.
TEST_F(MorvelLcdRuns, FeedFromAFolder) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    const int node = plug(board);
    LcdRun feed({"feed"}, {.input_path = "/"});
    EXPECT_EQ(feed.finish(), 5);
    EXPECT_EQ(feed.err(), "morvel-lcd: standard input cannot be read\n");
    EXPECT_TRUE(hid_.written(node).empty());
}

// A reader of standard error that went away: the warnings cannot be told, and the feed
// still shows every frame to its last.
TEST_F(MorvelLcdRuns, FeedWhoseErrorReaderIsGone) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    plug(board);
    LcdRun feed({"feed"}, {.error_reader_gone = true});
    feed.write("caf\u00E9\nfirst\n");
    ASSERT_TRUE(eventually([&] { return shows(*board, {"caf?", "first"}); }));
    feed.write("na\u00EFve\nlast\n");
    EXPECT_EQ(feed.finish(), 0);
    EXPECT_TRUE(shows(*board, {"na?ve", "last"}));
}

TEST_F(MorvelLcdRuns, TwoRunsAtOnce) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    const int node = plug(board);
    LcdRun holder({"feed"});
    holder.write("held\nby feed\n");
    ASSERT_TRUE(eventually([&] { return shows(*board, {"held", "by feed"}); }));

    LcdRun refused({"--wait", "0", "show", "refused"});
    EXPECT_EQ(refused.finish(), 4);
    EXPECT_EQ(refused.err(), "morvel-lcd: the board is in use by another program\n");
    EXPECT_TRUE(shows(*board, {"held", "by feed"}));

    // The waiting run opens the node to wait for its lock: once it has it open, it is past
    // the point where it could have written.
    LcdRun waiting({"--wait", "60", "show", "waited"});
    ASSERT_TRUE(eventually([&] { return waiting.holds_open(hid_.root() + mocked::MockedHid::node_path(node)); }));
    EXPECT_TRUE(shows(*board, {"held", "by feed"})) << "the waiting run wrote while the feed held the board";
    EXPECT_EQ(holder.finish(), 0);
    EXPECT_EQ(waiting.finish(), 0) << waiting.err();
    EXPECT_TRUE(shows(*board, {"waited"}));
}

TEST_F(MorvelLcdRuns, ListWithTwoBoardsAndBoardByPath) {
    hid_.add({.vendor_id = 0x845E, .product_id = 0x0001});  // a foreign device first
    const auto first = std::make_shared<sim::UsbIoBoard>();
    const auto second = std::make_shared<sim::UsbIoBoard>();
    const int first_node = plug(first);
    const int second_node = hid_.add({.vendor_id = 0x12ED, .product_id = 0x1003, .report_bytes = 16,
                                      .endpoint = second});
    LcdRun list({"list"});
    EXPECT_EQ(list.finish(), 0) << list.err();
    EXPECT_EQ(list.out(), "0 1352:0100 in:9 out:9 " + mocked::MockedHid::node_path(first_node) + "\n" +
                              "1 12ED:1003 in:17 out:17 " + mocked::MockedHid::node_path(second_node) + "\n");
    EXPECT_EQ(list.err(), "");

    LcdRun by_path({"--board", mocked::MockedHid::node_path(second_node), "show", "second"});
    EXPECT_EQ(by_path.finish(), 0) << by_path.err();
    EXPECT_TRUE(shows(*second, {"second"}));
    EXPECT_TRUE(hid_.written(first_node).empty());
}

TEST_F(MorvelLcdRuns, CharmapScreens) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    const int node = plug(board);
    LcdRun charmap({"--size", "20x4", "charmap", "--delay", "0"});
    ASSERT_EQ(charmap.finish(), 0) << charmap.err();
    // 20 columns take 16 codes a row beside the label: 64 codes a screen, four screens.
    std::vector<Frame> screens;
    const char* digits = "0123456789ABCDEF";
    for (int first = 0x10; first <= 0xFF; first += 64) {
        Frame screen;
        for (int row = first; row < first + 64 && row <= 0xFF; row += 16) {
            std::string line = {digits[row >> 4], digits[row & 0xF], ' '};
            for (int code = row; code < row + 16; ++code) {
                line += static_cast<char>(code);
            }
            screen.push_back(line);
        }
        screens.push_back(screen);
    }
    ASSERT_EQ(screens.size(), 4u);
    const std::vector<std::size_t> at = test_support::frame_positions(hid_.written(node), screens, {20, 4});
    for (std::size_t i = 0; i < screens.size(); ++i) {
        EXPECT_NE(at[i], 0u) << "screen " << i;
    }
}

TEST_F(MorvelLcdRuns, Size20x4ShowAndFeed) {
    const auto board = std::make_shared<sim::UsbIoBoard>();
    plug(board);
    LcdRun show({"--size", "20x4", "show", "a line longer than twenty", "2", "3", "4"});
    ASSERT_EQ(show.finish(), 0) << show.err();
    EXPECT_TRUE(shows(*board, {"a line longer than t", "2", "3", "4"}, {20, 4}));

    LcdRun feed({"-s", "20x4", "--no-init", "feed"});
    feed.write("w\nx\ny\nz\n");
    ASSERT_TRUE(eventually([&] { return shows(*board, {"w", "x", "y", "z"}, {20, 4}); }));
    feed.write("0123456789abcdefghijKLMN\n");
    EXPECT_EQ(feed.finish(), 0);
    EXPECT_TRUE(shows(*board, {"0123456789abcdefghij", "x", "y", "z"}, {20, 4}));
}

}  // namespace
