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

// Why a board with this descriptor cannot carry the transfers' reports: each way a report
// of 3 bytes (id, command, value) up to the transfers' 128-byte buffer.
enum class DescriptorProblem {
    none,
    empty,
    cut_off,         // ends inside an item, or pops more than it pushed
    no_input_report,
    no_output_report,
    input_too_short,
    output_too_short,
    input_too_long,
    output_too_long,
};

struct DescriptorVerdict {
    DescriptorProblem problem = DescriptorProblem::none;
    ReportLayout layout;  // as read, when the descriptor could be read to its end
};

DescriptorVerdict judge_descriptor(std::span<const std::uint8_t> descriptor);

// The problem for a person, as a clause about the board: "its report descriptor is
// empty"... ("" for none).
const char* describe(DescriptorProblem problem);

// The transfers' report buffer and the least a report must carry.
inline constexpr std::uint16_t shortest_usable_report = 3;
inline constexpr std::uint16_t longest_usable_report = 128;

}  // namespace tessel::platform
