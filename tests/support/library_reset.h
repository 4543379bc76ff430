// Back to the library's state at load, every field at once. The library itself never
// forgets open boards this way: only tests and benchmarks, each run a new process.
#pragma once

#include "library_state.h"

namespace tessel {

inline void reset_state() {
    state = LibraryState{};
}

}  // namespace tessel
