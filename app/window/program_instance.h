// The program's module handle, asked for afresh at every use.
#pragma once

#include <windows.h>

namespace morvel::window {

inline HINSTANCE program_instance() {
    return GetModuleHandleA(nullptr);
}

}  // namespace morvel::window
