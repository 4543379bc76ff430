// A stranger's hid.dll beside the program: it exports none of the HID entry points.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
