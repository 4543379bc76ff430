// The virtual tessel.dll as a caller sees it: loaded by path, exports by decorated name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace virtual_test {

using Export = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using InputExport = std::int32_t(__stdcall*)(std::int32_t*, std::int32_t, std::int32_t, std::int32_t);

struct VirtualDll {
    HMODULE module = nullptr;
    Export find = nullptr;
    Export getdevs = nullptr;
    Export seldev = nullptr;
    Export free = nullptr;
    Export out = nullptr;
    InputExport inp = nullptr;
};

// Set by main from the command line: where the build put the virtual DLL.
extern std::string dll_path;

// Loads the DLL once per process; the board, trace and window live as long as it does.
const VirtualDll& dll();

}  // namespace virtual_test
