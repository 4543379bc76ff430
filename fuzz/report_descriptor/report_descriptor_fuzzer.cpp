// Any bytes as a HID report descriptor for the Linux backend's reader: it never crashes, it
// refuses a descriptor that ends inside an item or pops more than it pushed, and the report
// lengths it gives are exactly the ones a second, plain reading of the items declares, with
// every size and count held at the reader's limit as the reader holds them and the bits
// summed without bound. The verdict on the board agrees with those lengths.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "report_descriptor.h"

namespace {

using tessel::platform::DescriptorProblem;
using tessel::platform::ReportLayout;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "report descriptor reader fault: %s\n", what);
    std::abort();
}

struct Item {
    std::uint8_t type;  // 0 main, 1 global, 2 local, 3 reserved; long items are left out
    std::uint8_t tag;
    std::uint64_t value;
};

// The items, or nullopt when the bytes end inside one. A short item's prefix gives 0, 1, 2
// or 4 data bytes (size code 3 is four); 0xFE starts a long item with its size next.
std::optional<std::vector<Item>> items_of(std::span<const std::uint8_t> bytes) {
    std::vector<Item> items;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint8_t prefix = bytes[at];
        if (prefix == 0xFE) {
            if (bytes.size() - at < 3 || bytes.size() - at - 3 < bytes[at + 1]) {
                return std::nullopt;
            }
            at += 3u + bytes[at + 1];
            continue;
        }
        static constexpr std::size_t data_bytes[4] = {0, 1, 2, 4};
        const std::size_t size = data_bytes[prefix & 3];
        if (bytes.size() - at - 1 < size) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t i = size; i > 0; --i) {
            value = value * 256 + bytes[at + i];
        }
        items.push_back({static_cast<std::uint8_t>(prefix >> 2 & 3), static_cast<std::uint8_t>(prefix >> 4), value});
        at += 1 + size;
    }
    return items;
}

// The most the reader takes as a size or a count: no report a transfer could carry is
// longer, and the lengths it gives are clamped to 16 bits anyway.
constexpr std::uint64_t reader_limit = 1u << 20;

std::uint16_t bytes_of(const std::map<unsigned, unsigned __int128>& bits) {
    unsigned __int128 most = 0;
    for (const auto& [id, count] : bits) {
        most = count > most ? count : most;
    }
    if (most == 0) {
        return 0;
    }
    const unsigned __int128 bytes = (most + 7) / 8 + 1;
    return bytes > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(bytes);
}

// The plain reading: the global state as a stack of records, bits per report id in maps.
std::optional<ReportLayout> declared(const std::vector<Item>& items) {
    struct Globals {
        std::uint64_t size = 0, count = 0;
        unsigned id = 0;
    };
    std::vector<Globals> stack(1);
    std::map<unsigned, unsigned __int128> input, output;
    ReportLayout result;
    for (const Item& item : items) {
        Globals& now = stack.back();
        if (item.type == 0 && (item.tag == 8 || item.tag == 9)) {
            (item.tag == 8 ? input : output)[now.id] += static_cast<unsigned __int128>(now.size) * now.count;
        } else if (item.type == 1) {
            switch (item.tag) {
            case 7: now.size = std::min(item.value, reader_limit); break;
            case 8: now.id = static_cast<unsigned>(item.value & 0xFF); result.numbered = true; break;
            case 9: now.count = std::min(item.value, reader_limit); break;
            case 10: stack.push_back(now); break;
            case 11:
                if (stack.size() == 1) {
                    return std::nullopt;
                }
                stack.pop_back();
                break;
            default: break;
            }
        }
    }
    result.lengths = {bytes_of(input), bytes_of(output)};
    return result;
}

bool carries(std::uint16_t length) {
    return length >= 3 && length <= 128;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::optional<ReportLayout> layout = tessel::platform::report_layout(bytes);
    const std::optional<std::vector<Item>> items = items_of(bytes);
    const std::optional<ReportLayout> plain = items ? declared(*items) : std::nullopt;

    if (!plain) {
        if (layout) {
            violated("a cut-off or unbalanced descriptor was read");
        }
    } else {
        if (!layout) {
            violated("a whole, balanced descriptor was refused");
        }
        if (layout->numbered != plain->numbered) {
            violated("report ids seen where there are none, or missed");
        }
        if (layout->lengths.input != plain->lengths.input || layout->lengths.output != plain->lengths.output) {
            violated("a report length other than the descriptor declares");
        }
    }

    const tessel::platform::DescriptorVerdict verdict = tessel::platform::judge_descriptor(bytes);
    if (size == 0) {
        if (verdict.problem != DescriptorProblem::empty) {
            violated("an empty descriptor not called empty");
        }
    } else if (!layout) {
        if (verdict.problem != DescriptorProblem::cut_off) {
            violated("an unreadable descriptor not called cut off");
        }
    } else {
        const bool usable = carries(layout->lengths.input) && carries(layout->lengths.output);
        if (usable != (verdict.problem == DescriptorProblem::none)) {
            violated("the verdict disagrees with the report lengths");
        }
        if (verdict.layout.lengths.input != layout->lengths.input ||
            verdict.layout.lengths.output != layout->lengths.output) {
            violated("the verdict carries other lengths");
        }
    }
    return 0;
}
