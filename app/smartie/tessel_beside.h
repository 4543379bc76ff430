// tessel.dll taken from the folder this DLL was loaded from, by its full path. A host loads
// a display DLL from a folder of its own (displays\), and the loader looks for that DLL's
// imports beside the host's EXE, then along the system's search path (the current folder
// and PATH among it), never beside the DLL: a plain import of tessel.dll would fail there,
// or take whichever tessel.dll the search met first. So the DLL imports nothing from it;
// the functions of tessel.h it calls are defined here and call the library that was bound.
// uio_inp is not among them: a read waits for the board without a time limit on Windows.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvel::smartie {

enum class Binding {
    bound,
    not_found,     // no tessel.dll beside this DLL
    other_bitness, // the file is there but built for the other architecture (error 193)
    not_tessel,    // it loaded, but lacks one of the exports this DLL calls
};

// Loads <this DLL's folder>\tessel.dll; a library bound already stays as it is. Until it is
// bound every call of tessel.h fails as with no board (uio_find -2, uio_out -1).
Binding bind_tessel_beside();
// Lets the library go (after uio_free).
void release_tessel();

// This DLL's folder in the ANSI code page, for messages; "" when it cannot be told.
std::string_view own_folder();

}  // namespace morvel::smartie
