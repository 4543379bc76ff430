#include "node_descriptor.h"

#include <cstdio>
#include <cstring>

namespace tessel::platform {

// /sys/class/hidraw/hidrawN links to .../<hid device>/hidraw/hidrawN, and the descriptor
// lives with that HID device.
std::span<const std::uint8_t> read_node_descriptor(const char* node_path, DescriptorBuffer& buffer) {
    const char* slash = std::strrchr(node_path, '/');
    const char* name = slash == nullptr ? node_path : slash + 1;
    char path[512];
    const int length = std::snprintf(path, sizeof path, "/sys/class/hidraw/%s/../../report_descriptor", name);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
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
