// The platform's time for the panel: the pauses of the panel start, and a steady clock for
// the display's pace of retries. The system's sleep and monotonic clock, or the simulated
// bus's record and its clock, which moves only by the waits it records and a test's word
// (a link-time seam).
#pragma once

#include <cstdint>

namespace morvel::panel {

void wait_ms(std::uint32_t milliseconds);
// Milliseconds from some fixed moment, never going back.
std::uint64_t clock_ms();

}  // namespace morvel::panel
