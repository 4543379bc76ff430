#include "report_descriptor.h"

#include <algorithm>
#include <array>

namespace tessel::platform {
namespace {

// Short item prefix: bits 0-1 the data size (0, 1, 2 or 4 bytes), bits 2-3 the type,
// bits 4-7 the tag. 0xFE starts a long item: its data size and tag follow.
constexpr std::uint8_t long_item = 0xFE;

enum ItemType : std::uint8_t { main_item = 0, global_item = 1 };

namespace main_tag {
constexpr std::uint8_t input = 0x8;
constexpr std::uint8_t output = 0x9;
}  // namespace main_tag

namespace global_tag {
constexpr std::uint8_t report_size = 0x7;
constexpr std::uint8_t report_id = 0x8;
constexpr std::uint8_t report_count = 0x9;
constexpr std::uint8_t push = 0xA;
constexpr std::uint8_t pop = 0xB;
}  // namespace global_tag

// Sizes and counts past this are no report a transfer could carry; holding them there keeps
// the sums of a whole descriptor far from overflowing.
constexpr std::uint64_t value_limit = 1u << 20;

struct GlobalState {
    std::uint32_t report_size = 0;  // both at most value_limit
    std::uint32_t report_count = 0;
    std::uint8_t report_id = 0;
};

// Each push is an item of one byte, and the kernel hands out no descriptor longer than
// this: a descriptor that pushes more is malformed.
constexpr std::size_t most_pushes = 4096;

// Bits of each report, by report id.
using ReportBits = std::array<std::uint64_t, 256>;

std::uint32_t item_value(std::span<const std::uint8_t> data) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    return value;
}

// Whole bytes of the longest report, plus its report id byte; 0 for none.
std::uint16_t longest_report(const ReportBits& bits) {
    const std::uint64_t most = *std::max_element(bits.begin(), bits.end());
    if (most == 0) {
        return 0;
    }
    return static_cast<std::uint16_t>(std::min<std::uint64_t>((most + 7) / 8 + 1, UINT16_MAX));
}

}  // namespace

std::optional<ReportLayout> report_layout(std::span<const std::uint8_t> descriptor) {
    ReportBits input{};
    ReportBits output{};
    GlobalState global;
    // Filled as pushed, so never read before it is written.
    GlobalState pushed[most_pushes];
    std::size_t depth = 0;
    bool numbered = false;

    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == long_item) {
            if (at + 1 >= descriptor.size()) {
                return std::nullopt;
            }
            at += 3 + std::size_t{descriptor[at + 1]};
            if (at > descriptor.size()) {
                return std::nullopt;
            }
            continue;
        }
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (at + 1 + size > descriptor.size()) {
            return std::nullopt;
        }
        const std::uint32_t value = item_value(descriptor.subspan(at + 1, size));
        const auto type = static_cast<std::uint8_t>((prefix >> 2) & 3);
        const auto tag = static_cast<std::uint8_t>(prefix >> 4);
        at += 1 + size;

        if (type == main_item && (tag == main_tag::input || tag == main_tag::output)) {
            ReportBits& bits = tag == main_tag::input ? input : output;
            bits[global.report_id] += std::uint64_t{global.report_size} * global.report_count;
        } else if (type == global_item) {
            switch (tag) {
            case global_tag::report_size:
                global.report_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, value_limit));
                break;
            case global_tag::report_count:
                global.report_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, value_limit));
                break;
            case global_tag::report_id:
                global.report_id = static_cast<std::uint8_t>(value);
                numbered = true;
                break;
            case global_tag::push:
                if (depth == most_pushes) {
                    return std::nullopt;
                }
                pushed[depth++] = global;
                break;
            case global_tag::pop:
                if (depth == 0) {
                    return std::nullopt;
                }
                global = pushed[--depth];
                break;
            default:
                break;
            }
        }
    }
    return ReportLayout{{longest_report(input), longest_report(output)}, numbered};
}

DescriptorVerdict judge_descriptor(std::span<const std::uint8_t> descriptor) {
    if (descriptor.empty()) {
        return {DescriptorProblem::empty, {}};
    }
    const std::optional<ReportLayout> layout = report_layout(descriptor);
    if (!layout) {
        return {DescriptorProblem::cut_off, {}};
    }
    const ReportLengths lengths = layout->lengths;
    const auto problem = [&] {
        if (lengths.input == 0) {
            return DescriptorProblem::no_input_report;
        }
        if (lengths.output == 0) {
            return DescriptorProblem::no_output_report;
        }
        if (lengths.input < shortest_usable_report) {
            return DescriptorProblem::input_too_short;
        }
        if (lengths.output < shortest_usable_report) {
            return DescriptorProblem::output_too_short;
        }
        if (lengths.input > longest_usable_report) {
            return DescriptorProblem::input_too_long;
        }
        if (lengths.output > longest_usable_report) {
            return DescriptorProblem::output_too_long;
        }
        return DescriptorProblem::none;
    }();
    return {problem, *layout};
}

const char* describe(DescriptorProblem problem) {
    switch (problem) {
    case DescriptorProblem::none: return "";
    case DescriptorProblem::empty: return "its report descriptor is empty";
    case DescriptorProblem::cut_off: return "its report descriptor is cut off inside an item or malformed";
    case DescriptorProblem::no_input_report: return "its report descriptor declares no input report";
    case DescriptorProblem::no_output_report: return "its report descriptor declares no output report";
    case DescriptorProblem::input_too_short: return "its input report is shorter than 3 bytes";
    case DescriptorProblem::output_too_short: return "its output report is shorter than 3 bytes";
    case DescriptorProblem::input_too_long: return "its input report is longer than 128 bytes";
    case DescriptorProblem::output_too_long: return "its output report is longer than 128 bytes";
    }
    return "";
}

}  // namespace tessel::platform
