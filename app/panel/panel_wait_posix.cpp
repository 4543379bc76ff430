/*
 * Backs the panel's pauses, clock and error reasons with the system's monotonic time and errno.
 */
#include "panel_wait.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "monotonic_sleep.h"

void morvel::panel::clear_system_error() {
    errno = 0;
}

int morvel::panel::last_system_error() {
    return errno;
}

const char* morvel::panel::system_error_text(int error) {
    // strerror has words even for 0, which here must give none.
    return error != 0 ? std::strerror(error) : "";
}

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    morvel::sleep_monotonic_ms(milliseconds);
}

std::uint64_t morvel::panel::clock_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Fractions are cut off: 2 s and 345,678,901 ns give 2345.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}
