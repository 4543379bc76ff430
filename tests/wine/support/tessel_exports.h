// tessel.dll as any caller sees it: loaded by path, its six exports looked up by the names
// the target's DLL has (the build says which: decorated on x86, plain on x64).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#define TESSEL_EXPORT_NAME(function) TESSEL_NAME_PREFIX #function TESSEL_NAME_SUFFIX

namespace win32_test {

using Export = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using InputExport = std::int32_t(__stdcall*)(std::int32_t*, std::int32_t, std::int32_t, std::int32_t);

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
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The library stays loaded for the rest of the process.
inline TesselExports load_tessel(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    TesselExports tessel;
    tessel.module = LoadLibraryA(path.c_str());
    if (tessel.module != nullptr) {
        tessel.find = resolve_export<Export>(tessel.module, TESSEL_EXPORT_NAME(uio_find));
        tessel.getdevs = resolve_export<Export>(tessel.module, TESSEL_EXPORT_NAME(uio_getdevs));
        tessel.seldev = resolve_export<Export>(tessel.module, TESSEL_EXPORT_NAME(uio_seldev));
        tessel.free = resolve_export<Export>(tessel.module, TESSEL_EXPORT_NAME(uio_free));
        tessel.out = resolve_export<Export>(tessel.module, TESSEL_EXPORT_NAME(uio_out));
        tessel.inp = resolve_export<InputExport>(tessel.module, TESSEL_EXPORT_NAME(uio_inp));
    }
    return tessel;
}

}  // namespace win32_test
