// The library's process-wide state: the device table, the selection and the HID binding,
// as one record of plain data, zero when the library is loaded.
#pragma once

#include <array>
#include <cstdint>

#include "hid_platform.h"

namespace tessel {

inline constexpr std::int32_t max_devices = 64;

struct SupportedId {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
};

// A row whose vendor id is 0 ends the table.
inline constexpr std::array<SupportedId, 4> supported_ids{{
    {0x0BFE, 0x1003},
    {0x12ED, 0x1003},
    {0x1352, 0x0100},
    {0x0000, 0x0000},
}};

// Admission needs both ids of one row; the end row never matches.
constexpr bool is_supported(std::uint16_t vendor_id, std::uint16_t product_id) {
    for (const SupportedId& row : supported_ids) {
        if (row.vendor_id == 0) {
            return false;
        }
        if (row.vendor_id == vendor_id && row.product_id == product_id) {
            return true;
        }
    }
    return false;
}

// Wait between a read request and the read of its reply, in milliseconds.
inline constexpr std::uint32_t input_settle_ms = 50;

struct LibraryState {
    bool hid_bound = false;
    std::array<platform::DeviceHandle, max_devices> device_handles{};
    std::array<platform::ReportLengths, max_devices> device_caps{};  // report lengths per row
    std::int32_t device_count = 0;
    std::int32_t selected_device = 0;
};

extern constinit LibraryState state;

// Back to the state at load, every field at once. Only tests call it: the library itself
// never forgets open boards this way.
inline void reset_state() {
    state = LibraryState{};
}

}  // namespace tessel
