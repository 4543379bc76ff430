/*
 * Backs the panel's pauses and clock with Sleep and the 64-bit tick count.
 */
#include "panel_wait.h"

#include <windows.h>

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

std::uint64_t morvel::panel::clock_ms() {
    return ::GetTickCount64();
}
