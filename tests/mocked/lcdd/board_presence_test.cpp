// The module's view of its board over libtessel.so and the real hidapi, with emulated
// boards behind mocked nodes. Time is handed in, so "at most once a second" is exact.
#include "board_presence.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board_list.h"
#include "board_lock.h"
#include "mocked_hid.h"
#include "panel_display.h"
#include "tessel.h"
#include "usbio_board.h"

using namespace morvel;

namespace {

using lcdd::BoardPresence;
using lcdd::Clock;
using namespace std::chrono_literals;

std::vector<std::string> told;

void remember(int, std::string_view message) {
    told.emplace_back(message);
}

class BoardPresenceTest : public testing::Test {
protected:
    void SetUp() override { told.clear(); }
    void TearDown() override { uio_free(0, 0, 0, 0); }

    int plug(bool has_serial = true) {
        boards.push_back(std::make_shared<sim::UsbIoBoard>());
        return hid.add({.has_serial = has_serial, .endpoint = boards.back()});
    }

    // A write through the presence reaches the board plugged back last, and not other.
    void expect_writes_reach_only_the_board_back(BoardPresence& presence, int other) {
        panel::Display display(panel::default_geometry, presence, panel::PanelBus(presence.row()));
        display.write(0, 0, "came back");
        ASSERT_TRUE(display.flush());
        EXPECT_TRUE(hid.written(other).empty());
        const auto hold = hid.hold();
        EXPECT_EQ(boards.back()->panel().line_text(0), "came back       ");
    }

    mocked::MockedHid hid;
    std::vector<std::shared_ptr<sim::UsbIoBoard>> boards;
    const Clock::time_point t0 = Clock::now();
};

TEST_F(BoardPresenceTest, WithoutABoardLooksAgainOnlyOnceASecondHasPassed) {
    BoardPresence presence(0, remember);
    EXPECT_FALSE(presence.start(t0));
    EXPECT_EQ(told, std::vector<std::string>{
                        "morvel: no USB-IO board found at row 0 yet; the panel comes up within a second of its arrival"});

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
    BoardPresence presence(0, remember, {board_list::find_in_one_walk});
    ASSERT_TRUE(presence.start(t0));
    EXPECT_TRUE(told.empty());

    hid.unplug(node);
    const std::size_t written = hid.written(node).size();
    // Asked no sooner than a second after it was found.
    EXPECT_TRUE(presence.answers(t0 + 500ms));
    EXPECT_EQ(hid.written(node).size(), written);
    EXPECT_FALSE(presence.answers(t0 + 1s));
    EXPECT_FALSE(presence.answers(t0 + 3s));
    presence.lose("a test");
    EXPECT_EQ(told, std::vector<std::string>{"morvel: lost the USB-IO board: its node is gone; looking for it once a second"});

    // The last look was at t0: the next one may come at once, the one after a second later.
    EXPECT_FALSE(presence.ready(t0 + 3s));
    boards.push_back(std::make_shared<sim::UsbIoBoard>());
    hid.plug_back(node, {.endpoint = boards.back()});
    EXPECT_FALSE(presence.ready(t0 + 3s + 999ms));
    EXPECT_TRUE(presence.ready(t0 + 4s));
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(BoardPresenceTest, WaitsWhileAnotherProgramHoldsTheBoardThenHoldsItUntilStopped) {
    const int node = plug();
    const std::string path = mocked::MockedHid::node_path(node);
    board_lock::BoardLock other;
    ASSERT_EQ(other.acquire(path, 0), board_lock::Taken::taken);
    BoardPresence presence(0, remember, {board_list::find_in_one_walk});
    EXPECT_FALSE(presence.start(t0));
    EXPECT_FALSE(presence.ready(t0 + 1s));
    EXPECT_EQ(told, std::vector<std::string>{"morvel: the USB-IO board at " + path +
                                             " is in use by another program; waiting for it"});
    EXPECT_TRUE(hid.written(node).empty());

    other.release();
    EXPECT_FALSE(presence.ready(t0 + 1500ms));
    ASSERT_TRUE(presence.ready(t0 + 2s));
    EXPECT_TRUE(presence.holds_lock());
    board_lock::BoardLock late;
    EXPECT_EQ(late.acquire(path, 0), board_lock::Taken::busy);
    presence.stop();
    EXPECT_EQ(late.acquire(path, 0), board_lock::Taken::taken);
}

// Once lost, only the board that was taken is taken back: not another that moved up into
// its row, and the same board again in whichever row it comes back.
TEST_F(BoardPresenceTest, TakesBackOnlyTheBoardItLost) {
    const int first = plug();
    const int other = plug();
    BoardPresence presence(0, remember, {board_list::find_in_one_walk});
    ASSERT_TRUE(presence.start(t0));
    hid.unplug(first);
    presence.lose("a test");
    EXPECT_FALSE(presence.ready(t0 + 1s));
    EXPECT_FALSE(presence.ready(t0 + 2s));
    EXPECT_TRUE(hid.written(other).empty());

    boards.push_back(std::make_shared<sim::UsbIoBoard>());
    hid.plug_back(first, {.endpoint = boards.back()});
    ASSERT_TRUE(presence.ready(t0 + 3s));
    // Back in its port, it lists first again.
    EXPECT_EQ(told.back(), "morvel: USB-IO board at row 0 found; showing the current screen");
    expect_writes_reach_only_the_board_back(presence, other);
}

// A board without a serial number is known by the USB interface it hangs from, which stays
// with its port: taken back when it comes back there on another node, another board never.
TEST_F(BoardPresenceTest, KnowsABoardWithoutASerialNumberByItsPort) {
    const int first = plug(false);
    const int other = plug(false);
    board_list::Boards listed;
    board_list::find_in_one_walk(listed);
    ASSERT_EQ(listed.rows, 2);
    const std::string usb = "devices/pci0000:00/0000:00:14.0/usb1/";
    EXPECT_EQ(listed.listed_row(0)->identity_text(), "port " + usb + "1-1/1-1:1.0");
    EXPECT_EQ(listed.listed_row(1)->identity_text(), "port " + usb + "1-2/1-2:1.0");

    BoardPresence presence(0, remember, {board_list::find_in_one_walk});
    ASSERT_TRUE(presence.start(t0));
    hid.unplug(first);
    presence.lose("a test");
    EXPECT_FALSE(presence.ready(t0 + 1s));
    boards.push_back(std::make_shared<sim::UsbIoBoard>());
    const int back = hid.plug_back(first, {.has_serial = false, .endpoint = boards.back()});
    ASSERT_TRUE(presence.ready(t0 + 2s));
    board_list::find_in_one_walk(listed);
    EXPECT_EQ(listed.listed_row(0)->path_text(), mocked::MockedHid::node_path(back));
    EXPECT_EQ(listed.listed_row(0)->identity_text(), "port " + usb + "1-1/1-1:1.0");
    expect_writes_reach_only_the_board_back(presence, other);
}

// The boards with every one at a path that cannot carry a lock (no such node).
void find_at_unlockable_paths(board_list::Boards& found) {
    board_list::find_in_one_walk(found);
    for (std::size_t row = 0; row < found.listed_count; ++row) {
        found.listed[row].set_path("/no/such/folder/hidraw" + std::to_string(row));
    }
}

// A board whose path cannot carry a lock is used all the same, as morvel-lcd uses it: the
// lock keeps two of MORVEL's programs apart, and without it there is nothing to keep.
TEST_F(BoardPresenceTest, UsesABoardWhosePathCannotCarryALock) {
    board_lock::BoardLock probe;
    ASSERT_EQ(probe.acquire("/no/such/folder/hidraw0", 0), board_lock::Taken::unlockable);
    const int node = plug();
    BoardPresence presence(0, remember, {find_at_unlockable_paths});
    ASSERT_TRUE(presence.start(t0));
    EXPECT_FALSE(presence.holds_lock());
    EXPECT_TRUE(presence.answers(t0 + 2s));
    panel::Display display(panel::default_geometry, presence, panel::PanelBus(presence.row()));
    display.write(0, 0, "no lock");
    ASSERT_TRUE(display.flush());
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(hid.written(node).empty());
    const auto hold = hid.hold();
    EXPECT_EQ(boards.back()->panel().line_text(0), "no lock         ");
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
    panel::Display display(panel::default_geometry, presence, panel::PanelBus(1));
    display.write(0, 0, "row 1");
    ASSERT_TRUE(display.flush());
    const auto hold = hid.hold();
    EXPECT_EQ(boards[1]->panel().line_text(0), "row 1           ");
    EXPECT_EQ(boards[0]->panel().line_text(0), std::string(16, ' '));
}

}  // namespace
