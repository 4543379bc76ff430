// A wait on the monotonic clock: a change of the wall clock neither shortens nor stretches it,
// and a signal does not cut it short.
#pragma once

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace morvel {

inline void sleep_monotonic_ms(std::uint32_t milliseconds) {
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += static_cast<time_t>(milliseconds / 1000);
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1'000'000L;
    if (until.tv_nsec >= 1'000'000'000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000L;
    }
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace morvel
