/*
 * Shows an error box and, once it is dismissed, ends the process.
 */
#include "startup_failure.h"

#include <windows.h>

namespace morvel::window {

void fail_start_up(const char* message, unsigned exit_code) {
    MessageBoxA(nullptr, message, "MORVEL", MB_OK | MB_ICONERROR);
    ExitProcess(exit_code);
}

}  // namespace morvel::window
