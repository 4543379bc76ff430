// A report as it crosses the bus to or from a board: report id 0, the command, the value,
// and zeros to the report's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

inline std::vector<std::uint8_t> board_report(std::uint8_t command, std::uint8_t value, std::size_t length = 9) {
    std::vector<std::uint8_t> bytes(length, 0);
    bytes.at(1) = command;
    bytes.at(2) = value;
    return bytes;
}

}  // namespace test_support
