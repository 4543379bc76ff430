#include "panel_wait.h"

#include <windows.h>

void panel_wait_ms(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}
