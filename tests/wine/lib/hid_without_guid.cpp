// A hid.dll for the system directory that has every entry point tessel.dll binds but
// HidD_GetHidGuid. None of them is ever called: the binding stops at the missing one.
#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

__declspec(dllexport) BOOLEAN WINAPI HidD_GetAttributes(HANDLE, void*) {
    return FALSE;
}
__declspec(dllexport) BOOLEAN WINAPI HidD_GetPreparsedData(HANDLE, void**) {
    return FALSE;
}
__declspec(dllexport) BOOLEAN WINAPI HidD_FreePreparsedData(void*) {
    return FALSE;
}
__declspec(dllexport) LONG WINAPI HidP_GetCaps(void*, void*) {
    return 0;
}

}  // extern "C"
