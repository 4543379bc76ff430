// The module's view of its board over libtessel.so and the real hidapi, with emulated
// boards behind mocked nodes. Time is handed in, so "at most once a second" is exact.
#include "board_presence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mocked_hid.h"
#include "panel_display.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using morvel_lcdd::BoardPresence;
using morvel_lcdd::Clock;
using namespace std::chrono_literals;

std::vector<std::string> told;

void remember(int, const char* message) {
    told.emplace_back(message);
}

class BoardPresenceTest : public testing::Test {
protected:
    void SetUp() override { told.clear(); }
    void TearDown() override { uio_free(0, 0, 0, 0); }

    int plug() {
        boards.push_back(std::make_shared<sim::UsbIoBoard>());
        return hid.add({.endpoint = boards.back()});
    }

    mocked::MockedHid hid;
    std::vector<std::shared_ptr<sim::UsbIoBoard>> boards;
    const Clock::time_point t0 = Clock::now();
};

TEST_F(BoardPresenceTest, WithoutABoardLooksAgainOnlyOnceASecondHasPassed) {
    BoardPresence presence(0, remember);
    EXPECT_FALSE(presence.start(t0));
    EXPECT_EQ(told, std::vector<std::string>{
                        "morvel: no USB-IO board at row 0 yet; the panel comes up within a second of its arrival"});

    plug();
    // The board is there, but a second has not passed since the last look.
    EXPECT_FALSE(presence.ready(t0 + 999ms));
    EXPECT_FALSE(presence.present());
    EXPECT_TRUE(presence.ready(t0 + 1s));
    EXPECT_TRUE(presence.ready(t0 + 1001ms));
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back(), "morvel: USB-IO board at row 0 found; showing the current screen");
}

TEST_F(BoardPresenceTest, ABoardPulledOutIsToldOnceAndLookedForOnceASecond) {
    const int node = plug();
    BoardPresence presence(0, remember);
    ASSERT_TRUE(presence.start(t0));
    EXPECT_TRUE(told.empty());

    hid.unplug(node);
    const std::size_t written = hid.written(node).size();
    // Asked no sooner than a second after it was found.
    EXPECT_TRUE(presence.answers(t0 + 500ms));
    EXPECT_EQ(hid.written(node).size(), written);
    EXPECT_FALSE(presence.answers(t0 + 1s));
    EXPECT_FALSE(presence.answers(t0 + 3s));
    presence.lose();
    EXPECT_EQ(told, std::vector<std::string>{"morvel: lost the USB-IO board; looking for it once a second"});

    // The last look was at t0: the next one may come at once, the one after a second later.
    EXPECT_FALSE(presence.ready(t0 + 3s));
    plug();
    EXPECT_FALSE(presence.ready(t0 + 3s + 999ms));
    EXPECT_TRUE(presence.ready(t0 + 4s));
    EXPECT_EQ(told.size(), 2u);
}

// A Board row past the boards attached waits for that many boards, then drives that one.
TEST_F(BoardPresenceTest, TheBoardRowPicksTheBoardAmongThoseFound) {
    plug();
    BoardPresence presence(1, remember);
    EXPECT_FALSE(presence.start(t0));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("row 1"), std::string::npos);

    plug();
    ASSERT_TRUE(presence.ready(t0 + 1s));
    panel::Display display(panel::default_geometry, presence);
    display.write(0, 0, "row 1");
    ASSERT_TRUE(display.flush());
    const auto hold = hid.hold();
    EXPECT_EQ(boards[1]->panel().line_text(0), "row 1           ");
    EXPECT_EQ(boards[0]->panel().line_text(0), std::string(16, ' '));
}

}  // namespace
