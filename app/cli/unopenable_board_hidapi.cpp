#include "unopenable_board.h"

#include <hidapi.h>

#include <string>

#include "supported_boards.h"

namespace {

// The first supported board that hidapi lists but cannot open, by its node. The whole
// listing, filtered here, as the library walks it.
std::string unopenable_board_path() {
    std::string found;
    hid_device_info* const listed = hid_enumerate(0, 0);
    for (const hid_device_info* device = listed; device != nullptr && found.empty(); device = device->next) {
        if (!tessel::is_supported(device->vendor_id, device->product_id)) {
            continue;
        }
        if (hid_device* const handle = hid_open_path(device->path)) {
            hid_close(handle);
        } else {
            found = device->path;
        }
    }
    hid_free_enumeration(listed);
    return found;
}

}  // namespace

std::string_view unopenable_board_hint() {
    static std::string hint;
    const std::string path = unopenable_board_path();
    if (path.empty()) {
        return "";
    }
    hint = "a USB-IO board is attached at " + path +
           " but cannot be opened: install the udev rule 60-morvel-usbio.rules and plug the board in again";
    return hint;
}
