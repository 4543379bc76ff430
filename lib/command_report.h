// The request report: report id 0, a command byte and a value byte, the rest zero.
#pragma once

#include <array>
#include <cstdint>

namespace tessel {

inline constexpr std::size_t report_buffer_size = 128;
using Report = std::array<std::uint8_t, report_buffer_size>;

namespace command {
inline constexpr std::uint8_t write_port_0 = 0x01;  // + port bit 0
inline constexpr std::uint8_t read_port_0 = 0x03;   // + port bit 0
inline constexpr std::uint8_t extended_write = 0x10;  // + extended code
inline constexpr std::uint8_t extended_read = 0x14;   // + extended code
}  // namespace command

// Plain transfers use bit 0 of port, extended ones bits 0 and 1 as the extended code.
constexpr std::uint8_t write_command(std::int32_t port, std::int32_t extended) {
    return extended == 0 ? static_cast<std::uint8_t>(command::write_port_0 + (port & 1))
                         : static_cast<std::uint8_t>(command::extended_write + (port & 3));
}

constexpr std::uint8_t read_command(std::int32_t port, std::int32_t extended) {
    return extended == 0 ? static_cast<std::uint8_t>(command::read_port_0 + (port & 1))
                         : static_cast<std::uint8_t>(command::extended_read + (port & 3));
}

constexpr Report make_report(std::uint8_t command_byte, std::uint8_t value) {
    Report report{};
    report[1] = command_byte;
    report[2] = value;
    return report;
}

}  // namespace tessel
