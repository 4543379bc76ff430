/*
 * Loads the virtual DLL on the first call of dll() and hands out the same table of exports from
 * then on. If loading fails, the members stay null.
 */
#include "virtual_dll.h"

#include <algorithm>

namespace virtual_test {

// Read only once, during the first dll() call; a later change has no effect.
std::string dll_path;

namespace {

template <typename Function>
Function resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

const VirtualDll& dll() {
    // Initialised once even if threads race here. A failed load is kept too and not tried again.
    static const VirtualDll loaded = [] {
        std::string path = dll_path;
        std::replace(path.begin(), path.end(), '/', '\\');
        VirtualDll d;
        d.module = LoadLibraryA(path.c_str());
        if (d.module != nullptr) {
            d.find = resolve<Export>(d.module, "_uio_find@16");
            d.getdevs = resolve<Export>(d.module, "_uio_getdevs@16");
            d.seldev = resolve<Export>(d.module, "_uio_seldev@16");
            d.free = resolve<Export>(d.module, "_uio_free@16");
            d.out = resolve<Export>(d.module, "_uio_out@16");
            d.inp = resolve<InputExport>(d.module, "_uio_inp@16");
        }
        return d;
    }();
    return loaded;
}

}  // namespace virtual_test
