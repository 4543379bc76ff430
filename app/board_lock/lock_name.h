// The name of a board's mutex on Windows, from its device path: the system's object names
// take no backslash after the namespace and at most MAX_PATH characters, and device paths
// differ in case only in name. Platform-free, so every build can check it.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvel::board_lock {

// "Global\morvel-board-" and 16 hex digits of a hash of the lower-cased path, then the
// path's last characters with everything but letters, digits and "#&.-_{}" as "_".
inline constexpr std::size_t lock_name_capacity = 128;
struct LockName {
    wchar_t text[lock_name_capacity];  // zero-terminated
    std::size_t length;
};

LockName lock_name(std::string_view device_path);

}  // namespace morvel::board_lock
