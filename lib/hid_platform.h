// The platform steps of discovery and transfer. Each build links exactly one backend:
// the Win32 one (SetupAPI, hid.dll, device files) or the simulated bus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::platform {

using DeviceHandle = void*;
using InterfaceList = void*;

enum class Binding {
    bound,
    library_missing,
    get_attributes_missing,
    get_hid_guid_missing,
    other_entry_missing,
};

// Binds hid.dll, all or nothing: on failure nothing stays loaded.
Binding bind_hid();
void release_hid();
// A modal box with no owner and one OK button.
void show_message(const char* text, const char* caption);

// The present HID interfaces; a list that could not be made lists no member.
InterfaceList open_interface_list();
void close_interface_list(InterfaceList list);

enum class Member {
    none,        // no member at this index: the walk ends
    not_opened,  // listed, but its path could not be had or opened for reading and writing
    opened,
};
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
