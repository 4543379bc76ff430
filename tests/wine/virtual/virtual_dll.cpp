/*
 * Loads the DLL at the first dll() call, so dll_path must be set before it.
 */
#include "virtual_dll.h"

namespace virtual_test {

std::string dll_path;

const VirtualDll& dll() {
    static const VirtualDll loaded = win32_test::load_tessel(dll_path);
    return loaded;
}

}  // namespace virtual_test
