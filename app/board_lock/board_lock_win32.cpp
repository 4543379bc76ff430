#include "board_lock.h"

#include <windows.h>

#include "lock_name.h"

namespace morvel::board_lock {

// A mutex whose holder ended without releasing it comes back abandoned: the board is
// free again, so that counts as taken.
Taken BoardLock::acquire(std::string_view path, std::uint32_t wait_ms) {
    release();
    if (path.empty()) {
        return Taken::unlockable;
    }
    const LockName name = lock_name(path);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.text);
    if (mutex == nullptr) {
        return Taken::unlockable;
    }
    const DWORD waited = ::WaitForSingleObject(mutex, wait_ms);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        return waited == WAIT_TIMEOUT ? Taken::busy : Taken::unlockable;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    return Taken::taken;
}

void BoardLock::release() {
    if (held()) {
        const HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    }
    handle_ = no_handle;
}

}  // namespace morvel::board_lock
