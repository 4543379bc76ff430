// tessel.dll as any caller sees it: loaded by path, its six exports looked up by their
// decorated names.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace win32_test {

using Export = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using InputExport = std::int32_t(__stdcall*)(std::int32_t*, std::int32_t, std::int32_t, std::int32_t);

// Members stay null if the library or an export is missing, so check complete() before calling
// through them.
struct TesselExports {
    HMODULE module = nullptr;
    Export find = nullptr;
    Export getdevs = nullptr;
    Export seldev = nullptr;
    Export free = nullptr;
    Export out = nullptr;
    InputExport inp = nullptr;

    bool complete() const { return module && find && getdevs && seldev && free && out && inp; }
};

template <typename Function>
Function resolve_export(HMODULE module, const char* name) {
    // GetProcAddress gives null for an unknown name, and the casts keep it null. The step through
    // void* avoids a compiler warning about casting between unlike function types.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The library stays loaded for the rest of the process.
inline TesselExports load_tessel(std::string path) {
    // LoadLibraryA wants backslashes in a path, while a build may pass forward ones:
    // C:/out/tessel.dll becomes C:\out\tessel.dll.
    std::replace(path.begin(), path.end(), '/', '\\');
    TesselExports tessel;
    tessel.module = LoadLibraryA(path.c_str());
    if (tessel.module != nullptr) {
        // 32-bit __stdcall decoration: a leading underscore, then @ and the bytes of arguments,
        // here four parameters of 4 bytes, so 16.
        tessel.find = resolve_export<Export>(tessel.module, "_uio_find@16");
        tessel.getdevs = resolve_export<Export>(tessel.module, "_uio_getdevs@16");
        tessel.seldev = resolve_export<Export>(tessel.module, "_uio_seldev@16");
        tessel.free = resolve_export<Export>(tessel.module, "_uio_free@16");
        tessel.out = resolve_export<Export>(tessel.module, "_uio_out@16");
        tessel.inp = resolve_export<InputExport>(tessel.module, "_uio_inp@16");
    }
    return tessel;
}

}  // namespace win32_test
