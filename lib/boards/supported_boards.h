// The boards the library admits, by their (vendor id, product id) pairs, and how many it
// keeps: discovery admits by this table, and the tools tell of supported boards by it.
#pragma once

#include <array>
#include <cstdint>

namespace tessel {

// Rows of the device table, numbered from 0.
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

}  // namespace tessel
