/*
 * Finds members by index by moving the walk's cursor along hidapi's list, where neighbouring
 * entries with equal paths count as one.
 */
#include "hidapi_walk.h"

#include <cstring>

namespace tessel::platform {
namespace {

hid_device_info* next_interface(hid_device_info* entry) {
    hid_device_info* next = entry->next;
    while (next != nullptr && std::strcmp(next->path, entry->path) == 0) {
        next = next->next;
    }
    return next;
}

}  // namespace

hid_device_info* member_at(InterfaceWalk& walk, std::uint32_t index) {
    // The list links forward only, so a smaller index or a spent cursor restarts from the head.
    if (walk.cursor == nullptr || index < walk.cursor_index) {
        walk.cursor = walk.devices;
        walk.cursor_index = 0;
    }
    while (walk.cursor != nullptr && walk.cursor_index < index) {
        walk.cursor = next_interface(walk.cursor);
        ++walk.cursor_index;
    }
    return walk.cursor;
}

}  // namespace tessel::platform
