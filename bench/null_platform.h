// A platform that does nothing: every step succeeds at once, so a benchmark measures the
// library and the driver alone. It lists a chosen number of HID interfaces, the last of
// them a supported board, the others foreign devices; it counts the reports written and
// adds up the waits asked for instead of sleeping.
#pragma once

#include <cstdint>

namespace bench {

struct NullPlatformCounts {
    std::uint64_t reports_written = 0;
    std::uint64_t reports_read = 0;
    std::uint64_t waited_ms = 0;
};

// The listing from now on; counts start again from zero.
void null_platform_list(std::uint32_t interfaces);
const NullPlatformCounts& null_platform_counts();
void null_platform_clear_counts();

}  // namespace bench
