// The emulated board, recording when each panel transfer arrived: instructions and data
// as the controller took them, with the time of the report that carried them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "simulated_bus.h"
#include "usbio_board.h"

namespace lcdd_test {

struct Transfer {
    std::chrono::steady_clock::time_point at;
    bool data;  // else an instruction
    std::uint8_t value;
};

class TimedBoard final : public sim::ReportEndpoint {
public:
    explicit TimedBoard(std::shared_ptr<sim::UsbIoBoard> board) : board_(std::move(board)) {}

    void receive_output_report(std::span<const std::uint8_t> report) override;
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return board_->next_input_report(); }

    std::vector<Transfer> transfers() const;

private:
    std::shared_ptr<sim::UsbIoBoard> board_;
    mutable std::mutex mutex_;
    std::vector<Transfer> transfers_;
};

}  // namespace lcdd_test
