// The listing over the library's own platform backend, compiled into the program: the same
// walk and admission as discovery (a member that opens, a supported pair; lengths 0 when
// its capabilities cannot be read), with the path of each admitted member and the reason
// for a supported member that was not admitted.
#include "board_list.h"
#include "board_list_member.h"
#include "hid_platform.h"
#include "supported_boards.h"

namespace morvel::board_list {
namespace {

namespace platform = tessel::platform;

Unopened unopened(platform::Member member) {
    switch (member) {
    case platform::Member::refused: return Unopened::refused;
    case platform::Member::unusable: return Unopened::unusable;
    default: return Unopened::gone;
    }
}

}  // namespace

void describe_member(platform::InterfaceWalk* walk, std::uint32_t index, platform::DeviceHandle handle,
                     const platform::DeviceIds& ids, ListedBoard& row) {
    row = {};
    row.vendor_id = ids.vendor_id;
    row.product_id = ids.product_id;
    platform::ReportLengths lengths;
    if (platform::read_report_lengths(handle, lengths)) {
        row.input_length = lengths.input;
        row.output_length = lengths.output;
    }
    row.path_length = platform::member_path(walk, index, row.path, path_capacity);
    row.identity_length = platform::member_identity(walk, index, row.identity, path_capacity);
}

void note_unopened(platform::InterfaceWalk* walk, std::uint32_t index, platform::Member member, Obstacle& obstacle) {
    platform::MemberNotes notes;
    platform::member_notes(walk, index, notes);
    if (!notes.ids_listed || !tessel::is_supported(notes.ids.vendor_id, notes.ids.product_id)) {
        return;
    }
    const Unopened why = unopened(member);
    if (obstacle.why != Unopened::none && (obstacle.why != Unopened::gone || why == Unopened::gone)) {
        return;
    }
    obstacle = {};
    obstacle.why = why;
    obstacle.problem = notes.problem != nullptr ? notes.problem : "";
    obstacle.path_length = platform::member_path(walk, index, obstacle.path, path_capacity);
}

// A binding that fails lists nothing and tells nothing: the library's own discovery, which
// follows, tells the user in its way.
std::size_t list_supported_boards(std::span<ListedBoard> rows, Obstacle& obstacle) {
    obstacle = {};
    if (platform::bind_hid() != platform::Binding::bound) {
        return 0;
    }
    platform::InterfaceWalk* walk = platform::open_interface_list();
    std::size_t count = 0;
    for (std::uint32_t index = 0; count < rows.size() && count < tessel::max_devices; ++index) {
        platform::DeviceHandle handle = nullptr;
        const platform::Member member = platform::open_member(walk, index, handle);
        if (member == platform::Member::none) {
            break;
        }
        if (member != platform::Member::opened) {
            note_unopened(walk, index, member, obstacle);
            continue;
        }
        platform::DeviceIds ids;
        if (platform::read_ids(handle, ids) && tessel::is_supported(ids.vendor_id, ids.product_id)) {
            describe_member(walk, index, handle, ids, rows[count++]);
        }
        platform::close_device(handle);
    }
    platform::close_interface_list(walk);
    platform::release_hid();
    return count;
}

}  // namespace morvel::board_list
