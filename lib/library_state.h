// The library's process-wide state: the device table, the selection and the HID binding,
// as one record of plain data, zero when the library is loaded.
#pragma once

#include <array>
#include <cstdint>

#include "hid_platform.h"
#include "supported_boards.h"

namespace tessel {

struct LibraryState {
    bool hid_bound = false;
    std::array<platform::DeviceHandle, max_devices> device_handles{};
    std::array<platform::ReportLengths, max_devices> device_caps{};  // report lengths per row
    std::int32_t device_count = 0;
    std::int32_t selected_device = 0;
};

extern constinit LibraryState state;

}  // namespace tessel
