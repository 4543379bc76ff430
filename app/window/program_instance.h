// The program's module handle, asked for afresh at every use.
#pragma once

#include <windows.h>

inline HINSTANCE program_instance() {
    return GetModuleHandleA(nullptr);
}
