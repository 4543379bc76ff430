// The display over boards that go away in the middle of the panel start, and over a board
// that stops taking writes: what the emulated panel shows once the board is back, and how
// many writes each flush makes meanwhile. A board back from a re-plug comes up as a real
// one does, on a new node, its port latches 0 and its panel unstarted.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "find_again_link.h"
#include "fresh_library.h"
#include "panel_display.h"
#include "simulated_bus.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using namespace morvel;
using Reports = std::vector<std::vector<std::uint8_t>>;

sim::SimulatedBus& hid() {
    return sim::SimulatedBus::instance();
}

int plug(const std::shared_ptr<sim::UsbIoBoard>& board) {
    return hid().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board});
}

std::size_t write_attempts() {
    return hid().steps_of(sim::Step::Kind::write).size();
}

// The panel start as a fresh board needs it: the control image first, then the driver's init.
const Reports start_head{{0x00, 0x02, 10}, {0x00, 0x13, 0x30}};

class BoardFaults : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::load_library_afresh();
        id_ = plug(board_);
        display_.write(0, 0, "uptime 3 days");
        display_.write(0, 1, "load 0.42");
    }

    void expect_frame_on(const sim::UsbIoBoard& board) const {
        EXPECT_EQ(board.panel().line_text(0), "uptime 3 days   ");
        EXPECT_EQ(board.panel().line_text(1), "load 0.42       ");
    }

    std::shared_ptr<sim::UsbIoBoard> board_ = std::make_shared<sim::UsbIoBoard>();
    int id_ = -1;
    test_support::FindAgainLink link_;
    panel::Display display_{panel::default_geometry, link_, panel::PanelBus(0)};
};

struct CutCase {
    const char* name;
    int failing_write;  // counted from the first write of the first flush
    friend std::ostream& operator<<(std::ostream& out, const CutCase& c) { return out << c.name; }
};

class CutStart : public BoardFaults, public ::testing::WithParamInterface<CutCase> {};

// The start is nine writes: the control image, the eight bytes of the init, the idle write.
// Wherever the cable comes out, the start after the re-plug writes the control image again,
// and the fresh board shows the frame.
TEST_P(CutStart, TheBoardBackFromAReplugShowsTheFrame) {
    int writes = 0;
    hid().set_step_hook([&](sim::Step::Kind kind) {
        if (kind == sim::Step::Kind::write && ++writes == GetParam().failing_write) {
            hid().unplug(id_);
        }
    });
    EXPECT_FALSE(display_.flush());
    hid().set_step_hook(nullptr);
    EXPECT_EQ(writes, GetParam().failing_write) << "no write after the failed one";

    const auto fresh = std::make_shared<sim::UsbIoBoard>();
    const int fresh_id = plug(fresh);
    hid().advance_clock(panel::retry_interval_ms);
    ASSERT_TRUE(display_.flush());
    EXPECT_EQ(link_.calls, 1);
    const Reports sent = hid().written_reports(fresh_id);
    ASSERT_GE(sent.size(), start_head.size());
    for (std::size_t i = 0; i < start_head.size(); ++i) {
        EXPECT_EQ(Reports(1, {sent[i].begin(), sent[i].begin() + 3}), Reports(1, start_head[i])) << "report " << i;
    }
    expect_frame_on(*fresh);
    EXPECT_TRUE(fresh->panel().display_on());
}

INSTANTIATE_TEST_SUITE_P(Writes, CutStart,
                         ::testing::Values(CutCase{"ControlImage", 1}, CutCase{"FirstWakeUp", 2},
                                           CutCase{"Clear", 7}, CutCase{"EntryMode", 8}, CutCase{"IdleWrite", 9},
                                           CutCase{"FirstCharacterOfTheFrame", 11}),
                         test_support::case_name);

// The board stays listed but takes no write, as one that stalls until the system's timeout:
// each flush stops at its first write, and the next try comes a second later, not at the
// next frame.
struct StallCase {
    const char* name;
    bool started_first;  // the board stalls after a flush that started the panel
    friend std::ostream& operator<<(std::ostream& out, const StallCase& c) { return out << c.name; }
};

class Stall : public BoardFaults, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stall, OneWriteATryAndOneTryASecond) {
    if (GetParam().started_first) {
        ASSERT_TRUE(display_.flush());
        display_.write(0, 1, "load 1.75");
    }
    hid().fail_writes(id_, true);
    std::size_t before = write_attempts();
    EXPECT_FALSE(display_.flush());
    EXPECT_EQ(write_attempts() - before, 1u) << "the first flush after the stall";

    for (const std::uint64_t later : {0u, 500u, 499u}) {
        hid().advance_clock(later);
        before = write_attempts();
        EXPECT_FALSE(display_.flush());
        EXPECT_EQ(write_attempts() - before, 0u) << "within the second";
    }
    EXPECT_EQ(link_.calls, 0);

    // A second after each failed write: found again, and the start's first write fails.
    for (int second = 1; second <= 3; ++second) {
        hid().advance_clock(1);
        before = write_attempts();
        EXPECT_FALSE(display_.flush());
        EXPECT_EQ(write_attempts() - before, 1u) << "second " << second;
        EXPECT_EQ(link_.calls, second);
        hid().advance_clock(panel::retry_interval_ms - 1);
        EXPECT_TRUE(display_.waiting_to_retry());
    }

    // Answering again: the next try starts the panel and writes the whole frame.
    hid().fail_writes(id_, false);
    hid().advance_clock(1);
    EXPECT_TRUE(display_.flush());
    EXPECT_FALSE(display_.waiting_to_retry());
    EXPECT_EQ(board_->panel().line_text(0), "uptime 3 days   ");
    EXPECT_EQ(board_->panel().line_text(1), GetParam().started_first ? "load 1.75       " : "load 0.42       ");
}

INSTANTIATE_TEST_SUITE_P(Boards, Stall,
                         ::testing::Values(StallCase{"InTheStart", false}, StallCase{"InAFlush", true}),
                         test_support::case_name);

}  // namespace
