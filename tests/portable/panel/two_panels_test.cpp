// Two displays in one process, each on its own emulated board, their flushes interleaved:
// each board gets exactly the reports a display alone on it would get, and shows its own
// frame. Bus state shared between them (the control image, the selected board) would put
// one display's bytes on the other's board or drop a register change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "find_again_link.h"
#include "fresh_library.h"
#include "panel_display.h"
#include "simulated_bus.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using namespace morvel;
using Reports = std::vector<std::vector<std::uint8_t>>;

// A frame and where the cursor stands after it (off when the column is -1).
struct Frame {
    std::string line_0;
    std::string line_1;
    int cursor_column = -1;
};

void draw(panel::Display& display, const Frame& frame) {
    display.clear();
    display.write(0, 0, frame.line_0);
    display.write(0, 1, frame.line_1);
    display.set_cursor(frame.cursor_column < 0 ? panel::Cursor::off : panel::Cursor::underline, frame.cursor_column, 1);
}

sim::SimulatedBus& hid() {
    return sim::SimulatedBus::instance();
}

int plug(const std::shared_ptr<sim::UsbIoBoard>& board) {
    return hid().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board});
}

// The reports a display alone on a fresh board sends for these frames, one flush each.
Reports alone(const std::vector<Frame>& frames) {
    test_support::load_library_afresh();
    const int id = plug(std::make_shared<sim::UsbIoBoard>());
    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    test_support::FindAgainLink link;
    panel::Display display(panel::default_geometry, link, panel::PanelBus(0));
    for (const Frame& frame : frames) {
        draw(display, frame);
        EXPECT_TRUE(display.flush());
    }
    return hid().written_reports(id);
}

TEST(TwoPanels, InterleavedFlushesReachOnlyTheirOwnBoard) {
    // A ends its flushes on character data, B on the address instruction its cursor needs,
    // so each flush begins where the other left the port's control image different.
    const std::vector<Frame> frames_a{{"alpha", "one"}, {"alpha", "two"}, {"ALPHA", "two"}};
    const std::vector<Frame> frames_b{{"bravo", "", 3}, {"bravo", "xyz", 0}, {"BRAVO", "xyz", 2}};
    const Reports expected_a = alone(frames_a);
    const Reports expected_b = alone(frames_b);

    test_support::load_library_afresh();
    const auto board_a = std::make_shared<sim::UsbIoBoard>();
    const auto board_b = std::make_shared<sim::UsbIoBoard>();
    const int id_a = plug(board_a);
    const int id_b = plug(board_b);
    ASSERT_EQ(uio_find(0, 0, 0, 0), 0);
    ASSERT_EQ(uio_getdevs(0, 0, 0, 0), -2);
    test_support::FindAgainLink link;
    panel::Display a(panel::default_geometry, link, panel::PanelBus(0));
    panel::Display b(panel::default_geometry, link, panel::PanelBus(1));

    // A B, B A, A B: each order of the two once.
    std::size_t next_a = 0;
    std::size_t next_b = 0;
    for (const int step : {0, 1, 1, 0, 0, 1}) {
        if (step == 0) {
            draw(a, frames_a[next_a++]);
            ASSERT_TRUE(a.flush());
        } else {
            draw(b, frames_b[next_b++]);
            ASSERT_TRUE(b.flush());
        }
    }

    EXPECT_EQ(hid().written_reports(id_a), expected_a);
    EXPECT_EQ(hid().written_reports(id_b), expected_b);
    EXPECT_EQ(board_a->panel().line_text(0), "ALPHA           ");
    EXPECT_EQ(board_a->panel().line_text(1), "two             ");
    EXPECT_FALSE(board_a->panel().cursor_on());
    EXPECT_EQ(board_b->panel().line_text(0), "BRAVO           ");
    EXPECT_EQ(board_b->panel().line_text(1), "xyz             ");
    EXPECT_TRUE(board_b->panel().cursor_on());
    EXPECT_EQ(board_b->panel().address_counter(), 0x42);
}

}  // namespace
