// The platform steps of discovery and transfer. Each build links exactly one backend:
// Win32 (SetupAPI, hid.dll, device files), Linux (hidapi over hidraw) or the simulated bus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::platform {

using DeviceHandle = void*;

// One walk over the present HID interfaces: the platform's list and whatever the backend
// needs to reach its members by index. Each backend defines it; the core only passes it on.
struct InterfaceWalk;
using InterfaceList = InterfaceWalk*;

enum class Binding {
    bound,
    library_missing,
    get_attributes_missing,
    get_hid_guid_missing,
    other_entry_missing,
    stack_unavailable,  // the platform's HID stack did not start (no hid.dll to speak of)
};

// Binds the platform's HID stack (hid.dll on Windows), all or nothing: on failure nothing
// stays loaded.
Binding bind_hid();
void release_hid();
// A modal box with no owner and one OK button.
void show_message(const char* text, const char* caption);

// The present HID interfaces, held by the caller until it closes them; a list the platform
// could not make lists no member.
InterfaceList open_interface_list();
void close_interface_list(InterfaceList list);

enum class Member {
    none,        // no member at this index: the walk ends
    not_opened,  // listed, but its path could not be had or opened for reading and writing
    opened,
};
// The core asks for indices 0, 1, 2... in order, so a backend over a linked list can keep
// a cursor in its walk.
Member open_member(InterfaceList list, std::uint32_t index, DeviceHandle& handle);

struct DeviceIds {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
};
bool read_ids(DeviceHandle handle, DeviceIds& ids);

// Report lengths in bytes, report id byte included.
struct ReportLengths {
    std::uint16_t input = 0;
    std::uint16_t output = 0;
};
bool read_report_lengths(DeviceHandle handle, ReportLengths& lengths);

void close_device(DeviceHandle handle);

// Synchronous: both return once the platform has completed the transfer.
bool write_report(DeviceHandle handle, const std::uint8_t* report, std::size_t length);
bool read_report(DeviceHandle handle, std::uint8_t* report, std::size_t length);

void wait_ms(std::uint32_t milliseconds);

}  // namespace tessel::platform
