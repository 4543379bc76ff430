// The platform's side of the panel (a link-time seam): the pauses of the panel start, a
// steady clock for the display's pace of retries, and the system's reason for a failed
// write. The system's sleep, monotonic clock and error, or the simulated bus's record and
// its clock, which moves only by the waits it records and a test's word.
#pragma once

#include <cstdint>

namespace morvel::panel {

void wait_ms(std::uint32_t milliseconds);
// Milliseconds from some fixed moment, never going back.
std::uint64_t clock_ms();

// The system's reason for the call that failed last, read right after a transfer failed
// (errno on Linux, where libtessel.so leaves it as the system set it), and its words; 0
// and "" where the platform keeps none for this program (Windows: tessel.dll's calls stay
// as they are, and the simulated bus).
// The reason is cleared before each transfer, so that a failure the library finds without
// the system (no board selected) gives none.
void clear_system_error();
int last_system_error();
const char* system_error_text(int error);

}  // namespace morvel::panel
