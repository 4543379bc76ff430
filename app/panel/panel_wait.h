// The platform's wait, for the pauses of the panel start: the system's sleep, or the
// simulated bus's record of it (a link-time seam).
#pragma once

#include <cstdint>

namespace morvel::panel {

void wait_ms(std::uint32_t milliseconds);

}  // namespace morvel::panel
