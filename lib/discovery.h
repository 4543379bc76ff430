#pragma once

#include <cstdint>

#include "hid_platform.h"

namespace tessel {

// What a program with the core compiled in learns of discovery's own walk, so that it
// needs no walk of its own to name the rows: each member taken into a row, in row order,
// while its handle is open, and each member that could not be opened. The walk's list is
// the one member_path, member_identity and member_notes read.
struct WalkWatcher {
    void* context = nullptr;
    void (*taken)(void* context, platform::InterfaceWalk* list, std::uint32_t index, platform::DeviceHandle handle,
                  const platform::DeviceIds& ids) = nullptr;
    void (*not_opened)(void* context, platform::InterfaceWalk* list, std::uint32_t index,
                       platform::Member member) = nullptr;
};

std::int32_t find_devices(const WalkWatcher* watcher = nullptr);
std::int32_t negated_device_count();
void select_device(std::int32_t index);
void free_devices();

}  // namespace tessel
