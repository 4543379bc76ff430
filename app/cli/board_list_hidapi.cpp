// Linux: hidapi's listing through the library's own walk, admitting as its backend admits:
// a node it can open, a supported pair, a report descriptor whose reports a transfer can
// carry; the lengths from that descriptor.
#include <hidapi/hidapi.h>

#include "board_list.h"
#include "supported_boards.h"
#include "hidapi_walk.h"
#include "node_descriptor.h"
#include "report_descriptor.h"

namespace morvel::board_list {
namespace {

// The report lengths, when the backend would admit the board: both its reports within
// what a transfer carries.
bool read_lengths(const char* node_path, ListedBoard& row) {
    tessel::platform::DescriptorBuffer buffer;
    const tessel::platform::DescriptorVerdict verdict =
        tessel::platform::judge_descriptor(tessel::platform::read_node_descriptor(node_path, buffer));
    if (verdict.problem != tessel::platform::DescriptorProblem::none) {
        return false;
    }
    row.input_length = verdict.layout.lengths.input;
    row.output_length = verdict.layout.lengths.output;
    return true;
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
        ListedBoard& row = rows[count];
        row = {};
        if (!read_lengths(member->path, row)) {
            continue;
        }
        row.vendor_id = member->vendor_id;
        row.product_id = member->product_id;
        row.set_path(member->path);
        ++count;
    }
    ::hid_free_enumeration(walk.devices);
    return count;
}

}  // namespace morvel::board_list
