// The walk over hidapi's list of HID nodes: members by index, over a linked list.
#pragma once

#include <hidapi/hidapi.h>

#include <cstdint>

#include "hid_platform.h"

namespace tessel::platform {

struct InterfaceWalk {
    hid_device_info* devices = nullptr;  // hidapi's list, in its listing order
    hid_device_info* cursor = nullptr;   // the member at cursor_index, or null
    std::uint32_t cursor_index = 0;
    const char* problem = nullptr;  // why the member last opened is unusable, or null
};

// The member at index, or null past the last. hidapi may list a node once per top-level
// collection; the repeats are one interface, since the node carries all its reports.
// Asked in order, each member costs one step.
hid_device_info* member_at(InterfaceWalk& walk, std::uint32_t index);

}  // namespace tessel::platform
