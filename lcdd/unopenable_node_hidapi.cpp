/*
 * Walks the attached HID devices and tries to open each supported one until an open fails,
 * returning that one's path.
 */
#include "unopenable_node.h"

#include <hidapi.h>

#include "supported_boards.h"

namespace morvel::lcdd {

std::string unopenable_node() {
    std::string found;
    hid_device_info* const listed = hid_enumerate(0, 0);
    for (const hid_device_info* device = listed; device != nullptr && found.empty(); device = device->next) {
        if (!tessel::is_supported(device->vendor_id, device->product_id)) {
            continue;
        }
        if (hid_device* const handle = hid_open_path(device->path)) {
            hid_close(handle);
        } else {
            // Copied into the string, since the path goes with the list freed below.
            found = device->path;
        }
    }
    hid_free_enumeration(listed);
    return found;
}

}  // namespace morvel::lcdd
