#include "panel_wait.h"

#include <cerrno>
#include <ctime>

// On the monotonic clock, so a change of the system time cannot stretch the wait; a signal
// does not cut it short.
void panel_wait_ms(std::uint32_t milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
    }
}
