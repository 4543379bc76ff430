// Report lengths from a HID report descriptor, counted as Windows' HidP_GetCaps counts them,
// so the core writes and reads reports of the same length on either system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hid_platform.h"

namespace tessel::platform {

struct ReportLayout {
    // The longest input and output report in bytes, the report id byte included (0 when
    // the descriptor has no report of that kind).
    ReportLengths lengths;
    // The descriptor numbers its reports: their first byte is the report id on the wire.
    bool numbered = false;
};

// Every collection's reports count; nullopt for a descriptor that ends inside an item or
// pops more global states than it pushed.
std::optional<ReportLayout> report_layout(std::span<const std::uint8_t> descriptor);

}  // namespace tessel::platform
