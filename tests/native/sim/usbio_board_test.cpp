/*
 * Drives the simulated USB I/O board with output reports and checks what comes back: the queued
 * input reports, the two port values and the state of the attached panel. Each test builds its own
 * board, and send() turns a command and a value into a report. Order matters, because port 1's
 * value at the moment a 0x13 write or a 0x17 read arrives decides what the panel does with it. A
 * reply waits in the board until next_input_report() takes it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "case_names.h"
#include "board_report.h"
#include "usbio_board.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void send(sim::UsbIoBoard& board, std::uint8_t command, std::uint8_t value = 0) {
    board.receive_output_report(test_support::board_report(command, value));
}

struct ReadCase {
    const char* name;
    // Sent in this order before the read; the last write to port 1 is the one the read meets.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> before;  // command, value
    std::uint8_t read_command;
    std::uint8_t value;
};

// In PanelDataWithMarker, 0x09 on port 1 makes 'K' a character at address 0; 0x08 then makes 0x80
// an instruction that moves back to address 0, and 0x09 again lets 0x17 read 'K' rather than the
// address.
const ReadCase read_cases[] = {
    {"Port0", {{0x01, 0x5A}, {0x02, 0x33}}, 0x03, 0x5A},
    {"Port1", {{0x01, 0x5A}, {0x02, 0x33}}, 0x04, 0x33},
    {"Port0Untouched", {}, 0x03, 0x00},
    {"ExtendedCode0", {{0x10, 0x77}}, 0x14, 0x00},
    {"ExtendedCode2", {{0x12, 0x77}}, 0x16, 0x00},
    {"PanelAddressWithMarker", {{0x02, 0x08}, {0x13, 0x80 | 0x05}}, 0x17, 0x05},
    {"PanelDataWithMarker", {{0x02, 0x09}, {0x13, 'K'}, {0x02, 0x08}, {0x13, 0x80}, {0x02, 0x09}}, 0x17, 'K'},
    {"PanelWithoutMarker", {{0x02, 0x08}, {0x13, 0x80 | 0x05}, {0x02, 0x00}}, 0x17, 0x00},
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BoardRead, RepliesWithTheCommandEchoedAndTheValue) {
    const ReadCase& c = GetParam();
    sim::UsbIoBoard board;
    for (const auto& [command, value] : c.before) {
        send(board, command, value);
    }
    // Writes queue no reply; a stray one would be taken for the answer below.
    ASSERT_FALSE(board.next_input_report());
    send(board, c.read_command);
    EXPECT_EQ(board.next_input_report(), test_support::board_report(c.read_command, c.value));
    EXPECT_FALSE(board.next_input_report());
}

INSTANTIATE_TEST_SUITE_P(Board, BoardRead, ::testing::ValuesIn(read_cases),
                         test_support::case_name);

TEST(Board, ReplyHasTheInputLength) {
    sim::UsbIoBoard board{5};
    send(board, 0x01, 0xA5);
    send(board, 0x03);
    EXPECT_EQ(board.next_input_report(), test_support::board_report(0x03, 0xA5, 5));
}

TEST(Board, PortWritesLatch) {
    sim::UsbIoBoard board;
    send(board, 0x01, 0x12);
    send(board, 0x02, 0x34);
    EXPECT_EQ(board.port(0), 0x12);
    EXPECT_EQ(board.port(1), 0x34);
}

TEST(Board, Code3WriteIsAnInstructionOrACharacterByRs) {
    sim::UsbIoBoard board;
    send(board, 0x02, 0x08);
    send(board, 0x13, 0x38);
    send(board, 0x13, 0x0C);
    send(board, 0x02, 0x0B);  // RS, aux line, marker
    send(board, 0x13, 'H');
    send(board, 0x13, 'i');
    EXPECT_TRUE(board.panel().two_lines());
    EXPECT_TRUE(board.panel().display_on());
    EXPECT_EQ(board.panel().line_text(0), "Hi              ");
    // Two characters moved the counter on from 0.
    EXPECT_EQ(board.panel().address_counter(), 0x02);
}

TEST(Board, Code3WriteWithoutTheMarkerNeverReachesThePanel) {
    sim::UsbIoBoard board;
    send(board, 0x02, 0x08);
    send(board, 0x13, 0x38);
    send(board, 0x13, 0x0C);
    send(board, 0x02, 0x03);  // RS and aux line, no marker
    send(board, 0x13, 'H');
    send(board, 0x02, 0x02);
    send(board, 0x13, 0x01);
    // Had this passed, the address counter would read 0x40.
    send(board, 0x13, 0xC0);
    EXPECT_EQ(board.panel().ddram()[0], 0x20);
    EXPECT_EQ(board.panel().address_counter(), 0x00);
}

TEST(Board, OtherCommandsAndReportIdsAreIgnored) {
    sim::UsbIoBoard board;
    // RS and marker are set, so a command wrongly taken for a panel write would leave 'X' in the
    // first cell.
    send(board, 0x02, 0x09);
    for (const std::uint8_t command : {0x00, 0x05, 0x0F, 0x10, 0x11, 0x12, 0x18, 0x20, 0xFF}) {
        send(board, command, 'X');
    }
    board.receive_output_report(Bytes{0x01, 0x01, 0x55});  // another report id
    board.receive_output_report(Bytes{0x01, 0x03, 0x00});
    board.receive_output_report(Bytes{});
    EXPECT_FALSE(board.next_input_report());
    EXPECT_EQ(board.port(0), 0x00);
    EXPECT_EQ(board.port(1), 0x09);
    EXPECT_EQ(board.panel().ddram()[0], 0x20);
}

TEST(Board, ShortReportsReadMissingBytesAsZero) {
    sim::UsbIoBoard board;
    board.receive_output_report(Bytes{0x00, 0x02});
    // The read needs no value byte to be answered.
    board.receive_output_report(Bytes{0x00, 0x04});
    EXPECT_EQ(board.next_input_report(), test_support::board_report(0x04, 0x00));
}

}  // namespace
