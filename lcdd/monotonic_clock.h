// The module's steady clock: std::chrono's clock interface over the system's monotonic
// clock. The standard library's steady_clock::now() is compiled into the C++ runtime,
// which the module does not load into LCDd; the time arithmetic is chrono's own, in the
// header.
#pragma once

#include <time.h>

#include <chrono>

namespace morvel::lcdd {

struct MonotonicClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonotonicClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    }
};

}  // namespace morvel::lcdd
