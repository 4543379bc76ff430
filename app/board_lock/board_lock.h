// One user of a board at a time, across programs: morvel-lcd and the LCDd module take the
// board by its system path (the hidraw node; the Windows device path) before they write to
// it, and hold it until they are done. Linux: an flock on the node itself, so the lock goes
// with the board and needs no file of its own. Windows: a named mutex per device path.
// No heap, no exceptions: it lives in morvel-lcd.exe and in a shared module.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvel::board_lock {

enum class Taken {
    taken,      // this object holds the board until release() or its end
    busy,       // another holder kept it for the whole wait
    unlockable, // the path cannot carry a lock (no such node, no right to open it)
};

class BoardLock {
public:
    BoardLock() = default;
    ~BoardLock() { release(); }
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

    // Waits up to wait_ms for the board at path; 0 tries once. A lock held already is
    // released first.
    Taken acquire(std::string_view path, std::uint32_t wait_ms);
    void release();
    bool held() const { return handle_ != no_handle; }

private:
    static constexpr std::intptr_t no_handle = -1;
    // The open node's descriptor (Linux) or the mutex's handle (Windows); no_handle while
    // nothing is held.
    std::intptr_t handle_ = no_handle;
};

}  // namespace morvel::board_lock
