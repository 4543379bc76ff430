#include "board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace morvel::board_lock {
namespace {

constexpr std::uint32_t retry_ms = 20;

void nap_ms(std::uint32_t milliseconds) {
    timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace

Taken BoardLock::acquire(std::string_view path, std::uint32_t wait_ms) {
    release();
    char node[PATH_MAX];
    if (path.empty() || path.size() >= sizeof node) {
        return Taken::unlockable;
    }
    std::memcpy(node, path.data(), path.size());
    node[path.size()] = '\0';
    // Read-only and non-blocking: the descriptor only carries the lock, it reads nothing.
    // hidraw queues input reports to every open descriptor; this one's queue stays unread.
    const int fd = ::open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Taken::unlockable;
    }
    for (std::uint32_t waited = 0;; waited += retry_ms) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            return Taken::taken;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return Taken::unlockable;
        }
        if (waited >= wait_ms) {
            ::close(fd);
            return Taken::busy;
        }
        nap_ms(retry_ms);
    }
}

void BoardLock::release() {
    if (held()) {
        // Closing the last descriptor of the open file ends the lock.
        ::close(static_cast<int>(handle_));
    }
    handle_ = no_handle;
}

}  // namespace morvel::board_lock
