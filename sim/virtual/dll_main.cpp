#include <windows.h>

#include "virtual_board.h"

// Only a hook is set when the DLL is loaded: the board is plugged, the trace opened and
// the window made when the library first lists the bus, in the caller's thread.
namespace {
[[maybe_unused]] const bool installed = (sim::virtual_board::install(), true);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
