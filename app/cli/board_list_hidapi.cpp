// Linux: hidapi's listing through the library's own walk, admitting as its backend admits:
// a node it can open, a supported pair; the lengths from the node's report descriptor.
#include <hidapi/hidapi.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "board_list.h"
#include "supported_boards.h"
#include "hidapi_walk.h"
#include "report_descriptor.h"

namespace board_list {
namespace {

constexpr std::size_t descriptor_limit = 4096;

// /sys/class/hidraw/hidrawN links to .../<hid device>/hidraw/hidrawN.
void read_lengths(const char* node_path, ListedBoard& row) {
    const char* slash = std::strrchr(node_path, '/');
    const std::string path =
        std::string("/sys/class/hidraw/") + (slash == nullptr ? node_path : slash + 1) + "/../../report_descriptor";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    std::array<std::uint8_t, descriptor_limit> descriptor{};
    const std::size_t size = std::fread(descriptor.data(), 1, descriptor.size(), file);
    std::fclose(file);
    if (const std::optional<tessel::platform::ReportLayout> layout =
            tessel::platform::report_layout({descriptor.data(), size})) {
        row.input_length = layout->lengths.input;
        row.output_length = layout->lengths.output;
    }
}

}  // namespace

std::size_t list_supported_boards(std::span<ListedBoard> rows) {
    tessel::platform::InterfaceWalk walk{};
    walk.devices = ::hid_enumerate(0, 0);
    std::size_t count = 0;
    for (std::uint32_t index = 0; count < rows.size() && count < tessel::max_devices; ++index) {
        const hid_device_info* member = tessel::platform::member_at(walk, index);
        if (member == nullptr) {
            break;
        }
        hid_device* const device = ::hid_open_path(member->path);
        if (device == nullptr) {
            continue;
        }
        ::hid_close(device);
        if (!tessel::is_supported(member->vendor_id, member->product_id)) {
            continue;
        }
        ListedBoard& row = rows[count++];
        row = {};
        row.vendor_id = member->vendor_id;
        row.product_id = member->product_id;
        row.set_path(member->path);
        read_lengths(member->path, row);
    }
    ::hid_free_enumeration(walk.devices);
    return count;
}

}  // namespace board_list
