// Polling for what another process does: its window, its trace lines, its exit.
#pragma once

#include <windows.h>

#include <chrono>

namespace morvel_test {

// Generous: a wait ends as soon as its state is there, so only a failing test pays for it.
inline constexpr std::chrono::milliseconds default_patience{20000};

// True as soon as done() holds, false when patience runs out first.
template <typename Condition>
bool wait_until(Condition done, std::chrono::milliseconds patience = default_patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Sleep(2);
    }
    return true;
}

}  // namespace morvel_test
