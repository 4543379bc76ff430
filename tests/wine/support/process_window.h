// The program's main window: the top-level window of its class that belongs to the
// process. Another run of the program could have one open too.
#pragma once

#include <windows.h>

#include "window_names.h"

namespace win32_test {

inline HWND find_main_window(DWORD process_id) {
    HWND candidate = nullptr;
    while ((candidate = FindWindowExA(nullptr, candidate, morvel::window::main_window_class_name, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (owner == process_id) {
            return candidate;
        }
    }
    return nullptr;
}

}  // namespace win32_test
