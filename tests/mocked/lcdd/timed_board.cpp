#include "timed_board.h"

namespace lcdd_test {

// Report id 0, then the command: 0x13 writes port 3, the panel's data bus, which the
// controller takes while port 1 (the control lines) marks a transfer; its bit 0 is the
// register select.
void TimedBoard::receive_output_report(std::span<const std::uint8_t> report) {
    constexpr std::uint8_t write_data_bus = 0x13;
    constexpr std::uint8_t transfer_marker = 0x08;
    constexpr std::uint8_t register_select = 0x01;
    const std::uint8_t control = board_->port(1);
    const bool transfer = report.size() >= 3 && report[0] == 0 && report[1] == write_data_bus &&
                          (control & transfer_marker) != 0;
    const bool data = (control & register_select) != 0;
    board_->receive_output_report(report);
    if (transfer) {
        const std::lock_guard<std::mutex> lock(mutex_);
        transfers_.push_back({std::chrono::steady_clock::now(), data, report[2]});
    }
}

std::vector<Transfer> TimedBoard::transfers() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return transfers_;
}

}  // namespace lcdd_test
