// A hidraw node's place in sysfs, and its report descriptor as sysfs exposes it beside the
// node's HID device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessel::platform {

// The node at node_path (/dev/hidrawN) as sysfs lists it, /sys/class/hidraw/hidrawN, then
// `after`, in room with a terminating zero; false when it does not fit.
bool node_sysfs_path(const char* node_path, const char* after, std::span<char> room);

// The longest descriptor the kernel hands out.
inline constexpr std::size_t descriptor_limit = 4096;
using DescriptorBuffer = std::array<std::uint8_t, descriptor_limit>;

// The descriptor of the node at node_path (/dev/hidrawN) in buffer; an empty span when it
// cannot be read.
std::span<const std::uint8_t> read_node_descriptor(const char* node_path, DescriptorBuffer& buffer);

}  // namespace tessel::platform
