#include <windows.h>

#include "virtual_board.h"

// Only a hook is set when the DLL is loaded: the board is plugged, the trace opened and
// the window (and its thread) made when the library first lists the bus. Setting
// the hook takes no lock, loads nothing and starts no thread, so it is safe under the
// loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        sim::virtual_board::install();
    }
    return TRUE;
}
