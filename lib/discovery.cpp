// Binding hid.dll, walking the HID interfaces and keeping the supported boards in the table.
#include "discovery.h"

#include "library_state.h"

namespace tessel {
namespace {

using platform::Binding;
using platform::Member;

bool load_hid() {
    const Binding binding = platform::bind_hid();
    if (binding == Binding::bound) {
        return true;
    }
    platform::tell_binding_failure(binding);
    return false;
}

// Opens the member at index and takes it into the next row if it is a supported board.
Member admit_member(platform::InterfaceWalk* list, std::uint32_t index, const WalkWatcher* watcher) {
    platform::DeviceHandle handle = nullptr;
    const Member member = platform::open_member(list, index, handle);
    if (member != Member::opened) {
        if (member != Member::none && watcher != nullptr && watcher->not_opened != nullptr) {
            watcher->not_opened(watcher->context, list, index, member);
        }
        return member;
    }
    platform::DeviceIds ids;
    if (!platform::read_ids(handle, ids) || !is_supported(ids.vendor_id, ids.product_id)) {
        platform::close_device(handle);
        return member;
    }
    state.device_handles[static_cast<std::size_t>(state.device_count)] = handle;
    ++state.device_count;
    if (watcher != nullptr && watcher->taken != nullptr) {
        watcher->taken(watcher->context, list, index, handle, ids);
    }
    return member;
}

// The walk ends at the first index with no member, or once the table is full: interfaces
// listed after the last row are not opened at all.
std::int32_t enum_devices(const WalkWatcher* watcher) {
    platform::InterfaceWalk* list = platform::open_interface_list();
    for (std::uint32_t index = 0; state.device_count < max_devices; ++index) {
        if (admit_member(list, index, watcher) == Member::none) {
            break;
        }
    }
    platform::close_interface_list(list);
    return state.device_count;
}

// A board whose capabilities cannot be read keeps its row with report lengths 0,
// which the transfers refuse.
void read_device_caps() {
    for (std::int32_t row = 0; row < state.device_count; ++row) {
        platform::ReportLengths lengths;
        if (!platform::read_report_lengths(state.device_handles[static_cast<std::size_t>(row)], lengths)) {
            lengths = {};
        }
        state.device_caps[static_cast<std::size_t>(row)] = lengths;
    }
}

void close_devices() {
    for (std::int32_t row = 0; row < state.device_count; ++row) {
        platform::close_device(state.device_handles[static_cast<std::size_t>(row)]);
    }
}

}  // namespace

std::int32_t find_devices(const WalkWatcher* watcher) {
    // Rows of an earlier discovery are closed first, so repeated discoveries leak no handles.
    close_devices();
    state.device_count = 0;
    if (!state.hid_bound) {
        // A failed binding's message box runs a modal loop, from which the caller's window
        // can call in again and bind: that binding stands, for uio_free to release.
        if (!load_hid()) {
            return -1;
        }
        state.hid_bound = true;
    }
    if (enum_devices(watcher) == 0) {
        return -2;
    }
    read_device_caps();
    return 0;
}

std::int32_t negated_device_count() {
    return -state.device_count;
}

void select_device(std::int32_t index) {
    if (index >= 0 && index < state.device_count) {
        state.selected_device = index;
    }
}

void free_devices() {
    if (state.hid_bound) {
        platform::release_hid();
        state.hid_bound = false;
    }
    close_devices();
    state.device_count = 0;
}

}  // namespace tessel
