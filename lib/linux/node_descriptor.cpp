/*
 * Maps a device node to its sysfs entry by the last component of its path, and reads the report
 * descriptor from there into the caller's buffer.
 */
#include "node_descriptor.h"

#include <cstdio>
#include <cstring>

namespace tessel::platform {

bool node_sysfs_path(const char* node_path, const char* after, std::span<char> room) {
    const char* slash = std::strrchr(node_path, '/');
    const char* name = slash == nullptr ? node_path : slash + 1;
    const int length = std::snprintf(room.data(), room.size(), "/sys/class/hidraw/%s%s", name, after);
    // snprintf returns the length the whole text needs without its zero, so a length equal to the
    // room is already cut.
    return length >= 0 && static_cast<std::size_t>(length) < room.size();
}

// /sys/class/hidraw/hidrawN links to .../<hid device>/hidraw/hidrawN, and the descriptor
// lives with that HID device.
std::span<const std::uint8_t> read_node_descriptor(const char* node_path, DescriptorBuffer& buffer) {
    char path[512];
    // The link is followed before the "..", so both steps climb from its target.
    if (!node_sysfs_path(node_path, "/../../report_descriptor", path)) {
        return {};
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return {};
    }
    const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    return {buffer.data(), size};
}

}  // namespace tessel::platform
