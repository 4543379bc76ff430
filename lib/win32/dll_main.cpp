#include <windows.h>

// No work at load or unload: the state is plain data and starts zeroed.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
