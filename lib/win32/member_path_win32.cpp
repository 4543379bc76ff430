// The device path and notes of a listed interface, for a listing that names the boards.
// Apart from the walk: tessel.dll never asks for them, and its import table gains nothing.
#include "hid_platform.h"

#include "interface_walk_win32.h"

#include <algorithm>
#include <string_view>

namespace tessel::platform {

std::size_t member_path(InterfaceWalk* walk, std::uint32_t index, char* path, std::size_t capacity) {
    if (!::SetupDiEnumDeviceInterfaces(walk->info, nullptr, &walk->hid_guid, index, &walk->interface_data)) {
        return 0;
    }
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail = fetch_detail(*walk);
    if (detail == nullptr) {
        return 0;
    }
    const std::string_view device_path = detail->DevicePath;
    std::size_t length = 0;
    if (device_path.size() < capacity) {
        std::copy(device_path.begin(), device_path.end(), path);
        path[device_path.size()] = '\0';
        length = device_path.size();
    }
    ::GlobalFree(detail);
    return length;
}

// The device path names the board: its instance part is the serial number of a board
// that has one, else it follows the port.
std::size_t member_identity(InterfaceWalk* walk, std::uint32_t index, char* identity, std::size_t capacity) {
    return member_path(walk, index, identity, capacity);
}

// SetupAPI lists no ids: they are read from an opened member. A member that did not open
// has no more to say.
void member_notes(InterfaceWalk*, std::uint32_t, MemberNotes& notes) {
    notes = {};
}

}  // namespace tessel::platform
