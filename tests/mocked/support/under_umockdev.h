// Runs a test program under umockdev's preload library, which must be loaded before the
// program starts, with a folder of its own for the testbeds that is removed afterwards
// (an aborted run would otherwise leave its testbed behind).
#pragma once

#include <optional>

namespace mocked {

// In a plain run: runs this program again, preloaded, waits for it and returns the status
// to exit with. In the preloaded run: nullopt, so the caller goes on with its work.
std::optional<int> rerun_under_umockdev(char** argv);

}  // namespace mocked
