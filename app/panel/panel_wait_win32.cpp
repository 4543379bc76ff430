#include "panel_wait.h"

#include <windows.h>

// tessel.dll keeps the system's reason to itself: asking for it would add a call.
void morvel::panel::clear_system_error() {}

int morvel::panel::last_system_error() {
    return 0;
}

const char* morvel::panel::system_error_text(int) {
    return "";
}

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

std::uint64_t morvel::panel::clock_ms() {
    return ::GetTickCount64();
}
