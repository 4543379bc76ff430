// The search on a thread of its own, woken early only to be cancelled. The thread holds a
// reference to this DLL until it has ended, so the DLL cannot be unloaded under it (a
// host that frees it without Done); the object's end, at the DLL's unload, then finds no
// thread to wait for, which under the loader's lock could never end.
#pragma once

#include <atomic>

#include "board_search.h"

namespace morvel::smartie {

class ThreadedBoardSearch final : public BoardSearch {
public:
    ThreadedBoardSearch() = default;
    ThreadedBoardSearch(const ThreadedBoardSearch&) = delete;
    ThreadedBoardSearch& operator=(const ThreadedBoardSearch&) = delete;
    ~ThreadedBoardSearch();

    void begin(std::uint32_t after_ms, std::uint32_t retry_ms) override;
    bool found(std::int32_t& rows) override;
    void cancel() override;

private:
    static unsigned long __stdcall run(void* self);

    void* thread_ = nullptr;
    void* module_ = nullptr;  // this DLL, held by the thread
    void* stop_ = nullptr;
    std::uint32_t after_ms_ = 0;
    std::uint32_t retry_ms_ = 0;
    std::int32_t rows_ = 0;
    // Set by the thread once it has found boards and made its last call of the library.
    // Read without asking the system: under Wine a wait, even for no time, queues behind
    // the search's own requests to the server.
    std::atomic<bool> ended_{false};
};

}  // namespace morvel::smartie
