// A display DLL as one would first write it: tessel.dll in its import table. Loaded from
// displays\, it shows where the loader looks for a DLL's imports.
#include "tessel.h"

extern "C" __declspec(dllexport) int __stdcall probe_boards() {
    return uio_getdevs(0, 0, 0, 0);
}
