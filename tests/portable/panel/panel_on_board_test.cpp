// The real panel driver and library core over the simulated bus, with the emulated board
// and its HD44780 panel at the far end: what a person would read on the panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fresh_library.h"
#include "panel_driver.h"
#include "panel_script.h"
#include "simulated_bus.h"
#include "usbio_board.h"

namespace {

using namespace morvel::panel;
namespace panel_script = morvel::panel_script;

using Bytes = std::vector<std::uint8_t>;

class PanelOnBoard : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::load_library_afresh();
        board_id_ = bus().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board_});
    }

    static sim::SimulatedBus& bus() { return sim::SimulatedBus::instance(); }
    const sim::Hd44780& panel() const { return board_->panel(); }

    // Reports written to the board, each cut to report id, command and value.
    std::vector<Bytes> commands() const {
        std::vector<Bytes> sent;
        for (const Bytes& report : bus().written_reports(board_id_)) {
            sent.push_back(Bytes(report.begin(), report.begin() + 3));
        }
        return sent;
    }

    std::shared_ptr<sim::UsbIoBoard> board_ = std::make_shared<sim::UsbIoBoard>();
    int board_id_ = -1;
    PanelBus panel_bus;
};

TEST_F(PanelOnBoard, StartLeavesThePanelInTheDriversModes) {
    panel_script::start(panel_bus);
    EXPECT_TRUE(panel().eight_bit());
    EXPECT_TRUE(panel().two_lines());
    EXPECT_FALSE(panel().tall_font());
    EXPECT_TRUE(panel().display_on());
    EXPECT_FALSE(panel().cursor_on());
    EXPECT_TRUE(panel().increment());
    EXPECT_FALSE(panel().shift_on_write());
    EXPECT_EQ(panel().address_counter(), 0x00);
    EXPECT_EQ(panel().line_text(0), std::string(16, ' '));
    EXPECT_EQ(board_->port(1), 0x00);  // idle: no marker, aux line low
}

TEST_F(PanelOnBoard, TitleThenShutdownMessage) {
    panel_script::start(panel_bus);
    panel_script::greet(panel_bus);
    EXPECT_EQ(panel().line_text(0), "ﾊﾝﾖｳUSB-IO + LCD");
    EXPECT_EQ(panel().line_text(1), "MORVEL   by TIRO");

    panel_script::shut_down(panel_bus);
    EXPECT_EQ(panel().line_text(0), " --- ｼｭｳﾘｮｳ --- ");  // 15 characters, then a blank cell
    EXPECT_EQ(panel().line_text(1), std::string(16, ' '));
    EXPECT_EQ(panel().address_counter(), 0x0F);
}

// Straight after lcd_init the driver still holds control image 10 (marker, aux line), so
// after the idle write puts 2 on port 1 the clear goes out with no port-1 write: the marker
// is off, no strobe reaches the panel and the clear is lost. The characters that follow
// change the image to 11 and land. Nothing shows it, only because lcd_init's own clear left
// the panel blank with the address counter at 0.
TEST_F(PanelOnBoard, ShutdownRightAfterStartLosesTheClearHarmlessly) {
    panel_bus.aux_line = 1;
    lcd_init(panel_bus);
    const std::size_t before_shutdown = commands().size();
    panel_script::shut_down(panel_bus);

    const std::vector<Bytes> sent = commands();
    ASSERT_GE(sent.size(), before_shutdown + 3);
    EXPECT_EQ(sent[before_shutdown], (Bytes{0x00, 0x02, 0x02}));
    EXPECT_EQ(sent[before_shutdown + 1], (Bytes{0x00, 0x13, 0x01}));
    EXPECT_EQ(sent[before_shutdown + 2], (Bytes{0x00, 0x02, 0x0B}));

    EXPECT_EQ(panel().line_text(0), " --- ｼｭｳﾘｮｳ --- ");  // 15 characters, then a blank cell
    EXPECT_EQ(panel().line_text(1), std::string(16, ' '));
    EXPECT_EQ(panel().address_counter(), 0x0F);
}

}  // namespace
