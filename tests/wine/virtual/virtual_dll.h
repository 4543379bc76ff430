// The virtual tessel.dll as a caller sees it: loaded by path, exports by decorated name.
#pragma once

#include <string>

#include "tessel_exports.h"

namespace virtual_test {

using VirtualDll = win32_test::TesselExports;

// Set by main from the command line: where the build put the virtual DLL.
extern std::string dll_path;

// Loads the DLL once per process; the board, trace and window live as long as it does.
const VirtualDll& dll();

}  // namespace virtual_test
