#include "panel_wait.h"

#include <time.h>

#include "monotonic_sleep.h"

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    morvel::sleep_monotonic_ms(milliseconds);
}

std::uint64_t morvel::panel::clock_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}
