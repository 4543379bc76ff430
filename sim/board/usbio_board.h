// The USB-IO board as the library sees it through the simulated bus: two 8-bit ports,
// the command reports, and the HD44780 panel wired to it. The wiring is described in
// usbio_board.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hd44780.h"
#include "queued_replies.h"

namespace sim {

class UsbIoBoard : public QueuedReplies {
public:
    explicit UsbIoBoard(std::uint16_t input_length = 9) : input_length_(input_length) {}

    void receive_output_report(std::span<const std::uint8_t> report) override;

    std::uint8_t port(int index) const { return ports_[static_cast<std::size_t>(index & 1)]; }
    Hd44780& panel() { return panel_; }
    const Hd44780& panel() const { return panel_; }

private:
    bool panel_strobed() const;
    bool panel_register_select() const;
    void reply(std::uint8_t command_byte, std::uint8_t value);

    std::uint16_t input_length_;
    std::array<std::uint8_t, 2> ports_{};
    Hd44780 panel_;
};

}  // namespace sim
