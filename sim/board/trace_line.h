// One line of the virtual board's report trace:
//
//   00 02 0A 00 00 00 00 00 00  # t=0.000
//
// the report's bytes as written to the board (the whole output report, report id byte
// first), uppercase hex separated by one space, then two spaces and "# t=" with the
// milliseconds since the first traced report, three decimals, then a newline. lcd-replay
// reads these lines back, skipping the comment.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sim {

std::string trace_line(std::span<const std::uint8_t> report, double milliseconds);

}  // namespace sim
