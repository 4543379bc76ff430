#include "node_descriptor.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tessel::platform {

// /sys/class/hidraw/hidrawN links to .../<hid device>/hidraw/hidrawN, and the descriptor
// lives with that HID device.
std::span<const std::uint8_t> read_node_descriptor(const char* node_path, DescriptorBuffer& buffer) {
    const char* slash = std::strrchr(node_path, '/');
    const char* name = slash == nullptr ? node_path : slash + 1;
    const std::string path = std::string("/sys/class/hidraw/") + name + "/../../report_descriptor";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    return {buffer.data(), size};
}

}  // namespace tessel::platform
