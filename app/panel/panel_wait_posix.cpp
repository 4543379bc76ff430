#include "panel_wait.h"

#include "monotonic_sleep.h"

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    morvel::sleep_monotonic_ms(milliseconds);
}
