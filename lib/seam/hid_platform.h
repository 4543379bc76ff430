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

// What came of binding the platform's HID library: bound, or which part of it is missing.
enum class Binding {
    bound,
    library_missing,           // the library itself could not be loaded
    attributes_entry_missing,  // no entry that reads a device's vendor and product ids
    class_entry_missing,       // no entry that names the HID interface class
    other_entry_missing,       // no entry for the capability records
    stack_unavailable,         // the platform's HID stack did not start
};

// Binds the platform's HID library (hid.dll on Windows), all or nothing: on failure nothing
// stays loaded.
Binding bind_hid();
void release_hid();
// Tells the user, in the platform's own way, of a binding that failed. On Windows a
// message box with no owner, whose modal loop can call into the library again.
void tell_binding_failure(Binding binding);

// The present HID interfaces, held by the caller until it closes them; a list the platform
// could not make lists no member.
InterfaceWalk* open_interface_list();
void close_interface_list(InterfaceWalk* list);

struct DeviceIds {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
};

// What became of a listed member, and so why a board is not in the table.
enum class Member {
    none,      // no member at this index: the walk ends
    gone,      // listed, but its path could not be had or nothing is there (pulled out since the listing)
    refused,   // there, but this user may not open it for reading and writing
    unusable,  // it opens, but carries no reports the transfers can use (member_notes says why); closed again
    opened,
};
// The core asks for indices 0, 1, 2... in order, so a backend over a linked list can keep
// a cursor in its walk.
Member open_member(InterfaceWalk* list, std::uint32_t index, DeviceHandle& handle);

// What the system's listing tells of the member open_member last reached, for people: its
// ids when the listing has them without opening the member (hidapi's does, SetupAPI's not),
// and for an unusable member a clause of static text on what is wrong with it ("its report
// descriptor is empty"). Discovery never needs it.
struct MemberNotes {
    bool ids_listed = false;
    DeviceIds ids;
    const char* problem = nullptr;
};
void member_notes(InterfaceWalk* list, std::uint32_t index, MemberNotes& notes);

// The system's path of the member at index, the one open_member last reached, copied into
// path with a terminating zero; its length, or 0 when it cannot be had or would not fit in
// capacity bytes. Discovery never needs it: it names a board to people and to the board lock.
std::size_t member_path(InterfaceWalk* list, std::uint32_t index, char* path, std::size_t capacity);

// What tells the member at index from another board across a re-plug, as the system
// reports it: its serial number when it has one, else the place where it is plugged (on
// Windows the device path holds both). Copied as member_path copies; 0 when it cannot be
// had. For the listing, which takes back only the same board after a re-plug.
std::size_t member_identity(InterfaceWalk* list, std::uint32_t index, char* identity, std::size_t capacity);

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
